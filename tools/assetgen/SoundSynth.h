#pragma once
// The game's sounds, synthesised: engine and water loops that repeat
// without a seam, and the short effects. Mono, at the mixer's 22050 Hz.

#include <string>
#include <vector>

namespace kelvane::assetgen {

constexpr int kSampleRate = 22050;
using Samples = std::vector<float>; // -1..1

// Loops: every periodic part fits a whole number of times into the loop
// and every filter runs around it, so the end flows into the start.
Samples motorLoop();
Samples wakeLoop();
// Effects.
Samples nitroRoar();
Samples nitroTick();
Samples nitroBoost();
Samples rampUp();
Samples splash();
// The newest round's point lighting up on the results graph.
Samples resultsChime();

// Ogg Vorbis at kSampleRate (libvorbisenc, quality -0.1..1).
std::string oggVorbis(const Samples& samples, float quality);
// 16-bit PCM RIFF WAVE at kSampleRate.
std::string wavFile(const Samples& samples);

} // namespace kelvane::assetgen
