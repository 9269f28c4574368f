/*
 * Builds the boats and the camera rig under the scene root and keeps plain pointers to them until
 * their scene deletes them. The scene owns the nodes: boats and followers carry a pointer back to
 * the race, so that a node that goes can be struck from the set, and the race clears those
 * pointers when it lets the nodes go first. During a round the followers carry and aim the camera;
 * at its end the camera is taken off the rig and a pan animator aims it instead.
 */
#include "game/race/RaceSetup.h"

#include "game/race/Boat.h"
#include "game/core/RaceHud.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/core/FourCC.h"
#include "game/core/Log.h"
#include "game/race/ResultsScreenAnimator.h"
#include "game/race/SceneNodeFollower.h"
#include "game/race/SplineAnimator.h"

namespace kelvane {

using namespace irr;

namespace {

constexpr float kWaterHeight = 0.f;
constexpr float kBoatSpacing = 15.f;
// Both points are relative to the trainee's group: the camera stands 14 up and 60 along +z and
// looks at a point 20 along -z, so the view runs down the group's -z axis.
const core::vector3df kCameraPoint(0, 14, 60);
const core::vector3df kLookPoint(0, 0, -20);
constexpr float kCameraFarPlane = 2000.f;
constexpr irr::u32 kResultsPanMs = 15000;

const char* traineeTexture(int mode) { return mode == 1 ? "materials/blueboat.png" : "materials/greenboat.png"; }

void dressBoat(Boat* boat, const char* texture)
{
    scene::IMeshSceneNode* mesh = boat->meshNode();
    if (!mesh) return;
    mesh->setMaterialTexture(0, mesh->getSceneManager()->getVideoDriver()->getTexture(texture));
    video::SMaterial& m = mesh->getMaterial(0);
    // White ambient and diffuse with no emission let the texture show in its own colours under the
    // scene's light.
    m.AmbientColor = m.DiffuseColor = m.SpecularColor = video::SColor(255, 255, 255, 255);
    m.EmissiveColor = video::SColor(255, 0, 0, 0);
    m.NormalizeNormals = true;
    m.BackfaceCulling = false;
}

Boat* addBoat(scene::ISceneNode* parent, float x, bool player, int index, const char* texture,
              const BoatEffectsFactory& effects, u32 nowMs, RaceScene* race)
{
    auto* boat = new Boat(parent, fourCC("BOAT"), core::vector3df(x, 0, 0), player, index, parent->getSceneManager(),
                          nowMs);
    // The parent node keeps the boat alive from here on; the pointer returned is not a reference
    // of its own.
    boat->drop();
    boat->setRace(race);
    dressBoat(boat, texture);
    boat->attachEffects(effects);
    return boat;
}

} // namespace

scene::ISceneNode* RaceNodes::group(int index) const
{
    // An index that is no boat, or a boat that has gone, gives nullptr.
    const Boat* boat = index == kPurpleBoat    ? purple
                       : index == kTraineeBoat ? trainee
                       : index == kYellowBoat  ? yellow
                                               : nullptr;
    if (!boat) return nullptr;
    scene::ISceneNode* parent = boat->getParent();
    // The trainee's boat hangs under the target node.
    return boat == trainee && parent ? parent->getParent() : parent;
}

scene::ICameraSceneNode* RaceNodes::camera() const { return lookFollower ? lookFollower->camera() : nullptr; }

SplineAnimator* RaceNodes::path() const
{
    scene::ISceneNode* player = group(kTraineeBoat);
    if (!player) return nullptr;
    // The path animator sits on the trainee's group and is found by its type, so this works only
    // once it has been added there.
    for (scene::ISceneNodeAnimator* a : player->getAnimators())
        if (auto* path = dynamic_cast<SplineAnimator*>(a)) return path;
    return nullptr;
}

void RaceNodes::reportTo(BoatSound* sound) const
{
    for (Boat* boat : {purple, yellow, trainee})
        if (boat) boat->setSound(sound);
}

void RaceNodes::stepSpeeds(u32 nowMs) const
{
    for (Boat* boat : {purple, yellow, trainee})
        if (boat) boat->stepSpeed(nowMs);
}

// How the trainee did: race time against timer time (0.75 at a neutral
// pace, up to 1 for a trainee who did well all round) and the fog at the end.
void RaceScene::logRaceDistance() const
{
    const SplineAnimator* animator = nodes_.path();
    if (!animator) return;
    const RaceClock& clock = animator->raceClock();
    // With 45000 ms of course in 60000 ms of timer the pace is 0.75. A race without timer time
    // logs 0 instead of dividing by zero, and a missing boat logs a fog of -1.
    const u32 timerMs = clock.lastTime - clock.startTime;
    logPrint("Race: %d ms of course in %u ms (pace %.2f), fog density %.5f.\n", static_cast<int>(clock.elapsed()),
             static_cast<unsigned>(timerMs), timerMs ? clock.elapsed() / static_cast<double>(timerMs) : 0.0,
             nodes_.trainee ? static_cast<double>(nodes_.trainee->weather().fogDensity()) : -1.0);
}

RaceScene::~RaceScene() { letNodesGo(); }

// Cuts the link from both sides without removing any node from the scene. A follower's destructor
// calls back into its race, so a pointer left set would reach a race that may be gone.
void RaceScene::letNodesGo()
{
    for (Boat* boat : {nodes_.purple, nodes_.trainee, nodes_.yellow})
        if (boat) boat->setRace(nullptr);
    for (SceneNodeFollower* f : {nodes_.cameraFollower, nodes_.lookFollower})
        if (f) f->setRace(nullptr);
    nodes_ = RaceNodes{};
}

void RaceScene::setup(u32 nowMs, RaceHud* hud, const BoatEffectsFactory& effects, int colourMode)
{
    scene::ISceneManager* smgr = smgr_;
    hud_ = hud;
    scene::ISceneNode* root = smgr->getRootSceneNode();
    // Must come before the new nodes are stored, or the old ones would keep their pointer to this
    // race.
    letNodesGo();
    // The opponents animate before the trainee: they read their leader's
    // previous frame. So the groups are made in the order purple, yellow,
    // the trainee's.
    scene::ISceneNode* groups[kBoatCount];
    for (int index : {kPurpleBoat, kYellowBoat, kTraineeBoat}) {
        groups[index] = smgr->addEmptySceneNode(root, fourCC("GROU"));
        groups[index]->setPosition(core::vector3df(0, kWaterHeight, 0));
    }
    scene::ISceneNode* player = groups[kTraineeBoat];
    scene::ISceneNode* target = smgr->addEmptySceneNode(player, fourCC("TARG"));
    scene::ISceneNode* cameraPoint = smgr->addEmptySceneNode(player, fourCC("CAMP"));
    cameraPoint->setPosition(kCameraPoint);

    // Remembered in its reduced form, so that showColourMode can tell a real change from a repeat.
    shownMode_ = colourModeOf(colourMode);
    nodes_.purple = addBoat(groups[kPurpleBoat], kBoatSpacing, false, kPurpleBoat, "materials/purpleboat.png", effects,
                            nowMs, this);
    nodes_.trainee = addBoat(target, 0.f, true, kTraineeBoat, traineeTexture(shownMode_), effects, nowMs, this);
    nodes_.yellow = addBoat(groups[kYellowBoat], -kBoatSpacing, false, kYellowBoat, "materials/yellowboat.png",
                            effects, nowMs, this);
    // The leader can be set only now: the purple boat is made before the trainee's.
    nodes_.purple->setLeader(nodes_.trainee);
    nodes_.yellow->setLeader(nodes_.trainee);
    if (hud) hud->setBarClients(nodes_.purple, nodes_.trainee, nodes_.yellow);

    scene::ISceneNode* lookPoint = smgr->addEmptySceneNode(player, fourCC("LOKT"));
    lookPoint->setPosition(kLookPoint);

    // This follower aims nothing itself; it carries the camera as its child.
    auto* cameraFollower = new SceneNodeFollower(cameraPoint, nullptr, fourCC("CAMF"), smgr, hud, hold_);
    cameraFollower->drop();
    cameraFollower->setRace(this);
    cameraFollower->placeAtTarget();
    // With a zero offset the camera stands exactly where its follower does.
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(cameraFollower, core::vector3df(0, 0, 0),
                                                               core::vector3df(0, 0, 0), fourCC("CAMR"));
    camera->setFarValue(kCameraFarPlane);
    // Made after the groups and the camera follower, because the root animates its children in the
    // order they were added: the group moves, the camera follows, then it is aimed.
    auto* lookFollower = new SceneNodeFollower(lookPoint, camera, fourCC("LOKF"), smgr, hud, hold_);
    lookFollower->drop();
    lookFollower->setRace(this);
    lookFollower->placeAtTarget();
    nodes_.cameraFollower = cameraFollower;
    nodes_.lookFollower = lookFollower;
}

void RaceScene::placeFollowers()
{
    // The camera follower first: the look follower aims the camera it carries.
    for (SceneNodeFollower* f : {nodes_.cameraFollower, nodes_.lookFollower}) {
        // Setting `active` again also undoes an earlier stopFollowers.
        if (!f) continue;
        f->placeAtTarget();
        f->active = true;
    }
}

void RaceScene::stopFollowers()
{
    if (nodes_.cameraFollower) nodes_.cameraFollower->active = false;
    if (nodes_.lookFollower) nodes_.lookFollower->active = false;
}

void RaceScene::endRace(u32 nowMs)
{
    logRaceDistance();
    if (scene::ICameraSceneNode* camera = nodes_.camera()) {
        // camera() found the camera through the look follower, so that pointer is not null here.
        // Both world positions are brought up to date before they are read.
        nodes_.lookFollower->updateAbsolutePosition();
        camera->updateAbsolutePosition();
        const core::vector3df at = camera->getAbsolutePosition();
        // Under the root a relative position is a world position. Without setting it again, the
        // camera's zero offset from its follower would put it at the origin.
        camera->setParent(camera->getSceneManager()->getRootSceneNode());
        camera->setPosition(at);
        camera->updateAbsolutePosition();
        const core::vector3df look = nodes_.lookFollower->getAbsolutePosition();
        // With the look point at (30, 0, 40) the target would travel 50 units to (0, 0, 0); the
        // height is kept.
        auto* pan = new ResultsScreenAnimator(look, core::vector3df(0, look.Y, 0), kResultsPanMs, static_cast<s32>(nowMs),
                                              hold_);
        camera->addAnimator(pan);
        pan->drop();
    }
    // An active look follower would set the camera's target every frame and fight the pan. This
    // runs even when there is no camera.
    stopFollowers();
}

void RaceScene::showColourMode(int mode)
{
    // Reduced before the comparison, so that two values both shown as green do not dress the boat
    // again.
    mode = colourModeOf(mode);
    if (mode == shownMode_) return;
    shownMode_ = mode;
    if (nodes_.trainee) dressBoat(nodes_.trainee, traineeTexture(mode));
    if (hud_) hud_->setBoatColour(mode);
}

void RaceScene::forgetHud()
{
    hud_ = nullptr;
    for (SceneNodeFollower* f : {nodes_.cameraFollower, nodes_.lookFollower})
        if (f) f->setHud(nullptr);
}

// Called from the follower's destructor, so the pointer is only compared, not followed.
void RaceScene::forgetFollower(const SceneNodeFollower* follower)
{
    if (nodes_.cameraFollower == follower) nodes_.cameraFollower = nullptr;
    if (nodes_.lookFollower == follower) nodes_.lookFollower = nullptr;
}

void RaceScene::forgetBoat(const Boat* boat)
{
    // The boat is struck out before the leaders are set again: when the trainee's boat goes, the
    // opponents left get nullptr instead of a dangling leader.
    for (Boat** b : {&nodes_.purple, &nodes_.trainee, &nodes_.yellow})
        if (*b == boat) *b = nullptr;
    for (Boat* b : {nodes_.purple, nodes_.yellow})
        if (b) b->setLeader(nodes_.trainee);
    if (hud_) hud_->forgetBarClient(boat);
}

} // namespace kelvane
