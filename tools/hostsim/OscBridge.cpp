/*
 * Turns OSC messages into host frames and holds them until the game link asks for them.
 * translateOsc strips the "/kelvane/" prefix, matches the rest against the known addresses and
 * leaves the argument checks to a helper, which returns either frames or a malformed outcome. In
 * the queue, push files a frame by its code as an ordered command, a newest-only entry or a reward
 * count, and take empties these stores in a fixed order. push also remembers the colour and the
 * thresholds apart from what waits; take leaves that memory alone, so gameConnected can build a
 * greeting from it.
 */
#include "tools/hostsim/OscBridge.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelvane::hostsim {
namespace {

// First of eight consecutive codes: channel N's value has code 160 + N. Thresholds are laid out
// the same way from 168.
constexpr std::uint8_t kValueCode = 160;
constexpr std::uint8_t kThresholdCode = 168;
constexpr std::uint8_t kMasterVolumeCode = 184;
constexpr std::uint8_t kSoundVolumeCode = 176;  // + the sound's slot
constexpr std::uint8_t kRewardCode = 145;
constexpr int kChannels = 8;
constexpr unsigned kMaxTicksPerMessage = 1000;

std::uint32_t bitsOf(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The count is stored in one byte, and the callers pass at most eight floats, so the cast loses
// nothing.
HostFrame floatFrame(std::uint8_t code, const std::vector<float>& floats)
{
    HostFrame f;
    f.code = code;
    f.count = static_cast<std::uint8_t>(floats.size());
    for (float v : floats) f.words.push_back(bitsOf(v));
    return f;
}

// A command carries its value in the field where a float frame has its count, and has no words
// after it.
HostFrame command(std::uint8_t code, std::uint8_t value) { return HostFrame{code, value, {}}; }

OscTranslation malformed(const std::string& why)
{
    OscTranslation t;
    t.outcome = OscOutcome::Malformed;
    t.why = why;
    return t;
}

// The outcome stays at its default, Frames. An empty list is valid too: a reward of 0 ticks gives
// one.
OscTranslation frames(std::vector<HostFrame> f)
{
    OscTranslation t;
    t.frames = std::move(f);
    return t;
}

// "3" of "/kelvane/value/3": a channel 0..7, else -1.
int channelOf(const std::string& rest)
{
    // One digit exactly: "8", "03" and an empty rest give -1, and translateOsc then reports the
    // address as unknown, not as malformed.
    if (rest.size() != 1 || rest[0] < '0' || rest[0] >= '0' + kChannels) return -1;
    return rest[0] - '0';
}

bool finiteFloat(const OscArgument& a, float& out)
{
    // The limit lies just below the largest float (about 3.4028e38), so the narrowing below cannot
    // overflow. On failure `out` is left as it was.
    if (!a.isNumber() || !std::isfinite(a.number) || std::fabs(a.number) > 3.4e38) return false;
    out = static_cast<float>(a.number);
    return true;
}

// One number per channel, for /value/N and /threshold/N.
OscTranslation channelMessage(std::uint8_t base, const char* what, int ch, const std::vector<OscArgument>& args)
{
    float v = 0;
    if (args.size() != 1 || !finiteFloat(args[0], v)) return malformed(std::string(what) + " takes one number");
    // A value for channel 3 goes out with code 160 + 3 = 163 and count 1.
    return frames({floatFrame(static_cast<std::uint8_t>(base + ch), {v})});
}

// Channels 0, 1, ... at once, for /values and /thresholds.
OscTranslation allChannels(std::uint8_t base, const char* what, const std::vector<OscArgument>& args)
{
    if (args.empty() || args.size() > kChannels)
        return malformed(std::string(what) + " takes one to eight numbers");
    std::vector<float> floats;
    for (const OscArgument& a : args) {
        float v = 0;
        if (!finiteFloat(a, v)) return malformed(std::string(what) + " takes numbers only");
        floats.push_back(v);
    }
    // The code stays that of channel 0 and the count says how many channels follow: three numbers
    // for "values" give code 160, count 3.
    return frames({floatFrame(base, floats)});
}

OscTranslation volume(std::uint8_t code, const std::vector<OscArgument>& args)
{
    float v = 0;
    if (args.size() != 1 || !finiteFloat(args[0], v) || v < 0 || v > 1)
        return malformed("a volume takes one number from 0 to 1");
    return frames({floatFrame(code, {v})});
}

OscTranslation colour(const std::vector<OscArgument>& args)
{
    if (args.size() == 1) {
        const OscArgument& a = args[0];
        // A string is compared with the colour names alone, so the text "1" is refused, while the
        // OSC types T and F arrive as the numbers 1 and 0 and pick blue and green.
        const bool blue = a.isNumber() ? a.number == 1 : a.text == "blue";
        const bool green = a.isNumber() ? a.number == 0 : a.text == "green";
        if (blue) return frames({command(kRoundCode, 9)});
        if (green) return frames({command(kRoundCode, 10)});
    }
    return malformed("colour takes 0 or \"green\", 1 or \"blue\"");
}

OscTranslation reward(const std::vector<OscArgument>& args)
{
    double n = 1;
    if (args.size() > 1 || (args.size() == 1 && !args[0].isNumber()))
        return malformed("reward takes no argument or a number of ticks");
    if (args.size() == 1) n = args[0].number;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well. The range must hold before n is cast to a size below.
    if (!(n >= 0 && n <= kMaxTicksPerMessage) || n != std::floor(n))
        return malformed("reward ticks are a whole number from 0 to 1000");
    // One frame per tick, because HostFrameQueue::push counts a reward frame as one tick.
    return frames(std::vector<HostFrame>(static_cast<std::size_t>(n), command(kRewardCode, 0)));
}

OscTranslation noArguments(const std::vector<OscArgument>& args, HostFrame frame, const char* what)
{
    // Some senders put a 1 (or a true) on every message, as a button press does.
    if (args.size() > 1 || (args.size() == 1 && !args[0].isNumber()))
        return malformed(std::string(what) + " takes no argument");
    return frames({frame});
}

} // namespace

// strchr also finds the terminating zero of its string, so type 0, an argument that was not filled
// in, has to be ruled out separately.
bool OscArgument::isNumber() const { return std::strchr("fdihTF", type) != nullptr && type != 0; }

OscTranslation translateOsc(const std::string& path, const std::vector<OscArgument>& args)
{
    static const std::string prefix = "/kelvane/";
    // compare clips to the length of the path, so a path shorter than the prefix is unequal and
    // substr is not reached with a start past the end.
    if (path.compare(0, prefix.size(), prefix) == 0) {
        const std::string tail = path.substr(prefix.size());
        // Sets `rest` only on a match, so the conditions below must call it before channelOf reads
        // `rest`.
        auto under = [&](const char* folder, std::string& rest) {
            const std::size_t n = std::strlen(folder);
            if (tail.compare(0, n, folder) != 0) return false;
            rest = tail.substr(n);
            return true;
        };
        std::string rest;
        if (under("value/", rest) && channelOf(rest) >= 0) return channelMessage(kValueCode, "a value", channelOf(rest), args);
        if (under("threshold/", rest) && channelOf(rest) >= 0)
            return channelMessage(kThresholdCode, "a threshold", channelOf(rest), args);
        if (tail == "values") return allChannels(kValueCode, "values", args);
        if (tail == "thresholds") return allChannels(kThresholdCode, "thresholds", args);
        if (tail == "reward") return reward(args);
        if (tail == "round/start") return noArguments(args, command(kRoundCode, 1), "round/start");
        if (tail == "round/end") return noArguments(args, command(kRoundCode, 2), "round/end");
        if (tail == "colour") return colour(args);
        if (tail == "volume/master") return volume(kMasterVolumeCode, args);
        // Motor and wake are sound slots 2 and 3, which gives codes 178 and 179.
        if (tail == "volume/motor") return volume(kSoundVolumeCode + 2, args);
        if (tail == "volume/wake") return volume(kSoundVolumeCode + 3, args);
        if (tail == "quit") {
            OscTranslation t = noArguments(args, command(kRoundCode, 7), "quit");
            // A quit message with wrong arguments is malformed and must not raise the quit flag.
            t.quit = t.outcome == OscOutcome::Frames;
            return t;
        }
    }
    OscTranslation t;
    t.outcome = OscOutcome::Unknown;
    t.why = "no such address";
    return t;
}

void HostFrameQueue::push(const HostFrame& frame)
{
    // Remembered here in addition to being queued below, so the colour survives take() and can
    // greet a later game.
    if (frame.code == kRoundCode && (frame.count == 9 || frame.count == 10)) colour_ = frame;
    // A frame may cover several channels from its code's channel on: code 168 with count 3 sets
    // channels 0, 1 and 2. The bounds stop at the words really present and at the last channel, so
    // code 174 with count 4 sets 6 and 7 and passes over the rest.
    if (frame.code >= kThresholdCode && frame.code < kThresholdCode + kChannels)
        for (std::size_t i = 0; i < frame.count && i < frame.words.size(); ++i)
            if (const std::size_t ch = frame.code - kThresholdCode + i; ch < thresholds_.size())
                thresholds_[ch] = frame.words[i];
    // Reward frames are all alike, so a counter stands in for them; ticks beyond the limit go to
    // the dropped count.
    if (frame.code == kRewardCode) {
        if (rewards_ < kMaxRewardsWaiting) ++rewards_;
        else ++dropped_;
        return;
    }
    const bool replaceable = (frame.code >= kValueCode && frame.code < kValueCode + 2 * kChannels) ||
                             (frame.code >= kSoundVolumeCode && frame.code <= kMasterVolumeCode);
    // A message of several channels and one of a single channel with the
    // same first code are told apart by their count.
    if (replaceable) latest_[static_cast<std::uint16_t>(frame.code << 8 | frame.count)] = frame;
    else commands_.push_back(frame);
    // The oldest command goes first, so the latest ones survive a flood.
    while (commands_.size() > kMaxCommands) {
        commands_.pop_front();
        ++dropped_;
    }
}

void HostFrameQueue::gameConnected()
{
    // Built from scratch, so a second connection before the next take() does not send the greeting
    // twice. Channels whose threshold was not set are passed over.
    greeting_.clear();
    if (colour_) greeting_.push_back(*colour_);
    for (std::size_t ch = 0; ch < thresholds_.size(); ++ch)
        if (thresholds_[ch])
            greeting_.push_back(HostFrame{static_cast<std::uint8_t>(kThresholdCode + ch), 1, {*thresholds_[ch]}});
}

std::vector<HostFrame> HostFrameQueue::take()
{
    // What waits is newer than the greeting, so it follows it.
    std::vector<HostFrame> out = std::move(greeting_);
    // A moved-from vector has unspecified contents, so it is cleared explicitly before empty()
    // looks at it.
    greeting_.clear();
    out.insert(out.end(), commands_.begin(), commands_.end());
    commands_.clear();
    // Thresholds (168..175) before values (160..167), then the volumes (176..184).
    const std::pair<int, int> ranges[] = {{kThresholdCode, kThresholdCode + kChannels},
                                          {kValueCode, kValueCode + kChannels},
                                          {kSoundVolumeCode, kMasterVolumeCode + 1}};
    for (const auto& [first, end] : ranges) {
        // Keys sort by code, then by count: code 163 with count 1 has key 163 * 256 + 1 = 41729.
        // Starting at first << 8 and stopping before end << 8 therefore covers exactly the codes
        // of one range.
        auto it = latest_.lower_bound(static_cast<std::uint16_t>(first << 8));
        while (it != latest_.end() && it->first < (end << 8)) {
            out.push_back(it->second);
            it = latest_.erase(it);
        }
    }
    // 120 waiting ticks leave in three calls, as 50, 50 and 20; until then empty() stays false.
    const unsigned ticks = rewards_ < kMaxRewardsPerTake ? rewards_ : kMaxRewardsPerTake;
    rewards_ -= ticks;
    out.insert(out.end(), ticks, command(kRewardCode, 0));
    return out;
}

bool HostFrameQueue::empty() const
{
    // The remembered colour and thresholds do not count here, as take() would not hand them out.
    return greeting_.empty() && commands_.empty() && latest_.empty() && rewards_ == 0;
}

} // namespace kelvane::hostsim
