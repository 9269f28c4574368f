/*
 * Drives every boat group from one race clock: each animateNode call advances the clock, reads its
 * time once and samples the path at fixed distances ahead of it. Those samples give the group's
 * position and direction, the heading its boat steers towards, and the spot for a ramp. The
 * player's speed feeds back into the clock's rate, while other boats shift their own samples by a
 * lead. Heading memory and last steering times are kept per node, so one animator can serve
 * several groups. attachRoundPathAnimator builds that shared animator and hands its ownership to
 * the groups.
 */
#include "game/race/SplineAnimator.h"

#include "game/race/CSplineSceneNode.h"
#include "game/engine/EngineTimer.h"
#include "game/core/FourCC.h"
#include "game/core/Log.h"
#include "game/core/Messages.h"
#include "game/engine/SceneHelpers.h"
#include "settings/SettingsKeys.h"

namespace kelvane {

using namespace irr;

namespace {

constexpr s32 kBoatId = fourCC("BOAT");
constexpr s32 kTargetId = fourCC("TARG");
constexpr s32 kGroupId = fourCC("GROU");

} // namespace

SplineAnimator::SplineAnimator(u32 startMs, u16 durationSeconds, const core::vector3df& offset,
                               scene::ISceneManager* smgr, RampSite* ramps, const EngineTimer* hold)
    : ramps_(ramps), clock_(startMs, durationSeconds), offset_(offset), hold_(hold)
{
    scene::ISceneNode* root = smgr ? smgr->getRootSceneNode() : nullptr;
    if (!root) return;
    NodeList found;
    findNodesByType(kSplineType, found, root);
    if (!found.empty()) {
        spline_ = static_cast<CSplineSceneNode*>(found.front());
        // The reference keeps the path node alive even if the scene lets go of it first; the
        // destructor gives it back.
        spline_->grab();
    }
    NodeList markers;
    findNodesByName("ramp", markers, root);
    logPrint("Ramps: %d\n", static_cast<int>(markers.size()));
}

SplineAnimator::SplineAnimator(CloneOf from)
    : spline_(from.source.spline_), ramps_(from.source.ramps_), clock_(from.source.clock_),
      offset_(from.source.offset_), hold_(from.source.hold_)
{
    if (spline_) spline_->grab();
}

SplineAnimator::~SplineAnimator()
{
    if (spline_) spline_->drop();
}

core::vector3df SplineAnimator::pathPointAt(std::int64_t raceMs) const
{
    if (!spline_) return core::vector3df(0, 0, 0);
    return spline_->pointAt(static_cast<f64>(raceMs) * clock_.pathSpeed);
}

void SplineAnimator::placeRamp(scene::ISceneNode* boat, std::int32_t raceMs, u32 nowMs)
{
    if (ramps_) ramps_->placeRamp(*this, boat, raceMs, nowMs);
}

void SplineAnimator::orient(scene::ISceneNode* group, const core::vector3df& p, const core::vector3df& q) const
{
    const core::vector3df d = p - q;
    // No direction (an empty path, or a standstill on it): keep the rotation.
    if (d.X * d.X + d.Z * d.Z < 1e-12f) return;
    core::matrix4 look;
    look.buildCameraLookAtMatrixLH(p, q, core::vector3df(0, 1, 0));
    const core::vector3df r = look.getRotationDegrees();
    // A look-at matrix turns world into camera space, the inverse of a node's own rotation, so the
    // yaw is taken the other way round: 90 becomes 270.
    group->setRotation(core::vector3df(r.X, 360.f - r.Y, r.Z));
}

void SplineAnimator::animateNode(scene::ISceneNode* group, u32 timeMs)
{
    // The water's extra scene passes animate again within the frame.
    if (!group || (hold_ && hold_->held())) return;
    scene::ISceneNode* boatNode = findNodeById(kBoatId, group);
    if (!boatNode) return;

    // Comes before the rate is set below, so a change of the player's speed acts from the next
    // advance on, not on this call's positions.
    clock_.advance(timeMs);
    const std::int64_t s = clock_.elapsed();

    RaceBoat* boat = dynamic_cast<RaceBoat*>(boatNode);
    // Exactly one of boat and standIn is set from here on. The pointer into the map stays valid
    // because std::map does not move its elements.
    StandIn* standIn = boat ? nullptr : &standIns_[boatNode];
    const bool player = boat ? boat->isPlayer() : (boatNode->getParent() && boatNode->getParent()->getID() == kTargetId);
    const float speed = boat ? boat->speed() : 0.f;
    // Stays 0 for the player, whose speed already acts through the clock; adding a lead as well
    // would count it twice.
    std::int64_t lead = 0;
    if (player)
        clock_.rate = rateForSpeed(speed);
    else
        lead = leadForSpeed(speed);

    // q trails p by 500 ms of path, so p - q points along the travel. With s = 10000 and lead =
    // 200, p is taken at 13200 and q at 12700.
    const core::vector3df p = pathPointAt(s + lead + 3000);
    const core::vector3df q = pathPointAt(s + lead + 2500);
    group->setPosition(p);
    orient(group, p, q);

    const bool jumping = boat ? boat->hasAnimator() : !boatNode->getAnimators().empty();
    if (player && !jumping) {
        if (ramps_ && (ramps_->nitroFull() || ramps_->allRampsActivated())) {
            // 5000 ms of path beyond the group's own position. The straight distance over the next
            // 2000 ms must exceed 80 units, so a tight bend gets no ramp, and neither does a
            // missing path, where both points are the origin.
            const std::int64_t r = s + lead + 8000;
            if (pathPointAt(r).getDistanceFrom(pathPointAt(r + 2000)) > 80.f)
                placeRamp(boatNode, static_cast<std::int32_t>(r), timeMs);
        }
    }

    const core::vector3df c = pathPointAt(s + lead + 3500);
    const float h = pathHeading(p.X, p.Z, c.X, c.Z);
    Steering steering = standIn ? standIn->steering : Steering{boat->heading(), boat->turnRate()};
    const auto steered = steeredAt_.find(group);
    // Unsigned subtraction stays right when the timer wraps: from 4294967000 to 204 is 500 ms, or
    // 0.5 s. The entry must be read before the next line overwrites it.
    const float seconds = steered == steeredAt_.end() ? 0.f : static_cast<u32>(timeMs - steered->second) / 1000.f;
    steeredAt_[group] = timeMs;
    const float turn = steer(steering, h, seconds);
    if (standIn) {
        standIn->steering = steering;
    } else {
        boat->setHeading(steering.heading);
        boat->setTurnRate(steering.turnRate);
    }
    core::vector3df rotation = boatNode->getRotation();
    // Only the roll is replaced; the other two angles stay as the boat node had them, since
    // turning along the path is done on the group.
    rotation.Z = (boat ? boat->bankFactor() : 1.f) * bankRoll(turn);
    boatNode->setRotation(rotation);
}

// A clone runs its own copy of the clock on the same path.
scene::ISceneNodeAnimator* SplineAnimator::createClone(scene::ISceneNode*, scene::ISceneManager*)
{
    return new SplineAnimator(CloneOf{*this});
}

void SplineAnimator::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addFloat("Speed", static_cast<f32>(clock_.pathSpeed));
    out->addVector3d("Offset", offset_);
}

void SplineAnimator::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in) return;
    if (in->existsAttribute("Speed")) clock_.pathSpeed = in->getAttributeAsFloat("Speed");
    if (in->existsAttribute("Offset")) offset_ = in->getAttributeAsVector3d("Offset");
}

SplineAnimator* attachRoundPathAnimator(scene::ISceneManager* smgr, u32 nowMs, std::uint32_t roundDurationSetting,
                                        RampSite* ramps, const EngineTimer* hold)
{
    if (!smgr) return nullptr;
    const auto seconds = static_cast<u16>(keys::roundDuration.bounded(roundDurationSetting));
    // Starts with one reference, and each addAnimator adds another. The drop at the end returns
    // the first, so the last group to let go deletes the animator.
    auto* animator = new SplineAnimator(nowMs, seconds, core::vector3df(0, -20, 0), smgr, ramps, hold);
    NodeList groups;
    findNodesById(kGroupId, groups, smgr->getRootSceneNode());
    for (scene::ISceneNode* g : groups) g->addAnimator(animator);
    for (scene::ISceneNode* g : groups) animator->animateNode(g, nowMs);
    // The groups keep it; without a group it is gone.
    SplineAnimator* kept = groups.empty() ? nullptr : animator;
    animator->drop();
    return kept;
}

} // namespace kelvane
