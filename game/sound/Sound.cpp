/*
 * Decodes sound files into a fixed set of slots and plays each slot on the mixer channel of the
 * same number. A play request passes the mute and mixer checks, looks for the name in the slots,
 * and on a miss loads the file, takes a slot and starts its channel. open and close bracket all of
 * this: audioOn_ says that open was called, mixerOpen_ that the device really runs, and most calls
 * test one or both. Stopping, fading and querying work by finding the slot again from the name.
 */
#include "game/sound/Sound.h"

#include "game/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <vector>

namespace kelvane {
namespace {

constexpr int kMixRate = 22050;
// At 22050 samples a second one buffer of 1024 lasts about 46 ms, which is the grain at which a
// new sound can start.
constexpr int kMixChunkSamples = 1024;

static_assert(MIX_MAX_VOLUME == 128, "the cache starts at the mixer's full volume");

// 0..1 to the mixer's 0..128, truncated; NaN (a host may send one) is silence.
int toMixVolume(float v)
{
    const float x = v * static_cast<float>(MIX_MAX_VOLUME);
    // Written as a negated comparison because NaN fails every comparison and so lands here too.
    // For ordinary values, 0.5 gives 64 and 0.999 gives 127.
    if (!(x > 0.f)) return 0;
    if (x >= static_cast<float>(MIX_MAX_VOLUME)) return MIX_MAX_VOLUME;
    return static_cast<int>(x);
}

// Seconds to whole milliseconds; 0 or less (or NaN) means "at once" rather than
// a negative length, which the mixer would read as a fade of weeks.
int toFadeMs(float seconds)
{
    const double ms = static_cast<double>(seconds) * 1000.0;
    // A fraction of a millisecond passes this test but truncates to 0, so 0.0004 s also means at
    // once.
    if (!(ms > 0.0)) return 0;
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(ms);
}

// The caller owns the returned chunk. The bytes need to last only for this call, since the mixer
// decodes them whole; the 1 passed to it makes it free the stream, on failure too.
Mix_Chunk* decode(const std::vector<unsigned char>& data, const std::string& path)
{
    SDL_RWops* stream = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!stream) {
        logPrint("Mix_LoadWAV_RW: %s\n", SDL_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (!chunk) {
        logPrint("Mix_LoadWAV_RW: %s\n", Mix_GetError());
        return nullptr;
    }
    // Some Ogg files above the mixer's rate decode to nothing without an error.
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        logPrint("Mix_LoadWAV_RW: no samples decoded from %s\n", path.c_str());
        return nullptr;
    }
    return chunk;
}

const char* kindOf(int loops) { return loops != 0 ? "loop" : "sound"; }

} // namespace

SoundCache::~SoundCache() { close(); }

// Reads "sounds/<name>" whole and decodes it. A missing file fails silently.
Mix_Chunk* SoundCache::load(const std::string& name) const
{
    if (!files_) return nullptr;
    const std::string path = "sounds/" + name;
    std::vector<unsigned char> data;
    const FileRead read = files_(path, data);
    if (read == FileRead::Missing) return nullptr;
    if (read == FileRead::Incomplete) {
        logPrint("Error loading file: %s\n", path.c_str());
        return nullptr;
    }
    return decode(data, path);
}

// Empties the slot a new sound takes; freeing a chunk halts its channel.
int SoundCache::takeSlot()
{
    const int i = slots_.choose();
    // Whatever the evicted sound was playing ends here. The reset below also clears its name and
    // use count, so the newcomer does not inherit them.
    if (slots_[i].chunk) Mix_FreeChunk(slots_[i].chunk);
    slots_[i] = SoundSlot{};
    return i;
}

int SoundCache::playOnChannel(int channel, int loops, float fadeSeconds)
{
    // Set first: a fade-in rises to the volume the channel had when it began.
    Mix_Volume(channel, masterVolume_);
    Mix_Chunk* chunk = slots_[channel].chunk;
    const int ms = toFadeMs(fadeSeconds);
    // loops counts repeats after the first pass: 0 plays once, 2 plays three times. The final -1
    // sets no time limit.
    return ms > 0 ? Mix_FadeInChannelTimed(channel, chunk, loops, ms, -1)
                  : Mix_PlayChannelTimed(channel, chunk, loops, -1);
}

void SoundCache::fadeOutChannel(int channel, float seconds)
{
    if (!mixerOpen_) return;
    const int ms = toFadeMs(seconds);
    if (ms > 0)
        Mix_FadeOutChannel(channel, ms);
    else
        Mix_HaltChannel(channel);
}

// May be called again after a failure, and then resumes at the step that failed. While the mixer
// is open a further call only replaces the file reader.
bool SoundCache::open(FileReader reader)
{
    files_ = std::move(reader);
    audioOn_ = true;
    if (mixerOpen_) return true;
    if (!sdlAudioUp_) {
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            logPrint("SDL_Init: %s\n", SDL_GetError());
            return false;
        }
        // Kept true even if the mixer then fails to open, so that a retry does not start the
        // subsystem twice and close shuts it down once.
        sdlAudioUp_ = true;
    }
    if (Mix_OpenAudio(kMixRate, AUDIO_S16SYS, 2, kMixChunkSamples) != 0) {
        logPrint("Mix_OpenAudio: %s\n", Mix_GetError());
        return false;
    }
    mixerOpen_ = true;
    Mix_AllocateChannels(SoundSlots::kCount);
    // Channel -1 means all channels. This also applies a master volume that was set after an
    // earlier failed open.
    Mix_Volume(-1, masterVolume_);
    return true;
}

void SoundCache::close()
{
    // Tests audioOn_, not mixerOpen_, so that SDL's audio is also shut down after an open that got
    // only halfway. A second close, such as the destructor's, does nothing.
    if (!audioOn_) return;
    audioOn_ = false;
    // Chunks are in the format of this mixer; they must not outlive it.
    for (int i = 0; i < SoundSlots::kCount; ++i) {
        if (slots_[i].chunk) Mix_FreeChunk(slots_[i].chunk);
        slots_[i] = SoundSlot{};
    }
    if (mixerOpen_) Mix_CloseAudio();
    mixerOpen_ = false;
    // Only the audio subsystem: other parts of the game may still use SDL.
    if (sdlAudioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioUp_ = false;
}

void SoundCache::preload(const std::string& name)
{
    if (!mixerOpen_ || slots_.find(name) >= 0) return;
    logPrint("Preloading sound: %s\n", name.c_str());
    Mix_Chunk* chunk = load(name);
    if (!chunk) return;
    // The slot is taken only once decoding has succeeded, so a missing or broken file evicts
    // nothing. The use count stays 0, which leaves a preloaded sound among the first to be
    // replaced.
    const int i = takeSlot();
    slots_[i].name = name;
    slots_[i].chunk = chunk;
}

int SoundCache::playCached(const std::string& name, int loops, float fadeSeconds)
{
    int i = slots_.find(name);
    if (i >= 0) {
        logPrint("Playing %s from cache: %s\n", kindOf(loops), name.c_str());
        // Counted per request, whether or not the channel then starts; the count keeps often used
        // sounds from being evicted.
        ++slots_[i].uses;
    } else {
        logPrint("Playing %s: %s\n", kindOf(loops), name.c_str());
        Mix_Chunk* chunk = load(name);
        if (!chunk) return -1;
        i = takeSlot();
        slots_[i].name = name;
        slots_[i].chunk = chunk;
        slots_[i].uses = 1;
    }
    return playOnChannel(i, loops, fadeSeconds);
}

int SoundCache::play(const std::string& name, int loops, float fadeSeconds)
{
    if (!allowed() || !mixerOpen_) return -1;
    return playCached(name, loops, fadeSeconds);
}

int SoundCache::playUnmuted(const std::string& name, int loops, float fadeSeconds)
{
    if (!setting() || !mixerOpen_) return -1;
    return playCached(name, loops, fadeSeconds);
}

void SoundCache::stop(const std::string& name, float fadeSeconds)
{
    if (!mixerOpen_) return;
    const int i = slots_.find(name);
    if (i < 0) {
        logPrint("Sound to stop not found.\n");
        return;
    }
    fadeOutChannel(i, fadeSeconds);
}

bool SoundCache::isPlaying(const std::string& name) const
{
    if (!audioOn_ || !mixerOpen_) return false;
    const int i = slots_.find(name);
    // A channel that is fading out still counts as playing until the fade ends.
    return i >= 0 && Mix_Playing(i) != 0;
}

void SoundCache::fadeOutAll(float seconds)
{
    if (!audioOn_) return;
    for (int i = 0; i < SoundSlots::kCount; ++i) fadeOutChannel(i, seconds);
}

void SoundCache::setMasterVolume(float v)
{
    if (!audioOn_) return;
    // Stored even while the mixer is closed, for open to apply later.
    masterVolume_ = toMixVolume(v);
    if (mixerOpen_) Mix_Volume(-1, masterVolume_);
}

void SoundCache::setVolume(const std::string& name, float v)
{
    if (!audioOn_) return;
    const int i = slots_.find(name);
    // This volume belongs to the chunk and is multiplied with the channel's: 64 on both sounds
    // like 32 of 128. It is lost when the sound is evicted, and a reloaded one starts at full
    // volume.
    if (i >= 0) Mix_VolumeChunk(slots_[i].chunk, toMixVolume(v));
}

std::uint32_t SoundCache::useCount(const std::string& name) const
{
    const int i = slots_.find(name);
    return i >= 0 ? slots_[i].uses : 0;
}

int SoundCache::chunkVolume(const std::string& name) const
{
    const int i = slots_.find(name);
    // Passing -1 as the volume reads it without changing it.
    return i >= 0 ? Mix_VolumeChunk(slots_[i].chunk, -1) : -1;
}

int SoundCache::channelVolume(int channel) const
{
    // The lower bound matters because the mixer takes channel -1 to mean all channels.
    if (!mixerOpen_ || channel < 0 || channel >= SoundSlots::kCount) return -1;
    return Mix_Volume(channel, -1);
}

} // namespace kelvane
