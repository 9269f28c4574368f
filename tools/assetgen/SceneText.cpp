/*
 * Collects attribute lists from short-lived engine nodes, materials and the scene root, then
 * writes them out as scene XML. A caller takes a SceneNodeText or AttributeList from a SceneText,
 * overwrites single values with setAttribute or appends its own with addAttribute, nests nodes
 * through their children, and hands the lot to document. The gathering steps need a live device
 * with scene manager and video driver; document works on the copied strings alone.
 */
#include "tools/assetgen/SceneText.h"

#include <cstdio>
#include <stdexcept>

namespace kelvane::assetgen {

using namespace irr;

// Overwrites the first entry of that name and keeps its type and place. An unknown name throws, so
// a misspelt attribute stops the run instead of being lost in the file.
void setAttribute(AttributeList& list, const std::string& name, const std::string& value) {
    for (Attribute& a : list)
        if (a.name == name) {
            a.value = value;
            return;
        }
    throw std::runtime_error("scene attribute not known: " + name);
}

// Appends without looking for an entry of the same name; a second one would be written too, and
// setAttribute would reach only the first.
void addAttribute(AttributeList& list, const std::string& type, const std::string& name, const std::string& value) {
    list.push_back({type, name, value});
}

// Copies everything into std::string, so the list outlives the attributes object, which stays the
// caller's to drop. The type name is a wide string and is narrowed through stringc.
AttributeList attributesOf(io::IAttributes* attributes) {
    AttributeList list;
    for (u32 i = 0; i < attributes->getAttributeCount(); ++i)
        list.push_back({core::stringc(attributes->getAttributeTypeString(i)).c_str(), attributes->getAttributeName(i),
                        attributes->getAttributeAsString(i).c_str()});
    return list;
}

std::string vectorText(float x, float y, float z) {
    char text[96];
    std::snprintf(text, sizeof text, "%f, %f, %f", x, y, z);
    return text;
}

// Goes through the text once, so the ampersands it inserts are not escaped again. UTF-8 sequences
// pass unchanged, as their bytes never equal one of the four characters.
std::string xmlAttributeEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

SceneText::SceneText(IrrlichtDevice* device) : device_(device) {}

// Adds a real node to the scene just long enough to serialise it. Materials and children come back
// empty for the caller to fill.
SceneNodeText SceneText::engineNode(const std::string& type) {
    scene::ISceneManager* smgr = device_->getSceneManager();
    scene::ISceneNode* node = nullptr;
    if (type == "empty") node = smgr->addEmptySceneNode();
    else if (type == "mesh") node = smgr->addMeshSceneNode(nullptr, nullptr, -1, core::vector3df(), core::vector3df(), core::vector3df(1, 1, 1), true);
    else if (type == "octree") {
        // The engine makes no octree without a mesh; the mesh's name is
        // replaced by the caller.
        scene::IMesh* cube = smgr->getGeometryCreator()->createCubeMesh();
        node = smgr->addOctreeSceneNode(cube);
        // Gives up the reference that createCubeMesh returned; what the node needs it holds
        // itself.
        cube->drop();
    }
    else if (type == "light") node = smgr->addLightSceneNode();
    if (!node) throw std::runtime_error("no engine node of type " + type);
    io::IAttributes* attributes = device_->getFileSystem()->createEmptyAttributes(device_->getVideoDriver());
    node->serializeAttributes(attributes);
    SceneNodeText text{smgr->getSceneNodeTypeName(node->getType()), attributesOf(attributes), {}, {}};
    attributes->drop();
    // Must come after the text is built: removing the node may destroy it.
    node->remove();
    return text;
}

SceneNodeText SceneText::customNode(const std::string& type) {
    SceneNodeText text = engineNode("empty");
    text.type = type;
    return text;
}

// Texture names are replaced by layer, counted from 1: with one entry in `textures`, Texture1 gets
// it and the later layers become empty. Entries beyond the engine's layer limit are ignored.
AttributeList SceneText::material(const video::SMaterial& material, const std::vector<std::string>& textures) {
    io::IAttributes* attributes = device_->getVideoDriver()->createAttributesFromMaterial(material);
    AttributeList list = attributesOf(attributes);
    attributes->drop();
    for (std::size_t layer = 0; layer < video::MATERIAL_MAX_TEXTURES; ++layer)
        setAttribute(list, "Texture" + std::to_string(layer + 1), layer < textures.size() ? textures[layer] : "");
    return list;
}

AttributeList SceneText::rootAttributes() {
    io::IAttributes* attributes = device_->getFileSystem()->createEmptyAttributes(device_->getVideoDriver());
    // The root node is the scene manager itself; it writes the scene's
    // ambient light and fog.
    device_->getSceneManager()->getRootSceneNode()->serializeAttributes(attributes);
    AttributeList list = attributesOf(attributes);
    attributes->drop();
    return list;
}

namespace {
// The type becomes the element name and is written as it is, so it has to be a valid XML name;
// names and values are escaped.
void writeAttributes(std::string& out, const AttributeList& list, const std::string& indent) {
    out += indent + "<attributes>\n";
    for (const Attribute& a : list)
        out += indent + "\t<" + a.type + " name=\"" + xmlAttributeEscaped(a.name) + "\" value=\"" + xmlAttributeEscaped(a.value) + "\" />\n";
    out += indent + "</attributes>\n";
}

// Recurses through the children with one more tab per level, after the node's own attributes and
// materials.
void writeNode(std::string& out, const SceneNodeText& node, const std::string& indent) {
    out += indent + "<node type=\"" + xmlAttributeEscaped(node.type) + "\">\n";
    writeAttributes(out, node.attributes, indent + "\t");
    if (!node.materials.empty()) {
        out += indent + "\t<materials>\n";
        for (const AttributeList& m : node.materials) writeAttributes(out, m, indent + "\t\t");
        out += indent + "\t</materials>\n";
    }
    for (const SceneNodeText& child : node.children) writeNode(out, child, indent + "\t");
    out += indent + "</node>\n";
}
} // namespace

std::string SceneText::document(const AttributeList& root, const std::vector<SceneNodeText>& nodes) const {
    std::string out = "<?xml version=\"1.0\"?>\n<irr_scene>\n";
    writeAttributes(out, root, "\t");
    for (const SceneNodeText& node : nodes) writeNode(out, node, "\t");
    out += "</irr_scene>\n";
    return out;
}

} // namespace kelvane::assetgen
