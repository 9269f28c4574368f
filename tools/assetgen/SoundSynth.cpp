/*
 * Computes the game's sounds sample by sample as mono floats and packs them as Ogg Vorbis or WAV
 * bytes. Noise comes from a seeded lattice, so the same code gives the same samples again. The two
 * loops use circular filters and whole numbers of cycles to join end to start, and they are not
 * faded. The one-shot effects shape an envelope, are normalised and then faded at both ends. The
 * encoders take finished buffers and know nothing of how they were made.
 */
#include "tools/assetgen/SoundSynth.h"

#include "tools/assetgen/Noise.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace kelvane::assetgen {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Deterministic white noise, -1..1.
Samples noise(std::size_t n, unsigned seed) {
    // The sample index is the lattice coordinate, so one seed gives one fixed sequence and a
    // shorter buffer is the start of a longer one. Effects use different seeds to keep their noise
    // unrelated.
    Samples out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = 2.0f * latticeValue(static_cast<std::int32_t>(i), 0, 0, seed) - 1.0f;
    return out;
}

// One-pole low pass run twice around a loop, so its state at the start is
// the state the end leaves (no click where the loop wraps).
Samples circularLowPass(const Samples& in, float cutoff) {
    // Share of the old output kept at each step; it shrinks as the cutoff rises. Weighting the
    // input by 1 - a leaves a constant signal at its own level.
    const float a = std::exp(-kTwoPi * cutoff / kSampleRate);
    Samples out(in.size());
    float y = 0;
    // The first pass only warms up `y`; the second overwrites its output, starting from the state
    // at the loop's end.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < in.size(); ++i) {
            y = (1 - a) * in[i] + a * y;
            out[i] = y;
        }
    return out;
}

// Starts from silence, which suits one-shot effects; on a loop it would leave a jump at the wrap.
Samples lowPass(const Samples& in, float cutoff) {
    const float a = std::exp(-kTwoPi * cutoff / kSampleRate);
    Samples out(in.size());
    float y = 0;
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = y = (1 - a) * in[i] + a * y;
    return out;
}

// Scales so the loudest sample reaches `peak`: with a maximum of 2 and a peak of 0.8, everything
// is multiplied by 0.4. The small starting value of `m` keeps a silent buffer from dividing by
// zero.
void normalise(Samples& s, float peak) {
    float m = 1e-6f;
    for (float v : s) m = std::max(m, std::fabs(v));
    for (float& v : s) v *= peak / m;
}

// Short fades at both ends of an effect, against clicks.
void fadeEnds(Samples& s, float seconds) {
    // Limited to half the buffer so the two ramps never overlap. The outermost samples become
    // exactly 0, and with n = 0 the loop does not run.
    const std::size_t n = std::min(s.size() / 2, static_cast<std::size_t>(seconds * kSampleRate));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / n;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

std::size_t count(float seconds) { return static_cast<std::size_t>(seconds * kSampleRate); }

} // namespace

// A stack of harmonics, pulsed by `lope`, softly clipped and roughened with noise. A new length or
// frequency must still give whole cycles: here 110, 55 and 10 in the two seconds.
Samples motorLoop() {
    // Two seconds; the engine's firing rate (55 Hz) and its lope (27.5 Hz
    // and 5 Hz) all repeat a whole number of times in that.
    const std::size_t n = count(2.0f);
    Samples out(n);
    const Samples grit = circularLowPass(noise(n, 5), 900.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        float v = 0;
        // Twelve harmonics of 55 Hz, up to 660 Hz, falling from a level of 0.83 to 0.1. The phase
        // offset of 0.7 per harmonic keeps their peaks from piling up at t = 0.
        for (int k = 1; k <= 12; ++k) v += std::sin(kTwoPi * 55.0f * k * t + 0.7f * k) / (k * 0.8f + 0.4f);
        const float lope = 0.75f + 0.25f * std::sin(kTwoPi * 27.5f * t) + 0.06f * std::sin(kTwoPi * 5.0f * t);
        // tanh bends the peaks over, which adds overtones and holds the tonal part within -1..1.
        // The noise is added afterwards and stays unclipped.
        v = std::tanh(1.6f * v * lope) + 0.5f * grit[i] * lope;
        out[i] = v;
    }
    // Has to be the circular filter, or the seam would click again. Normalising comes last because
    // filtering changes the level.
    out = circularLowPass(out, 2400.0f);
    normalise(out, 0.8f);
    return out;
}

Samples wakeLoop() {
    // Three seconds of rushing water: band-limited noise swelling at whole
    // fractions of the loop, with small bubbling.
    const std::size_t n = count(3.0f);
    const Samples hiss = circularLowPass(noise(n, 9), 2600.0f);
    // Two filters in a row cut more steeply above 300 Hz. They also take away much of the level,
    // hence the factor 2.5 in the mix.
    const Samples rumble = circularLowPass(circularLowPass(noise(n, 11), 300.0f), 300.0f);
    Samples out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Here `t` is the fraction of the loop, not seconds, so the multipliers 1, 3, 7 and 13 are
        // cycles per loop and must stay whole numbers.
        const float t = static_cast<float>(i) / (n);
        const float swell = 0.7f + 0.2f * std::sin(kTwoPi * 1 * t) + 0.1f * std::sin(kTwoPi * 3 * t + 1.0f);
        const float bubble = std::sin(kTwoPi * 7 * t) * std::sin(kTwoPi * 13 * t + 0.4f);
        out[i] = swell * hiss[i] + 2.5f * rumble[i] + 0.08f * bubble * hiss[i];
    }
    normalise(out, 0.7f);
    return out;
}

Samples nitroRoar() {
    const std::size_t n = count(1.6f);
    const Samples base = noise(n, 21);
    Samples out(n);
    float y1 = 0, y2 = 0, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // A rising, then falling band of noise under a burning tone.
        const float cutoff = 400.0f + 2600.0f * std::sin(3.14159f * std::min(1.0f, t / 1.6f));
        // Recomputed per sample for the moving cutoff, which climbs from 400 to 3000 Hz at 0.8 s
        // and falls back. The states y1 and y2 carry on, so the sweep has no steps.
        const float a = std::exp(-kTwoPi * cutoff / kSampleRate);
        y1 = (1 - a) * base[i] + a * y1;
        y2 = (1 - a) * y1 + a * y2;
        // The phase is summed up step by step, so the pitch is exactly 90 + 60t, reaching 186 Hz
        // at the end. Multiplying that changing frequency by t instead would sweep twice as fast.
        phase += kTwoPi * (90.0f + 60.0f * t) / kSampleRate;
        // An 80 ms attack, then decay. About 15 per cent is still left at 1.6 s, so the final fade
        // is what brings the end to zero.
        const float envelope = std::min(1.0f, t / 0.08f) * std::exp(-1.2f * t);
        out[i] = envelope * (3.0f * y2 + 0.25f * std::tanh(3.0f * std::sin(phase)));
    }
    normalise(out, 0.85f);
    fadeEnds(out, 0.01f);
    return out;
}

// Two tones a fifth apart under a fast decay that is down to about 0.5 per cent when the buffer
// ends.
Samples nitroTick() {
    const std::size_t n = count(0.09f);
    Samples out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        out[i] = std::exp(-t * 60.0f) * (std::sin(kTwoPi * 1760.0f * t) + 0.4f * std::sin(kTwoPi * 2640.0f * t));
    }
    normalise(out, 0.7f);
    fadeEnds(out, 0.002f);
    return out;
}

Samples nitroBoost() {
    const std::size_t n = count(0.9f);
    const Samples base = noise(n, 31);
    Samples out(n);
    float y = 0, phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        const float cutoff = 300.0f + 5000.0f * t;
        const float a = std::exp(-kTwoPi * cutoff / kSampleRate);
        y = (1 - a) * base[i] + a * y;
        phase += kTwoPi * (220.0f + 700.0f * t * t) / kSampleRate;
        // Falls in a straight line to zero at 0.9 s, so that number has to follow the buffer
        // length above.
        const float envelope = std::min(1.0f, t / 0.05f) * (1.0f - t / 0.9f);
        // The octave uses the same running phase and so stays locked to the tone as it glides from
        // 220 to about 787 Hz.
        out[i] = envelope * (y + 0.35f * std::sin(phase) + 0.15f * std::sin(2 * phase));
    }
    normalise(out, 0.85f);
    fadeEnds(out, 0.01f);
    return out;
}

Samples rampUp() {
    const std::size_t n = count(1.4f);
    const Samples hiss = lowPass(noise(n, 41), 3000.0f);
    Samples out(n);
    float phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // A hydraulic whine climbing as the ramp rises out of the water.
        phase += kTwoPi * (70.0f + 90.0f * t) / kSampleRate;
        // The fractional part of the turns counted by `phase`, stretched to -1..1, gives a
        // sawtooth at the rising pitch.
        const float saw = 2.0f * (phase / kTwoPi - std::floor(phase / kTwoPi)) - 1.0f;
        // 0.1 s of attack and 0.25 s of release; the 1.4 is the buffer length and must change with
        // it.
        const float envelope = std::min(1.0f, t / 0.1f) * std::min(1.0f, (1.4f - t) / 0.25f);
        out[i] = envelope * (0.5f * saw + 0.3f * std::sin(3 * phase) + 0.25f * hiss[i] * (0.5f + 0.5f * std::sin(kTwoPi * 9 * t)));
    }
    // Rounds off the sawtooth's sharp jumps, and comes before normalising because it lowers the
    // level.
    out = lowPass(out, 2500.0f);
    normalise(out, 0.8f);
    fadeEnds(out, 0.01f);
    return out;
}

Samples splash() {
    const std::size_t n = count(1.1f);
    const Samples base = noise(n, 51);
    Samples out(n);
    float y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSampleRate;
        // A hit of bright water falling away into a darker wash.
        const float cutoff = 700.0f + 5000.0f * std::exp(-t * 5.0f);
        const float a = std::exp(-kTwoPi * cutoff / kSampleRate);
        y1 = (1 - a) * base[i] + a * y1;
        y2 = (1 - a) * y1 + a * y2;
        const float envelope = std::min(1.0f, t / 0.012f) * std::exp(-t * 3.2f);
        // The integer division holds one random level for 300 samples, giving a patter of separate
        // drops. It decays more slowly than the main envelope, so drops remain after the hit.
        const float drops = 0.3f * latticeValue(static_cast<std::int32_t>(i / 300), 1, 0, 53) * std::exp(-t * 2.0f);
        // The difference between the two filter stages drops the lowest frequencies, which sets
        // the drops apart from the wash.
        out[i] = envelope * (y2 * 3.0f) + drops * (y1 - y2);
    }
    normalise(out, 0.9f);
    fadeEnds(out, 0.005f);
    return out;
}

Samples resultsChime() {
    const std::size_t n = count(1.0f);
    Samples out(n, 0.0f);
    // A rising arpeggio of bell-like partials, each note ringing on.
    const float notes[] = {784.0f, 988.0f, 1175.0f, 1568.0f};
    for (int k = 0; k < 4; ++k) {
        // Notes start at 0, 0.09, 0.18 and 0.27 s and are added into the zeroed buffer, each
        // ringing to the end. Their sum may pass 1 until it is normalised.
        const std::size_t start = count(0.09f * static_cast<float>(k));
        for (std::size_t i = start; i < n; ++i) {
            const float t = static_cast<float>(i - start) / kSampleRate;
            const float f = notes[k];
            const float ring = std::exp(-t * 4.0f) * std::min(1.0f, t / 0.004f);
            // The partial at 2.76 times the note is no whole multiple, which gives the bell
            // colour; its extra decay leaves a purer tone behind.
            out[i] += ring * (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2.76f * f * t) * std::exp(-t * 9.0f));
        }
    }
    normalise(out, 0.75f);
    fadeEnds(out, 0.01f);
    return out;
}

// Encodes one channel at variable bitrate and returns the whole file as bytes. Samples pass from
// the analysis buffer through blocks and packets into Ogg pages. It throws if the encoder rejects
// the rate or quality.
std::string oggVorbis(const Samples& samples, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "kelvane-assetgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4B4C5641); // fixed serial: the same file at every build
    std::string out;
    // With `all` set, pages are forced out even when partly filled; otherwise only when enough
    // data has gathered. The bytes are copied at once because the page points into the stream's
    // own memory.
    auto flushPages = [&](bool all) {
        ogg_page page;
        while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
        }
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &commentPacket);
    ogg_stream_packetin(&os, &codebooks);
    // The three header packets must come first and in this order, and the forced flush makes the
    // audio start on a new page.
    flushPages(true);

    // Takes out every block that is ready; it has to run after each write, including the closing
    // one.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                flushPages(false);
            }
        }
    };
    const std::size_t chunk = 1024;
    for (std::size_t pos = 0; pos < samples.size(); pos += chunk) {
        // The last chunk may be shorter: 2500 samples go in as 1024, 1024 and 452. `n` is never 0
        // here, which matters because a write of 0 means end of stream.
        const std::size_t n = std::min(chunk, samples.size() - pos);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::copy(samples.begin() + static_cast<long>(pos), samples.begin() + static_cast<long>(pos + n), buffer[0]);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0); // end of stream: the last packets carry the exact length
    drain();
    // Writes the last page, which is usually not full. After that the encoder's parts are cleared
    // before the `vi` they were set up from.
    flushPages(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Writes a 44-byte header and 16-bit samples. Numbers go out low byte first by shifting, so the
// result does not depend on the machine's byte order.
std::string wavFile(const Samples& samples) {
    std::string out;
    auto u16 = [&](unsigned v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](unsigned long v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const unsigned long dataBytes = samples.size() * 2;
    out += "RIFF";
    // The file size without its first 8 bytes: 1000 samples give 2000 data bytes, 2036 here and a
    // file of 2044.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    // Clamping first keeps loud samples from wrapping round. 1.0 becomes 32767 and -1.0 becomes
    // -32767, stored as 0x8001.
    for (float s : samples) u16(static_cast<unsigned>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))) & 0xFFFF);
    return out;
}

} // namespace kelvane::assetgen
