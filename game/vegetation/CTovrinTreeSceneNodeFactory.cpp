/*
 * Offers each tree design that loads as a scene node type and builds finished trees of it. The
 * constructor fills two tables that share the type id: types_ for names and design numbers,
 * generators_ for the generator that grows the tree. Creating a node by name only looks up the id
 * and passes it to the overload that takes a type.
 */
#include "game/vegetation/CTovrinTreeSceneNodeFactory.h"

#include "game/core/Log.h"
#include "game/vegetation/CBillboardGroupSceneNode.h"
#include "game/vegetation/CTreeGenerator.h"
#include "game/vegetation/CTreeSceneNode.h"

namespace kelvane {

using namespace irr;

// A name's index here is its design number: it is given to treeNodeType and to the tree node, so
// the order matters.
const char* const CTovrinTreeSceneNodeFactory::kDesignNames[kDesignCount] = {"Aspen", "Oak", "Pine", "Willow"};

CTovrinTreeSceneNodeFactory::CTovrinTreeSceneNodeFactory(IrrlichtDevice* device, scene::ISceneManager* smgr,
                                                         FoliageLevel foliage, ShaderMaterials* leafShader)
    : device_(device), smgr_(smgr), foliage_(foliage), leafShader_(leafShader)
{
    io::IFileSystem* fs = device_->getFileSystem();
    for (int i = 0; i < kDesignCount; ++i) {
        const std::string file = std::string("trees/") + kDesignNames[i] + ".xml";
        auto* generator = new CTreeGenerator();
        io::IReadFile* reader = fs->createAndOpenFile(file.c_str());
        const bool ok = reader && generator->loadDesign(reader);
        if (reader) reader->drop();
        logPrint("Loading file: %s ... %s\n", file.c_str(), ok ? "SUCCESS" : "FAIL");
        // A failed design keeps its number unused, so the others keep their ids. If Oak fails,
        // types_ holds designs 0, 2 and 3.
        if (!ok) {
            generator->drop();
            continue;
        }
        const u32 id = treeNodeType(i);
        types_.push_back(Type{id, std::string("tovrinTreeSceneNode_") + kDesignNames[i], i});
        // The map takes over the reference from new, which the destructor drops.
        generators_[id] = generator;
    }
}

CTovrinTreeSceneNodeFactory::~CTovrinTreeSceneNodeFactory()
{
    for (auto& entry : generators_) entry.second->drop();
}

CTreeGenerator* CTovrinTreeSceneNodeFactory::generator(scene::ESCENE_NODE_TYPE type) const
{
    // The caller gets a borrowed pointer, or null for a type that was not loaded.
    const auto it = generators_.find(static_cast<u32>(type));
    return it == generators_.end() ? nullptr : it->second;
}

scene::ISceneNode* CTovrinTreeSceneNodeFactory::addSceneNode(scene::ESCENE_NODE_TYPE type, scene::ISceneNode* parent)
{
    CTreeGenerator* gen = generator(type);
    if (!gen) return nullptr;
    if (!parent) parent = smgr_->getRootSceneNode();
    int designIndex = 0;
    for (const Type& t : types_)
        if (t.id == static_cast<u32>(type)) designIndex = t.designIndex;
    auto* tree = new CTreeSceneNodeEx(parent, smgr_, gen, static_cast<std::uint8_t>(designIndex), foliage_, -1);
    tree->setLeafShader(leafShader_);
    tree->growFromGenerator(gen, 0, nullptr);
    // The tree may have no leaf node, so the material is set only when there is one.
    if (CBillboardGroupSceneNode* leaves = tree->leafNode()) {
        setLeafMaterial(leaves->getMaterial(0));
    }
    tree->changeSeed(0);
    // The parent's reference keeps the tree alive from here on; the caller gets a pointer it must
    // not drop.
    tree->drop();
    return tree;
}

scene::ISceneNode* CTovrinTreeSceneNodeFactory::addSceneNode(const c8* typeName, scene::ISceneNode* parent)
{
    // A null or unmatched name leaves this id, for which there is no generator, so the result is
    // null.
    u32 id = scene::ESNT_UNKNOWN;
    if (typeName)
        for (const Type& t : types_)
            if (t.name == typeName) id = t.id;
    return addSceneNode(static_cast<scene::ESCENE_NODE_TYPE>(id), parent);
}

scene::ESCENE_NODE_TYPE CTovrinTreeSceneNodeFactory::getCreateableSceneNodeType(u32 idx) const
{
    // idx is a place in types_, not a design number: without Oak, idx 1 is Pine.
    return idx < types_.size() ? static_cast<scene::ESCENE_NODE_TYPE>(types_[idx].id) : scene::ESNT_UNKNOWN;
}

const c8* CTovrinTreeSceneNodeFactory::getCreateableSceneNodeTypeName(u32 idx) const
{
    return idx < types_.size() ? types_[idx].name.c_str() : nullptr;
}

const c8* CTovrinTreeSceneNodeFactory::getCreateableSceneNodeTypeName(scene::ESCENE_NODE_TYPE type) const
{
    for (const Type& t : types_)
        if (t.id == static_cast<u32>(type)) return t.name.c_str();
    return nullptr;
}

void registerTreeSceneNodeFactory(scene::ISceneManager* smgr, IrrlichtDevice* device, FoliageLevel foliage,
                                  ShaderMaterials* leafShader)
{
    auto* factory = new CTovrinTreeSceneNodeFactory(device, smgr, foliage, leafShader);
    smgr->registerSceneNodeFactory(factory);
    // The scene manager took its own reference when registering, so it is now the only owner.
    factory->drop();
}

} // namespace kelvane
