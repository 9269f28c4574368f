/*
 * Tests the small core services: random numbers, four-character codes, round control, the log and
 * the XML check. The round tests work on the one object behind round(), so they reset it and set
 * the state they start from before each request. The log is shared in the same way and is pointed
 * back at a file name at the end of its test. The XML tests pass a pointer and a length, since
 * wide encodings contain zero bytes.
 */
#include "game/core/FourCC.h"
#include "game/core/Log.h"
#include "game/core/Random.h"
#include "game/core/Round.h"
#include "game/core/XmlCheck.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

using namespace kelvane;

namespace {

TEST(Random, SameSequencePerThreadAndInRange)
{
    std::vector<int> mainSeq, otherSeq;
    randomSeed(1);
    for (int i = 0; i < 1000; ++i) mainSeq.push_back(randomNumber());
    // The thread is joined before the comparison, so otherSeq is complete and no longer written
    // to.
    std::thread([&] {
        for (int i = 0; i < 1000; ++i) otherSeq.push_back(randomNumber());  // never seeded: as seed 1
    }).join();
    EXPECT_EQ(mainSeq, otherSeq);
    for (int v : mainSeq) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, kRandomMax);
    }
    EXPECT_EQ(mainSeq[0], 16838);  // the portable C generator's first value for seed 1
    randomSeed(7);
    float f = randomFloat(2.f, 4.f);
    EXPECT_GE(f, 2.f);
    // randomFloat may return either bound, whereas randomBelow excludes its limit.
    EXPECT_LE(f, 4.f);
    EXPECT_LT(randomBelow(3), 3);
}

TEST(Random, NextPowerOfTwo)
{
    // The result is the smallest power of two not below n, so 512 stays and 513 goes to 1024.
    const std::pair<unsigned, unsigned> cases[] = {{1, 1}, {2, 2}, {3, 4}, {512, 512}, {513, 1024}, {1000, 1024}};
    for (auto [n, p] : cases) EXPECT_EQ(nextPowerOfTwo(n), p) << n;
}

TEST(FourCC, CodesOfTheNodeTable)
{
    // The first character is the lowest byte: G, R, O, U are 0x47, 0x52, 0x4F, 0x55, which gives
    // 0x554F5247, or 1431261767.
    EXPECT_EQ(fourCC("GROU"), 1431261767);
    EXPECT_EQ(fourCC("CAMR"), 1380794691);
    EXPECT_EQ(fourCC("spli"), 1768714355);
    EXPECT_EQ(fourCC("fsky"), 2037085030);
}

TEST(RoundControl, TransitionsOfStartRequestsAndRoundEnds)
{
    struct Case {
        RoundState from;
        bool keep;
        RoundState to;
        bool startRequested;
    };
    // From Logo and WaitForStart the round starts at once. While racing, a request without keep
    // goes to NewCourse and stays recorded, and one with keep changes nothing. During LoadCourse
    // and Results the state holds and the request is just remembered.
    const Case cases[] = {
        {RoundState::Logo, false, RoundState::RoundStart, false},
        {RoundState::WaitForStart, true, RoundState::RoundStart, false},
        {RoundState::Racing, false, RoundState::NewCourse, true},
        {RoundState::Racing, true, RoundState::Racing, false},
        {RoundState::LoadCourse, false, RoundState::LoadCourse, true},
        {RoundState::Results, false, RoundState::Results, true},
    };
    for (const Case& c : cases) {
        round().resetForTests();
        round().state = c.from;
        // Not zero, so that the reset on the way to NewCourse can be seen.
        round().roundScore = 9;
        requestRoundStart(c.keep);
        EXPECT_EQ(round().state, c.to) << static_cast<int>(c.from);
        EXPECT_EQ(round().startRequested, c.startRequested) << static_cast<int>(c.from);
        if (c.to == RoundState::NewCourse) {
            EXPECT_EQ(round().nextCourseIndex, -1);
            EXPECT_EQ(round().roundScore, 0u);
        }
    }
}

TEST(RoundControl, DigitKeysChooseACourseWithinTheCatalogue)
{
    round().resetForTests();
    round().courseCount = 3;
    round().state = RoundState::Racing;
    requestCourse(2);
    EXPECT_EQ(round().nextCourseIndex, 2);
    round().state = RoundState::Racing;
    // Three courses have the indices 0 to 2. An index of 3 also replaces the 2 left by the request
    // before it with -1.
    requestCourse(3);
    EXPECT_EQ(round().nextCourseIndex, -1);
}

TEST(RoundControl, EndRoundAveragesOnceAndWrapsTheCounter)
{
    round().resetForTests();
    int hooks = 0;
    round().state = RoundState::Racing;
    round().roundScore = 10;
    round().startRequested = true;
    endRound();
    // Taking the effects clears them, so the sum stays 1 unless the second endRound raises them
    // again.
    hooks += takePendingEffects(round()).roundEnded;
    endRound();  // a second end is ignored
    hooks += takePendingEffects(round()).roundEnded;
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(round().state, RoundState::Results);
    EXPECT_FLOAT_EQ(round().averageScore, 10.f);
    EXPECT_EQ(round().roundsPlayed, 1);
    EXPECT_FALSE(round().startRequested);
    EXPECT_TRUE(round().effectsMuted);
    EXPECT_FLOAT_EQ(round().fadeStep, kFadeStep);

    // The counter goes from 255 to 0. The state is put back to Racing before each further end,
    // because an end in Results is ignored.
    round().roundsPlayed = 255;
    round().averageScore = 50.f;
    round().state = RoundState::Racing;
    round().roundScore = 4;
    endRound();
    EXPECT_EQ(round().roundsPlayed, 0);
    round().state = RoundState::Racing;
    round().roundScore = 7;
    endRound();
    EXPECT_FLOAT_EQ(round().averageScore, 7.f);  // after the wrap only this round counts
}

TEST(RoundControl, FadeStopsAtItsEnds)
{
    Round& r = round();
    r.resetForTests();
    r.fadeValue = 255.f;
    r.fadeStep = -kFadeStep;
    // A step of kFadeStep moves the value by 85 per 1000, so 255 becomes 170. The later 2500 would
    // reach -42.5; the value stops at 0 and the step is cleared. Upwards, 185 + 85 = 270 stops at
    // 255 in the same way.
    r.runFade(1000);
    EXPECT_NEAR(r.fadeValue, 170.f, 1e-3);
    r.runFade(0);
    EXPECT_NEAR(r.fadeValue, 170.f, 1e-3);
    r.runFade(2500);
    EXPECT_EQ(r.fadeValue, 0.f);
    EXPECT_EQ(r.fadeStep, 0.f);
    // A round end during the fade-in rises from where the fade stood.
    r.fadeValue = 100.f;
    r.fadeStep = kFadeStep;
    r.runFade(1000);
    EXPECT_NEAR(r.fadeValue, 185.f, 1e-3);
    r.runFade(1000);
    EXPECT_EQ(r.fadeValue, 255.f);
    EXPECT_EQ(r.fadeStep, 0.f);
}

TEST(Log, EachRunStartsANewLogWithItsHeader)
{
    // The process id keeps test runs at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "kelvane-log-test-" + std::to_string(getpid()) + ".txt";
    resetLogForTests(path.c_str());
    logPrint("first %d\n", 1);
    resetLogForTests(path.c_str());
    logPrint("second\n");
    // The log has not been closed by the test, so each line must already have reached the file
    // when logPrint returns.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("========= START @ "), std::string::npos);
    EXPECT_NE(text.find("=========\nsecond\n"), std::string::npos);
    resetLogForTests("/nonexistent-dir/log.txt");
    logPrint("dropped\n");  // an unopenable log is silently off
    resetLogForTests("log.txt");
}

TEST(XmlCheck, RejectsWhatTheEngineReaderMustNotSee)
{
    const std::pair<const char*, bool> cases[] = {
        {"<?xml version=\"1.0\"?><irr_scene><node type=\"mesh\"/></irr_scene>", true},
        {"<irr_scene><node></irr_scene>", false},
        {"<a b=\"1></a>", false},
        {"<", false},
        {"", false},
        {"<a/><b/>", false},
    };
    for (auto [text, ok] : cases) EXPECT_EQ(isWellFormedXml(text, std::strlen(text)), ok) << text;
}

// Well-formed, but the engine's reader counts '<' and '>' to find where a
// comment, declaration or instruction ends, and stops 8-bit text at a NUL:
// it would read past the end of these.
TEST(XmlCheck, RefusesWhatTheEngineReaderScansPast)
{
    using namespace std::string_literals;
    // In the first case the count goes to 2 at the inner '<' and back to 1 at the end of the
    // comment, so it does not reach 0 there. The s suffix keeps the zero bytes, at which a plain C
    // string would end.
    const std::pair<std::string, bool> cases[] = {
        {"<a><!-- < --></a>", false},
        {"<a><!-- > <x --></a>", false},
        {"<a><?pi > <x y?></a>", false},
        {"<!DOCTYPE a [<!ENTITY e \"<<<<\">]><a/>", false},
        {"<\0a\0/\0>\0"s, false},  // UTF-16 without a byte-order mark
        {"\xff\xfe<\0a\0/\0>\0"s, true},
        {"\xef\xbb\xbf<a/>", true},
        {"<a b=\"x > y\">2 > 1<![CDATA[<<]]><!-- plain --><?pi plain?></a>", true},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(isWellFormedXml(text.data(), text.size()), ok) << text;
}

// A text in one of the encodings the engine's reader takes, with its byte
// order mark (none for plain UTF-8).
std::string encoded(const std::u32string& text, const std::string& encoding)
{
    std::string out;
    // Writes v in the given byte order: 0xFEFF in two bytes is FF FE when little-endian and FE FF
    // when big-endian.
    auto unit = [&out](std::uint32_t v, int bytes, bool big) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * (big ? bytes - 1 - i : i))));
    };
    const bool big = encoding.find("BE") != std::string::npos;
    const int bytes = encoding.find("32") != std::string::npos ? 4 : 2;
    if (encoding == "UTF-8" || encoding == "UTF-8 BOM") {
        if (encoding == "UTF-8 BOM") out = "\xEF\xBB\xBF";
        // Covers characters up to U+FFFF: U+00FC becomes C3 BC, and U+2248 becomes E2 89 88. The
        // UTF-16 branch has the same limit, as it writes one unit per character.
        for (char32_t c : text) {
            if (c < 0x80) out.push_back(static_cast<char>(c));
            else if (c < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return out;
    }
    unit(0xFEFF, bytes, big);
    for (char32_t c : text) unit(c, bytes, big);
    return out;
}

TEST(XmlCheck, TakesEveryEncodingTheEngineReaderReads)
{
    const std::u32string scene = U"<?xml version=\"1.0\"?>\n<irr_scene><node type=\"mesh\">"
                                 U"<string name=\"Name\" value=\"S\u00fcdsee \u2248\"/></node></irr_scene>\n";
    for (const char* encoding : {"UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}) {
        SCOPED_TRACE(encoding);
        // Of two neighbouring cuts at least one splits a character in the wide encodings. Three
        // bytes off the end leave the last tag unfinished in UTF-8 and UTF-16, but in UTF-32 just
        // one stray byte of the final newline, which must be refused as well.
        const std::string whole = encoded(scene, encoding);
        EXPECT_TRUE(isWellFormedXml(whole.data(), whole.size()));
        // Cut inside an element, in the middle of a character or not.
        for (std::size_t cut : {whole.size() / 2, whole.size() / 2 + 1, whole.size() - 3})
            EXPECT_FALSE(isWellFormedXml(whole.data(), cut)) << cut;
        const std::string unclosed = encoded(U"<irr_scene><node>", encoding);
        EXPECT_FALSE(isWellFormedXml(unclosed.data(), unclosed.size()));
    }
    // UTF-32 holding no character: a surrogate, beyond U+10FFFF.
    for (char32_t bad : {char32_t(0xD800), char32_t(0x110000)}) {
        // UTF-32 can carry these values directly, so the bad character reaches the check
        // unchanged.
        const std::string text = encoded(std::u32string(U"<a>") + bad + U"</a>", "UTF-32LE");
        EXPECT_FALSE(isWellFormedXml(text.data(), text.size())) << std::hex << static_cast<std::uint32_t>(bad);
    }
}

} // namespace
