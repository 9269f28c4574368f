/*
 * Tests the pieces that turn game state into what the operator sees: JSON text, the history of
 * recent samples, the scaled JPEG picture, and the frame rate and delay figures. The history and
 * the frame statistics take their times as plain numbers, so minutes of samples run through
 * without sleeping. sample() gives the status and history tests one filled snapshot whose printed
 * form is known.
 */
#include "game/operator/OperatorHistory.h"
#include "game/operator/StatusJson.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(StatusJson, StringsComeOutValidWhateverTheGameHolds)
{
    const std::pair<std::string, std::string> cases[] = {
        {"meadow_lake", "\"meadow_lake\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("nul\0tab\tnl\n", 11), "\"nul\\u0000tab\\u0009nl\\u000a\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                 // UTF-8 kept
        {"\xe2\x82\xac 5", "\"\xe2\x82\xac 5\""},           // three bytes
        {"\xf0\x9f\x9a\xa4", "\"\xf0\x9f\x9a\xa4\""},       // four bytes
        {"latin1 \xe9t\xe9", "\"latin1 \\ufffdt\\ufffd\""}, // not UTF-8
        {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
        {"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
        {"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
        {"del \x7f", "\"del \\u007f\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(jsonString(in), out);
}

OperatorSnapshot sample()
{
    OperatorSnapshot s;
    s.link.connected = true;
    s.link.peer = "127.0.0.1:5510";
    s.link.generation = "current";
    s.link.lastDataAgeSeconds = 0.05;
    s.link.drops = 2;
    s.link.reconnections = 1;
    const char* names[] = {"purple", "blue", "green", "yellow"};
    for (int i = 0; i < kOperatorChannels; ++i) {
        s.channels[i].name = names[i];
        s.channels[i].value = 0.25f * i;
        // A negative threshold stands for none and must come out as null; channel 1 has one. The
        // channel values are multiples of 0.25, which floats hold exactly, so the printed decimals
        // are certain.
        s.channels[i].threshold = i == 1 ? -1.0f : 0.5f;
        s.channels[i].shown = i != 1;
    }
    s.round = {"Racing", 3, 42.5, 7, 120};
    s.frame = {39.8, 12.0, 30.5};
    s.course = "meadow_lake";
    s.quality = "medium";
    return s;
}

TEST(StatusJson, NamesEveryFieldAndSaysNullForNothingYet)
{
    StatusExtras extras;
    extras.snapshotAgeSeconds = 0.1;
    extras.markAvailable = true;
    extras.sequence = 9;
    // The history arrives as finished JSON and goes in unquoted; an empty string, as used further
    // down, becomes null.
    const std::string json = statusJson(sample(), extras, "{\"h\":1}");
    for (const char* piece :
         {"\"sequence\":9", "\"snapshot_age_s\":0.100", "\"mark_available\":true", "\"state\":\"connected\"",
          "\"peer\":\"127.0.0.1:5510\"", "\"generation\":\"current\"", "\"last_data_age_s\":0.050", "\"drops\":2",
          "\"reconnections\":1", "{\"channel\":1,\"name\":\"blue\",\"value\":0.2500,\"threshold\":null,\"shown\":false}",
          "\"state\":\"Racing\",\"number\":3,\"time_left_s\":42.5,\"score\":7,\"points\":120",
          "\"fps\":39.8,\"delay_median_ms\":12.0,\"delay_p99_ms\":30.5", "\"course\":\"meadow_lake\"",
          "\"quality\":\"medium\"", "\"history\":{\"h\":1}}"})
        EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;

    // Nothing is filled in here, so unknown numbers must read null and not a believable 0.
    OperatorSnapshot empty;
    const std::string none = statusJson(empty, StatusExtras{}, "");
    for (const char* piece : {"\"snapshot_age_s\":null", "\"state\":\"down\"", "\"last_data_age_s\":null",
                              "\"value\":null", "\"time_left_s\":null", "\"delay_p99_ms\":null", "\"history\":null"})
        EXPECT_NE(none.find(piece), std::string::npos) << piece << "\n" << none;
}

TEST(OperatorHistory, KeepsTheLastMinuteAndNoMore)
{
    OperatorHistory h(60.0, 100);
    OperatorSnapshot s = sample();
    for (int i = 0; i <= 130; ++i) h.add(i, s); // one a second
    // After second 130 the window reaches back to 70, and the sample exactly 60 s old stays: 70 to
    // 130 makes 61.
    ASSERT_EQ(h.samples().size(), 61u);
    EXPECT_EQ(h.samples().front().timeSeconds, 70.0);

    OperatorHistory fast(60.0, 100);
    for (int i = 0; i < 1000; ++i) fast.add(i * 0.01, s);
    // All 1,000 samples lie within 10 s, so the cap of 100 decides here and not the window.
    EXPECT_EQ(fast.samples().size(), 100u);

    // A clock that went back starts afresh rather than leaving an unordered plot.
    h.add(5.0, s);
    EXPECT_EQ(h.samples().size(), 1u);
}

TEST(OperatorHistory, JsonListsAgesAndEachChannel)
{
    OperatorHistory h;
    OperatorSnapshot s = sample();
    h.add(10.0, s);
    s.channels[0].value = 0.75f;
    h.add(10.5, s);
    // Ages count back from the time passed in: 10.5 - 10.0 = 0.50, then 0.00, oldest first. The
    // values are grouped by channel, not by sample, and only channel 0 changed between the two.
    EXPECT_EQ(historyJson(h, 10.5),
              "{\"seconds_ago\":[0.50,0.00],"
              "\"values\":[[0.0000,0.7500],[0.2500,0.2500],[0.5000,0.5000],[0.7500,0.7500]],"
              "\"thresholds\":[[0.5000,0.5000],[null,null],[0.5000,0.5000],[0.5000,0.5000]]}");
}

} // namespace
} // namespace kelvane

#include "game/operator/FrameJpeg.h"

namespace kelvane {
namespace {

TEST(FrameJpeg, ScalesAnyLayoutToRgbTopRowFirst)
{
    // 4 x 2, bottom row first as OpenGL reads it: bottom row blue, top row red; BGRA bytes.
    RgbFrame f;
    f.width = 4;
    f.height = 2;
    f.bottomUp = true;
    f.layout = PixelLayout::Bgra;
    for (int i = 0; i < 4; ++i) f.pixels.insert(f.pixels.end(), {255, 0, 0, 255}); // blue
    for (int i = 0; i < 4; ++i) f.pixels.insert(f.pixels.end(), {0, 0, 255, 255}); // red
    // A picture narrower than the limit is not enlarged, but its rows and bytes are still
    // reordered.
    const RgbFrame same = scaledFrame(f, 480);
    ASSERT_EQ(same.width, 4);
    ASSERT_EQ(same.height, 2);
    EXPECT_EQ(same.layout, PixelLayout::Rgb);
    EXPECT_FALSE(same.bottomUp);
    // Red was stored second but is the top row, so it comes first after the flip.
    EXPECT_EQ(std::vector<int>(same.pixels.begin(), same.pixels.begin() + 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(std::vector<int>(same.pixels.end() - 3, same.pixels.end()), (std::vector<int>{0, 0, 255}));

    const RgbFrame half = scaledFrame(f, 2);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    // One output pixel covers two red and two blue ones: 2 * 255 / 4 = 127.5, rounded to 128.
    EXPECT_EQ(std::vector<int>(half.pixels.begin(), half.pixels.begin() + 3), (std::vector<int>{128, 0, 128}));

    RgbFrame bad = f;
    // Leaves 31 of the 32 bytes that 4 * 2 * 4 needs. Such a frame must give an unusable result
    // and an empty JPEG.
    bad.pixels.pop_back();
    EXPECT_FALSE(scaledFrame(bad, 480).wellFormed());
    EXPECT_TRUE(JpegEncoder().encode(bad).empty());
    EXPECT_FALSE(JpegEncoder().encode(same).empty());
}

} // namespace
} // namespace kelvane

#include "game/operator/FrameStats.h"

namespace kelvane {
namespace {

TEST(FrameStats, RateAndDelaysOfTheLastSecondsOnly)
{
    FrameStats s(5.0, 1000);
    EXPECT_EQ(s.fps(), 0.0);
    // A negative delay means that none has been measured.
    EXPECT_LT(s.delayMedianMs(), 0.0);
    for (int i = 0; i <= 400; ++i) s.frameDrawn(i * 0.025); // 40 frames a second for 10 s
    // The rate counts gaps between frames: 201 frames in 5 s have 200 gaps, so 40; dividing the
    // frames themselves would give 40.2 and miss the tolerance.
    EXPECT_NEAR(s.fps(), 40.0, 0.01);
    // Two of the hundred delays are 200 ms, so the 99th in order is already one of them while the
    // median stays at 10.
    for (int i = 0; i < 100; ++i) s.delayShown(10.0, i < 98 ? 10.0 : 200.0);
    EXPECT_EQ(s.delayMedianMs(), 10.0);
    EXPECT_EQ(s.delayP99Ms(), 200.0);
    // Five seconds on, at 10 frames a second, the old frames and delays are gone.
    for (int i = 1; i <= 60; ++i) s.frameDrawn(10.0 + i * 0.1);
    EXPECT_NEAR(s.fps(), 10.0, 0.01);
    // At 16.0 the earlier delays are 6 s old and outside the window, so this one alone is the
    // median.
    s.delayShown(16.0, 30.0);
    EXPECT_EQ(s.delayMedianMs(), 30.0);

    FrameStats small(5.0, 10);
    for (int i = 0; i < 1000; ++i) small.frameDrawn(i * 0.001);
    // Only ten frames are kept, 9 ms from first to last. Nine gaps in that span make 1,000 a
    // second, so the rate must use the span held and not the full 5 s.
    EXPECT_NEAR(small.fps(), 1000.0, 1.0);
}

} // namespace
} // namespace kelvane
