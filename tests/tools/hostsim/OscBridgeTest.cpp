// The OSC address space, the queue that holds frames for the game, and the
// datagram reader's answer to what is not OSC.

#include "tools/hostsim/OscBridge.h"
#include "tools/hostsim/OscSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <lo/lo.h>

using namespace kelvane::hostsim;

namespace {

// Builders for the arguments of a case: the OSC type letter, the number held as a double whatever
// its type, and the text. The integer helper also takes a double, which lets a row write i(1e6).
OscArgument f(double v) { return OscArgument{'f', v, ""}; }
OscArgument i(double v) { return OscArgument{'i', v, ""}; }
OscArgument s(const char* t) { return OscArgument{'s', 0, t}; }

// The words of a frame are raw 32-bit patterns, so the float is got back by copying its bytes; a
// numeric conversion would give a wrong value. at() throws when the frame is shorter than
// expected, which fails the test instead of reading past the end.
float floatOf(const HostFrame& frame, std::size_t at)
{
    float v;
    std::memcpy(&v, &frame.words.at(at), sizeof v);
    return v;
}

// code/count of each frame, floats in brackets.
std::string describe(const std::vector<HostFrame>& frames)
{
    std::string out;
    for (const HostFrame& fr : frames) {
        // std::to_string widens the small code and count to int, so they print as numbers and not
        // as characters.
        out += std::to_string(fr.code) + "/" + std::to_string(fr.count);
        for (std::size_t k = 0; k < fr.words.size(); ++k) {
            char b[32];
            // The first float is preceded by "[" and later ones by ",", while %g drops needless
            // zeros. Code 160, count 3 and the floats 1, 2, 3 become "160/3[1,2,3] ". Every frame
            // ends in a space, so the expected strings must end in one too.
            std::snprintf(b, sizeof b, "%s%g", k ? "," : "[", floatOf(fr, k));
            out += b;
        }
        if (!fr.words.empty()) out += "]";
        out += " ";
    }
    return out;
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
struct AddressCase {
    const char* name;
    const char* path;
    std::vector<OscArgument> args;
    OscOutcome outcome;
    const char* frames;  // as describe() writes them
};

class OscAddressSpace : public ::testing::TestWithParam<AddressCase> {};

TEST_P(OscAddressSpace, BecomesHostMessages)
{
    const AddressCase& c = GetParam();
    const OscTranslation t = translateOsc(c.path, c.args);
    // Outcome and frames are compared separately: a message that is refused must also leave no
    // frames behind. The translation's own reason is printed when the outcome differs.
    EXPECT_EQ(t.outcome, c.outcome) << t.why;
    EXPECT_EQ(describe(t.frames), c.frames);
}

// A single channel's code is a base plus the channel: value 2 gives 160 + 2 = 162, threshold 3
// gives 168 + 3 = 171. The plural addresses send one frame with the base code and the number of
// floats as count. An address that matches nothing is Unknown, and so is channel 8, as channels
// run from 0 to 7. A known address with unusable arguments is Malformed, for example nine values
// for eight channels, or 1e300, which does not fit a float.
INSTANTIATE_TEST_SUITE_P(
    Osc, OscAddressSpace,
    ::testing::Values(
        AddressCase{"Value", "/kelvane/value/2", {f(12.5)}, OscOutcome::Frames, "162/1[12.5] "},
        AddressCase{"IntegerValue", "/kelvane/value/0", {i(7)}, OscOutcome::Frames, "160/1[7] "},
        AddressCase{"Threshold", "/kelvane/threshold/3", {f(20)}, OscOutcome::Frames, "171/1[20] "},
        AddressCase{"Values", "/kelvane/values", {f(1), f(2), f(3)}, OscOutcome::Frames, "160/3[1,2,3] "},
        AddressCase{"Thresholds", "/kelvane/thresholds", {f(4), f(5)}, OscOutcome::Frames, "168/2[4,5] "},
        AddressCase{"Reward", "/kelvane/reward", {}, OscOutcome::Frames, "145/0 "},
        AddressCase{"Rewards", "/kelvane/reward", {i(3)}, OscOutcome::Frames, "145/0 145/0 145/0 "},
        AddressCase{"RoundStart", "/kelvane/round/start", {}, OscOutcome::Frames, "130/1 "},
        AddressCase{"RoundStartPressed", "/kelvane/round/start", {i(1)}, OscOutcome::Frames, "130/1 "},
        AddressCase{"RoundEnd", "/kelvane/round/end", {}, OscOutcome::Frames, "130/2 "},
        AddressCase{"Blue", "/kelvane/colour", {s("blue")}, OscOutcome::Frames, "130/9 "},
        AddressCase{"Green", "/kelvane/colour", {i(0)}, OscOutcome::Frames, "130/10 "},
        AddressCase{"Master", "/kelvane/volume/master", {f(0.5)}, OscOutcome::Frames, "184/1[0.5] "},
        AddressCase{"Motor", "/kelvane/volume/motor", {f(0.25)}, OscOutcome::Frames, "178/1[0.25] "},
        AddressCase{"Wake", "/kelvane/volume/wake", {f(1)}, OscOutcome::Frames, "179/1[1] "},
        AddressCase{"Quit", "/kelvane/quit", {}, OscOutcome::Frames, "130/7 "},
        AddressCase{"NoSuchChannel", "/kelvane/value/8", {f(1)}, OscOutcome::Unknown, ""},
        AddressCase{"OtherPrefix", "/muse/eeg", {f(1)}, OscOutcome::Unknown, ""},
        AddressCase{"Root", "/", {}, OscOutcome::Unknown, ""},
        AddressCase{"ValueAsText", "/kelvane/value/1", {s("high")}, OscOutcome::Malformed, ""},
        AddressCase{"ValueMissing", "/kelvane/value/1", {}, OscOutcome::Malformed, ""},
        AddressCase{"ValueNaN", "/kelvane/value/1", {f(NAN)}, OscOutcome::Malformed, ""},
        AddressCase{"ValueHuge", "/kelvane/value/1", {OscArgument{'d', 1e300, ""}}, OscOutcome::Malformed, ""},
        AddressCase{"NineValues", "/kelvane/values",
                    {f(1), f(1), f(1), f(1), f(1), f(1), f(1), f(1), f(1)}, OscOutcome::Malformed, ""},
        AddressCase{"LoudVolume", "/kelvane/volume/master", {f(2)}, OscOutcome::Malformed, ""},
        AddressCase{"NegativeReward", "/kelvane/reward", {i(-1)}, OscOutcome::Malformed, ""},
        AddressCase{"RewardFlood", "/kelvane/reward", {i(1e6)}, OscOutcome::Malformed, ""},
        AddressCase{"Purple", "/kelvane/colour", {s("purple")}, OscOutcome::Malformed, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OscBridge, QuitIsMarked)
{
    // The quit mark needs more than the right address: with a stray text argument it stays unset.
    // Round end sends the same code 130 as quit, so the mark must not be derived from the code
    // alone.
    EXPECT_TRUE(translateOsc("/kelvane/quit", {}).quit);
    EXPECT_FALSE(translateOsc("/kelvane/quit", {s("now")}).quit);
    EXPECT_FALSE(translateOsc("/kelvane/round/end", {}).quit);
}

// A one-channel value or threshold frame with the given code.
HostFrame valueFrame(std::uint8_t code, float v)
{
    // Translating a real message yields a frame whose float is already packed, and afterwards just
    // the code is replaced. Code 170, for instance, turns it into the threshold of channel 2 (168
    // + 2).
    HostFrame fr = translateOsc("/kelvane/value/0", {f(v)}).frames.at(0);
    fr.code = code;
    return fr;
}

// Commands in order, then thresholds, values and volumes, newest only;
// nothing is left behind.
TEST(HostFrameQueue, KeepsTheNewestOfEachChannelAndTheOrderOfCommands)
{
    HostFrameQueue q;
    // A thousand values for channel 2 must shrink to the last one, 999.
    for (float v = 0; v < 1000; v += 1) q.push(valueFrame(162, v));
    q.push(HostFrame{130, 9, {}});
    q.push(valueFrame(170, 20));
    q.push(valueFrame(170, 0));
    q.push(HostFrame{130, 1, {}});
    q.push(translateOsc("/kelvane/values", {f(3), f(4)}).frames[0]);
    q.push(translateOsc("/kelvane/volume/master", {f(0.5)}).frames[0]);
    q.push(HostFrame{145, 0, {}});
    // The commands 9 and 1 keep their order although values and thresholds were pushed between
    // them. Threshold 170 shows 0 because the second push replaced the 20. The two-channel frame
    // covers channels 0 and 1, so channel 2 still has its own 162. The reward comes last.
    EXPECT_EQ(describe(q.take()), "130/9 130/1 170/1[0] 160/2[3,4] 162/1[999] 184/1[0.5] 145/0 ");
    EXPECT_TRUE(q.empty());
    EXPECT_EQ(describe(q.take()), "");
}

// A game that connects is first told the colour and each channel's newest
// threshold, also those already passed on; what waits, being newer, follows.
TEST(HostFrameQueue, AConnectingGameHearsTheColourAndThresholdsFirst)
{
    HostFrameQueue q;
    q.gameConnected();
    EXPECT_TRUE(q.empty());  // nothing set yet: nothing to tell
    q.push(translateOsc("/kelvane/thresholds", {f(16), f(20), f(20), f(16)}).frames[0]);
    q.push(translateOsc("/kelvane/threshold/3", {f(18)}).frames[0]);
    q.push(HostFrame{130, 9, {}});
    q.push(valueFrame(160, 12));
    q.take();  // to a game that goes away
    q.push(HostFrame{130, 10, {}});
    q.push(valueFrame(169, 25));
    q.gameConnected();
    // The first five frames are the replay: the current colour 10, then thresholds 0 to 3. Channel
    // 1 has the newer 25 instead of 20, and channel 3 the 18 that was set by itself. The last two
    // are what was waiting, so the colour and threshold 1 appear twice. The value 12 was taken
    // earlier and is not replayed, since values are not part of the state a new game is told.
    EXPECT_EQ(describe(q.take()), "130/10 168/1[16] 169/1[25] 170/1[20] 171/1[18] 130/10 169/1[25] ");
    EXPECT_TRUE(q.empty());
}

// Bounded whatever arrives: rewards are let out a few at a time, and the
// oldest commands go when too many wait.
TEST(HostFrameQueue, StaysBoundedUnderAFlood)
{
    HostFrameQueue q;
    for (int n = 0; n < 100000; ++n) q.push(HostFrame{145, 0, {}});
    // Start and end alternate, and each one is expected to use a place of its own: the sum below
    // counts 1000 commands less those the queue can hold.
    for (int n = 0; n < 1000; ++n) q.push(HostFrame{130, static_cast<std::uint8_t>(n % 2 ? 1 : 2), {}});
    EXPECT_EQ(q.dropped(), 100000u - HostFrameQueue::kMaxRewardsWaiting + 1000u - HostFrameQueue::kMaxCommands);
    const std::vector<HostFrame> first = q.take();
    // One take hands over all the waiting commands but a single batch of rewards, with the rewards
    // at the end.
    EXPECT_EQ(first.size(), HostFrameQueue::kMaxCommands + HostFrameQueue::kMaxRewardsPerTake);
    EXPECT_EQ(first.back().code, 145);
    // Counting starts with the first take's rewards alone, as that take also held the commands.
    // Later takes contain nothing but rewards, so their size can be added directly. The total
    // shows that rewards which were accepted are delayed, not lost.
    std::size_t ticks = HostFrameQueue::kMaxRewardsPerTake;
    while (!q.empty()) ticks += q.take().size();
    EXPECT_EQ(ticks, HostFrameQueue::kMaxRewardsWaiting);
}

// What the datagram reader makes of good, bundled and broken input.
TEST(OscSocket, CountsWhatItCannotUseAndGoesOn)
{
    OscSocket socket;
    std::vector<std::string> reports;
    std::vector<HostFrame> frames;
    const OscSocket::Sink sink = [&](const OscTranslation& t) {
        frames.insert(frames.end(), t.frames.begin(), t.frames.end());
    };
    const OscSocket::Report report = [&](const std::string& line) { reports.push_back(line); };
    auto feed = [&](std::vector<std::uint8_t> bytes) { socket.handleDatagram(bytes.data(), bytes.size(), sink, report); };
    auto serialise = [](const char* path, lo_message m) {
        std::size_t n = 0;
        // Given no buffer, liblo allocates one itself and reports its length in n; the caller has
        // to release it with free().
        void* raw = lo_message_serialise(m, path, nullptr, &n);
        std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(raw), static_cast<std::uint8_t*>(raw) + n);
        std::free(raw);
        return bytes;
    };

    lo_message value = lo_message_new();
    lo_message_add_float(value, 30.f);
    const std::vector<std::uint8_t> good = serialise("/kelvane/value/2", value);
    feed(good);
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message start = lo_message_new();
    lo_bundle_add_message(bundle, "/kelvane/round/start", start);
    lo_bundle_add_message(bundle, "/kelvane/value/2", value);
    std::size_t n = 0;
    void* raw = lo_bundle_serialise(bundle, nullptr, &n);
    std::vector<std::uint8_t> bundled(static_cast<std::uint8_t*>(raw), static_cast<std::uint8_t*>(raw) + n);
    std::free(raw);
    feed(bundled);
    // Frees the bundle together with both messages in it. The message `value` was also serialised
    // alone earlier, but it must not be freed a second time.
    lo_bundle_free_recursive(bundle);
    EXPECT_EQ(describe(frames), "162/1[30] 130/1 162/1[30] ");

    // Every cut of a good message and of a bundle, an element size past
    // the end, a bundle inside a bundle inside ... past the depth limit.
    for (std::size_t cut = 0; cut < good.size(); ++cut) feed(std::vector<std::uint8_t>(good.begin(), good.begin() + cut));
    // Starts at 8, the length of "#bundle" with its closing zero, so that each cut piece still
    // begins as a bundle.
    for (std::size_t cut = 8; cut < bundled.size(); ++cut)
        feed(std::vector<std::uint8_t>(bundled.begin(), bundled.begin() + cut));
    std::vector<std::uint8_t> lying = bundled;
    // The tag and the time tag take 16 bytes, so bytes 16 to 19 hold the first element's size,
    // highest byte first. Changing the lowest byte from 28 to 240 makes the element claim more
    // than the 80 bytes of the whole bundle.
    lying[19] = 0xF0;
    feed(lying);
    std::vector<std::uint8_t> deep = good;
    // Each round wraps the previous bytes in a further bundle: 8 bytes of tag, 8 of zero time tag,
    // 4 of size and then the content. The sizes are all correct, so the depth is the one thing
    // wrong. After 20 rounds the 28-byte message has grown to 28 + 20 * 20 = 428 bytes.
    for (int d = 0; d < 20; ++d) {
        std::vector<std::uint8_t> outer(16, 0);
        std::memcpy(outer.data(), "#bundle", 8);
        const std::uint32_t size = static_cast<std::uint32_t>(deep.size());
        for (int b = 3; b >= 0; --b) outer.push_back(static_cast<std::uint8_t>(size >> (8 * b)));
        outer.insert(outer.end(), deep.begin(), deep.end());
        deep = outer;
    }
    feed(deep);
    // The good message is 28 bytes long and was cut in 28 ways, so a higher count means that
    // broken bundles were counted as well.
    EXPECT_GT(socket.counts().malformed, good.size());
    // A cut address must count as broken input and not as some other, unknown address.
    EXPECT_EQ(socket.counts().unknown, 0u);
    // Reports thin out: the first five, then the 10th, 100th, ...
    EXPECT_LT(reports.size(), 10u);
}

// Arguments lie where the message's layout puts them, 4-byte aligned (the
// floats of a thresholds message begin 28 bytes in): each is read whatever
// its address.
TEST(OscSocket, ReadsArgumentsWhereverTheyLie)
{
    OscSocket socket;
    std::vector<HostFrame> frames;
    const OscSocket::Sink sink = [&](const OscTranslation& t) {
        frames.insert(frames.end(), t.frames.begin(), t.frames.end());
    };
    auto feed = [&](const char* path, lo_message m) {
        std::size_t n = 0;
        void* raw = lo_message_serialise(m, path, nullptr, &n);
        std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(raw), static_cast<std::uint8_t*>(raw) + n);
        std::free(raw);
        lo_message_free(m);
        socket.handleDatagram(bytes.data(), bytes.size(), sink, [](const std::string&) {});
    };
    lo_message thresholds = lo_message_new();
    for (float t : {16.f, 20.f, 20.f, 16.f}) lo_message_add_float(thresholds, t);
    feed("/kelvane/thresholds", thresholds);
    // Mixes four number types to move the 8-byte ones off their natural alignment. The address
    // takes 16 bytes and the type tags 8, so the float is at 24, the double at 28, the int64 at 36
    // and the int32 at 44. Neither 28 nor 36 is a multiple of 8, so the reader cannot rely on an
    // aligned double or int64.
    lo_message mixed = lo_message_new();
    lo_message_add_float(mixed, 1.5f);
    lo_message_add_double(mixed, 2.5);
    lo_message_add_int64(mixed, 3);
    lo_message_add_int32(mixed, 4);
    feed("/kelvane/values", mixed);
    lo_message colour = lo_message_new();
    lo_message_add_string(colour, "blue");
    feed("/kelvane/colour", colour);
    EXPECT_EQ(describe(frames), "168/4[16,20,20,16] 160/4[1.5,2.5,3,4] 130/9 ");
}

} // namespace
