#include "game/sound/Sound.h"

#include "game/engine/EngineContext.h"
#include "game/core/Log.h"
#include "game/core/Round.h"
#include "game/sound/SoundQueries.h"
#include "game/sound/SoundSlots.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <irrlicht.h>

#include <climits>
#include <vector>

namespace kelvane {
namespace {
bool soundOn = true;
} // namespace

void setSoundSetting(bool on) { soundOn = on; }
bool soundSetting() { return soundOn; }
bool soundAllowed() { return soundOn && !effectsMuted(); }

namespace {

constexpr int kMixRate = 22050;
constexpr int kMixChunkSamples = 1024;

bool audioOn = false;       // openAudio was called and closeAudio not yet
bool sdlAudioUp = false;    // SDL's audio subsystem started
// The mixer accepted the device. Without it nothing is loaded or played:
// openAudio's one log line says why the game is silent, and a sound asked
// for again and again adds nothing to the log.
bool mixerOpen = false;
int masterVolume = MIX_MAX_VOLUME;
SoundSlots slots;

// 0..1 to the mixer's 0..128, truncated; NaN (a host may send one) is silence.
int toMixVolume(float v)
{
    const float x = v * static_cast<float>(MIX_MAX_VOLUME);
    if (!(x > 0.f)) return 0;
    if (x >= static_cast<float>(MIX_MAX_VOLUME)) return MIX_MAX_VOLUME;
    return static_cast<int>(x);
}

// Seconds to whole milliseconds; 0 or less (or NaN) means "at once" rather than
// a negative length, which the mixer would read as a fade of weeks.
int toFadeMs(float seconds)
{
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms > 0.0)) return 0;
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(ms);
}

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

// Reads "sounds/<name>" whole and decodes it. A missing file fails silently.
Mix_Chunk* loadSound(const std::string& name)
{
    irr::IrrlichtDevice* device = engine().device();
    if (!device) return nullptr;
    const std::string path = "sounds/" + name;
    irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path.c_str());
    if (!file) return nullptr;

    const long size = file->getSize();
    bool complete = size >= 0 && size <= INT_MAX;
    std::vector<unsigned char> data;
    if (complete && size > 0) {
        data.resize(static_cast<std::size_t>(size));
        const irr::s32 got = file->read(data.data(), static_cast<irr::u32>(size));
        complete = got == size;
    }
    file->drop();
    if (!complete) {
        logPrint("Error loading file: %s\n", path.c_str());
        return nullptr;
    }
    return decode(data, path);
}

// Empties the slot a new sound takes; freeing a chunk halts its channel.
int takeSlot()
{
    const int i = slots.choose();
    if (slots[i].chunk) Mix_FreeChunk(slots[i].chunk);
    slots[i] = SoundSlot{};
    return i;
}

int playOnChannel(int channel, int loops, float fadeSeconds)
{
    // Set first: a fade-in rises to the volume the channel had when it began.
    Mix_Volume(channel, masterVolume);
    Mix_Chunk* chunk = slots[channel].chunk;
    const int ms = toFadeMs(fadeSeconds);
    return ms > 0 ? Mix_FadeInChannelTimed(channel, chunk, loops, ms, -1)
                  : Mix_PlayChannelTimed(channel, chunk, loops, -1);
}

void fadeOutChannel(int channel, float seconds)
{
    if (!mixerOpen) return;
    const int ms = toFadeMs(seconds);
    if (ms > 0)
        Mix_FadeOutChannel(channel, ms);
    else
        Mix_HaltChannel(channel);
}

const char* kindOf(int loops) { return loops != 0 ? "loop" : "sound"; }

} // namespace

bool openAudio()
{
    audioOn = true;
    if (mixerOpen) return true;
    if (!sdlAudioUp) {
        if (SDL_Init(SDL_INIT_AUDIO) != 0) {
            logPrint("SDL_Init: %s\n", SDL_GetError());
            return false;
        }
        sdlAudioUp = true;
    }
    if (Mix_OpenAudio(kMixRate, AUDIO_S16SYS, 2, kMixChunkSamples) != 0) {
        logPrint("Mix_OpenAudio: %s\n", Mix_GetError());
        return false;
    }
    mixerOpen = true;
    Mix_AllocateChannels(SoundSlots::kCount);
    Mix_Volume(-1, masterVolume);
    return true;
}

void closeAudio()
{
    if (!audioOn) return;
    audioOn = false;
    // Chunks are in the format of this mixer; they must not outlive it.
    for (int i = 0; i < SoundSlots::kCount; ++i) {
        if (slots[i].chunk) Mix_FreeChunk(slots[i].chunk);
        slots[i] = SoundSlot{};
    }
    if (mixerOpen) Mix_CloseAudio();
    mixerOpen = false;
    // Only the audio subsystem: other parts of the game may still use SDL.
    if (sdlAudioUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioUp = false;
}

void preloadSound(const std::string& name)
{
    if (!mixerOpen || slots.find(name) >= 0) return;
    logPrint("Preloading sound: %s\n", name.c_str());
    Mix_Chunk* chunk = loadSound(name);
    if (!chunk) return;
    const int i = takeSlot();
    slots[i].name = name;
    slots[i].chunk = chunk;
}

namespace {

int playCached(const std::string& name, int loops, float fadeSeconds)
{
    int i = slots.find(name);
    if (i >= 0) {
        logPrint("Playing %s from cache: %s\n", kindOf(loops), name.c_str());
        ++slots[i].uses;
    } else {
        logPrint("Playing %s: %s\n", kindOf(loops), name.c_str());
        Mix_Chunk* chunk = loadSound(name);
        if (!chunk) return -1;
        i = takeSlot();
        slots[i].name = name;
        slots[i].chunk = chunk;
        slots[i].uses = 1;
    }
    return playOnChannel(i, loops, fadeSeconds);
}

} // namespace

int playSound(const std::string& name, int loops, float fadeSeconds)
{
    if (!soundAllowed() || !mixerOpen) return -1;
    return playCached(name, loops, fadeSeconds);
}

int playUnmutedSound(const std::string& name, int loops, float fadeSeconds)
{
    if (!soundSetting() || !mixerOpen) return -1;
    return playCached(name, loops, fadeSeconds);
}

void stopSound(const std::string& name, float fadeSeconds)
{
    if (!mixerOpen) return;
    const int i = slots.find(name);
    if (i < 0) {
        logPrint("Sound to stop not found.\n");
        return;
    }
    fadeOutChannel(i, fadeSeconds);
}

bool isSoundPlaying(const std::string& name)
{
    if (!audioOn || !mixerOpen) return false;
    const int i = slots.find(name);
    return i >= 0 && Mix_Playing(i) != 0;
}

void fadeOutAllSounds(float seconds)
{
    if (!audioOn) return;
    for (int i = 0; i < SoundSlots::kCount; ++i) fadeOutChannel(i, seconds);
}

void setMasterVolume(float v)
{
    if (!audioOn) return;
    masterVolume = toMixVolume(v);
    if (mixerOpen) Mix_Volume(-1, masterVolume);
}

void setSoundVolume(const std::string& name, float v)
{
    if (!audioOn) return;
    const int i = slots.find(name);
    if (i >= 0) Mix_VolumeChunk(slots[i].chunk, toMixVolume(v));
}

int soundSlot(const std::string& name)
{
    return slots.find(name);
}

std::uint32_t soundUseCount(const std::string& name)
{
    const int i = slots.find(name);
    return i >= 0 ? slots[i].uses : 0;
}

int soundChunkVolume(const std::string& name)
{
    const int i = slots.find(name);
    return i >= 0 ? Mix_VolumeChunk(slots[i].chunk, -1) : -1;
}

int soundChannelVolume(int channel)
{
    if (!mixerOpen || channel < 0 || channel >= SoundSlots::kCount) return -1;
    return Mix_Volume(channel, -1);
}

} // namespace kelvane
