#pragma once
// Scene files in the engine's format, written as UTF-8 text (the engine's
// own writer produces UTF-32 on this platform). Attribute lists are taken
// from the engine's own serialisation of real nodes and materials, so the
// files hold exactly what its loader expects.

#include <irrlicht.h>

#include <string>
#include <vector>

namespace kelvane::assetgen {

struct Attribute {
    std::string type, name, value;
};
using AttributeList = std::vector<Attribute>;

void setAttribute(AttributeList& list, const std::string& name, const std::string& value);
void addAttribute(AttributeList& list, const std::string& type, const std::string& name, const std::string& value);
AttributeList attributesOf(irr::io::IAttributes* attributes);

struct SceneNodeText {
    std::string type; // the engine's or a factory's type name
    AttributeList attributes;
    std::vector<AttributeList> materials;
    std::vector<SceneNodeText> children;
};

class SceneText {
public:
    explicit SceneText(irr::IrrlichtDevice* device);

    // The engine's attributes of a new node of that kind (Name, Id,
    // Position, ... and the kind's own); `type` is "empty", "mesh",
    // "octree" or "light".
    SceneNodeText engineNode(const std::string& type);
    // A node of a factory's own type: the engine's base node attributes.
    SceneNodeText customNode(const std::string& type);
    // The engine's attributes of a material, with texture layers named by
    // file (empty for none).
    AttributeList material(const irr::video::SMaterial& material, const std::vector<std::string>& textures);
    AttributeList rootAttributes();

    std::string document(const AttributeList& root, const std::vector<SceneNodeText>& nodes) const;

private:
    irr::IrrlichtDevice* device_;
};

std::string vectorText(float x, float y, float z);
std::string xmlAttributeEscaped(const std::string& text);

} // namespace kelvane::assetgen
