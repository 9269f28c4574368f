/*
 * Builds the status document by appending to one string, without a JSON library. statusJson writes
 * the members in a fixed order and leans on member() for commas, jsonString for text and the two
 * number helpers for values that may be missing. The history arrives as finished text from
 * historyJson and is pasted in unchanged.
 */
#include "game/operator/StatusJson.h"

#include <cmath>
#include <cstdio>

namespace kelvane {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(const std::string& s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 6, so two bytes. A
    // continuation byte such as 0xA9 matches no pattern and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Has to come before the checks below, which read up to n - 1 bytes past i.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;                                   // overlong
    if (n == 3 && c == 0xE0 && b(i + 1) < 0xA0) return 0;               // overlong
    if (n == 3 && c == 0xED && b(i + 1) >= 0xA0) return 0;              // surrogate
    if (n == 4 && c == 0xF0 && b(i + 1) < 0x90) return 0;               // overlong
    if (n == 4 && (c > 0xF4 || (c == 0xF4 && b(i + 1) >= 0x90))) return 0; // past U+10FFFF
    return n;
}

void appendNumber(std::string& out, double v, const char* format)
{
    // JSON has no spelling for NaN or infinity, and printf's "nan" or "inf" would make the whole
    // document unparsable.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    out += buf;
}

// Negative means "nothing yet" throughout the snapshot; JSON says null.
void appendOptional(std::string& out, double v, const char* format)
{
    // NaN is not less than zero, so it goes on to appendNumber and becomes null there.
    if (v < 0) out += "null";
    else appendNumber(out, v, format);
}

void member(std::string& out, const char* name)
{
    // Needs a non-empty out. A comma is due unless an object was just opened; no finished value
    // ends in '{', since strings end in a quote. The name is written unescaped, so it must be a
    // plain literal.
    if (out.back() != '{') out += ',';
    out += '"';
    out += name;
    out += "\":";
}

} // namespace

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (std::size_t n = utf8Length(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            // Replaces one byte and tries again at the next, so a single bad byte does not swallow
            // the good text after it. A three-byte sequence cut off after two bytes gives two
            // replacement characters.
            out += "\\ufffd";
            ++i;
        }
    }
    out += '"';
    return out;
}

std::string historyJson(const OperatorHistory& history, double nowSeconds)
{
    const auto& samples = history.samples();
    std::string out = "{\"seconds_ago\":[";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i) out += ',';
        // A sample taken at 10.25 s with now at 12.50 s is written as 2.25.
        appendNumber(out, nowSeconds - samples[i].timeSeconds, "%.2f");
    }
    out += ']';
    for (const char* which : {"values", "thresholds"}) {
        // The member's first letter picks which array of the sample the loops below read.
        const bool values = which[0] == 'v';
        out += ",\"";
        out += which;
        out += "\":[";
        // Channels are the outer arrays and samples the inner ones, so entry i of each inner array
        // belongs to entry i of seconds_ago. An empty history still gives four empty arrays per
        // member.
        for (int ch = 0; ch < kOperatorChannels; ++ch) {
            out += ch ? ",[" : "[";
            for (std::size_t i = 0; i < samples.size(); ++i) {
                if (i) out += ',';
                appendOptional(out, values ? samples[i].values[ch] : samples[i].thresholds[ch], "%.4f");
            }
            out += ']';
        }
        out += ']';
    }
    out += '}';
    return out;
}

std::string statusJson(const OperatorSnapshot& s, const StatusExtras& extras, const std::string& historyMember)
{
    std::string out = "{";
    member(out, "sequence");
    out += std::to_string(extras.sequence);
    member(out, "snapshot_age_s");
    appendOptional(out, extras.snapshotAgeSeconds, "%.3f");
    member(out, "mark_available");
    out += extras.markAvailable ? "true" : "false";

    member(out, "link");
    out += '{';
    member(out, "state");
    // Playback is tested first, so a link that is both playing back and connected reads
    // "playback"; the "connected" member still tells the flag itself.
    out += jsonString(s.link.playback ? "playback" : s.link.connected ? "connected" : "down");
    member(out, "connected");
    out += s.link.connected ? "true" : "false";
    member(out, "peer");
    out += jsonString(s.link.peer);
    member(out, "generation");
    out += jsonString(s.link.generation);
    member(out, "last_data_age_s");
    appendOptional(out, s.link.lastDataAgeSeconds, "%.3f");
    member(out, "drops");
    out += std::to_string(s.link.drops);
    member(out, "reconnections");
    out += std::to_string(s.link.reconnections);
    out += '}';

    member(out, "channels");
    out += '[';
    for (int i = 0; i < kOperatorChannels; ++i) {
        const OperatorChannel& c = s.channels[i];
        // member() separates members, not array elements, so the comma between channels is written
        // here. The fresh '{' then keeps member() from adding one before "channel".
        out += i ? ",{" : "{";
        member(out, "channel");
        out += std::to_string(i);
        member(out, "name");
        // Building a std::string from a null pointer is undefined, hence the empty name instead.
        out += jsonString(c.name ? c.name : "");
        member(out, "value");
        appendOptional(out, c.value, "%.4f");
        member(out, "threshold");
        appendOptional(out, c.threshold, "%.4f");
        member(out, "shown");
        out += c.shown ? "true" : "false";
        out += '}';
    }
    out += ']';

    member(out, "round");
    out += '{';
    member(out, "state");
    out += jsonString(s.round.state);
    member(out, "number");
    out += std::to_string(s.round.number);
    member(out, "time_left_s");
    appendOptional(out, s.round.timeLeftSeconds, "%.1f");
    member(out, "score");
    out += std::to_string(s.round.score);
    member(out, "points");
    out += std::to_string(s.round.points);
    out += '}';

    member(out, "frame");
    out += '{';
    member(out, "fps");
    // fps has no "nothing yet" value, so it skips the negative test that the two delays get.
    appendNumber(out, s.frame.fps, "%.1f");
    member(out, "delay_median_ms");
    appendOptional(out, s.frame.delayMedianMs, "%.1f");
    member(out, "delay_p99_ms");
    appendOptional(out, s.frame.delayP99Ms, "%.1f");
    out += '}';

    member(out, "course");
    out += jsonString(s.course);
    member(out, "quality");
    out += jsonString(s.quality);
    member(out, "history");
    // Must already be valid JSON, as nothing escapes it here. It is empty until the first snapshot
    // has been taken in, and a bare gap after the colon would not parse.
    out += historyMember.empty() ? std::string("null") : historyMember;
    out += "}\n";
    return out;
}

} // namespace kelvane
