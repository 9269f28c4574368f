/*
 * Drives SoundCache through the real SDL_mixer, with sound files served from an in-memory archive
 * inside a null device's file system. Results are checked in three ways: by the cache's own
 * queries, by the exact log text, and by the peaks of the mixed audio, which a post-mix hook
 * records on SDL's audio thread. Tests that need sound call openWithCapture() first. On the way
 * out the hook is removed before the cache closes, and the cache closes before the device is
 * dropped.
 */
#include "game/sound/Sound.h"
#include "SoundTestFiles.h"

#include "game/engine/FileSystemReader.h"
#include "game/core/Log.h"
#include "game/core/Round.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace kelvane {
namespace {

using test::Bytes;
using test::makeOgg;
using test::makeWav;
using test::MemoryArchive;

// Peak of the generated WAVs, about a quarter of the 16-bit range. With one sound playing, the
// captured peak is this value times the volumes, so the tests state their limits as fractions of
// it.
constexpr std::int16_t kAmplitude = 8000;

// The peak of every block the mixer hands to the device, with the time it was
// mixed. Written on SDL's audio thread, read on the test's.
class MixCapture {
public:
    // The time is in SDL_GetTicks() milliseconds, so tests can compare it with ticks they take
    // themselves.
    struct Block {
        Uint32 ticks;
        int peak;
    };

    // The hook keeps a raw pointer to this object, so stop() must run before the object goes away.
    void start() { Mix_SetPostMix(&MixCapture::onMix, this); }
    void stop() { Mix_SetPostMix(nullptr, nullptr); }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_.clear();
    }
    // Returns a copy made under the lock, so callers can search it while the audio thread goes on
    // adding blocks.
    std::vector<Block> blocks()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocks_;
    }
    // Waits (up to 3 s) until a block mixed at or after `ticks` arrives and returns its peak.
    int peakAt(Uint32 ticks)
    {
        // Stays -1 if no block arrives in time, which sets a timeout apart from real silence,
        // whose peak is 0.
        int peak = -1;
        waitUntil([&] {
            for (const Block& b : blocks())
                if (b.ticks >= ticks) {
                    peak = b.peak;
                    return true;
                }
            return false;
        });
        return peak;
    }
    // Looks only at what has arrived so far and does not wait; -1 means no block yet. Callers
    // repeat it inside waitUntil().
    int loudestSince(Uint32 ticks)
    {
        int peak = -1;
        for (const Block& b : blocks())
            if (b.ticks >= ticks) peak = std::max(peak, b.peak);
        return peak;
    }

    // Polls every 5 ms and tests the condition before the deadline, so it is checked at least once
    // even with a timeout of 0.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    static void onMix(void* self, Uint8* stream, int len)
    {
        const auto* samples = reinterpret_cast<const Sint16*>(stream);
        int peak = 0;
        // `len` is in bytes and a sample takes two, with left and right interleaved. Widening to
        // int before abs() keeps -32768 from overflowing.
        for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        auto* capture = static_cast<MixCapture*>(self);
        std::lock_guard<std::mutex> lock(capture->mutex_);
        capture->blocks_.push_back(Block{SDL_GetTicks(), peak});
    }

    std::mutex mutex_;
    std::vector<Block> blocks_;
};

// A null device whose file system sees an in-memory "sounds/" folder, and a
// fresh log. The audio is opened by the tests that want it.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One log per test: ctest runs the tests as parallel processes.
        logPath_ = ::testing::TempDir() + "sound_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                   std::to_string(getpid()) + "_log.txt";
        std::remove(logPath_.c_str());
        resetLogForTests(logPath_.c_str());
        device_ = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device_, nullptr);
        archive_ = new MemoryArchive(device_->getFileSystem());
        // The file system takes our reference without grabbing; it drops the archive.
        device_->getFileSystem()->addFileArchive(archive_);
        // Ends with effects unmuted and the setting on, since allowed() needs both.
        sound_.setEffectsMuted(true);
        sound_.setEffectsMuted(false);
        sound_.setSetting(true);
    }

    void TearDown() override
    {
        capture_.stop();
        // Comes before the device is dropped, because the reader given to open() was made from the
        // device's file system.
        sound_.close();
        if (device_) device_->drop();
        std::remove(logPath_.c_str());
        // Undoes what the test of failing audio drivers sets, so a later test in the same process
        // can open the dummy driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }

    SoundCache sound_;

    // Master volume 1 makes the captured peaks directly comparable with kAmplitude. A test that
    // closed the audio may call this again.
    void openWithCapture()
    {
        ASSERT_TRUE(sound_.open(kelvane::fileSystemReader(device_->getFileSystem())));
        sound_.setMasterVolume(1.f);
        capture_.start();
    }

    void addSound(const std::string& name, Bytes bytes) { archive_->put("sounds/" + name, std::move(bytes)); }
    // Writes WAV bytes whatever the name says, so "wake.ogg" made here is a WAV. The tests of real
    // Ogg data use makeOgg instead.
    void addWav(const std::string& name, int ms = 200) { addSound(name, makeWav(ms, kAmplitude)); }

    std::string logText()
    {
        std::ifstream in(logPath_);
        std::stringstream text;
        text << in.rdbuf();
        // Drop the start header: the tests look at the lines that follow it.
        std::string s = text.str();
        const std::string header = "=========\n";
        const auto end = s.find(header);
        // If there is no header the whole text is returned, and a missing log gives an empty
        // string.
        return end == std::string::npos ? s : s.substr(end + header.size());
    }

    irr::IrrlichtDevice* device_ = nullptr;
    MemoryArchive* archive_ = nullptr;
    MixCapture capture_;
    std::string logPath_;
};

// ---- With the `sound` setting off nothing opens and nothing happens ----

TEST(SoundSetting, SoundAllowedNeedsSettingAndUnmutedEffects)
{
    // Goes through the mute and the setting in turn, since either one alone must be enough to
    // forbid sound.
    SoundCache sound_;
    sound_.setEffectsMuted(true);
    sound_.setSetting(true);
    EXPECT_FALSE(sound_.allowed());
    sound_.setEffectsMuted(false);
    EXPECT_TRUE(sound_.allowed());
    sound_.setSetting(false);
    EXPECT_FALSE(sound_.allowed());
    sound_.setSetting(true);
}

// Calls the cache without ever opening it. Nothing may reach SDL, take a slot or write to the log,
// so callers need no check of their own before asking for a sound.
TEST_F(SoundFixture, WithoutOpenAudioEveryCallDoesNothing)
{
    addWav("wake.ogg");
    sound_.preload("wake.ogg");
    EXPECT_EQ(sound_.play("wake.ogg", -1, 0.f), -1);
    sound_.stop("never.wav", 0.f);
    EXPECT_FALSE(sound_.isPlaying("wake.ogg"));
    sound_.fadeOutAll(1.f);
    sound_.setMasterVolume(0.5f);
    sound_.setVolume("wake.ogg", 0.5f);
    sound_.close();

    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no audio device may open";
    EXPECT_EQ(sound_.slot("wake.ogg"), -1);
    EXPECT_EQ(logText(), "") << "not even \"Sound to stop not found.\"";
}

// ---- Opening ----

TEST_F(SoundFixture, OpensTheMixerAt22050HzStereoWith32Channels)
{
    ASSERT_TRUE(sound_.open(kelvane::fileSystemReader(device_->getFileSystem())));
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(format, AUDIO_S16SYS);
    EXPECT_EQ(channels, 2);
    // An argument of -1 only asks for the number of channels and changes nothing. There is one
    // channel for each slot.
    EXPECT_EQ(Mix_AllocateChannels(-1), 32);
    EXPECT_EQ(logText(), "");
}

// The two cases fail at different stages. An unknown driver fails in SDL_Init; the disk driver
// initialises, then cannot create its output file in a folder that does not exist. Both must end
// the same way: one log line, then silence.
TEST_F(SoundFixture, AudioThatCannotStartIsLoggedAndTheGameGoesOnSilent)
{
    struct Case {
        const char* driver;
        const char* diskFile;
        const char* logPrefix;
    };
    const Case cases[] = {
        {"no-such-driver", nullptr, "SDL_Init: "},
        {"disk", "/nonexistent-folder/out.raw", "Mix_OpenAudio: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        // Each case starts with an empty log, because the checks below expect the reason to be its
        // first and only line.
        resetLogForTests(logPath_.c_str());
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.diskFile) setenv("SDL_DISKAUDIOFILE", c.diskFile, 1);
        addWav("splash01.wav");

        EXPECT_FALSE(sound_.open(kelvane::fileSystemReader(device_->getFileSystem())));
        const std::string opened = logText();
        // rfind with position 0 can match only at the start, so this means "begins with".
        EXPECT_EQ(opened.rfind(c.logPrefix, 0), 0u) << opened;
        // More than the prefix and its newline, so some reason text must stand between them.
        EXPECT_GT(opened.size(), std::string(c.logPrefix).size() + 1) << "with SDL's reason";

        // Silent from here on, and the one line above says why: a sound
        // asked for every frame adds nothing to the log and reads no file.
        for (int frame = 0; frame < 3; ++frame) {
            sound_.preload("splash01.wav");
            EXPECT_EQ(sound_.play("splash01.wav", 0, 0.f), -1);
            EXPECT_EQ(sound_.playUnmuted("splash01.wav", 0, 0.f), -1);
        }
        EXPECT_FALSE(sound_.isPlaying("splash01.wav"));
        EXPECT_EQ(sound_.slot("splash01.wav"), -1);
        sound_.stop("splash01.wav", 1.f);
        sound_.fadeOutAll(1.f);
        sound_.setMasterVolume(0.3f);
        EXPECT_EQ(logText().substr(opened.size()), "");
        EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
        // Audio must be shut down after a failed open too; in the second case SDL itself had
        // already started.
        sound_.close();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

// ---- The cache ----

TEST_F(SoundFixture, PreloadThenPlayFromCacheOnTheSlotsChannel)
{
    openWithCapture();
    addWav("nitro_tick.wav");
    sound_.preload("nitro_tick.wav");
    sound_.preload("NITRO_TICK.WAV");  // already cached: no second load, no log
    ASSERT_EQ(sound_.slot("nitro_tick.wav"), 0);
    EXPECT_EQ(sound_.useCount("nitro_tick.wav"), 0u);

    // Counts both preloads above: the second differs only in case and must find the cached sound.
    EXPECT_EQ(archive_->opens(), 1);

    // Taken before the play, so blocks mixed earlier cannot satisfy the wait for a loud one.
    const Uint32 before = SDL_GetTicks();
    EXPECT_EQ(sound_.play("Nitro_Tick.wav", 0, 0.f), 0);
    EXPECT_EQ(archive_->opens(), 1) << "a cached sound reads no file";
    EXPECT_EQ(sound_.useCount("nitro_tick.wav"), 1u);
    EXPECT_TRUE(sound_.isPlaying("nitro_tick.wav"));
    EXPECT_TRUE(MixCapture::waitUntil([&] { return capture_.loudestSince(before) >= kAmplitude * 9 / 10; }))
        << "the sound reaches the mix at full volume";
    EXPECT_TRUE(MixCapture::waitUntil([&] { return !sound_.isPlaying("nitro_tick.wav"); }))
        << "played once (200 ms), then the channel is free";

    // The log shows each name as the caller wrote it, not as it was cached. The second preload
    // leaves no line.
    EXPECT_EQ(logText(),
              "Preloading sound: nitro_tick.wav\n"
              "Playing sound from cache: Nitro_Tick.wav\n");
}

// The channel number equals the slot number, so a sound has one channel and asking again restarts
// it there. The use count still goes up with each request.
TEST_F(SoundFixture, PlayingAPlayingSoundRestartsItOnItsChannel)
{
    openWithCapture();
    addWav("wake.ogg", 5000);
    addWav("motor.ogg");
    const int motor = sound_.play("motor.ogg", -1, 0.f);
    const int wake = sound_.play("wake.ogg", -1, 0.f);
    ASSERT_EQ(motor, 0);
    ASSERT_EQ(wake, 1);
    EXPECT_EQ(sound_.play("WAKE.OGG", 0, 0.f), wake);
    EXPECT_EQ(sound_.useCount("wake.ogg"), 2u);
    EXPECT_TRUE(sound_.isPlaying("wake.ogg"));
    EXPECT_EQ(Mix_GetChunk(wake), Mix_GetChunk(1));
    // motor.ogg lasts only 200 ms but loops, so it is still playing and the count of two is
    // steady.
    EXPECT_EQ(Mix_Playing(-1), 2) << "one channel per sound, never a second copy";
    EXPECT_EQ(logText(),
              "Playing loop: motor.ogg\n"
              "Playing loop: wake.ogg\n"
              "Playing sound from cache: WAKE.OGG\n");
}

// Fills the 32 slots and then asks for more, following the score of uses plus one. After the
// set-up s0 scores 1, s5 scores 3 and the others 2.
TEST_F(SoundFixture, TheThirtyThirdSoundEvictsTheLowestScore)
{
    openWithCapture();
    for (int i = 0; i < 33; ++i) addWav("s" + std::to_string(i) + ".wav", 50);
    sound_.preload("s0.wav");                                       // slot 0, score 1
    for (int i = 1; i < 32; ++i) sound_.play("s" + std::to_string(i) + ".wav", 0, 0.f);  // score 2
    sound_.play("s5.wav", 0, 0.f);                                  // score 3

    // Full: the preloaded, never played sound goes first, on its channel.
    EXPECT_EQ(sound_.play("s32.wav", 0, 0.f), 0);
    // s32 took slot 0 and now scores 2, level with the others apart from s5.
    EXPECT_EQ(sound_.slot("s0.wav"), -1);
    EXPECT_EQ(sound_.useCount("s32.wav"), 1u);

    // Now all score 2 but s5 (3): the lowest index among equals, slot 0 again.
    sound_.preload("s0.wav");
    EXPECT_EQ(sound_.slot("s0.wav"), 0);
    EXPECT_EQ(sound_.slot("s32.wav"), -1);
    EXPECT_EQ(sound_.useCount("s0.wav"), 0u);

    // A preloaded sound scores 1 and goes before those played once.
    sound_.preload("s32.wav");
    EXPECT_EQ(sound_.slot("s32.wav"), 0);
    EXPECT_EQ(sound_.slot("s5.wav"), 5) << "the most played sound stays";
    EXPECT_NE(logText().find("Playing sound: s32.wav\n"), std::string::npos);
}

// Choosing a victim looks at the score alone and not at whether the sound is playing.
TEST_F(SoundFixture, EvictingAPlayingSoundStopsItsChannel)
{
    openWithCapture();
    addWav("long.wav", 5000);
    addWav("next.wav", 5000);
    sound_.preload("long.wav");
    // Two plays give each filler a score of 3, so long.wav, preloaded and then played once, is the
    // cheapest at 2.
    for (int i = 1; i < 32; ++i) {
        addWav("f" + std::to_string(i) + ".wav", 20);
        sound_.play("f" + std::to_string(i) + ".wav", 0, 0.f);
        sound_.play("f" + std::to_string(i) + ".wav", 0, 0.f);
    }
    ASSERT_EQ(sound_.play("long.wav", -1, 0.f), 0);  // score 2, the others 3
    // The new sound gets the same channel, which must be halted before the old chunk is given up.
    ASSERT_EQ(sound_.play("next.wav", -1, 0.f), 0);
    EXPECT_EQ(sound_.slot("long.wav"), -1);
    EXPECT_FALSE(sound_.isPlaying("long.wav"));
    EXPECT_TRUE(sound_.isPlaying("next.wav"));
}

// ---- Files ----

TEST_F(SoundFixture, BadFilesPlayNothingAndSayWhyExceptWhenMissing)
{
    openWithCapture();
    Bytes wav = makeWav(200, kAmplitude);
    Bytes noData = makeWav(0, kAmplitude);
    archive_->putTruncated("sounds/short.wav", wav, wav.size() / 2);
    addSound("noise.wav", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '.', '.', '.', '.', '.'});
    addSound("empty.wav", Bytes{});
    addSound("nodata.wav", noData);
    // A complete WAV header takes at least 44 bytes, so 30 bytes break off inside it.
    addSound("half.wav", Bytes(wav.begin(), wav.begin() + 30));

    struct Case {
        const char* name;
        const char* logAfterRequest;  // what follows "Playing sound: <name>\n"; a prefix
    };
    const Case cases[] = {
        {"missing.wav", ""},
        {"short.wav", "Error loading file: sounds/short.wav\n"},
        {"noise.wav", "Mix_LoadWAV_RW: "},
        {"empty.wav", "Mix_LoadWAV_RW: "},
        {"nodata.wav", "Mix_LoadWAV_RW: no samples decoded from sounds/nodata.wav\n"},
        {"half.wav", "Mix_LoadWAV_RW: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // play() and preload() must report the same error after their own request line. A failed
        // load is not remembered, so the second pass tries the file again.
        for (bool preload : {false, true}) {
            resetLogForTests(logPath_.c_str());
            std::string expected;
            if (preload) {
                sound_.preload(c.name);
                expected = std::string("Preloading sound: ") + c.name + "\n" + c.logAfterRequest;
            } else {
                EXPECT_EQ(sound_.play(c.name, 0, 0.f), -1);
                expected = std::string("Playing sound: ") + c.name + "\n" + c.logAfterRequest;
            }
            const std::string log = logText();
            // Compares only the beginning, because in some cases SDL's own wording follows the
            // prefix.
            EXPECT_EQ(log.rfind(expected, 0), 0u) << log;
            if (*c.logAfterRequest == '\0') {
                EXPECT_EQ(log, expected) << "a missing file is silent";
            }
            // Two lines for a bad file, the request and the reason; one for a missing file, which
            // is not treated as an error.
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), *c.logAfterRequest ? 2 : 1) << log;
            EXPECT_EQ(sound_.slot(c.name), -1);
        }
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// Uses real files next to the archive: the working directory moves to a temporary folder, where
// the relative path sounds/ leads to the disk.
TEST_F(SoundFixture, ReadsTheGameFolderOnDiskAndRefusesADirectory)
{
    openWithCapture();
    const std::string folder = ::testing::TempDir() + "sound_disk_" + std::to_string(getpid());
    const std::string sounds = folder + "/sounds";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(sounds.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((sounds + "/folder.wav").c_str(), 0700), 0);
    {
        const Bytes wav = makeWav(200, kAmplitude);
        std::ofstream out(sounds + "/ramp_up.wav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    }
    irr::io::IFileSystem* fs = device_->getFileSystem();
    const irr::io::path before = fs->getWorkingDirectory();
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(folder.c_str()));

    EXPECT_EQ(sound_.play("ramp_up.wav", 0, 0.f), 0);
    EXPECT_TRUE(sound_.isPlaying("ramp_up.wav"));
    // A directory opens like a file on Linux and may claim any size.
    EXPECT_EQ(sound_.play("folder.wav", 0, 0.f), -1);
    EXPECT_EQ(sound_.slot("folder.wav"), -1);
    const std::string log = logText();
    // 26 is the length of "Playing sound: folder.wav\n", that is 15 + 10 + 1, which leaves what
    // was logged after the request.
    const std::string refused = log.substr(log.find("Playing sound: folder.wav\n") + 26);
    // The refusal may come from the read or from the decoder, depending on what size the directory
    // claims, so either message will do.
    EXPECT_TRUE(refused.rfind("Error loading file: sounds/folder.wav\n", 0) == 0 ||
                refused.rfind("Mix_LoadWAV_RW: ", 0) == 0)
        << log;

    // The old directory is restored first, and rmdir removes only empty folders, so the clean-up
    // goes from the inside out.
    fs->changeWorkingDirectoryTo(before);
    std::remove((sounds + "/ramp_up.wav").c_str());
    rmdir((sounds + "/folder.wav").c_str());
    rmdir(sounds.c_str());
    rmdir(folder.c_str());
}

// Half of full scale is about 16383. The limit of 10000 leaves room for lossy coding while still
// ruling out silence or noise.
TEST_F(SoundFixture, OggVorbisAtTheMixerRateDecodesAndPlays)
{
    openWithCapture();
    addSound("nitro.ogg", makeOgg(500, 0.5f));
    sound_.preload("nitro.ogg");
    ASSERT_EQ(sound_.slot("nitro.ogg"), 0) << logText();
    const Uint32 before = SDL_GetTicks();
    ASSERT_EQ(sound_.play("nitro.ogg", 0, 0.f), 0);
    EXPECT_TRUE(MixCapture::waitUntil([&] { return capture_.loudestSince(before) > 10000; }))
        << "a half-scale sine peaks near 16000";
}

// At 44100 Hz, twice the mixer's rate, the result may depend on the decoder, so both outcomes are
// accepted. The rule is that a sound in a slot can be heard, and one that gave no samples takes no
// slot and is reported.
TEST_F(SoundFixture, OggAboveTheMixerRateIsCachedOnlyWithSamples)
{
    openWithCapture();
    addSound("wake.ogg", makeOgg(500, 0.5f, 44100));
    sound_.preload("wake.ogg");
    if (sound_.slot("wake.ogg") < 0) {
        // The decoder may give nothing at this rate; that must be said, not cached.
        const std::string log = logText();
        EXPECT_NE(log.find("Mix_LoadWAV_RW: "), std::string::npos) << log;
        EXPECT_EQ(sound_.play("wake.ogg", 0, 0.f), -1);
    } else {
        EXPECT_EQ(sound_.play("wake.ogg", 0, 0.f), 0);
        const Uint32 before = SDL_GetTicks();
        EXPECT_TRUE(MixCapture::waitUntil([&] { return capture_.loudestSince(before) > 10000; }));
    }
}

// ---- Stopping and fading ----

TEST_F(SoundFixture, StopHaltsAtOnceForZeroAndFadesOtherwise)
{
    openWithCapture();
    addWav("wake.ogg", 5000);
    addWav("motor.ogg", 5000);

    // Stopping a sound that is not cached only logs a line. The name is not loaded for it.
    sound_.stop("ramp_up.wav", 0.f);
    EXPECT_EQ(logText(), "Sound to stop not found.\n");

    sound_.play("motor.ogg", -1, 0.f);
    sound_.play("wake.ogg", -1, 0.f);
    sound_.stop("MOTOR.ogg", 0.f);
    EXPECT_FALSE(sound_.isPlaying("motor.ogg")) << "0 s halts at once";

    const Uint32 fadeStart = SDL_GetTicks();
    sound_.stop("wake.ogg", 2.5f);
    EXPECT_EQ(Mix_FadingChannel(sound_.slot("wake.ogg")), MIX_FADING_OUT);
    // Half way through the 2500 ms the channel plays at about half volume.
    const int peak = capture_.peakAt(fadeStart + 1250);
    // Expected is about 4000 of 8000. The wide band from 2400 to 5600 allows for the block size
    // and the timing of the audio thread.
    EXPECT_GT(peak, kAmplitude * 30 / 100);
    EXPECT_LT(peak, kAmplitude * 70 / 100);
    // A channel that is fading out still counts as playing until the fade ends.
    EXPECT_TRUE(sound_.isPlaying("wake.ogg"));
    EXPECT_NE(sound_.slot("motor.ogg"), -1) << "a stopped sound stays cached";
}

// Reads a rising fade at two points, in time order because peakAt() waits for each. After 500 of
// 2500 ms about 1600 is expected, limit 2800; after 1250 ms about 4000.
TEST_F(SoundFixture, FadeInRisesOverTheGivenSeconds)
{
    openWithCapture();
    addWav("motor.ogg", 5000);
    const Uint32 start = SDL_GetTicks();
    ASSERT_EQ(sound_.play("motor.ogg", -1, 2.5f), 0);
    EXPECT_EQ(Mix_FadingChannel(0), MIX_FADING_IN);
    const int early = capture_.peakAt(start + 500);
    const int middle = capture_.peakAt(start + 1250);
    EXPECT_LT(early, kAmplitude * 35 / 100) << "about a fifth after 500 of 2500 ms";
    EXPECT_GT(middle, kAmplitude * 30 / 100);
    EXPECT_LT(middle, kAmplitude * 70 / 100);

    // Without a fade the sound is at full volume in the first blocks.
    addWav("splash01.wav", 500);
    sound_.stop("motor.ogg", 0.f);
    const Uint32 now = SDL_GetTicks();
    // Channel 1, because the halted motor.ogg stays cached in slot 0.
    ASSERT_EQ(sound_.play("splash01.wav", 0, 0.f), 1);
    // The 30 ms skip blocks mixed around the moment of the call.
    EXPECT_GT(capture_.peakAt(now + 30), kAmplitude * 9 / 10);
}

TEST_F(SoundFixture, FadeOutAllReachesEveryChannelAndIsNotMuted)
{
    openWithCapture();
    for (int i = 0; i < 32; ++i) {
        addWav("c" + std::to_string(i) + ".wav", 5000);
        // The channel returned must equal i, so after the loop each of the 32 channels has its own
        // looping sound.
        ASSERT_EQ(sound_.play("c" + std::to_string(i) + ".wav", -1, 0.f), i);
    }
    sound_.setEffectsMuted(true);  // a round end mutes, then fades
    sound_.fadeOutAll(1.f);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Mix_FadingChannel(i), MIX_FADING_OUT) << i;
    // The sounds loop, so they cannot end by themselves; only the 1 s fade can bring the count to
    // 0 within 2.5 s.
    EXPECT_TRUE(MixCapture::waitUntil([] { return Mix_Playing(-1) == 0; }, 2500));

    sound_.setEffectsMuted(false);
    sound_.play("c3.wav", -1, 0.f);
    sound_.fadeOutAll(0.f);
    EXPECT_EQ(Mix_Playing(-1), 0) << "0 s halts at once";
}

// The mute blocks only new plays. Volume changes and stops still reach a sound that was already
// running, so a muted game can still quiet its loops.
TEST_F(SoundFixture, WhileMutedNothingStartsButStopsStillWork)
{
    openWithCapture();
    addWav("wake.ogg", 5000);
    addWav("nitro_boost.wav");
    sound_.play("wake.ogg", -1, 0.f);
    sound_.setEffectsMuted(true);
    // From here on nothing may be logged, not even the refused requests.
    const std::size_t logged = logText().size();

    EXPECT_EQ(sound_.play("nitro_boost.wav", 0, 0.f), -1);
    EXPECT_EQ(sound_.play("wake.ogg", 0, 0.f), -1);
    EXPECT_EQ(sound_.slot("nitro_boost.wav"), -1) << "not even loaded";
    // A refused play does not count as a use, so muting leaves the eviction order alone.
    EXPECT_EQ(sound_.useCount("wake.ogg"), 1u);
    sound_.setVolume("wake.ogg", 0.5f);
    EXPECT_EQ(sound_.chunkVolume("wake.ogg"), 64);
    sound_.stop("wake.ogg", 0.f);
    EXPECT_FALSE(sound_.isPlaying("wake.ogg"));
    EXPECT_EQ(logText().substr(logged), "");

    sound_.setSetting(false);
    sound_.setEffectsMuted(false);
    EXPECT_EQ(sound_.play("wake.ogg", 0, 0.f), -1) << "the setting off also mutes";
}

// playUnmuted() ignores setEffectsMuted() but still obeys the setting, so a sound can accompany
// the muted end of a round while a player who turned sound off hears nothing.
TEST_F(SoundFixture, TheUnmutedCallPlaysThroughTheRoundsMuteButNotWithTheSettingOff)
{
    openWithCapture();
    addWav("results.wav");
    sound_.setEffectsMuted(true);
    EXPECT_EQ(sound_.play("results.wav", 0, 0.f), -1);
    const int channel = sound_.playUnmuted("results.wav", 0, 0.f);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(sound_.isPlaying("results.wav"));
    EXPECT_EQ(sound_.useCount("results.wav"), 1u);
    // The line says "Playing sound" and not "from cache": the refused play() above had loaded
    // nothing, so this call read the file itself.
    EXPECT_NE(logText().find("Playing sound: results.wav\n"), std::string::npos);

    sound_.stop("results.wav", 0.f);
    sound_.setSetting(false);
    EXPECT_EQ(sound_.playUnmuted("results.wav", 0, 0.f), -1);
    EXPECT_FALSE(sound_.isPlaying("results.wav"));
}

// ---- Volumes ----

TEST_F(SoundFixture, VolumesTruncateAndClampTo0To128)
{
    openWithCapture();
    addWav("motor.ogg");
    sound_.preload("motor.ogg");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The value is multiplied by 128 and cut, not rounded: 0.999 gives 127.87 and so 127, and
    // 0.0078 gives 0.998 and so 0. NaN must be caught before the conversion, as turning it into an
    // integer is undefined; it counts as silence.
    const struct {
        float v;
        int expected;
    } cases[] = {{1.5f, 128}, {-0.2f, 0}, {1.f, 128}, {0.5f, 64}, {0.999f, 127}, {0.f, 0}, {0.0078f, 0}, {nan, 0},
                 {std::numeric_limits<float>::infinity(), 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        sound_.setMasterVolume(c.v);
        for (int ch = 0; ch < 32; ++ch) ASSERT_EQ(sound_.channelVolume(ch), c.expected) << "channel " << ch;
        sound_.setVolume("MOTOR.OGG", c.v);
        EXPECT_EQ(sound_.chunkVolume("motor.ogg"), c.expected);
    }
    // Setting a volume for an unknown name is ignored and loads nothing.
    sound_.setVolume("not-cached.ogg", 0.5f);
    EXPECT_EQ(sound_.slot("not-cached.ogg"), -1);
}

// Master and sound volume multiply. 8000 at master 0.5 gives 4000, and with the sound at 0.5 as
// well 2000, each within 400.
TEST_F(SoundFixture, VolumesScaleWhatIsHeard)
{
    openWithCapture();
    addWav("wake.ogg", 5000);

    sound_.setMasterVolume(0.5f);
    ASSERT_EQ(sound_.play("wake.ogg", -1, 0.f), 0);
    EXPECT_EQ(sound_.channelVolume(0), 64) << "a new play keeps the master volume";
    Uint32 now = SDL_GetTicks();
    // Waiting 50 ms past the change skips blocks that were mixed with the old volume.
    int peak = capture_.peakAt(now + 50);
    EXPECT_NEAR(peak, kAmplitude / 2, kAmplitude / 20);

    sound_.setVolume("wake.ogg", 0.5f);
    now = SDL_GetTicks();
    peak = capture_.peakAt(now + 50);
    EXPECT_NEAR(peak, kAmplitude / 4, kAmplitude / 20);

    sound_.setMasterVolume(0.f);
    now = SDL_GetTicks();
    // Exactly 0 also shows that a block arrived, since a timeout would give -1.
    EXPECT_EQ(capture_.peakAt(now + 50), 0);
    EXPECT_TRUE(sound_.isPlaying("wake.ogg")) << "silent, still playing";
}

// ---- Closing ----

TEST_F(SoundFixture, CloseFreesTheCacheAndAReopenStartsAfresh)
{
    openWithCapture();
    addWav("wake.ogg", 5000);
    sound_.play("wake.ogg", -1, 0.f);
    // The hook belongs to the open mixer, so it goes first; openWithCapture() sets it again after
    // the reopen.
    capture_.stop();
    sound_.close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(sound_.slot("wake.ogg"), -1);
    EXPECT_FALSE(sound_.isPlaying("wake.ogg"));
    EXPECT_EQ(sound_.play("wake.ogg", -1, 0.f), -1);

    openWithCapture();
    EXPECT_EQ(sound_.play("wake.ogg", -1, 0.f), 0);
    // One and not two: the count from before the close went with its slot. The file itself is
    // still in the archive, so it can be loaded again.
    EXPECT_EQ(sound_.useCount("wake.ogg"), 1u);
    EXPECT_TRUE(sound_.isPlaying("wake.ogg"));
}

} // namespace
} // namespace kelvane
