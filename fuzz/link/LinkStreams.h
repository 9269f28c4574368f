#pragma once
// What the link fuzz targets share: a byte stream made either of raw input
// or of records turned into well-formed frames, and the checks on the
// messages read back from it.
//
// Records (frames mode), each a kind byte and its fields:
//   0 code count words...  a message (its words as its code and count need)
//   1 code value           a legacy frame
//   2                      a heartbeat (never reaches the reader)
//   3 n bytes...           n % 16 bytes of garbage
//   4                      a hello (never reaches the reader)
// No byte of a record but the frames' own sync bytes is the sync byte, so
// nothing in the stream can pass for a frame but the frames themselves.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/link/FrameCodec.h"

namespace kelvane::fuzz {

using Bytes = std::vector<std::uint8_t>;

struct Message {
    std::uint8_t code = 0, count = 0;
    Bytes payload;
    bool legacy = false;
    std::size_t end = 0;  // stream offset just past its frame (frames mode)
    bool sameAs(const Message& o) const { return code == o.code && count == o.count && payload == o.payload; }
};

struct Input {
    const std::uint8_t* at;
    const std::uint8_t* end;
    bool more() const { return at < end; }
    std::uint8_t next() { return at < end ? *at++ : 0; }
};

inline std::uint8_t noSync(std::uint8_t b) { return b == link::kSync0 ? b - 1 : b; }

inline Bytes framesFrom(Input in, std::vector<Message>& expected)
{
    Bytes stream;
    while (in.more()) {
        switch (in.next() % 5) {
        case 0: {
            Message m{noSync(in.next()), noSync(in.next()), {}, false, 0};
            m.payload.resize(4 * link::payloadWordsFor(m.code, m.count));
            for (std::uint8_t& b : m.payload) b = noSync(in.next());
            link::encodeMessage(stream, m.code, m.count, m.payload.data(), m.payload.size());
            m.end = stream.size();
            expected.push_back(std::move(m));
            break;
        }
        case 1: {
            Message m{noSync(in.next()), noSync(in.next()), {}, true, 0};
            link::encodeLegacy(stream, m.code, m.count);
            m.end = stream.size();
            expected.push_back(std::move(m));
            break;
        }
        case 2: link::encodeHeartbeat(stream); break;
        case 3:
            for (int n = in.next() % 16; n > 0; --n) stream.push_back(noSync(in.next()));
            break;
        case 4: link::encodeHello(stream); break;
        }
    }
    return stream;
}

// Where the frame of `m` stands in `stream` at or after `from`; the offset
// just past it, or 0. `anyGeneration`: the reader does not say which
// generation a message came as, so a payload-free one may be either.
inline std::size_t frameInStream(const Bytes& stream, std::size_t from, const Message& m, bool anyGeneration)
{
    std::vector<Bytes> forms;
    if (anyGeneration || !m.legacy) {
        forms.emplace_back();
        link::encodeMessage(forms.back(), m.code, m.count, m.payload.data(), m.payload.size());
    }
    if ((anyGeneration || m.legacy) && m.payload.empty()) {
        forms.emplace_back();
        link::encodeLegacy(forms.back(), m.code, m.count);
    }
    std::size_t best = 0;
    for (const Bytes& f : forms) {
        auto it = std::search(stream.begin() + static_cast<long>(from), stream.end(), f.begin(), f.end());
        if (it == stream.end()) continue;
        const std::size_t past = static_cast<std::size_t>(it - stream.begin()) + f.size();
        if (!best || past < best) best = past;
    }
    return best;
}

// Every message read is a frame of the stream, in stream order.
inline bool allInStream(const Bytes& stream, const std::vector<Message>& got, bool anyGeneration)
{
    std::size_t from = 0;
    for (const Message& m : got)
        if (!(from = frameInStream(stream, from, m, anyGeneration))) return false;
    return true;
}

inline bool sameMessages(const std::vector<Message>& a, const std::vector<Message>& b, bool checkGeneration)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].sameAs(b[i]) || (checkGeneration && a[i].legacy != b[i].legacy)) return false;
    return true;
}

} // namespace kelvane::fuzz
