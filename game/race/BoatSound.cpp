/*
 * Turns the stored distances and pitches of the boats into the panning and distance of one looping
 * channel; setBoat only stores, so new values are heard from the next update.
 */
#include "game/race/BoatSound.h"

#include "game/core/Log.h"
#include "game/sound/Sound.h"

#include <SDL_mixer.h>

namespace kelvane {

BoatSound::BoatSound(SoundCache* sounds) : channel_(sounds ? sounds->play("motor.ogg", -1, 3.f) : -1) { update(); }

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
    // Without a channel the mix keeps its initial zeros.
    if (channel_ == -1) return;
    mix_ = mixBoatSound(distance_, pitch_);
    Mix_SetPanning(channel_, mix_.left, mix_.right);
    Mix_SetDistance(channel_, mix_.distance);
}


} // namespace kelvane
