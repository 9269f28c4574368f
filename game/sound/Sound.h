#pragma once
// Sound effects and loops, played through SDL_mixer from a cache of 32 decoded
// sounds. A sound always plays on the channel whose number is its cache slot,
// so it can be restarted, stopped, faded or queried by its file name (under
// "sounds/", read through the engine's file system; the case of A-Z is
// ignored). Main thread only. Until openAudio() every call does nothing.

#include <string>

namespace kelvane {

// Starts SDL's audio and the mixer (22050 Hz, 16-bit stereo, 32 channels).
// Only called when the `sound` setting is on. Returns false (and logs once)
// when the audio cannot open; the game then runs silent and every other call
// does nothing until an open succeeds.
bool openAudio();
// Frees the cached sounds and closes the mixer.
void closeAudio();

// Decodes the sound into the cache without playing it.
void preloadSound(const std::string& name);
// Plays the sound on its own channel, `loops` repeats (-1: until stopped),
// fading in over `fadeSeconds` (0: at once). Returns the channel or -1.
int playSound(const std::string& name, int loops, float fadeSeconds);
// As playSound, for the results between rounds: the round mutes its effects
// from its end to the next start, just while the results show, so this one
// plays through that mute. The `sound` setting off still silences it.
int playUnmutedSound(const std::string& name, int loops, float fadeSeconds);
// Fades the sound out over `fadeSeconds`, or halts it at once for 0.
void stopSound(const std::string& name, float fadeSeconds);
bool isSoundPlaying(const std::string& name);
void fadeOutAllSounds(float seconds);

// The `sound` setting, read at start-up. Sound is allowed when it is on and
// the round has not muted effects.
void setSoundSetting(bool on);
bool soundSetting();
bool soundAllowed();

// Volumes from 0 (silent) to 1 (full); values outside are clamped.
void setMasterVolume(float v);
void setSoundVolume(const std::string& name, float v);

} // namespace kelvane
