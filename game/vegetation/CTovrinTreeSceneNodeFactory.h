#pragma once
// Creates the course file's tree nodes, one node type per tree design:
// "tovrinTreeSceneNode_Aspen", "_Oak", "_Pine" and "_Willow", each grown from
// "trees/<design>.xml".

#include "game/engine/ICompatSceneNode.h"
#include "settings/SettingsKeys.h"

#include <map>
#include <string>
#include <vector>

namespace kelvane {

class CTreeGenerator;
class ShaderMaterials;

class CTovrinTreeSceneNodeFactory : public ICompatSceneNodeFactory {
public:
    static constexpr int kDesignCount = 4;
    static const char* const kDesignNames[kDesignCount];

    // Reads the designs through the device's file system; a design that
    // cannot be read is logged as "FAIL" and its type is not offered.
    // `foliage` is the run's (with "simple" every tree is a billboard only);
    // `leafShader` (not owned, may be null) draws the trees' leaves.
    CTovrinTreeSceneNodeFactory(irr::IrrlichtDevice* device, irr::scene::ISceneManager* smgr, FoliageLevel foliage,
                                ShaderMaterials* leafShader = nullptr);
    ~CTovrinTreeSceneNodeFactory() override;

    irr::scene::ISceneNode* addSceneNode(irr::scene::ESCENE_NODE_TYPE type,
                                         irr::scene::ISceneNode* parent = nullptr) override;
    irr::scene::ISceneNode* addSceneNode(const irr::c8* typeName, irr::scene::ISceneNode* parent = nullptr) override;
    irr::u32 getCreatableSceneNodeTypeCount() const override { return static_cast<irr::u32>(types_.size()); }
    irr::scene::ESCENE_NODE_TYPE getCreateableSceneNodeType(irr::u32 idx) const override;
    const irr::c8* getCreateableSceneNodeTypeName(irr::u32 idx) const override;
    const irr::c8* getCreateableSceneNodeTypeName(irr::scene::ESCENE_NODE_TYPE type) const override;

    CTreeGenerator* generator(irr::scene::ESCENE_NODE_TYPE type) const;

private:
    struct Type {
        irr::u32 id;
        std::string name;
        int designIndex;
    };
    irr::IrrlichtDevice* device_;
    irr::scene::ISceneManager* smgr_;
    FoliageLevel foliage_;
    ShaderMaterials* leafShader_;
    std::vector<Type> types_;
    std::map<irr::u32, CTreeGenerator*> generators_;  // one reference each
};

// Game initialisation, after the path and sky factory: the scene manager
// then holds the factory for the run.
void registerTreeSceneNodeFactory(irr::scene::ISceneManager* smgr, irr::IrrlichtDevice* device, FoliageLevel foliage,
                                  ShaderMaterials* leafShader);

} // namespace kelvane
