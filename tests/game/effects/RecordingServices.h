/*
 * Stands in for the driver's constant interface, so a test can call a shader callback directly and
 * look at what it set. The named float and integer setters for vertex and pixel shaders all feed
 * record, which appends copies in call order, while the bool and register-numbered setters merely
 * raise a flag. A test passes the object to the callback first and then reads it through find,
 * names or the public fields.
 */
#pragma once
// A constant-setter that records what the shader manager sets, by name, with
// the kind of values it was handed.

#include <irrlicht.h>

#include <cstring>
#include <string>
#include <vector>

// integer tells which of the two vectors is filled; the other stays empty.
struct RecordedConstant {
    std::string name;
    bool pixel = false;
    bool integer = false;
    std::vector<float> floats;
    std::vector<irr::s32> ints;
};

class RecordingServices : public irr::video::IMaterialRendererServices {
public:
    // The driver is borrowed, without a reference of its own, and must outlive this object.
    explicit RecordingServices(irr::video::IVideoDriver* driver) : driver_(driver) {}

    void setBasicRenderStates(const irr::video::SMaterial&, const irr::video::SMaterial&, bool) override {}
    bool setVertexShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override
    {
        return record(name, false, floats, count);
    }
    bool setVertexShaderConstant(const irr::c8* name, const bool*, int) override { return fail(name); }
    bool setVertexShaderConstant(const irr::c8* name, const irr::s32* ints, int count) override
    {
        return record(name, false, ints, count);
    }
    void setVertexShaderConstant(const irr::f32*, irr::s32, irr::s32) override { registers = true; }
    bool setPixelShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override
    {
        return record(name, true, floats, count);
    }
    bool setPixelShaderConstant(const irr::c8* name, const bool*, int) override { return fail(name); }
    bool setPixelShaderConstant(const irr::c8* name, const irr::s32* ints, int count) override
    {
        return record(name, true, ints, count);
    }
    void setPixelShaderConstant(const irr::f32*, irr::s32, irr::s32) override { registers = true; }
    irr::video::IVideoDriver* getVideoDriver() override { return driver_; }

    // Returns the first match, so a later value for the same name is not seen. The pointer is into
    // the vector and may dangle once another constant is recorded.
    const RecordedConstant* find(const char* name) const
    {
        for (const RecordedConstant& c : constants)
            if (c.name == name) return &c;
        return nullptr;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const RecordedConstant& c : constants) out.push_back(c.name);
        return out;
    }

    std::vector<RecordedConstant> constants;
    bool registers = false;  // a register-numbered (assembly) constant was set
    bool bools = false;

private:
    // Reports failure to the caller as well as raising the flag; the name and values are not kept.
    bool fail(const char*)
    {
        bools = true;
        return false;
    }
    bool record(const char* name, bool pixel, const irr::f32* values, int count)
    {
        // count is the number of single values, 16 for a matrix. They are copied, so the caller's
        // array may go afterwards.
        RecordedConstant c{name, pixel, false, std::vector<float>(values, values + count), {}};
        constants.push_back(c);
        return true;
    }
    bool record(const char* name, bool pixel, const irr::s32* values, int count)
    {
        RecordedConstant c{name, pixel, true, {}, std::vector<irr::s32>(values, values + count)};
        constants.push_back(c);
        return true;
    }

    irr::video::IVideoDriver* driver_;
};
