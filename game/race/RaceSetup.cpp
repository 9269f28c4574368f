#include "game/race/RaceSetup.h"

#include "game/race/Boat.h"
#include "game/race/RaceHud.h"
#include "game/engine/EngineContext.h"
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
const core::vector3df kCameraPoint(0, 14, 60);
const core::vector3df kLookPoint(0, 0, -20);
constexpr float kCameraFarPlane = 2000.f;
constexpr irr::u32 kResultsPanMs = 15000;

RaceNodes nodes;
RaceHud* raceHud = nullptr;  // the HUD of the last set-up
int shownMode = 0;

const char* traineeTexture(int mode) { return mode == 1 ? "materials/blueboat.png" : "materials/greenboat.png"; }

void dressBoat(Boat* boat, const char* texture)
{
    scene::IMeshSceneNode* mesh = boat->meshNode();
    if (!mesh) return;
    mesh->setMaterialTexture(0, mesh->getSceneManager()->getVideoDriver()->getTexture(texture));
    video::SMaterial& m = mesh->getMaterial(0);
    m.AmbientColor = m.DiffuseColor = m.SpecularColor = video::SColor(255, 255, 255, 255);
    m.EmissiveColor = video::SColor(255, 0, 0, 0);
    m.NormalizeNormals = true;
    m.BackfaceCulling = false;
}

Boat* addBoat(scene::ISceneNode* parent, float x, bool player, int index, const char* texture,
              const BoatEffectsFactory& effects)
{
    auto* boat = new Boat(parent, fourCC("BOAT"), core::vector3df(x, 0, 0), player, index, parent->getSceneManager());
    boat->drop();
    dressBoat(boat, texture);
    boat->attachEffects(effects);
    return boat;
}

// How the trainee did: race time against timer time (0.75 at a neutral
// pace, up to 1 for a trainee who did well all round) and the fog at the end.
void logRaceDistance()
{
    const SplineAnimator* animator = nodes.path();
    if (!animator) return;
    const RaceClock& clock = animator->raceClock();
    const u32 timerMs = clock.lastTime - clock.startTime;
    logPrint("Race: %d ms of course in %u ms (pace %.2f), fog density %.5f.\n", static_cast<int>(clock.elapsed()),
             static_cast<unsigned>(timerMs), timerMs ? clock.elapsed() / static_cast<double>(timerMs) : 0.0,
             nodes.trainee ? static_cast<double>(nodes.trainee->weather().fogDensity()) : -1.0);
}

} // namespace

const RaceNodes& raceNodes() { return nodes; }

scene::ISceneNode* RaceNodes::group(int index) const
{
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
    for (scene::ISceneNodeAnimator* a : player->getAnimators())
        if (auto* path = dynamic_cast<SplineAnimator*>(a)) return path;
    return nullptr;
}

void setupRace(scene::ISceneManager* smgr, RaceHud* hud, const BoatEffectsFactory& effects)
{
    if (!smgr) smgr = engine().sceneManager();
    raceHud = hud;
    scene::ISceneNode* root = smgr->getRootSceneNode();
    nodes = RaceNodes{};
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

    shownMode = colourMode();
    nodes.purple = addBoat(groups[kPurpleBoat], kBoatSpacing, false, kPurpleBoat, "materials/purpleboat.png", effects);
    nodes.trainee = addBoat(target, 0.f, true, kTraineeBoat, traineeTexture(shownMode), effects);
    nodes.yellow = addBoat(groups[kYellowBoat], -kBoatSpacing, false, kYellowBoat, "materials/yellowboat.png", effects);
    nodes.purple->setLeader(nodes.trainee);
    nodes.yellow->setLeader(nodes.trainee);
    if (hud) hud->setBarClients(nodes.purple, nodes.trainee, nodes.yellow);

    scene::ISceneNode* lookPoint = smgr->addEmptySceneNode(player, fourCC("LOKT"));
    lookPoint->setPosition(kLookPoint);

    auto* cameraFollower = new SceneNodeFollower(cameraPoint, nullptr, fourCC("CAMF"), smgr, hud);
    cameraFollower->drop();
    cameraFollower->placeAtTarget();
    scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(cameraFollower, core::vector3df(0, 0, 0),
                                                               core::vector3df(0, 0, 0), fourCC("CAMR"));
    camera->setFarValue(kCameraFarPlane);
    auto* lookFollower = new SceneNodeFollower(lookPoint, camera, fourCC("LOKF"), smgr, hud);
    lookFollower->drop();
    lookFollower->placeAtTarget();
    nodes.cameraFollower = cameraFollower;
    nodes.lookFollower = lookFollower;
}

void placeFollowers()
{
    // The camera follower first: the look follower aims the camera it carries.
    for (SceneNodeFollower* f : {nodes.cameraFollower, nodes.lookFollower}) {
        if (!f) continue;
        f->placeAtTarget();
        f->active = true;
    }
}

void stopFollowers()
{
    if (nodes.cameraFollower) nodes.cameraFollower->active = false;
    if (nodes.lookFollower) nodes.lookFollower->active = false;
}

void endRaceScene(u32 nowMs)
{
    logRaceDistance();
    if (scene::ICameraSceneNode* camera = nodes.camera()) {
        nodes.lookFollower->updateAbsolutePosition();
        camera->updateAbsolutePosition();
        const core::vector3df at = camera->getAbsolutePosition();
        camera->setParent(camera->getSceneManager()->getRootSceneNode());
        camera->setPosition(at);
        camera->updateAbsolutePosition();
        const core::vector3df look = nodes.lookFollower->getAbsolutePosition();
        auto* pan = new ResultsScreenAnimator(look, core::vector3df(0, look.Y, 0), kResultsPanMs, static_cast<s32>(nowMs));
        camera->addAnimator(pan);
        pan->drop();
    }
    stopFollowers();
}

void showColourMode(int mode)
{
    mode = colourModeOf(mode);
    if (mode == shownMode) return;
    shownMode = mode;
    if (nodes.trainee) dressBoat(nodes.trainee, traineeTexture(mode));
    if (raceHud) raceHud->setBoatColour(mode);
}

void forgetRaceHud()
{
    raceHud = nullptr;
    for (SceneNodeFollower* f : {nodes.cameraFollower, nodes.lookFollower})
        if (f) f->setHud(nullptr);
}

void forgetRaceFollower(const SceneNodeFollower* follower)
{
    if (nodes.cameraFollower == follower) nodes.cameraFollower = nullptr;
    if (nodes.lookFollower == follower) nodes.lookFollower = nullptr;
}

void forgetRaceBoat(const Boat* boat)
{
    for (Boat** b : {&nodes.purple, &nodes.trainee, &nodes.yellow})
        if (*b == boat) *b = nullptr;
    for (Boat* b : {nodes.purple, nodes.yellow})
        if (b) b->setLeader(nodes.trainee);
    if (raceHud) raceHud->forgetBarClient(boat);
}

} // namespace kelvane
