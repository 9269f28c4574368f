/*
 * Plays the link's frame encoder and scanner against each other: the tests encode frames, damage
 * them or surround them with junk, and compare what the scanner returns with a list built by hand.
 * decodeInPieces acts as the receiving end and keeps unread bytes in a buffer between scans, while
 * sampleStream supplies a mixed stream together with its expected result. Tests of the consumed
 * count, the size limit and random input call scanFrame directly.
 */
#include "platform/link/FrameCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace kelvane::link;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes floatsPayload(std::initializer_list<float> floats)
{
    Bytes out;
    for (float f : floats) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

struct Seen {
    bool legacy;
    int code, count;
    Bytes payload;
    bool operator==(const Seen& o) const
    {
        return legacy == o.legacy && code == o.code && count == o.count && payload == o.payload;
    }
};

// Feeds `stream` in pieces of `piece` bytes the way the link does: append,
// scan, drop what was consumed. Heartbeats are left out of the result.
std::vector<Seen> decodeInPieces(const Bytes& stream, std::size_t piece, std::size_t* rejected = nullptr)
{
    std::vector<Seen> seen;
    Bytes buffer;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::size_t n = std::min(piece, stream.size() - at);
        buffer.insert(buffer.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
        // One piece can complete several frames, so scanning goes on until NeedMore. A Frame
        // result has to consume at least one byte, or the same frame would come up for ever.
        for (;;) {
            const ScanResult r = scanFrame(buffer.data(), buffer.size());
            if (rejected) *rejected += r.rejected;
            if (r.status == ScanStatus::Frame && r.frame.kind == FrameKind::Message)
                seen.push_back({r.frame.legacy, r.frame.code, r.frame.count,
                                Bytes(r.frame.payload, r.frame.payload + r.frame.payloadBytes)});
            // Comes after the payload was copied, because erasing moves the remaining bytes. It
            // runs for NeedMore too, so garbage goes while a partial frame stays for the next
            // piece.
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(r.consumed));
            if (r.status == ScanStatus::NeedMore) break;
        }
    }
    return seen;
}

// Adds to `expected` in stream order without clearing it. The heartbeat gets no entry, as
// decodeInPieces leaves it out.
Bytes sampleStream(std::vector<Seen>& expected)
{
    Bytes s;
    const Bytes two = floatsPayload({5.f, 50.f});
    encodeMessage(s, 162, 2, two.data(), two.size());
    expected.push_back({false, 162, 2, two});
    encodeHeartbeat(s);
    encodeLegacy(s, 161, 200);
    expected.push_back({true, 161, 200, {}});
    encodeMessage(s, 130, 7, nullptr, 0);
    expected.push_back({false, 130, 7, {}});
    Bytes masked = floatsPayload({0.f, 1.f, 2.f, 3.f, 4.f});
    masked[0] = 9;  // mask word: bits 0 and 3
    encodeMessage(s, 160, 20, masked.data(), masked.size());
    expected.push_back({false, 160, 20, masked});
    // A sync pair inside a payload must not confuse anything.
    const Bytes tricky = {kSync0, kSyncCurrent, kSync0, kSyncLegacy};
    encodeMessage(s, 184, 1, tricky.data(), tricky.size());
    expected.push_back({false, 184, 1, tricky});
    return s;
}

} // namespace

TEST(FrameCodec, EveryFrameSurvivesAnySplitOfTheStream)
{
    std::vector<Seen> expected;
    const Bytes stream = sampleStream(expected);
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64}, stream.size()}) {
        EXPECT_EQ(decodeInPieces(stream, piece), expected) << "piece " << piece;
    }
}

TEST(FrameCodec, ResynchronisesAfterGarbage)
{
    std::vector<Seen> expected;
    const Bytes frames = sampleStream(expected);
    // Garbage that includes lone sync bytes and a sync pair with a broken header.
    const Bytes garbage = {0x00, kSync0, 0x13, kSync0, kSync0, kSyncCurrent, 0x07, 0xFF, 0xA5, 0x4C, 0x01};
    // Read as a header, the broken pair has kind 7 and length bytes 0x4C 0x01, which is 332, so
    // believing it would swallow real frames.
    Bytes stream = garbage;
    stream.insert(stream.end(), frames.begin(), frames.end());
    stream.insert(stream.end(), garbage.begin(), garbage.end());
    stream.insert(stream.end(), frames.begin(), frames.end());
    std::vector<Seen> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(decodeInPieces(stream, 1), twice);
    EXPECT_EQ(decodeInPieces(stream, 5), twice);
}

TEST(FrameCodec, DamagedFramesAreDroppedAndTheNextOneIsFound)
{
    struct Case {
        const char* name;
        void (*damage)(Bytes& frame);
    };
    // The offsets follow the header: kind at 2, length at 5 and 6 with the low byte first, payload
    // from 7, so f[9] is the third byte of 1.f. Halving keeps the header and its announced 8
    // bytes, so the next frame lands where payload is due and must still be found.
    const Case cases[] = {
        {"flipped payload bit", [](Bytes& f) { f[9] ^= 0x10; }},
        {"flipped check", [](Bytes& f) { f.back() ^= 0x01; }},
        {"oversized length", [](Bytes& f) { f[5] = 0xFF; f[6] = 0xFF; }},
        {"unknown kind", [](Bytes& f) { f[2] = 9; }},
        {"cut in half", [](Bytes& f) { f.resize(f.size() / 2); }},
    };
    for (const Case& c : cases) {
        Bytes bad;
        const Bytes payload = floatsPayload({1.f, 2.f});
        encodeMessage(bad, 168, 2, payload.data(), payload.size());
        c.damage(bad);
        Bytes stream = bad;
        encodeMessage(stream, 145, 0, nullptr, 0);
        encodeLegacy(stream, 130, 2);
        const std::vector<Seen> expected = {{false, 145, 0, {}}, {true, 130, 2, {}}};
        EXPECT_EQ(decodeInPieces(stream, stream.size()), expected) << c.name;
        EXPECT_EQ(decodeInPieces(stream, 1), expected) << c.name;
    }
}

TEST(FrameCodec, CountThatWouldReadPastTheFrameRejectsIt)
{
    struct Case {
        int code, count;
        std::size_t payloadBytes;
        bool accepted;
    };
    // The rows fit a need of 4 bytes per count up to 16, and beyond that one mask word plus 4
    // bytes for each count over 16: 160/20 needs 4 + 4 * 4 = 20, so 16 is refused. Code 130 passes
    // with count 200 and no payload.
    const Case cases[] = {
        {160, 3, 12, true},   {160, 3, 8, false},   {160, 20, 20, true}, {160, 20, 16, false},
        {168, 16, 64, true},  {168, 17, 8, true},   {168, 255, 4, false}, {130, 200, 0, true},
        {223, 2, 8, true},    {223, 2, 4, false},   {191, 8, 32, true},
    };
    for (const Case& c : cases) {
        Bytes stream;
        const Bytes payload(c.payloadBytes, 0);
        encodeMessage(stream, static_cast<std::uint8_t>(c.code), static_cast<std::uint8_t>(c.count), payload.data(),
                      payload.size());
        encodeMessage(stream, 145, 0, nullptr, 0);
        std::size_t rejected = 0;
        const auto seen = decodeInPieces(stream, 3, &rejected);
        // The frame with code 145 comes through either way: a refused count costs just its own
        // frame.
        ASSERT_EQ(seen.size(), c.accepted ? 2u : 1u) << c.code << "/" << c.count;
        EXPECT_EQ(seen.back().code, 145);
        EXPECT_EQ(rejected, c.accepted ? 0u : 1u);
    }
}

TEST(FrameCodec, PartialFrameIsKeptForTheNextScan)
{
    Bytes stream = {0x11, 0x22};
    encodeMessage(stream, 145, 0, nullptr, 0);
    // Leaves off the last byte. Consuming more than the garbage would lose the start of a frame
    // whose end is still to come.
    const ScanResult r = scanFrame(stream.data(), stream.size() - 1);
    EXPECT_EQ(r.status, ScanStatus::NeedMore);
    EXPECT_EQ(r.consumed, 2u);  // only the garbage in front
    EXPECT_EQ(r.skipped, 2u);
}

TEST(FrameCodec, AFalseHeaderDoesNotHoldBackTheFramesBehindIt)
{
    // Garbage that reads as a header announcing 1000 payload bytes, then real frames.
    Bytes stream = {kSync0, kSyncCurrent, 0x01, 0xA0, 0x01, 0xE8, 0x03};
    encodeMessage(stream, 145, 0, nullptr, 0);
    encodeLegacy(stream, 130, 2);
    const std::vector<Seen> expected = {{false, 145, 0, {}}, {true, 130, 2, {}}};
    // The announced 1000 bytes never arrive, so a scanner that waited for them would return
    // neither frame.
    EXPECT_EQ(decodeInPieces(stream, stream.size()), expected);
    EXPECT_EQ(decodeInPieces(stream, 1), expected);
}

TEST(FrameCodec, OversizedPayloadIsRefusedWhenEncoding)
{
    Bytes out;
    const Bytes big(kMaxPayloadBytes + 1, 0);
    // A refusal leaves the output untouched. One byte less is accepted below, so the limit is
    // inclusive.
    EXPECT_FALSE(encodeMessage(out, 160, 16, big.data(), big.size()));
    EXPECT_TRUE(out.empty());
    const Bytes largest(kMaxPayloadBytes, 0);
    EXPECT_TRUE(encodeMessage(out, 191, 0, largest.data(), largest.size()));
    const ScanResult r = scanFrame(out.data(), out.size());
    ASSERT_EQ(r.status, ScanStatus::Frame);
    EXPECT_EQ(r.frame.payloadBytes, kMaxPayloadBytes);
}

TEST(FrameCodec, RandomBytesAlwaysMakeProgress)
{
    std::mt19937 rng(42);
    for (int round = 0; round < 200; ++round) {
        Bytes junk(1 + rng() % 300);
        // Forces about a quarter of the bytes to kSync0, so that false frame starts come up often.
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? kSync0 : rng());
        std::size_t left = junk.size();
        const std::uint8_t* p = junk.data();
        for (int guard = 0; guard < 1000 && left; ++guard) {
            const ScanResult r = scanFrame(p, left);
            // Consuming more than was offered would wrap the unsigned `left` and send `p` past the
            // end of `junk`.
            ASSERT_LE(r.consumed, left);
            if (r.status == ScanStatus::NeedMore && r.consumed == 0) break;  // a partial frame waits
            p += r.consumed;
            left -= r.consumed;
        }
    }
}
