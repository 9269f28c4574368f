/*
 * Places grass tufts on one rectangle of terrain and draws the ones near the camera. The
 * constructor moves the node to the middle of the rectangle, fills the texture cell tables and
 * scatters the tufts, whose corners then stay fixed in node space. When the scene is drawn,
 * OnRegisterSceneNode tests the distance to the patch, and render packs the chosen tufts into the
 * front of one vertex buffer. The indices are written once, because quad q uses the four vertices
 * from 4q whichever tuft fills them.
 */
#include "game/vegetation/CGrassPatchSceneNode.h"

#include "game/core/Random.h"
#include "game/vegetation/TerrainPopulation.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

using namespace irr;

CGrassPatchSceneNode::CGrassPatchSceneNode(scene::ISceneNode* parent, const TerrainPopulation& heights,
                                           scene::ISceneManager* smgr, const GrassArea& area)
    : ICompatSceneNode(parent ? parent : smgr->getRootSceneNode(), smgr, -1), area_(area)
{
    setPosition(core::vector3df((area.x0 + area.x1) / 2, 0, (area.z0 + area.z1) / 2));
    // scatter inverts AbsoluteTransformation, and setPosition alone changes only the relative
    // position, so this has to run first.
    updateAbsolutePosition();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Cells are numbered row by row: column 1 of row 1 is cell 5, with u from 0.25 to 0.5
            // and v from 0.5 to 1.
            const int c = column + row * kColumns;
            leftU_[c] = static_cast<float>(column) / kColumns;
            rightU_[c] = static_cast<float>(column + 1) / kColumns;
            topV_[c] = static_cast<float>(row) / kRows;
            bottomV_[c] = static_cast<float>(row + 1) / kRows;
        }
    drawDistanceSq_ = 1000000.0f;
    scatter(heights);
}

void CGrassPatchSceneNode::scatter(const TerrainPopulation& heights)
{
    const float width = area_.x1 - area_.x0, depth = area_.z1 - area_.z0;
    // One tuft per 100 square units, so 200 by 200 asks for 400; an area that asks for less than
    // one stays empty.
    const double wanted = static_cast<double>(width) * depth * 0.01;
    int n = wanted >= 1 ? static_cast<int>(std::min<double>(wanted, kMaxTufts)) : 0;
    tufts_.resize(static_cast<std::size_t>(n));
    box_.reset(0, 0, 0);
    core::matrix4 inverse;
    AbsoluteTransformation.getInverse(inverse);

    for (int i = 0; i < n;) {
        SGrassParticle& t = tufts_[static_cast<std::size_t>(i)];
        t.column = randomBelow(kColumns);
        // Only the first 30 tufts can get a cell outside row 0, and the row test in render exempts
        // those from thinning.
        t.row = i < 30 ? randomBelow(kRows) : 0;
        const float x = randomFloat(area_.x0, area_.x1) - width / 2;
        const float z = randomFloat(area_.z0, area_.z1) - depth / 2;
        const float y = heights.getTerrainHeight(x, z);
        // A try on ground below 2 is not repeated but taken off n, so a low patch ends with fewer
        // tufts. The loop ends because each pass either raises i or lowers n.
        if (y < 2.0f) {
            --n;
            tufts_.resize(static_cast<std::size_t>(n));
            continue;
        }
        core::vector3df p(x, y, z);
        inverse.transformVect(p);
        const float w = randomFloat(20, 50) * 0.25f;
        const float h = 0.25f * 50;
        // The centre is 3.125 above the ground and half the height is 6.25, so the lower edge is
        // sunk 3.125 into it.
        p.Y += h * 0.25f;
        box_.addInternalPoint(p);
        t.position = p;

        core::matrix4 turn;
        turn.setRotationDegrees(core::vector3df(0, randomFloat(0, 360), 0));
        core::vector3df half(w / 2, -h / 2, 0);
        turn.rotateVect(half);
        // A turn about Y leaves Y alone, so negating it gives the corner straight above. The
        // corners run bottom, top, top, bottom, the order in which render hands out the texture
        // coordinates.
        const core::vector3df flipped(half.X, -half.Y, half.Z);
        t.corners[0] = p + half;
        t.corners[1] = p + flipped;
        t.corners[2] = p - half;
        t.corners[3] = p - flipped;
        ++i;
    }
}

void CGrassPatchSceneNode::OnRegisterSceneNode()
{
    if (!IsVisible || tufts_.empty()) return;
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera) return;
    const core::vector3df centre = box_.getCenter() + getAbsolutePosition();
    // The limit is about 1225 units from the patch's centre, against 1000 for a single tuft in
    // render, so near tufts of a patch with a more distant centre still show.
    if (camera->getAbsolutePosition().getDistanceFromSQ(centre) < 1.5f * drawDistanceSq_) {
        SceneManager->registerNodeForRendering(this);
        ISceneNode::OnRegisterSceneNode();
    }
}

void CGrassPatchSceneNode::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!driver || !camera) return;

    // Sized once for the most quads a frame can draw, each quad seen from both sides.
    const u32 quads = std::min<u32>(static_cast<u32>(tufts_.size()), kMaxQuads);
    if (vertices_.size() < quads * 4) {
        for (u32 q = vertices_.size() / 4; q < quads; ++q) {
            for (int v = 0; v < 4; ++v) {
                video::S3DVertex vertex;
                vertex.Normal.set(0, 1, 0);
                vertices_.push_back(vertex);
            }
            const u16 d = static_cast<u16>(q * 4);
            // Four triangles per quad: the last two repeat the first two with reversed winding, so
            // back-face culling leaves one side whichever way the quad is seen.
            for (u16 i : {d, static_cast<u16>(d + 2), static_cast<u16>(d + 1), d, static_cast<u16>(d + 3),
                          static_cast<u16>(d + 2), static_cast<u16>(d + 1), static_cast<u16>(d + 2), d,
                          static_cast<u16>(d + 2), static_cast<u16>(d + 3), d})
                indices_.push_back(i);
        }
    }

    const core::vector3df eye = camera->getAbsolutePosition();
    const core::aabbox3df& seen = camera->getViewFrustum()->getBoundingBox();
    const core::vector3df origin = getAbsolutePosition();

    u32 m = quads;
    const float r = origin.getDistanceFromSQ(eye) / drawDistanceSq_ * 0.5f;
    if (r > 1) m = static_cast<u32>(m / r);

    const video::SColor colour(200, 255, 255, 255);
    u32 k = 0;
    for (u32 i = 0; i < m; ++i) {
        const SGrassParticle& t = tufts_[i];
        const core::vector3df p = t.position + origin;
        // This tests the tuft's centre against the box around the view frustum, not its planes, so
        // some tufts just out of view are still written.
        if (!seen.isPointInside(p)) continue;
        const float s = eye.getDistanceFromSQ(p);
        if (s > drawDistanceSq_) continue;
        // With s at 800000 the ratio is 0.4, so of 800 candidates the row 0 tufts below index 320
        // are skipped.
        if (s > drawDistanceSq_ / 2 && t.row == 0 && s / drawDistanceSq_ / 2 > static_cast<float>(i) / m) continue;
        const int c = t.column + t.row * kColumns;
        video::S3DVertex* v = &vertices_[k * 4];
        for (int j = 0; j < 4; ++j) {
            v[j].Pos = t.corners[j];
            v[j].Color = colour;
        }
        v[0].TCoords.set(leftU_[c], bottomV_[c]);
        v[1].TCoords.set(leftU_[c], topV_[c]);
        v[2].TCoords.set(rightU_[c], topV_[c]);
        v[3].TCoords.set(rightU_[c], bottomV_[c]);
        ++k;
    }
    quadsDrawn_ = k;

    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    driver->setMaterial(material_);
    // Each quad has 12 indices, which is 4 triangles, so k * 4 is both the vertex count and the
    // triangle count.
    if (k > 0)
        driver->drawIndexedTriangleList(vertices_.const_pointer(), k * 4, indices_.const_pointer(), k * 4);

    if (DebugDataVisible) {
        video::SMaterial plain;
        plain.Lighting = false;
        driver->setMaterial(plain);
        const video::SColor cyan(0, 255, 255, 255);
        driver->draw3DBox(box_, cyan);
        driver->draw3DBox(core::aabbox3df(core::vector3df(0, 0, 0), box_.MaxEdge / 100), cyan);
    }
}

} // namespace kelvane
