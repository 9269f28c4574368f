#pragma once
// One racing boat: turns the feedback number its HUD bar hands it every
// frame into a speed for the path animator, pitches with the acceleration,
// keeps the boost mode of a ramp jump, reports itself to the engine sound,
// and (the trainee's boat) lifts or thickens the fog.

#include "game/engine/BoatEffects.h"
#include "game/race/BoatMotion.h"
#include "game/core/NumberFeederClient.h"
#include "game/race/RaceBoat.h"

#include <irrlicht.h>

#include <memory>

namespace kelvane {

class BoatSound;
class RaceScene;

constexpr const char* kBoatMesh = "models/boat.obj";

class Boat : public NumberFeederClient, public irr::scene::ISceneNode, public RaceBoat {
public:
    // Loads kBoatMesh from `smgr` into a mesh child; without it the boat is
    // invisible and races all the same. Its speed and animation steps count
    // from timer time `startMs`.
    Boat(irr::scene::ISceneNode* parent, irr::s32 id, const irr::core::vector3df& position, bool player, int index,
         irr::scene::ISceneManager* smgr, irr::u32 startMs);
    ~Boat() override;

    void setFeedback(float x) override { motion_.setInput(x); }

    void OnAnimate(irr::u32 timeMs) override;
    void render() override {}
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }

    bool isPlayer() const override { return player_; }
    float speed() const override { return motion_.speedInUse(); }
    // Moves the speed towards the feedback input by the timer time since the
    // previous step. The opponents step before the trainee's boat: they
    // follow its previous frame.
    void stepSpeed(irr::u32 nowMs);
    bool hasAnimator() const override { return hasAnimator_; }
    float bankFactor() const override { return bankFactor_; }
    float heading() const override { return heading_; }
    void setHeading(float degrees) override { heading_ = degrees; }
    float turnRate() const override { return turnRate_; }
    void setTurnRate(float degreesPerSecond) override { turnRate_ = degreesPerSecond; }

    float speedFraction() const { return motion_.speedFraction(); }
    float acceleration() const { return motion_.acceleration; }
    // What the boat hands the engine sound as its pitch, 0..1.
    float reportedSoundPitch() const { return soundPitch_.value; }
    void setLeader(const Boat* leader) { leader_ = leader; }
    // Where the boat reports its distance and pitch each frame (not owned;
    // nullptr: nowhere).
    void setSound(BoatSound* sound) { sound_ = sound; }
    // The race whose nodes the boat is among, told when the boat goes (not
    // owned; nullptr: none).
    void setRace(RaceScene* race) { race_ = race; }
    void beginBoost() { motion_.beginBoost(); }
    void endBoost();
    void setBankTarget(float x);
    void startFlames();
    void stopFlames();
    void setWakes(bool on);
    // The effects on this boat's mesh, made by `make` (nothing without a mesh).
    void attachEffects(const BoatEffectsFactory& make);
    BoatEffects* effects() const { return effects_.get(); }

    irr::scene::IMeshSceneNode* meshNode() const { return meshNode_; }
    const BoatMotion& motion() const { return motion_; }
    const Weather& weather() const { return weather_; }
    int index() const { return index_; }

private:
    void updateWeather(float seconds);
    void reportToSound();

    irr::scene::IMeshSceneNode* meshNode_ = nullptr;  // child: the boat holds it
    std::unique_ptr<BoatEffects> effects_;
    irr::u32 lastSpeedTime_ = 0;
    BoatMotion motion_;
    bool player_;
    float turnRate_ = 0.f;
    float heading_ = 0.f;
    bool hasAnimator_ = false;
    float bankFactor_ = 1.f;
    float bankTarget_ = 1.f;
    irr::u32 lastAnimateTime_ = 0;
    int index_;
    Weather weather_;
    EasedSoundPitch soundPitch_;
    irr::core::aabbox3d<irr::f32> box_{-1, -1, -1, 1, 1, 1};
    const Boat* leader_ = nullptr;  // the trainee's boat, in the same scene
    BoatSound* sound_ = nullptr;
    RaceScene* race_ = nullptr;
};

} // namespace kelvane
