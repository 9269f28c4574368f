#pragma once
// Sound effects and loops, played through SDL_mixer from a cache of 32 decoded
// sounds. A sound always plays on the channel whose number is its cache slot,
// so it can be restarted, stopped, faded or queried by its file name (under
// "sounds/", read through the file reader open is given; the case of A-Z is
// ignored). Main thread only. Until open() every call does nothing.
//
// SDL's audio and the mixer are the process's own: one cache opens them at a
// time. The game's composition root owns it and hands it to what plays sounds.

#include "game/core/FileReader.h"
#include "game/sound/SoundSlots.h"

#include <cstdint>
#include <string>

namespace kelvane {

class SoundCache {
public:
    SoundCache() = default;
    // Closes the audio when it is still open.
    ~SoundCache();
    SoundCache(const SoundCache&) = delete;
    SoundCache& operator=(const SoundCache&) = delete;

    // Starts SDL's audio and the mixer (22050 Hz, 16-bit stereo, 32 channels).
    // Only called when the `sound` setting is on. Returns false (and logs once)
    // when the audio cannot open; the game then runs silent and every other call
    // does nothing until an open succeeds.
    bool open(FileReader reader);
    // Frees the cached sounds and closes the mixer.
    void close();

    // Decodes the sound into the cache without playing it.
    void preload(const std::string& name);
    // Plays the sound on its own channel, `loops` repeats (-1: until stopped),
    // fading in over `fadeSeconds` (0: at once). Returns the channel or -1.
    int play(const std::string& name, int loops, float fadeSeconds);
    // As play, for the results between rounds: the round mutes its effects
    // from its end to the next start, just while the results show, so this one
    // plays through that mute. The `sound` setting off still silences it.
    int playUnmuted(const std::string& name, int loops, float fadeSeconds);
    // Fades the sound out over `fadeSeconds`, or halts it at once for 0.
    void stop(const std::string& name, float fadeSeconds);
    bool isPlaying(const std::string& name) const;
    void fadeOutAll(float seconds);

    // The `sound` setting, read at start-up. Sound is allowed when it is on and
    // the round has not muted effects (the frame passes the round's flag on
    // after each of its steps).
    void setSetting(bool on) { soundOn_ = on; }
    bool setting() const { return soundOn_; }
    void setEffectsMuted(bool muted) { effectsMuted_ = muted; }
    bool allowed() const { return soundOn_ && !effectsMuted_; }

    // Volumes from 0 (silent) to 1 (full); values outside are clamped.
    void setMasterVolume(float v);
    void setVolume(const std::string& name, float v);

    // Read-only views, for tests and diagnostics.
    // Cache slot (= mixer channel) of the sound, or -1 when it is not cached.
    int slot(const std::string& name) const { return slots_.find(name); }
    // How often the cached sound has been played; 0 when it is not cached.
    std::uint32_t useCount(const std::string& name) const;
    // The sound's own volume 0..128, or -1 when it is not cached.
    int chunkVolume(const std::string& name) const;
    // The mixer volume 0..128 of `channel`, or -1 while the mixer is closed.
    int channelVolume(int channel) const;

private:
    Mix_Chunk* load(const std::string& name) const;
    int takeSlot();
    int playOnChannel(int channel, int loops, float fadeSeconds);
    int playCached(const std::string& name, int loops, float fadeSeconds);
    void fadeOutChannel(int channel, float seconds);

    bool soundOn_ = true;
    bool effectsMuted_ = true;  // as the round begins: muted until its first start
    bool audioOn_ = false;      // open was called and close not yet
    bool sdlAudioUp_ = false;   // SDL's audio subsystem started
    // The mixer accepted the device. Without it nothing is loaded or played:
    // open's one log line says why the game is silent, and a sound asked
    // for again and again adds nothing to the log.
    bool mixerOpen_ = false;
    int masterVolume_ = 128;  // the mixer's full volume
    SoundSlots slots_;
    FileReader files_;  // where "sounds/" is read, from open on
};

} // namespace kelvane
