/*
 * Reads a course path from an ASE file and turns path parameters into world positions. Attributes
 * reach setFileName, which calls loadPath only for a changed name; loadPath fills the path and its
 * box in the node's own space, and pointAt applies the node's transformation on each query. The
 * direction is also applied per query, so switching it needs no reload.
 */
#include "game/race/CSplineSceneNode.h"

#include "game/core/Log.h"

#include <string>

namespace kelvane {

using namespace irr;

CSplineSceneNode::CSplineSceneNode(scene::ISceneNode* parent, scene::ISceneManager* smgr, s32 id,
                                   IrrlichtDevice* device)
    : scene::ISceneNode(parent, smgr, id), device_(device), box_(-1, -1, -1, 1, 1, 1)
{
}

void CSplineSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addString("Filename", fileName_.c_str());
    out->addBool("Reverse Spline", reverse_);
}

void CSplineSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in) return;
    if (in->existsAttribute("Filename")) setFileName(in->getAttributeAsString("Filename"));
    if (in->existsAttribute("Reverse Spline")) reverse_ = in->getAttributeAsBool("Reverse Spline");
}

void CSplineSceneNode::setFileName(const core::stringc& name)
{
    if (name == fileName_) return;
    fileName_ = name;
    loadPath();
}

void CSplineSceneNode::loadPath()
{
    path_.clear();
    io::IFileSystem* fs = device_ ? device_->getFileSystem() : (SceneManager ? SceneManager->getFileSystem() : nullptr);
    io::IReadFile* file = fs ? fs->createAndOpenFile(fileName_.c_str()) : nullptr;
    std::string text;
    // A file that cannot be opened leaves the text empty; parsing and both log lines still run.
    if (file) {
        char piece[1024];
        for (s32 got; (got = file->read(piece, sizeof piece)) > 0;) text.append(piece, static_cast<std::size_t>(got));
        file->drop();
    }
    std::size_t shapes = 0;
    path_.setPoints(pathPointsFromAse(text, &shapes));
    logPrint("Spline: %s has %d shapes.\n", fileName_.c_str(), static_cast<int>(shapes));
    const auto& points = path_.points();
    if (!points.empty()) {
        // Starting from the first point drops the constructor's box or the previous file's; an
        // empty path keeps the box as it was.
        box_.reset(points[0].x, points[0].y, points[0].z);
        for (const PathPoint& p : points) box_.addInternalPoint(p.x, p.y, p.z);
    }
    logPrint("Spline: Loaded %d points.\n", static_cast<int>(points.size()));
}

core::vector3df CSplineSceneNode::pointAt(f64 t) const
{
    if (path_.size() == 0) return core::vector3df(0, 0, 0);
    const PathPoint q = path_.pointAt(t, reverse_);
    core::vector3df world(q.x, q.y, q.z);
    // The matrix dates from the node's last updateAbsolutePosition, so after a move the node must
    // be updated before this answers for the new place.
    AbsoluteTransformation.transformVect(world);
    return world;
}

scene::ISceneNode* CSplineSceneNode::clone(scene::ISceneNode* newParent, scene::ISceneManager* newManager)
{
    if (!newParent) newParent = Parent;
    if (!newManager) newManager = SceneManager;
    auto* copy = new CSplineSceneNode(newParent, newManager, ID, device_);
    copy->cloneMembers(this, newManager);
    // A clone runs the same path without reading the file again.
    copy->fileName_ = fileName_;
    copy->reverse_ = reverse_;
    copy->path_ = path_;
    copy->box_ = box_;
    // A parent holds its own reference, so the one from new is released; without a parent the
    // caller receives that reference and must drop it.
    if (newParent) copy->drop();
    return copy;
}

} // namespace kelvane
