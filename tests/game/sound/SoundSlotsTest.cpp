/*
 * Tests the slot table without opening a mixer: how names compare, which slot a name finds, and
 * which slot a new sound takes. The choice goes to the lowest score, which is the use count plus
 * one if the slot holds a sound; equal scores go to the lowest index. Tests fill the slots
 * directly with a name, a non-null chunk and a count, then ask find() or choose().
 */
#include "game/sound/SoundSlots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelvane {
namespace {

// Slots are never played here; any non-null pointer marks a held sound.
Mix_Chunk* held() { return reinterpret_cast<Mix_Chunk*>(alignof(std::max_align_t)); }

TEST(SoundNames, OnlyAsciiLettersFoldCase)
{
    EXPECT_TRUE(sameSoundName("Wake.OGG", "wake.ogg"));
    EXPECT_TRUE(sameSoundName("nitro_tick.wav", "NITRO_TICK.WAV"));
    EXPECT_FALSE(sameSoundName("wake.ogg", "wake.ogg "));
    EXPECT_FALSE(sameSoundName("wake.ogg", "wake.og"));
    EXPECT_FALSE(sameSoundName("\xC3\xA9t\xC3\xA9.wav", "\xC3\x89T\xC3\x89.wav"));  // é vs É
    // '[' and '{' lie 32 apart, just as 'A' and 'a' do, so folding by that bit without a range
    // check would make them equal.
    EXPECT_FALSE(sameSoundName("[.wav", "{.wav"));  // neighbours of the letters do not fold
}

TEST(SoundSlots, FindsOnlyHeldSoundsWhateverTheCase)
{
    SoundSlots slots;
    // Unused slots have an empty name, so find() must look at the chunk as well.
    EXPECT_EQ(slots.find(""), -1) << "an empty slot is not a sound named \"\"";
    slots[5].name = "Motor.ogg";
    slots[5].chunk = held();
    EXPECT_EQ(slots.find("motor.ogg"), 5);
    EXPECT_EQ(slots.find("MOTOR.OGG"), 5);
    EXPECT_EQ(slots.find("wake.ogg"), -1);
}

struct ChooseCase {
    const char* what;
    std::vector<int> uses;  // per slot from 0; -1 leaves the slot empty; slots past the list are played 100 times
    int expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's text in its messages.
void PrintTo(const ChooseCase& c, std::ostream* os) { *os << c.what; }

class SoundSlotChoice : public ::testing::TestWithParam<ChooseCase> {};

// For uses {3, 2, 5, 2, 2} the scores are 4, 3, 6, 3, 3 and 101 for the rest, so slot 1 wins over
// 3 and 4.
TEST_P(SoundSlotChoice, LowestUsesPlusPresenceLowestIndexFirst)
{
    const ChooseCase& c = GetParam();
    SoundSlots slots;
    for (int i = 0; i < SoundSlots::kCount; ++i) {
        const int uses = i < static_cast<int>(c.uses.size()) ? c.uses[static_cast<std::size_t>(i)] : 100;
        // A skipped slot keeps no chunk and scores 0, below a preloaded one at 1.
        if (uses < 0) continue;
        slots[i].name = "s" + std::to_string(i);
        slots[i].chunk = held();
        slots[i].uses = static_cast<std::uint32_t>(uses);
    }
    EXPECT_EQ(slots.choose(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Eviction, SoundSlotChoice,
    ::testing::Values(
        ChooseCase{"all empty: the first slot", std::vector<int>(32, -1), 0},
        ChooseCase{"an empty slot beats a preloaded one", {0, 0, -1, 0}, 2},
        ChooseCase{"preloaded (1) before played once (2)", {1, 1, 1, 0}, 3},
        ChooseCase{"the lowest index among equals", {3, 2, 5, 2, 2}, 1},
        ChooseCase{"an empty slot beats preloaded ones before it", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}, 10},
        ChooseCase{"the last slot", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                     2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0}, 31}),
    [](const ::testing::TestParamInfo<ChooseCase>& info) { return "case" + std::to_string(info.index); });

// Adding one to UINT32_MAX in 32 bits would wrap to 0 and make the most used sound the first to
// go. Slot 7 scores exactly UINT32_MAX and must still come out lower than the others.
TEST(SoundSlots, UseCountAtTheTopStaysExpensive)
{
    SoundSlots slots;
    for (int i = 0; i < SoundSlots::kCount; ++i) {
        slots[i].name = "s" + std::to_string(i);
        slots[i].chunk = held();
        slots[i].uses = UINT32_MAX;
    }
    slots[7].uses = UINT32_MAX - 1;
    EXPECT_EQ(slots.choose(), 7);
}

} // namespace
} // namespace kelvane
