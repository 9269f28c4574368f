#pragma once
// The course path as a scene node ("splineSceneNode"): loads its ASE file
// when the scene file hands it the "Filename" attribute and answers where
// the path is at a parameter t. The node itself is never drawn.

#include "game/core/FourCC.h"
#include "game/race/SplinePath.h"

#include <irrlicht.h>

namespace kelvane {

constexpr irr::scene::ESCENE_NODE_TYPE kSplineType = static_cast<irr::scene::ESCENE_NODE_TYPE>(fourCC("spli"));

class CSplineSceneNode : public irr::scene::ISceneNode {
public:
    CSplineSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* smgr, irr::s32 id,
                     irr::IrrlichtDevice* device);

    void render() override {}
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::scene::ESCENE_NODE_TYPE getType() const override { return kSplineType; }
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;
    irr::scene::ISceneNode* clone(irr::scene::ISceneNode* newParent = nullptr,
                                  irr::scene::ISceneManager* newManager = nullptr) override;

    // World position of the path at t (one lap per unit of t).
    irr::core::vector3df pointAt(irr::f64 t) const;

    // Stores the name and, when it differs from the current one, loads it.
    void setFileName(const irr::core::stringc& name);
    const irr::core::stringc& fileName() const { return fileName_; }
    bool reverse() const { return reverse_; }
    void setReverse(bool on) { reverse_ = on; }
    irr::u32 pointCount() const { return static_cast<irr::u32>(path_.size()); }
    const SplinePath& path() const { return path_; }

private:
    void loadPath();

    irr::IrrlichtDevice* device_;
    irr::core::aabbox3d<irr::f32> box_;
    irr::core::stringc fileName_;
    SplinePath path_;
    bool reverse_ = false;
};

} // namespace kelvane
