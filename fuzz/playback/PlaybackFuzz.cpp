// A recorded data file of any bytes: loaded from disk as the feeder loads it,
// then played for more than one pass. The records must come back exactly as
// stored, two bytes each, wrapping after the last whole one, and never a
// byte from beyond the data. Then the feeder plays the same file, one record
// per pump, and its name text must follow the records (text mode, at most
// kMaxNameLength characters, the results title on 128/48).
#include "game/core/Log.h"
#include "game/feedback/FeedbackDisplay.h"
#include "game/feedback/HovexNumberFeeder.h"
#include "game/feedback/Playback.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One in-memory file for the whole run, rewritten for each input.
int dataFile()
{
    static const int fd = memfd_create("playback", 0);
    if (fd < 0) std::abort();
    return fd;
}

void rewrite(int fd, const std::uint8_t* data, std::size_t size)
{
    if (ftruncate(fd, 0) != 0) std::abort();
    for (std::size_t at = 0; at < size;) {
        const ssize_t n = pwrite(fd, data + at, size - at, static_cast<off_t>(at));
        if (n <= 0) std::abort();
        at += static_cast<std::size_t>(n);
    }
}

// The feeder over the file at `path`, against a model of its name text.
void playThroughFeeder(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    struct TitleHeard : kelvane::HostEventListener {
        void resultsTitle(const std::string& t) override { title = t; }
        std::string title;
    };
    static const bool once = [] {
        kelvane::resetLogForTests("/dev/null");
        return true;
    }();
    (void)once;
    kelvane::SettingsFile cfg;
    cfg.set(kelvane::keys::hovexDatafile.name, path);

    TitleHeard heard;
    std::string& title = heard.title;
    kelvane::HovexNumberFeeder feeder(cfg);
    feeder.setOutputs({nullptr, nullptr, &heard});
    feeder.connect();
    if (feeder.isPlayingBack() != (size >= 2)) __builtin_trap();
    feeder.pump();  // nothing before start
    feeder.start();
    bool textMode = false;
    std::string name, wantTitle;
    const std::size_t records = size / 2;
    for (std::size_t played = 0; played < records + 2 && records; ++played) {
        const std::uint8_t code = data[2 * (played % records)], b = data[2 * (played % records) + 1];
        feeder.pump();
        if (textMode) {
            if (b == 0) textMode = false;
            else if (name.size() < kelvane::HovexNumberFeeder::kMaxNameLength) name.push_back(static_cast<char>(b));
        } else if (code == 128) {
            if (b == 48) {
                if (!name.empty()) wantTitle = "Results for " + name;
                name.clear();
            } else if (b >= 1 && b <= 50) {
                name.clear();
            } else {
                textMode = true;
            }
        }
        if (feeder.nameText() != name || feeder.textMode() != textMode || title != wantTitle) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = dataFile();
    rewrite(fd, data, size);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    kelvane::Playback playback;
    const bool loaded = playback.load(path);
    if (loaded != (size >= 2) || playback.loaded() != loaded) __builtin_trap();
    if (!loaded) {
        playThroughFeeder(path, data, size);
        return 0;
    }
    if (playback.size() != size) __builtin_trap();

    const std::size_t records = size / 2;
    for (std::size_t played = 0; played < 2 * records + 1; ++played) {
        const std::size_t r = played % records;
        const std::uint16_t want = static_cast<std::uint16_t>(data[2 * r] * 256 + data[2 * r + 1]);
        if (playback.next() != want || playback.cursor() != 2 * r + 2) __builtin_trap();
    }

    // Reloading restarts at the first record; a file without a whole record
    // leaves what was loaded before.
    const std::size_t cut = data[0] % (size + 1);
    rewrite(fd, data, cut);
    const bool reloaded = playback.load(path);
    if (reloaded != (cut >= 2) || !playback.loaded()) __builtin_trap();
    if (reloaded && (playback.cursor() != 0 || playback.size() != cut)) __builtin_trap();
    if (!reloaded && playback.size() != size) __builtin_trap();
    if (reloaded && playback.next() != static_cast<std::uint16_t>(data[0] * 256 + data[1])) __builtin_trap();
    playback.clear();
    if (playback.loaded()) __builtin_trap();

    rewrite(fd, data, size);
    playThroughFeeder(path, data, size);
    return 0;
}
