#pragma once
// A null device with a timer the test sets, bar pictures of chosen sizes
// (the null driver's own textures have none), a painter and a font that
// record what the HUD draws, and clients that record what they are fed.

#include "game/feedback/FeedbackDisplay.h"
#include "game/hud/HUDOverlay.h"
#include "game/hud/PointCounter.h"
#include "game/core/NumberFeederClient.h"
#include "game/core/Round.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelvane::testing {

// Has a name and a size but no pixels: lock returns null, so it suits only code that measures a
// picture or passes it on. Like other Irrlicht objects it starts with one reference, which its
// maker must drop.
class SizedTexture : public irr::video::ITexture {
public:
    SizedTexture(const irr::io::path& name, irr::u32 width, irr::u32 height)
        : irr::video::ITexture(name), size_(width, height)
    {
    }
    void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32) override { return nullptr; }
    void unlock() override {}
    const irr::core::dimension2d<irr::u32>& getOriginalSize() const override { return size_; }
    const irr::core::dimension2d<irr::u32>& getSize() const override { return size_; }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return irr::video::EDT_NULL; }
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
    // Four bytes a pixel, to match the A8R8G8B8 format reported above.
    irr::u32 getPitch() const override { return size_.Width * 4; }
    void regenerateMipMapLevels(void*) override {}

private:
    irr::core::dimension2d<irr::u32> size_;
};

// Only its address matters: the recording painter does not draw with it.
class StubFont : public irr::gui::IGUIFont {
public:
    void draw(const irr::core::stringw&, const irr::core::rect<irr::s32>&, irr::video::SColor, bool, bool,
              const irr::core::rect<irr::s32>*) override
    {
    }
    // Text measures nothing here, so a recorded text box is the one the HUD passed, not one fitted
    // to the glyphs.
    irr::core::dimension2d<irr::u32> getDimension(const wchar_t*) const override { return {}; }
    irr::s32 getCharacterFromPos(const wchar_t*, irr::s32) const override { return -1; }
    irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_BITMAP; }
    void setKerningWidth(irr::s32) override {}
    void setKerningHeight(irr::s32) override {}
    irr::s32 getKerningWidth(const wchar_t*, const wchar_t*) const override { return 0; }
    irr::s32 getKerningHeight() const override { return 0; }
    void setInvisibleCharacters(const wchar_t*) override {}
};

// Everything drawn, and what the nitro fakes did, in order.
struct DrawCall {
    enum Kind { Picture, Gradient, Text, Nitro } kind;
    std::string what;  // texture name, text, or the nitro step
    hud::PixelRect rect;  // picture: x, y, x + width, y + height
    // Set for gradients and texts only, a text having its one colour in both; they mean nothing
    // for pictures and nitro steps.
    irr::video::SColor top, bottom;
};

class RecordingPainter : public HUDPainter {
public:
    void drawPicture(irr::video::ITexture* texture, int x, int y, int width, int height) override
    {
        calls.push_back({DrawCall::Picture, texture->getName().getPath().c_str(), {x, y, x + width, y + height}, {},
                         {}});
    }
    void drawGradient(const hud::PixelRect& rect, irr::video::SColor top, irr::video::SColor bottom) override
    {
        calls.push_back({DrawCall::Gradient, "", rect, top, bottom});
    }
    void drawText(irr::gui::IGUIFont*, const wchar_t* text, const hud::PixelRect& box,
                  irr::video::SColor colour) override
    {
        // Narrowed to plain characters, which is enough for the digits of a score.
        calls.push_back({DrawCall::Text, irr::core::stringc(text).c_str(), box, colour, colour});
    }

    // Pictures drawn whose name starts with "hud/<colour>".
    std::vector<DrawCall> pictures(const std::string& colour) const
    {
        // Copies, so a result stays valid after the next frame has cleared the record.
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.kind == DrawCall::Picture && c.what.rfind("hud/" + colour, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<DrawCall> of(DrawCall::Kind kind) const
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

    std::vector<DrawCall> calls;
};

// Keeps each number in order of arrival, so the size tells how often it was fed and back() gives
// the latest.
class RecordingClient : public NumberFeederClient {
public:
    void setFeedback(float x) override { fed.push_back(x); }
    std::vector<float> fed;
};

class HudFixture : public ::testing::Test {
protected:
    // Picture sizes of the generated bar pictures' kind: side pieces 40 wide,
    // target pieces 48 tall.
    static constexpr irr::u32 kSideWidth = 40;
    // Both sizes show in the expected layouts: 12 + 40 = 52 is the left bar's right edge, and 468
    // - 48 = 420 the target bar's top.
    static constexpr irr::u32 kTargetHeight = 48;

    void SetUp() override
    {
        device_ = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(640, 480));
        ASSERT_NE(device_, nullptr);
        setTime(1000);
        painter_ = std::make_shared<RecordingPainter>();
        addAllPictures();
    }

    // Every bar picture, at the generated pictures' kind of size.
    void addAllPictures()
    {
        for (const char* colour : {"purple", "yellow"}) {
            addPicture(std::string("hud/") + colour + "_top.png", kSideWidth, 16);
            addPicture(std::string("hud/") + colour + "_middle.png", kSideWidth, 32);
            addPicture(std::string("hud/") + colour + "_bottom.png", kSideWidth, 16);
        }
        for (const char* colour : {"green", "blue"}) {
            addPicture(std::string("hud/") + colour + "_left.png", 16, kTargetHeight);
            addPicture(std::string("hud/") + colour + "_middle.png", 32, kTargetHeight);
            addPicture(std::string("hud/") + colour + "_right.png", 16, kTargetHeight);
        }
    }

    void TearDown() override
    {
        hud_.reset();
        for (auto& [name, texture] : pictures_) texture->drop();
        if (device_) device_->drop();
    }

    void addPicture(const std::string& name, irr::u32 width, irr::u32 height)
    {
        // Drops an old texture of that name; overwriting the map entry would leak it.
        removePicture(name);
        pictures_[name] = new SizedTexture(name.c_str(), width, height);
    }
    void removePicture(const std::string& name)
    {
        auto it = pictures_.find(name);
        if (it == pictures_.end()) return;
        // Gives up the map's reference. A HUD already made keeps the pointer it was given until it
        // looks the picture up again, so take pictures away just before a new HUD or a colour
        // change.
        it->second->drop();
        pictures_.erase(it);
    }

    HUDResources resources(bool withFont = true)
    {
        HUDResources r;
        r.texture = [this](const irr::io::path& name) -> irr::video::ITexture* {
            auto it = pictures_.find(name.c_str());
            return it == pictures_.end() ? nullptr : it->second;
        };
        r.font = [this, withFont](const irr::io::path& name) -> irr::gui::IGUIFont* {
            fontAskedFor_ = name.c_str();
            return withFont ? &font_ : nullptr;
        };
        r.painter = painter_;
        r.screen = device_->getVideoDriver();
        return r;
    }

    // In the host's colour `colour`, counting from the timer's time.
    HUDOverlay& makeHud(bool withFont = true, int colour = 0)
    {
        hud_ = std::make_unique<HUDOverlay>(resources(withFont), colour, device_->getTimer()->getTime());
        return *hud_;
    }

    // Irrlicht's timer moves on only when the device runs, which this fixture never does, so the
    // time stands still between calls. It may also be set back.
    void setTime(irr::u32 ms) { device_->getTimer()->setTime(ms); }

    // One HUD frame at timer time `ms`, with the painter's record cleared first.
    void frameAt(irr::u32 ms)
    {
        painter_->calls.clear();
        setTime(ms);
        hud_->simulate(ms);
        hud_->draw();
        // As the frame does while the HUD shows.
        hud::creditPoints(hud_->pointCounter(), round().creditedPoints, round().roundScore);
    }

    Round& round() { return round_; }

    Round round_;  // whose score the HUD frames credit
    irr::IrrlichtDevice* device_ = nullptr;
    // Holds one reference to each texture, given up in removePicture or TearDown.
    std::map<std::string, SizedTexture*> pictures_;
    std::shared_ptr<RecordingPainter> painter_;
    StubFont font_;
    std::string fontAskedFor_;
    // Declared last, so it is also destroyed before the font and the map it borrows from.
    std::unique_ptr<HUDOverlay> hud_;
};

} // namespace kelvane::testing
