/*
 * Runs a ramp jump as a state machine over the mesh's height and pitch. Each animateNode call
 * first integrates speed, height and pitch, then lets the current state react to the new values,
 * and finally places the mesh. The states change gravity, verticalSpeed and pitchRate rather than
 * move the mesh themselves, except on the ramp, where the probed surface sets height and rotation
 * directly. A normal jump passes through the states in order; an approach that never climbs goes
 * straight to Finished.
 */
#include "game/race/JumpAnimator.h"

#include "game/engine/EngineTimer.h"
#include "game/race/Boat.h"
#include "game/sound/Sound.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane {

using namespace irr;

namespace {

constexpr float kMaxTakeoffSpeed = 20.f;
constexpr float kFlightGravity = -20.f;
constexpr float kBuoyancy = 100.f;
constexpr float kDiveSpeed = -30.f;
constexpr u32 kSettlingBounces = 4;

// The parent's world transformation times the mesh's own translation and
// scale (not its rotation, which the tilt sets).
core::matrix4 probeFrame(scene::ISceneNode* mesh)
{
    core::matrix4 m;
    if (scene::ISceneNode* parent = mesh->getParent()) {
        // Brings the parent's cached matrix up to date, since the boat may have moved since it was
        // last computed; climbOrTakeOff inverts the same matrix afterwards.
        parent->updateAbsolutePosition();
        m = parent->getAbsoluteTransformation();
    }
    core::matrix4 local;
    local.setTranslation(mesh->getPosition());
    if (mesh->getScale() != core::vector3df(1, 1, 1)) {
        core::matrix4 scale;
        scale.setScale(mesh->getScale());
        local *= scale;
    }
    return m * local;
}

} // namespace

JumpAnimator::JumpAnimator(Boat* boat, scene::ITriangleSelector* selector, u32 startMs, SoundCache* sounds,
                           const EngineTimer* hold)
    : lastTime(startMs), boat_(boat), sounds_(sounds), hold_(hold), selector_(selector)
{
    if (selector_) selector_->grab();
    mesh_ = boat_ ? boat_->meshNode() : nullptr;
    if (!mesh_) return;
    const core::aabbox3df box = mesh_->getBoundingBox();
    core::aabbox3df turned = box;
    mesh_->getRelativeTransformation().transformBoxEx(turned);
    const core::vector3df centre = box.getCenter();
    // Half the height of the mesh's box, added to a ramp hit so that the centre of the mesh, not
    // its underside, is what the height refers to.
    probeOffset = centre.Y - box.MinEdge.Y;
    const core::vector3df extent = turned.getExtent();
    // The longer horizontal side of the box, as turned by the mesh's own transformation, counts as
    // the boat's length; both probe points lie on that axis, relative to the box's centre.
    if (extent.X > extent.Z) {
        bowPoint.set(box.MaxEdge.X - centre.X, 0, 0);
        sternPoint.set(box.MinEdge.X - centre.X, 0, 0);
    } else {
        bowPoint.set(0, 0, box.MaxEdge.Z - centre.Z);
        sternPoint.set(0, 0, box.MinEdge.Z - centre.Z);
    }
}

JumpAnimator::~JumpAnimator()
{
    if (selector_) selector_->drop();
}

float JumpAnimator::groundHeight(float x, float z) const
{
    float best = 0.f;
    if (!selector_) return best;
    // Every triangle the vertical line's box meets: a cap on the count would
    // make the probe depend on the order the selector keeps them in.
    const s32 capacity = selector_->getTriangleCount();
    if (capacity <= 0) return best;
    std::vector<core::triangle3df> triangles(static_cast<std::size_t>(capacity));
    s32 found = 0;
    selector_->getTriangles(triangles.data(), capacity, found,
                            core::line3df(x, 10000.f, z, x, -10000.f, z));
    for (s32 i = 0; i < found; ++i) {
        core::vector3df hit;
        if (triangles[static_cast<std::size_t>(i)].getIntersectionWithLine(core::vector3df(x, 0, z),
                                                                           core::vector3df(0, 1, 0), hit))
            best = std::max(best, hit.Y + probeOffset);
    }
    return best;
}

void JumpAnimator::integrate(float dt)
{
    // Speed is updated before height, so a step uses the new speed: at speed 20, gravity -20 and
    // dt 0.05, speed becomes 19 and height grows by 0.95.
    if (gravity != 0.f) verticalSpeed += gravity * dt;
    if (verticalSpeed != 0.f) height = std::clamp(height + verticalSpeed * dt, -150.f, 1000.f);
    if (pitchRate != 0.f) pitch = std::clamp(pitch + pitchRate * dt, -2.f, 1.f);
}

void JumpAnimator::animateNode(scene::ISceneNode*, u32 timeMs)
{
    // The water's texture passes animate the scene again within the frame.
    if ((hold_ && hold_->held()) || !boat_ || !mesh_) return;
    // The unsigned difference stays right when the timer wraps, and a second call with the same
    // time gives 0, so nothing is integrated twice.
    const float dt = static_cast<u32>(timeMs - lastTime) / 1000.f;
    lastTime = timeMs;
    integrate(dt);
    switch (state) {
    case Start:
        basePosition = boat_->getPosition();
        boat_->startFlames();
        state = Approach;
        boat_->beginBoost();
        boat_->setBankTarget(0.f);
        break;
    case Approach:
        approach(dt);
        break;
    case Rising:
        // The top of the flight. Until here the mesh keeps its ramp tilt; from here pitch runs
        // down from 1 at 3 per second, reaching -1 after about 0.67 s.
        if (verticalSpeed <= 0.f) {
            boat_->stopFlames();
            state = Falling;
            applyPitch = true;
            pitchRate = -3.f;
        }
        break;
    case Falling:
        // integrate lets pitch fall to -2, but placeMesh ignores values below -1, so the dive is
        // held at the mirrored take-off tilt.
        pitch = std::max(pitch, -1.f);
        if (height <= 0.f) {
            boat_->endBoost();
            boat_->setWakes(true);
            boat_->setBankTarget(1.f);
            // The fall speed is replaced, so each dive is alike whatever the jump's height: 30
            // down against 100 up sinks about 4.5 units and resurfaces after about 0.6 s.
            verticalSpeed = kDiveSpeed;
            gravity = kBuoyancy;
            state = Splash;
            pitchRate = 2.f;
            applyPitch = true;
            if (sounds_) sounds_->play("splash01.wav", 0, 0.f);
        }
        break;
    case Splash:
        splash();
        break;
    default:
        break;
    }
    placeMesh();
}

void JumpAnimator::approach(float dt)
{
    // The 10 seconds run only while the boat has not begun to climb; once height is above 0 the
    // jump is carried through.
    if (height == 0.f) {
        timeout -= dt;
        if (timeout <= 0.f) {
            state = Finished;
            boat_->endBoost();
            return;
        }
    }
    climbOrTakeOff(dt);
}

void JumpAnimator::climbOrTakeOff(float dt)
{
    const core::matrix4 frame = probeFrame(mesh_);
    core::matrix4 back;
    if (scene::ISceneNode* parent = mesh_->getParent()) parent->getAbsoluteTransformation().getInverse(back);
    core::vector3df bow = bowPoint, stern = sternPoint;
    for (core::vector3df* p : {&bow, &stern}) {
        frame.transformVect(*p);
        // The probe works in world space; the point then goes back to the parent's space, where
        // height is measured.
        p->Y = groundHeight(p->X, p->Z);
        back.transformVect(*p);
    }
    const float h = std::max(0.f, (bow.Y + stern.Y) / 2.f);
    if (h > 0.01f && !onRamp) {
        onRamp = true;
        boat_->setWakes(false);
    }
    // A dip of less than 0.1 still counts as being on the ramp and does not lower height. At
    // height 3, a probe of 2.95 stays on the ramp, while 2.5 takes off.
    if (h >= height || std::fabs(h - height) < 0.1f) {
        if (height < h) {
            previousHeight = height;
            height = h;
        }
        // Tilt along the ramp: about the level axis across the boat, by the
        // slope's rise per unit of length.
        core::vector3df u = (bow - stern).normalize();
        const core::vector3df axis = u.crossProduct(core::vector3df(0, 1, 0)).normalize();
        core::quaternion tilt;
        tilt.fromAngleAxis(u.Y, axis);
        core::vector3df euler;
        tilt.toEuler(euler);
        mesh_->setRotation(euler * core::RADTODEG);
        return;
    }
    const float rise = height - previousHeight;
    // The last climb sets the launch speed: from 2.8 to 3 in 0.02 s gives 10 units per second,
    // capped at 20. A zero dt must not divide, so any rise then launches at the cap.
    verticalSpeed = dt > 0.f ? std::min(rise / dt, kMaxTakeoffSpeed) : (rise > 0.f ? kMaxTakeoffSpeed : 0.f);
    gravity = kFlightGravity;
    pitch = 1.f;
    pitchRate = 0.f;
    // pitch scales this angle later, so 1 keeps the ramp's tilt, 0 is level and -1 is the same
    // angle nose down.
    takeoffPitch = mesh_->getRotation().X;
    state = Rising;
}

void JumpAnimator::splash()
{
    if (pitch >= 0.f) {
        // Set to exactly 0 because the finishing test below compares with ==.
        pitch = 0.f;
        pitchRate = 0.f;
    }
    // Each crossing of the surface against the current pull halves and reverses gravity and
    // quarters the speed: 100 becomes -50 and a speed of 30 becomes 7.5. The fifth crossing,
    // upwards, is the last one needed.
    if ((bounces <= kSettlingBounces && gravity > 0.f && height > 0.f) || (height < 0.f && gravity < 0.f)) {
        gravity = -0.5f * gravity;
        verticalSpeed = 0.25f * verticalSpeed;
        ++bounces;
    }
    if (bounces > kSettlingBounces && pitch == 0.f) {
        height = verticalSpeed = gravity = 0.f;
        state = Finished;
    }
}

void JumpAnimator::placeMesh()
{
    mesh_->setPosition(basePosition + core::vector3df(0, height, 0));
    if (applyPitch && pitch >= -1.f && pitch <= 1.f) {
        core::vector3df r = mesh_->getRotation();
        r.X = pitch * takeoffPitch;
        mesh_->setRotation(r);
    }
}

} // namespace kelvane
