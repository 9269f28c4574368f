#pragma once
// A word spoken by Debian's espeak-ng at build time, read back from its WAVE
// output and brought to the mixer's rate.

#include "tools/assetgen/SoundSynth.h"

#include <string>

namespace kelvane::assetgen {

// false when espeak-ng is missing or fails (the caller synthesises instead).
bool speakWord(const std::string& word, Samples& out);

// Mono samples of a 16-bit PCM RIFF WAVE at kSampleRate (channels mixed,
// resampled linearly); false for anything else.
bool readWave(const std::string& bytes, Samples& out);

} // namespace kelvane::assetgen
