/*
 * Turns the text of a session script into a list of instructions, or builds the default session
 * from its options. parseScript cuts the text into lines and words, and parseLine checks one
 * line's operands and stores them in an Instruction, whose fields are shared between operations
 * and read according to `op`. Parsing stops at the first faulty line and names it. Nothing is
 * carried out here.
 */
#include "tools/hostsim/Session.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kelvane::hostsim {
namespace {

bool toFloat(const std::string& s, float& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it, so an old value would look like a
    // failure.
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    // The whole word must be a number: "1.5x" stops at the x and fails. strtof also accepts "inf"
    // and "nan", which isfinite turns away.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool toInt(const std::string& s, int lo, int hi, int& out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 goes by the prefix: "0x10" is 16 and "010" is 8. The range is checked while the value
    // is still a long, before it is narrowed.
    const long v = std::strtol(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// Appends as it goes, so after a failure `out` holds the numbers before the bad one; parseScript
// discards that instruction.
bool floatsFrom(const std::vector<std::string>& words, std::size_t first, std::vector<float>& out)
{
    for (std::size_t i = first; i < words.size(); ++i) {
        float f;
        if (!toFloat(words[i], f)) return false;
        out.push_back(f);
    }
    return true;
}

// One line of a script into an instruction; the message says what is wrong.
bool parseLine(const std::vector<std::string>& w, Instruction& in, std::string& why)
{
    // Needs at least one word, which parseScript ensures by skipping empty lines.
    const std::string& op = w[0];
    const std::size_t args = w.size() - 1;
    auto need = [&](std::size_t n) {
        if (args == n) return true;
        why = "'" + op + "' takes " + std::to_string(n) + " argument(s)";
        return false;
    };
    auto seconds = [&](Op o) {
        in.op = o;
        if (!need(1)) return false;
        // The comma operator sets the message and then yields false as the result; the other
        // checks here use the same form.
        if (!toFloat(w[1], in.f) || in.f < 0.f) return why = "bad seconds", false;
        return true;
    };
    auto channelFloat = [&](Op o) {
        in.op = o;
        if (!need(2)) return false;
        if (!toInt(w[1], 0, 7, in.ch)) return why = "channel must be 0..7", false;
        if (!toFloat(w[2], in.f)) return why = "bad number", false;
        return true;
    };
    auto list = [&](Op o) {
        in.op = o;
        if (args < 1 || args > 16) return why = "'" + op + "' takes 1 to 16 numbers", false;
        if (!floatsFrom(w, 1, in.floats)) return why = "bad number", false;
        return true;
    };
    if (op == "name") {
        in.op = Op::Name;
        if (args < 1) return why = "'name' needs a text", false;
        // The words are joined again with single spaces, so wider gaps in the script's text shrink
        // to one.
        for (std::size_t i = 1; i < w.size(); ++i) in.text += (i > 1 ? " " : "") + w[i];
        return true;
    }
    if (op == "colour" || op == "color") {
        in.op = Op::Colour;
        if (!need(1)) return false;
        if (w[1] == "green") in.n = 0;
        else if (w[1] == "blue") in.n = 1;
        else return why = "colour is green or blue", false;
        return true;
    }
    if (op == "threshold") return channelFloat(Op::Threshold);
    if (op == "value") return channelFloat(Op::Value);
    if (op == "thresholds") return list(Op::Thresholds);
    if (op == "values") return list(Op::Values);
    if (op == "reward") {
        in.op = Op::Reward;
        if (args > 1) return why = "'reward' takes at most 1 argument", false;
        // Without an argument, n keeps the default that Instruction gives it.
        if (args == 1 && !toInt(w[1], 1, 100000, in.n)) return why = "bad count", false;
        return true;
    }
    if (op == "junk") {
        in.op = Op::Junk;
        if (!need(1)) return false;
        if (!toInt(w[1], 1, 1 << 20, in.n)) return why = "bad byte count", false;
        return true;
    }
    if (op == "cut") {
        in.op = Op::Cut;
        return need(0);
    }
    if (op == "start" || op == "end" || op == "quit" || op == "waitready") {
        in.op = op == "start" ? Op::Start : op == "end" ? Op::End : op == "quit" ? Op::Quit : Op::WaitReady;
        return need(0);
    }
    if (op == "nitro") return seconds(Op::Nitro);
    if (op == "wait") return seconds(Op::Wait);
    if (op == "feed") return seconds(Op::Feed);
    if (op == "volume") {
        in.op = Op::Volume;
        if (!need(2)) return false;
        if (w[1] != "master" && w[1] != "motor" && w[1] != "wake") return why = "volume is master, motor or wake", false;
        in.text = w[1];
        if (!toFloat(w[2], in.f)) return why = "bad volume", false;
        return true;
    }
    if (op == "raw") {
        in.op = Op::Raw;
        if (args < 2) return why = "'raw' needs a code and a count", false;
        // For this operation `ch` holds the count, not a channel. The count is taken as written
        // and not compared with the number of words that follow.
        if (!toInt(w[1], 0, 255, in.n) || !toInt(w[2], 0, 255, in.ch)) return why = "code and count are 0..255", false;
        for (std::size_t i = 3; i < w.size(); ++i) {
            // A word written 0x... is a raw 32-bit word (a channel mask); anything else a float.
            if (w[i].rfind("0x", 0) == 0) {
                char* end = nullptr;
                const unsigned long v = std::strtoul(w[i].c_str(), &end, 16);
                // A bare "0x" fails here, because strtoul reads the 0 and stops at the x. The
                // upper bound matters where unsigned long has more than 32 bits.
                if (*end != '\0' || v > 0xFFFFFFFFul) return why = "bad word", false;
                in.words.push_back(static_cast<std::uint32_t>(v));
            } else {
                float f;
                if (!toFloat(w[i], f)) return why = "bad number", false;
                std::uint32_t bits;
                static_assert(sizeof bits == sizeof f);
                // The float is kept as its bit pattern, so both kinds of word share one list: 2.0
                // is stored as 0x40000000.
                __builtin_memcpy(&bits, &f, 4);
                in.words.push_back(bits);
            }
        }
        if (in.words.size() > 399) return why = "too many words", false;
        return true;
    }
    why = "unknown instruction '" + op + "'";
    return false;
}

} // namespace

bool parseScript(const std::string& text, std::vector<Instruction>& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the script.
        ++number;
        // A '#' cuts off the rest of the line wherever it stands, even inside a name.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        Instruction in;
        in.line = number;
        std::string why;
        // Instructions from the lines before stay in `out` on failure, so the caller must go by
        // the return value.
        if (!parseLine(w, in, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        out.push_back(std::move(in));
    }
    return true;
}

std::vector<Instruction> defaultSession(const SessionOptions& o)
{
    std::vector<Instruction> s;
    // The pointer returned is good until the next add, since push_back may move the elements; the
    // calls below use it within the same statement.
    auto add = [&s](Op op, float f = 0.f) {
        Instruction in;
        in.op = op;
        in.f = f;
        s.push_back(in);
        return &s.back();
    };
    add(Op::Name)->text = o.traineeName;
    // 0 is green, as in parseLine.
    add(Op::Colour)->n = 0;
    add(Op::Thresholds)->floats = {16.f, 20.f, 20.f, 16.f};
    add(Op::Nitro, 2.5f);
    add(Op::WaitReady);
    add(Op::Feed, static_cast<float>(o.startAfterReady));
    // Four instructions a round, with the pause after the last one too: two rounds make 6 + 8 + 1
    // = 15 instructions. With no rounds the session goes from the first feed straight to quit.
    for (int r = 0; r < o.rounds; ++r) {
        add(Op::Start);
        add(Op::Feed, static_cast<float>(o.roundSeconds));
        add(Op::End);
        add(Op::Feed, static_cast<float>(o.pauseSeconds));
    }
    add(Op::Quit);
    return s;
}

// An unknown word returns false and leaves `mode` unchanged, so a default set by the caller
// stands.
bool parseTarget(const std::string& word, TargetMode& mode)
{
    if (word == "wander") mode = TargetMode::Wander;
    else if (word == "high") mode = TargetMode::High;
    else if (word == "low") mode = TargetMode::Low;
    else return false;
    return true;
}

} // namespace kelvane::hostsim
