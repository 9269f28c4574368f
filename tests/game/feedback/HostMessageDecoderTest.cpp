/*
 * Checks how binary host records become calls on a HostMessageSink. The helpers build a record
 * byte by byte, decode it and return the sink's calls as strings, so a whole exchange can be
 * compared as a list. Channel thresholds live outside the decoder and are passed in, which lets a
 * test either start fresh or carry them from one record to the next. The tests cover byte scaling,
 * the message table in its legacy and current forms, silenced channels and records shorter than
 * they claim.
 */
#include "game/feedback/HostMessageDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kelvane;

namespace {

using Record = std::vector<std::uint8_t>;

// Lays out code, count and two zero bytes, then the optional mask, then the floats. The count is
// written as given and not derived from the floats, so a test can make it claim more than the
// record holds.
Record record(int code, int count, std::vector<float> floats = {}, std::uint32_t* mask = nullptr)
{
    Record r = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(count), 0, 0};
    auto put = [&r](std::uint32_t w) {
        // Low byte first: a mask of 9 becomes 9, 0, 0, 0.
        for (int b = 0; b < 4; ++b) r.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    };
    if (mask) put(*mask);
    for (float f : floats) {
        std::uint32_t w;
        // Copies the float's bit pattern; a cast would convert the number instead.
        std::memcpy(&w, &f, 4);
        put(w);
    }
    return r;
}

struct Log : HostMessageSink {
    std::vector<std::string> events;
    // Splits the command back into code and byte, so 162 * 256 + 255 reads "162/255". The float
    // events use std::to_string, which prints six decimals, hence "0.500000" in the tables.
    void command(std::uint16_t c) override { events.push_back(std::to_string(c >> 8) + "/" + std::to_string(c & 0xFF)); }
    void windowOrder(bool top) override { events.push_back(top ? "topmost" : "bottom"); }
    void masterVolume(float v) override { events.push_back("master " + std::to_string(v)); }
    void soundVolume(const char* s, float v) override { events.push_back(std::string(s) + " " + std::to_string(v)); }
    void nitroLimit(float s) override { events.push_back("nitro " + std::to_string(s)); }
};

struct Thresholds {
    ChannelThresholds t = initialChannelThresholds();
};

std::vector<std::string> decode(const Record& r, bool legacy, Thresholds& th)
{
    Log log;
    decodeHostMessage(r.data(), r.size(), legacy, th.t, log);
    return log.events;
}

// Starts from the initial thresholds on each call, so a zero threshold in one table case cannot
// silence a channel in another.
std::vector<std::string> decode(const Record& r, bool legacy = false)
{
    Thresholds th;
    return decode(r, legacy, th);
}

using Events = std::vector<std::string>;

} // namespace

TEST(ChannelByte, ScaleTruncatesAndClamps)
{
    // The figures fit a factor of 6.3 with the fraction dropped: 5 gives 31.5, so 31; 40.47 gives
    // 254.96, so 254; 40.48 gives 255.02, so 255. Larger results stop at 255 and negative ones at
    // 0.
    const std::pair<float, int> cases[] = {{50.f, 255}, {5.f, 31},  {-3.f, 0},   {0.f, 0},
                                           {40.47f, 254}, {40.48f, 255}, {1.f, 6}, {1e30f, 255}};
    for (auto [f, b] : cases) EXPECT_EQ(channelByte(f), b) << f;
    // NaN compares false with every bound, and converting it to an integer is undefined, so it
    // needs a defined result of its own.
    EXPECT_EQ(channelByte(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(channelByte(-std::numeric_limits<float>::infinity()), 0);
}

TEST(HostMessageDecoder, MessageTable)
{
    std::uint32_t mask9 = 9;
    std::uint32_t maskAll = 0xFF;
    struct Case {
        const char* name;
        Record r;
        bool legacy;
        Events expected;
    };
    // A list entry belongs to the code plus its index, so in 183 x3 the second float lands on 184,
    // the master volume; 178 and 179 are the two sounds. Masked floats are also indexed by
    // channel, not packed: mask 9 picks channels 0 and 3, and channel 3 takes the fourth float, 4
    // * 6.3 = 25. In legacy form the count byte of a channel code is itself the value.
    const Case cases[] = {
        {"value 50 is full scale", record(162, 1, {50.f}), false, {"162/255"}},
        {"plain 162 x3: channel 4 ignored", record(162, 3, {1, 2, 3}), false, {"162/6", "163/12"}},
        {"threshold 170 x3 forwards two", record(170, 3, {1, 2, 3}), false, {"170/6", "171/12"}},
        {"threshold 168 x8 forwards four", record(168, 8, {1, 2, 3, 4, 5, 6, 7, 8}), false,
         {"168/6", "169/12", "170/18", "171/25"}},
        {"masked 160 count 20 mask 9", record(160, 20, {1, 2, 3, 4}, &mask9), false, {"160/6", "163/25"}},
        {"masked entries stop at channel 7", record(166, 24, {1, 2, 3, 4, 5, 6, 7, 8}, &maskAll), false, {}},
        {"masked thresholds stop at channel 7", record(170, 24, {1, 2, 3, 4, 5, 6, 7, 8}, &maskAll), false,
         {"170/6", "171/12"}},
        {"legacy 161/200 is a byte", record(161, 200), true, {"161/200"}},
        {"current 161/200 is masked and short", record(161, 200), false, {}},
        {"round command", record(130, 1), false, {"130/1"}},
        {"legacy round command", record(130, 2), true, {"130/2"}},
        {"topmost", record(130, 64), false, {"topmost"}},
        {"bottom", record(130, 65), true, {"bottom"}},
        {"reward", record(145, 17), false, {"145/17"}},
        {"128 never passes the live link", record(128, 0), false, {}},
        {"0 never passes the live link", record(0, 0), true, {}},
        {"legacy 175 ignored", record(175, 3), true, {}},
        {"legacy 174 passes", record(174, 3), true, {"174/3"}},
        {"191 ignored", record(191, 8, {1, 2, 3, 4, 5, 6, 7, 8}), false, {}},
        {"master volume", record(184, 1, {0.5f}), false, {"master 0.500000"}},
        {"volumes 176 x4", record(176, 4, {0.1f, 0.2f, 0.3f, 0.4f}), false, {"motor.ogg 0.300000", "wake.ogg 0.400000"}},
        {"volumes 183 x3: k 7, 8, 9", record(183, 3, {0.1f, 0.2f, 0.3f}), false, {"master 0.200000"}},
        {"volumes stop at k 9", record(182, 8, {0, 0, 0.7f, 0, 0, 0, 0, 0}), false, {"master 0.700000"}},
        {"volumes 176 x9: a list takes eight, so not the master", record(176, 9, {0, 0, 0.3f, 0.4f, 0, 0, 0, 0, 0.9f}),
         false, {"motor.ogg 0.300000", "wake.ogg 0.400000"}},
        {"nitro limit is the second float", record(223, 2, {9.f, 4.f}), false, {"nitro 4.000000"}},
        {"nitro without a second float", record(223, 1, {9.f}), false, {}},
        {"legacy 223 ignored", record(223, 2, {9.f, 4.f}), true, {}},
        {"unused codes", record(200, 0), false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.r, c.legacy), c.expected) << c.name;
}

TEST(HostMessageDecoder, ZeroThresholdSilencesItsChannelUntilAnotherArrives)
{
    Thresholds th;
    EXPECT_EQ(decode(record(169, 1, {0.f}), false, th), Events{"169/0"});
    EXPECT_EQ(decode(record(161, 1, {10.f}), false, th), Events{});
    // Channel 1 is dropped from the middle of a list without affecting its neighbour: 10 * 6.3 =
    // 63 arrives for channel 0 alone.
    EXPECT_EQ(decode(record(160, 2, {10.f, 10.f}), false, th), Events{"160/63"});  // channel 0 still passes
    // The threshold itself is forwarded, 2 * 6.3 = 12.6 cut to 12, and being above zero it lets
    // channel 1 through again.
    EXPECT_EQ(decode(record(169, 1, {2.f}), false, th), Events{"169/12"});
    EXPECT_EQ(decode(record(161, 1, {10.f}), false, th), Events{"161/63"});
}

TEST(HostMessageDecoder, ThresholdsOfChannelsFourToSevenAreKeptButHaveNoEffect)
{
    Thresholds th;
    EXPECT_EQ(decode(record(172, 4, {0, 0, 0, 0}), false, th), Events{});
    for (std::size_t ch = 4; ch < 8; ++ch) EXPECT_EQ(th.t[ch], 0.f);
    // Code 172 begins at channel 4, so the entry just below it must keep its initial value.
    EXPECT_EQ(th.t[3], kInitialChannelThreshold);
}

TEST(HostMessageDecoder, NeverReadsPastTheRecord)
{
    // Counts that claim more floats than the record holds use what is there.
    EXPECT_EQ(decode(record(162, 5, {1.f, 2.f})), (Events{"162/6", "163/12"}));
    // The mask names eight channels but there is one float, so channel 0 alone is forwarded.
    std::uint32_t mask = 0xFF;
    EXPECT_EQ(decode(record(168, 24, {1.f}, &mask)), Events{"168/6"});
    EXPECT_EQ(decode(record(184, 1)), Events{});
    // Without even a count byte there is nothing to decode, although the code is a valid one.
    const Record tiny = {162};
    EXPECT_EQ(decode(tiny), Events{});
}

TEST(HostMessageDecoder, OnlyCodes160To175CarryChannelsAlone)
{
    // 159 and 176 sit just outside the range and 160 and 175 just inside, which pins both ends.
    const std::pair<int, bool> cases[] = {{0, false},   {129, false}, {130, false}, {145, false}, {159, false},
                                          {160, true},  {163, true},  {168, true},  {171, true},  {175, true},
                                          {176, false}, {184, false}, {191, false}, {223, false}};
    for (auto [code, channels] : cases) {
        const std::uint8_t record[2] = {static_cast<std::uint8_t>(code), 1};
        EXPECT_EQ(carriesChannelsOnly(record, sizeof record), channels) << code;
    }
    const std::uint8_t shortRecord[1] = {160};
    // A record of one byte is refused even though its code lies in the range.
    EXPECT_FALSE(carriesChannelsOnly(shortRecord, 1));
}
