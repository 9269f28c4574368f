#include "game/race/BoatSound.h"

#include "game/core/Log.h"
#include "game/sound/Sound.h"

#include <SDL_mixer.h>

namespace kelvane {
namespace {

std::unique_ptr<BoatSound>& processSound()
{
    static std::unique_ptr<BoatSound> sound;
    return sound;
}

} // namespace

BoatSound::BoatSound() : channel_(playSound("motor.ogg", -1, 3.f)) { update(); }

BoatSound::~BoatSound() { channel_ = -1; }

void BoatSound::setBoat(int index, float distance, float pitch)
{
    if (index < 0 || index >= kBoatCount) {
        logPrint("BoatSound: Invalid boat id.\n");
        return;
    }
    distance_[index] = distance;
    pitch_[index] = pitch;
}

void BoatSound::update()
{
    if (channel_ == -1) return;
    mix_ = mixBoatSound(distance_, pitch_);
    Mix_SetPanning(channel_, mix_.left, mix_.right);
    Mix_SetDistance(channel_, mix_.distance);
}

BoatSound* boatSound() { return processSound().get(); }
void startBoatSound() { processSound() = std::make_unique<BoatSound>(); }
void stopBoatSound() { processSound().reset(); }

} // namespace kelvane
