/*
 * Gives a test its own folder under /tmp and reads back the files a SessionRecord left there. The
 * static builders supply fixed session facts, a fixed start time and ready-made frames, so tests
 * can compare against exact text. The readers build on one another: readFile feeds split, split
 * feeds lines, and lines feeds csvRows.
 */
#pragma once
// A scratch folder for record tests and small readers of what a record wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/record/SessionRecord.h"

namespace kelvane::record::test {

// A file that cannot be opened reads as an empty string, just like an empty file. Binary mode
// keeps the CR LF endings that one test checks.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// std::getline yields nothing after a final separator, so a closing line break adds no empty line,
// and an empty last field is dropped.
inline std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, by)) out.push_back(piece);
    return out;
}

// The lines of a file without their CR LF or LF.
inline std::vector<std::string> lines(const std::string& path)
{
    std::vector<std::string> out = split(readFile(path), '\n');
    for (std::string& line : out)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return out;
}

// Rows of rounds.csv as fields (RFC 4180: quoted fields may hold commas and quotes).
inline std::vector<std::vector<std::string>> csvRows(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    // Rows are cut at line breaks before quotes are looked at, so a field read here must not hold
    // a line break.
    for (const std::string& line : lines(path)) {
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // The doubled quote has to be tested before the single one, which would toggle
            // `quoted` twice and lose the character.
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
            else if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) fields.emplace_back();
            else fields.back() += c;
        }
        rows.push_back(fields);
    }
    return rows;
}

class RecordFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char name[] = "/tmp/kelvane-record-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    static SessionInfo info(bool values = false)
    {
        SessionInfo i;
        i.version = "1.0.0";
        i.settings = {{"fpslimit", "40"}, {"records", "on"}};
        i.hostAddress = "127.0.0.1:5510";
        i.protocol = "current";
        i.renderer = "OpenGL";
        i.screenWidth = 800;
        i.screenHeight = 600;
        i.values = values;
        return i;
    }

    // 2026-12-31 10:15:02 local time.
    static WallClock::time_point at(int second = 2)
    {
        // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026; tm_isdst
        // of -1 leaves daylight saving to mktime.
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 31;
        t.tm_hour = 10;
        t.tm_min = 15;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return WallClock::from_time_t(std::mktime(&t));
    }

    // One frame at `time`: the target above or below its threshold.
    static FrameSample frameAt(double time, float seconds, float target, float threshold = 0.5f)
    {
        FrameSample s;
        s.time = time;
        s.frameSeconds = seconds;
        s.channels[0] = {target, threshold};
        s.channels[1] = {0.2f, 0.4f};
        s.channels[2] = {0.6f, 0.4f};
        s.freshValues = true;
        s.delayMs = 3.f;
        return s;
    }

    std::string events(const SessionRecord& r, const std::string& subject = "unknown") const
    {
        // Matches at() with its default second; a record started at another second has another
        // session label.
        const std::string ses = "ses-20261231T101502";
        return r.folder() + "/sub-" + subject + "/" + ses + "/beh/sub-" + subject + "_" + ses +
               "_task-neurofeedback_events.tsv";
    }

    std::string root;
};

} // namespace kelvane::record::test
