/*
 * Checks the way from a session script to what is sent or recorded. Script text is parsed into
 * instructions, a SessionRunner works through them as its clock is advanced, and the results go to
 * a SessionOutput. Collect is such an output and stores frames with their times, while the last
 * two tests use a Recorder and inspect its bytes. Time is simulated: the loops pass rising times
 * to advance() until it returns false. Recorder tests call finish() with the end time before they
 * read the bytes.
 */
#include "tools/hostsim/Outputs.h"
#include "tools/hostsim/Session.h"
#include "tools/hostsim/SessionRunner.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kelvane::hostsim;

namespace {

struct Sent {
    double at;
    HostFrame frame;
};

struct Collect : SessionOutput {
    std::vector<Sent> frames;
    std::vector<std::pair<int, int>> recordOnly_;
    void frame(double at, const HostFrame& f) override { frames.push_back({at, f}); }
    void recordOnly(double, std::uint8_t c, std::uint8_t v) override { recordOnly_.push_back({c, v}); }
    // Both code and count have to match, because round start, round end and quit share code 130
    // and differ only in their count.
    std::vector<double> timesOf(int code, int count) const
    {
        std::vector<double> t;
        for (const Sent& s : frames)
            if (s.frame.code == code && s.frame.count == count) t.push_back(s.at);
        return t;
    }
};

float floatOf(std::uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Runs the program in steps of `dt` session seconds, the game ready from `readyAt`.
void run(SessionRunner& r, double readyAt, double limit = 10000, double dt = 0.01)
{
    // The usual way out is advance() returning false; the limit ends the loop for a program that
    // does not finish. Events can be late by about one step of 0.01 seconds, which the tolerances
    // of 0.05 in the tests allow for.
    for (double t = 0; t < limit; t += dt)
        if (!r.advance(t, t >= readyAt)) return;
}

} // namespace

TEST(HostsimScript, ParsesEveryInstruction)
{
    const char* text =
        "# a session\n"
        "name Ann Lee\n"
        "colour blue\n"
        "threshold 2 20.5\n"
        "thresholds 16 20 20 16   # trailing comment\n"
        "value 1 3\n"
        "values 1 2 3 4\n"
        "reward\nreward 5\n"
        "waitready\nstart\nwait 1.5\nfeed 10\nend\n"
        "nitro 3\nvolume master 0.5\nvolume motor 1\n"
        "raw 160 20 0x9 1 2 3 4\n"
        "quit\n";
    std::vector<Instruction> p;
    std::string error;
    ASSERT_TRUE(parseScript(text, p, error)) << error;
    // The comment line gives no instruction, and "reward" with and without a number gives one
    // each. The indices below follow from this: 7 is "reward 5", 16 the raw line and 17 quit.
    ASSERT_EQ(p.size(), 18u);
    EXPECT_EQ(p[0].text, "Ann Lee");
    EXPECT_EQ(p[1].n, 1);
    EXPECT_EQ(p[2].ch, 2);
    EXPECT_EQ(p[2].f, 20.5f);
    EXPECT_EQ(p[3].floats.size(), 4u);
    EXPECT_EQ(p[7].n, 5);
    // After code 160 and count 20 there are five words. The hexadecimal 0x9 is stored as the
    // integer 9, whereas a plain 1 is stored as the bit pattern of the float 1.0.
    EXPECT_EQ(p[16].words.size(), 5u);
    EXPECT_EQ(p[16].words[0], 9u);
    EXPECT_EQ(floatOf(p[16].words[1]), 1.f);
    EXPECT_EQ(p[17].op, Op::Quit);
}

TEST(HostsimScript, JunkAndCutGoOutAsRawBytes)
{
    std::vector<Instruction> p;
    std::string error;
    ASSERT_TRUE(parseScript("junk 300\ncut\nreward\n", p, error)) << error;
    struct Raw : Collect {
        std::vector<std::uint8_t> bytes;
        void rawBytes(double, const std::vector<std::uint8_t>& b) override { bytes.insert(bytes.end(), b.begin(), b.end()); }
    } out;
    SessionOptions o;
    SessionRunner r(p, o, false, out);
    run(r, 0);
    // 300 bytes of junk and 4 from the cut. Neither may appear as a frame, so the reward is the
    // single frame collected.
    EXPECT_EQ(out.bytes.size(), 304u);
    EXPECT_EQ(out.frames.size(), 1u);
}

TEST(HostsimScript, ErrorsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"start\nfly 3\n", "line 2: unknown instruction 'fly'"},
        {"threshold 8 1\n", "line 1: channel must be 0..7"},
        {"value 1\n", "line 1: 'value' takes 2 argument(s)"},
        {"wait -1\n", "line 1: bad seconds"},
        {"colour red\n", "line 1: colour is green or blue"},
        {"values\n", "line 1: 'values' takes 1 to 16 numbers"},
        {"reward 0\n", "line 1: bad count"},
        {"raw 300 1\n", "line 1: code and count are 0..255"},
        {"volume loud 1\n", "line 1: volume is master, motor or wake"},
        {"\n\nvalue 1 nan\n", "line 3: bad number"},
    };
    for (auto [text, message] : cases) {
        std::vector<Instruction> p;
        std::string error;
        EXPECT_FALSE(parseScript(text, p, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(HostsimSession, DefaultSessionStartsSoonAfterReadyAndEndsWithQuit)
{
    SessionOptions o;
    o.rounds = 2;
    o.roundSeconds = 60;
    o.pauseSeconds = 5;
    Collect out;
    SessionRunner r(defaultSession(o), o, false, out);
    run(r, 3.0);
    EXPECT_TRUE(r.finished());
    const auto starts = out.timesOf(130, 1);
    const auto ends = out.timesOf(130, 2);
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_GE(starts[0], 3.0);
    EXPECT_LT(starts[0], 5.0);  // within two seconds of ready
    EXPECT_NEAR(ends[0] - starts[0], 60.0, 0.05);
    EXPECT_NEAR(starts[1] - ends[0], 5.0, 0.05);
    EXPECT_EQ(out.frames.back().frame.code, 130);
    EXPECT_EQ(out.frames.back().frame.count, 7);
    // Nothing but set-up before the game is ready.
    for (const Sent& s : out.frames) {
        // Code 130 is allowed here for the colour, although a round start uses it as well; the
        // check on starts[0] above already excludes an early start.
        if (s.at < 3.0) {
            EXPECT_TRUE(s.frame.code == 168 || s.frame.code == 223 || s.frame.code == 130) << int(s.frame.code);
        }
    }
}

TEST(HostsimSession, RewardsComeOnlyWhileTheTargetIsAboveItsThreshold)
{
    for (TargetMode mode : {TargetMode::Wander, TargetMode::High, TargetMode::Low}) {
        SessionOptions o;
        o.rounds = 1;
        o.roundSeconds = 60;
        o.target = mode;
        Collect out;
        SessionRunner r(defaultSession(o), o, false, out);
        run(r, 0.0);
        int rewards = 0, above = 0, below = 0;
        float lastTarget = 0;
        // Frames are walked in sending order, so a reward is judged by the target value sent last
        // before it. lastTarget begins at 0, which makes a reward that precedes all values fail.
        for (const Sent& s : out.frames) {
            if (s.frame.code == 160) {
                lastTarget = floatOf(s.frame.words[2]);  // green: channel 2
                (lastTarget > 20.f ? above : below)++;
            }
            if (s.frame.code == 145) {
                ++rewards;
                EXPECT_GT(lastTarget, 20.f);
            }
        }
        if (mode == TargetMode::High) {
            EXPECT_EQ(below, 0);
        }
        if (mode == TargetMode::Low) {
            EXPECT_EQ(above, 0);
        }
        if (mode == TargetMode::Wander) {
            EXPECT_GT(above, 100);
            EXPECT_GT(below, 100);
        }
        EXPECT_EQ(rewards > 0, mode != TargetMode::Low);
    }
}

TEST(HostsimSession, LegacyRepeatsTheStartDuringARound)
{
    SessionOptions o;
    o.rounds = 1;
    o.roundSeconds = 10;
    Collect out;
    SessionRunner r(defaultSession(o), o, true, out);
    run(r, 0.0);
    EXPECT_EQ(out.timesOf(130, 1).size(), 5u);  // at 0, 2, 4, 6, 8 seconds into the round
}

TEST(HostsimRecorder, OneCommandPerSlotKeepingTheTimeline)
{
    Recorder rec(40.0);
    rec.frame(0.0, HostFrame{130, 1, {}});
    const float v = 50.f;
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    rec.frame(0.0, HostFrame{160, 1, {w}});
    rec.frame(0.0, HostFrame{160, 1, {0}});  // replaces the waiting value of channel 0
    rec.frame(1.0, HostFrame{130, 2, {}});
    rec.frame(1.0, HostFrame{130, 7, {}});   // never recorded
    rec.recordOnly(1.0, 128, 48);
    rec.finish(2.0);
    const auto& b = rec.bytes();
    // A record is two bytes, code and value, so 2 seconds * 40 records * 2 bytes = 160. The start
    // takes slot 0 and the waiting value slot 1; its 50 was replaced by 0 before it could be
    // written. One second is slot 40, which begins at byte 80.
    ASSERT_EQ(b.size(), 160u);  // two seconds at 40 records a second
    EXPECT_EQ(b[0], 130);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 160);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 160);  // the slots in between repeat the latest value
    EXPECT_EQ(b[80], 130);
    EXPECT_EQ(b[81], 2);
    // Handed in at the same time as the round end, so it waits for the next slot, 41. The quit
    // between them uses no slot.
    EXPECT_EQ(b[82], 128);
    EXPECT_EQ(b[83], 48);
}

TEST(HostsimRecorder, DefaultRecordingHasNameRoundsAndRewards)
{
    SessionOptions o;
    o.traineeName = "Demo";
    Recorder rec;
    SessionRunner r(defaultSession(o), o, false, rec);
    // The step of 0.025 seconds equals one record at 40 a second, the rate the length check below
    // assumes.
    for (double t = 0; r.advance(t, true); t += 0.025) {
    }
    rec.finish(r.clock());
    const auto& b = rec.bytes();
    // Read in pairs: 128 and 0 open the name, each letter has a record of its own with 0 before
    // it, a pair of zeros ends the text, and 128 with 48 follows.
    const std::vector<std::uint8_t> name = {128, 0, 0, 'D', 0, 'e', 0, 'm', 0, 'o', 0, 0, 128, 48};
    ASSERT_GE(b.size(), name.size());
    EXPECT_TRUE(std::equal(name.begin(), name.end(), b.begin()));
    int starts = 0, ends = 0, rewards = 0, quits = 0;
    // Advances by whole records, so a value byte that happens to be 130 or 145 is not taken for a
    // code.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        starts += b[i] == 130 && b[i + 1] == 1;
        ends += b[i] == 130 && b[i + 1] == 2;
        quits += b[i] == 130 && b[i + 1] == 7;
        rewards += b[i] == 145;
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(quits, 0);
    EXPECT_GT(rewards, 50);
    // Bytes / 2 / 40 gives seconds. One second plus three rounds of 90 with 8 of pause makes 295
    // seconds, or 23600 bytes.
    EXPECT_NEAR(static_cast<double>(b.size()) / 2 / 40, 1 + 3 * (90 + 8), 1.0);
}
