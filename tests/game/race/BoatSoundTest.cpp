// The engine sound on SDL's mixer (dummy driver, which mixes in real time):
// the panning and distance it sets are heard in the mixed output.
#include "game/engine/FileSystemReader.h"
#include "game/race/BoatSound.h"
#include "RaceFixture.h"
#include "game/core/Round.h"
#include "game/sound/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// A mono 16-bit WAV, a square wave of ±amplitude: the mixer reads it by its
// content whatever the file is called.
std::string squareWav(int milliseconds, std::int16_t amplitude)
{
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    std::string out;
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i / 25) % 2 ? amplitude : -amplitude));
    return out;
}

// Mean level of each side over the blocks mixed since the last reset.
class SideLevels {
public:
    static void onMix(void* self, Uint8* stream, int length)
    {
        auto* me = static_cast<SideLevels*>(self);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        std::lock_guard<std::mutex> lock(me->mutex_);
        for (int i = 0; i + 1 < length / 2; i += 2) {
            me->left_ += std::abs(s[i]);
            me->right_ += std::abs(s[i + 1]);
            ++me->frames_;
        }
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        left_ = right_ = 0;
        frames_ = 0;
    }
    std::pair<double, double> levels()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!frames_) return {0, 0};
        return {static_cast<double>(left_) / frames_, static_cast<double>(right_) / frames_};
    }

private:
    std::mutex mutex_;
    long long left_ = 0, right_ = 0, frames_ = 0;
};

class BoatSoundTest : public kelvane::testing::RaceFixture {
protected:
    void SetUp() override
    {
        RaceFixture::SetUp();
        sounds_.setEffectsMuted(false);
        sounds_.setSetting(true);
    }
    void TearDown() override
    {
        sound_.reset();
        Mix_SetPostMix(nullptr, nullptr);
        sounds_.close();
        RaceFixture::TearDown();
    }

    // Levels heard over `ms` after the mix has settled on the new settings.
    std::pair<double, double> listen(SideLevels& levels, int ms = 250)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        levels.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return levels.levels();
    }

    kelvane::SoundCache sounds_;
    std::unique_ptr<kelvane::BoatSound> sound_;
};

TEST_F(BoatSoundTest, PanningAndDistanceAreHeardAsMixed)
{
    mkdir("sounds", 0755);
    writeFile("sounds/motor.ogg", squareWav(1000, 8000));
    ASSERT_TRUE(sounds_.open(kelvane::fileSystemReader(device_->getFileSystem())));
    SideLevels levels;
    Mix_SetPostMix(&SideLevels::onMix, &levels);
    sound_ = std::make_unique<kelvane::BoatSound>(&sounds_);
    kelvane::BoatSound* sound = sound_.get();
    ASSERT_GE(sound->channel(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3200));  // past the fade-in

    // Reference: every boat 50 away speeding up, 127 on both sides, near.
    const float steady = 1.f / 3.f;
    for (int i = 0; i < 3; ++i) sound->setBoat(i, 50.f, 1.f);
    sound->update();
    ASSERT_EQ(sound->mix().left, 127);
    ASSERT_EQ(sound->mix().right, 127);
    const auto reference = listen(levels);
    ASSERT_GT(reference.first, 1000.0);
    EXPECT_NEAR(reference.first / reference.second, 1.0, 0.05);

    struct Case {
        const char* what;
        float distance[3];
        float pitch[3];
    };
    const Case cases[] = {
        {"purple near: left only", {0, 50, 50}, {0, 0, 0}},
        {"yellow near: right only", {50, 50, 0}, {0, 0, 0}},
        {"steady far: quiet on both", {50, 60, 70}, {steady, steady, steady}},
        {"far away and speeding up: the distance takes it down", {3000, 3000, 3000}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i) sound->setBoat(i, c.distance[i], c.pitch[i]);
        sound->update();
        const kelvane::BoatSoundMix mix = sound->mix();
        // Each side: the pan volume and the distance attenuation, relative to the reference.
        const double gain = (255.0 - mix.distance) / (255.0 - 8.0);
        const auto heard = listen(levels);
        EXPECT_NEAR(heard.first / reference.first, gain * mix.left / 127.0, 0.06) << int(mix.left);
        EXPECT_NEAR(heard.second / reference.second, gain * mix.right / 127.0, 0.06) << int(mix.right);
    }
}

TEST_F(BoatSoundTest, WithoutAChannelNothingIsSetAndABadBoatIsLogged)
{
    // The audio is not open: the sound cannot start.
    sound_ = std::make_unique<kelvane::BoatSound>(&sounds_);
    kelvane::BoatSound* sound = sound_.get();
    EXPECT_EQ(sound->channel(), -1);
    sound->setBoat(1, 0.f, 1.f);
    sound->update();
    EXPECT_EQ(sound->mix().left, 0);
    EXPECT_EQ(sound->mix().distance, 0);

    sound->setBoat(3, 0.f, 1.f);
    sound->setBoat(-1, 0.f, 1.f);
    EXPECT_NE(readFile("log.txt").find("BoatSound: Invalid boat id.\nBoatSound: Invalid boat id.\n"), std::string::npos);
}

} // namespace
