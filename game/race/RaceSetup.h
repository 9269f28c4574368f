#pragma once
// The racing part of a course scene, built in code after the scene file has
// loaded: three boat groups (purple, yellow, the trainee's), the boats, the
// camera points and the camera rig, and the boats' hand-over to the HUD
// bars. Also the target colour's effect on the trainee's boat and bar.

#include "game/race/BoatEffects.h"
#include "game/race/BoatMotion.h"
#include "game/race/RaceBoat.h"

#include <irrlicht.h>

namespace kelvane {

class Boat;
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
};
const RaceNodes& raceNodes();

// Loader thread, after the scene file: builds the race nodes on `smgr`'s
// scene (default the engine's), gives each boat its effects from `effects`
// and hands the boats to the bars of `hud` (either may be absent).
void setupRace(irr::scene::ISceneManager* smgr = nullptr, RaceHud* hud = nullptr,
               const BoatEffectsFactory& effects = {});

// After the path animator has placed the groups: the followers stand at
// their points and follow them.
void placeFollowers();
// Round end: the camera stays where it is.
void stopFollowers();
// Round end's scene work at timer time `nowMs`: the camera moves under the
// scene root where it stands, its view pans in 15 s from the look point to
// the lake's centre at the same height, and the followers stop.
void endRaceScene(irr::u32 nowMs);

// The host's colour switch (0 green, any other value but 1 taken as 0):
// re-textures the trainee's boat and recolours the target bar of the HUD the
// race was set up with, only when the mode differs from the one shown.
void showColourMode(int mode);

// The HUD goes before the scene: nothing of the race reaches it any more.
void forgetRaceHud();

// A boat's or follower's scene let it go: no reference to it is left behind.
void forgetRaceBoat(const Boat* boat);
void forgetRaceFollower(const SceneNodeFollower* follower);

} // namespace kelvane
