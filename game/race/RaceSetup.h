#pragma once
// The racing part of a course scene, built in code after the scene file has
// loaded: three boat groups (purple, yellow, the trainee's), the boats, the
// camera points and the camera rig, and the boats' hand-over to the HUD
// bars. Also the target colour's effect on the trainee's boat and bar.

#include "game/engine/BoatEffects.h"
#include "game/race/BoatMotion.h"
#include "game/race/RaceBoat.h"

#include <irrlicht.h>

namespace kelvane {

class Boat;
class BoatSound;
class EngineTimer;
class RaceHud;
class SceneNodeFollower;
class SplineAnimator;

// The current course's race nodes; each nullptr before the first set-up and
// again once its scene has let it go.
struct RaceNodes {
    Boat* purple = nullptr;
    Boat* trainee = nullptr;
    Boat* yellow = nullptr;
    SceneNodeFollower* cameraFollower = nullptr;
    SceneNodeFollower* lookFollower = nullptr;

    // The group that carries the boat of `boat`, a BoatIndex.
    irr::scene::ISceneNode* group(int boat) const;
    irr::scene::ICameraSceneNode* camera() const;
    // The path animator that moves the groups (nullptr before it is added).
    SplineAnimator* path() const;
    // The boats' speeds from their feedback, by timer time `nowMs`: the
    // opponents first, as they follow the trainee's previous step.
    void stepSpeeds(irr::u32 nowMs) const;
    // Where each boat reports itself to the engine sound (nullptr: nowhere).
    void reportTo(BoatSound* sound) const;
};

// The race's part of each course scene, owned by the race: it builds the
// nodes on its scene manager, keeps them until their scene lets them go, and
// hands them the HUD, the host's colour and the round's end.
class RaceScene {
public:
    // Its followers and the round end's pan stand still while `hold` (may
    // be null: never) is held.
    explicit RaceScene(irr::scene::ISceneManager* smgr, const EngineTimer* hold = nullptr) : smgr_(smgr), hold_(hold)
    {
    }
    // The scene may outlive the race: its boats and followers stop telling it.
    ~RaceScene();
    RaceScene(const RaceScene&) = delete;
    RaceScene& operator=(const RaceScene&) = delete;

    // Loader thread, after the scene file, at timer time `nowMs` (the timer
    // stands still while a course loads): builds the race nodes, gives each
    // boat its effects from `effects` and hands the boats to the bars of
    // `hud` (either may be absent); the trainee's boat in the host's current
    // colour `colourMode`.
    void setup(irr::u32 nowMs, RaceHud* hud = nullptr, const BoatEffectsFactory& effects = {}, int colourMode = 0);
    const RaceNodes& nodes() const { return nodes_; }

    // After the path animator has placed the groups: the followers stand at
    // their points and follow them.
    void placeFollowers();
    // Round end: the camera stays where it is.
    void stopFollowers();
    // Round end's scene work at timer time `nowMs`: the camera moves under the
    // scene root where it stands, its view pans in 15 s from the look point to
    // the lake's centre at the same height, and the followers stop.
    void endRace(irr::u32 nowMs);

    // The host's colour switch (0 green, any other value but 1 taken as 0):
    // re-textures the trainee's boat and recolours the target bar of the HUD the
    // race was set up with, only when the mode differs from the one shown.
    void showColourMode(int mode);

    // The HUD goes before the scene: nothing of the race reaches it any more.
    void forgetHud();

    // A boat's or follower's scene let it go: no reference to it is left behind.
    void forgetBoat(const Boat* boat);
    void forgetFollower(const SceneNodeFollower* follower);

private:
    void logRaceDistance() const;
    // The nodes of an earlier set-up stop telling this one when they go.
    void letNodesGo();

    irr::scene::ISceneManager* smgr_;
    const EngineTimer* hold_;
    RaceNodes nodes_;
    RaceHud* hud_ = nullptr;  // the HUD of the last set-up
    int shownMode_ = 0;
};

} // namespace kelvane
