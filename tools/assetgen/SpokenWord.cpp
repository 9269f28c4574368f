/*
 * Gets a spoken word as mono float samples by having the espeak-ng program write a temporary WAVE
 * file. speakWord drives the steps: run starts the program and waits for it, the file is read into
 * memory and deleted, readWave decodes the bytes, and trimSilence cuts the quiet ends. readWave
 * works on bytes alone and needs neither the program nor a file. A failed run or an unreadable
 * file is reported by returning false.
 */
#include "tools/assetgen/SpokenWord.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace kelvane::assetgen {

namespace {

// The casts through unsigned char keep bytes of 0x80 and above from being sign-extended into the
// higher bits. The caller must make sure that at + 3 is inside the string.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Runs the program with its arguments (no shell); true when it exits with 0.
bool run(std::vector<std::string> args) {
    // The pointers lead into the strings of args, which is taken by value so that they are
    // writable and outlive the spawn. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The quiet lead-in and tail espeak-ng leaves around the word.
void trimSilence(Samples& s, float threshold) {
    // If every sample is below the threshold, first meets last and the result is empty, which
    // speakWord reports as a failure.
    std::size_t first = 0, last = s.size();
    while (first < last && std::fabs(s[first]) < threshold) ++first;
    while (last > first && std::fabs(s[last - 1]) < threshold) --last;
    s = Samples(s.begin() + static_cast<std::ptrdiff_t>(first), s.begin() + static_cast<std::ptrdiff_t>(last));
}

} // namespace

bool readWave(const std::string& b, Samples& out) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    unsigned channels = 0, rate = 0, bits = 0;
    std::size_t dataAt = 0, dataSize = 0;
    // The condition guarantees a whole 8-byte chunk header, so le32 stays in bounds and b.size() -
    // body cannot wrap below zero.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        if (size > b.size() - body) {
            // espeak-ng writing to a file fills in the sizes; a stream leaves them open.
            if (id != "data") return false;
        }
        if (id == "fmt " && size >= 16) {
            if (le16(b, body) != 1) return false;  // PCM only
            channels = le16(b, body + 2);
            rate = le32(b, body + 4);
            bits = le16(b, body + 14);
        } else if (id == "data") {
            dataAt = body;
            // An open-ended length from a stream is cut to the bytes that are there.
            dataSize = std::min(size, b.size() - body);
            break;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6.
        at = body + size + (size & 1);
    }
    // The loop stops at the data chunk, so a format chunk that comes after it counts as absent.
    if (channels == 0 || rate == 0 || bits != 16 || dataAt == 0) return false;
    const std::size_t frames = dataSize / (2 * channels);
    Samples mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (unsigned c = 0; c < channels; ++c)
            sum += static_cast<std::int16_t>(le16(b, dataAt + (i * channels + c) * 2)) / 32768.0f;
        mono[i] = sum / static_cast<float>(channels);
    }
    if (rate == static_cast<unsigned>(kSampleRate)) {
        out = std::move(mono);
        return true;
    }
    // Source frames per output sample: at 44100 Hz the ratio is 2 and output 3 reads frame 6; at
    // 11025 Hz it is 0.5 and output 1 lies halfway between frames 0 and 1.
    const double ratio = static_cast<double>(rate) / kSampleRate;
    out.assign(static_cast<std::size_t>(static_cast<double>(frames) / ratio), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double src = static_cast<double>(i) * ratio;
        const std::size_t j = static_cast<std::size_t>(src);
        const float f = static_cast<float>(src - static_cast<double>(j));
        const float a = mono[std::min(j, frames - 1)], c = mono[std::min(j + 1, frames - 1)];
        out[i] = a + f * (c - a);
    }
    return true;
}

bool speakWord(const std::string& word, Samples& out) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kelvane-assetgen-" + std::to_string(getpid()) + ".wav");
    // A brisk, slightly low voice, as an announcer calls it out.
    const bool ok = run({"espeak-ng", "-s", "140", "-p", "35", "-a", "180", "-w", file.string(), word});
    std::string bytes;
    if (ok) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    // The error code overload does not throw when the program left no file to delete.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!ok || !readWave(bytes, out)) return false;
    trimSilence(out, 0.01f);
    return !out.empty();
}

} // namespace kelvane::assetgen
