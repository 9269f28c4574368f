/*
 * Drives SessionRecord directly with chosen times in seconds, then reads its files back and
 * compares them with values worked out by hand. The order is start, then courses, rounds and
 * frames, then end, after which the files are read. Two tests share the script in playTwoRounds,
 * so a change to its numbers changes what both expect. The last tests check the text helpers, the
 * choice of the records folder and the quantile without a record.
 */
#include "RecordFixture.h"

#include "game/record/RecordFolder.h"
#include "game/record/RecordText.h"

#include <clocale>
#include <sys/stat.h>

namespace kelvane::record::test {
namespace {

// Two rounds at 40 frames per second: round 1 with the target above its
// threshold for the first three quarters, round 2 never; rewards in each.
void playTwoRounds(SessionRecord& r)
{
    // Round 1 starts at 1.025 s and ends at 5.050: 160 frames of 25 ms and one more step, so it
    // lasts 4.025 s.
    double t = 1.0;
    for (int round = 1; round <= 2; ++round) {
        r.courseLoaded(t, round == 1 ? "lake, \"north\"" : "bay");
        t += 0.025;
        r.roundStarted(t, {round, round == 1 ? "lake, \"north\"" : "bay"});
        for (int f = 0; f < 160; ++f) {
            t += 0.025;
            // 120 of 160 frames are above the 0.5 threshold, a share of 0.75.
            const bool above = round == 1 && f < 120;
            r.frame(RecordFixture::frameAt(t, 0.025f, above ? 0.8f : 0.3f));
            // True for f = 10, 30, up to 150, eight times a round: 16 ticks in round 1 and 8 in
            // round 2.
            if (f % 20 == 10) r.rewardTicks(t, round == 1 ? 2 : 1);
            if (round == 1 && f == 60) r.frameBudget(t, "render scale 0.9 (frames 31 ms, cap 25 ms)");
        }
        t += 0.025;
        // Score, points so far and average: 16, 16, 16 after round 1, then 8, 24 and 24 / 2 = 12.
        r.roundEnded(t, {round == 1 ? 16u : 8u, round == 1 ? 16u : 24u, round == 1 ? 16.0 : 12.0, 0, 0});
        t += 0.5;
    }
    r.end(t, SessionEnd::Quit);
}

// Finds a column by its heading, so the checks survive a reordering. An unknown name fails the
// test but returns 0, which keeps the index valid while the test runs on.
int column(const char* name)
{
    for (int i = 0; i < kRoundColumnCount; ++i)
        if (std::string(kRoundColumns[i]) == name) return i;
    ADD_FAILURE() << "no column " << name;
    return 0;
}

TEST_F(RecordFixture, RoundsCsvHasARowPerFinishedRoundWithItsResultsAndShares)
{
    SessionRecord r;
    ASSERT_TRUE(r.start(root, info(), at()));
    EXPECT_EQ(r.folder(), root + "/2026-12-31T10-15-02");
    playTwoRounds(r);

    const auto rows = csvRows(r.folder() + "/rounds.csv");
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), static_cast<std::size_t>(kRoundColumnCount));
    EXPECT_EQ(rows[0][0], "round");
    // Equal widths show that the comma in the first course's name did not split its field.
    for (const auto& row : rows) EXPECT_EQ(row.size(), rows[0].size());
    const auto& one = rows[1];
    const auto& two = rows[2];
    EXPECT_EQ(one[column("course")], "lake, \"north\"");  // quoted, and read back whole
    EXPECT_EQ(one[column("score")], "16");
    EXPECT_EQ(two[column("points")], "24");
    EXPECT_EQ(two[column("average")], "12.0000");
    EXPECT_EQ(one[column("reward_ticks")], "16");
    EXPECT_EQ(two[column("reward_ticks")], "8");
    EXPECT_EQ(one[column("target_above_share")], "0.7500");
    EXPECT_EQ(two[column("target_above_share")], "0.0000");
    // frameAt holds its third channel at 0.6 over a threshold of 0.4 in every frame.
    EXPECT_EQ(one[column("yellow_above_share")], "1.0000");
    EXPECT_EQ(two[column("target_mean")], "0.3000");
    EXPECT_EQ(one[column("fps_median")], "40.0");
    EXPECT_EQ(one[column("delay_median_ms")], "3.00");
    EXPECT_EQ(one[column("duration_s")], "4.025");
    EXPECT_EQ(one[column("start_s")], "1.025");
    // The start time 10:15:02 plus 1.025 s. The 23 characters reach to the milliseconds; what
    // follows them is not compared.
    EXPECT_EQ(one[column("start")].substr(0, 23), "2026-12-31T10:15:03.025");
    // CR LF ends every row.
    const std::string text = readFile(r.folder() + "/rounds.csv");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(RecordFixture, NumbersKeepTheirDotUnderACommaLocale)
{
    const char* had = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    const std::string before = had ? had : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) comma = true;
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(decimal(0.25, 2), "0.25");
    // Rounds to zero, and must not keep its minus sign as "-0.00".
    EXPECT_EQ(decimal(-0.0001, 2), "0.00");
    // The locale belongs to the whole process, so it is put back for later tests. The checks above
    // use EXPECT so that a failure still reaches this line.
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST_F(RecordFixture, EventsRiseAndSayWhatHappened)
{
    SessionRecord r;
    ASSERT_TRUE(r.start(root, info(), at()));
    playTwoRounds(r);
    const auto rows = lines(events(r));
    ASSERT_GT(rows.size(), 10u);
    EXPECT_EQ(rows[0], "onset\tduration\ttrial_type\tvalue");
    bool budget = false;
    for (const std::string& row : rows)
        budget |= row.find("\tframe_budget\trender scale 0.9 (frames 31 ms, cap 25 ms)") != std::string::npos;
    EXPECT_TRUE(budget);
    double last = -1.0;
    int rewards = 0, starts = 0, ends = 0, thresholds = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto f = split(rows[i], '\t');
        ASSERT_EQ(f.size(), 4u) << rows[i];
        const double onset = std::stod(f[0]);
        // Equal onsets are allowed, since several events can share a frame's time.
        EXPECT_GE(onset, last) << rows[i];
        last = onset;
        // Adds the ticks in the value column, not the rows: 8 x 2 + 8 x 1 = 24.
        rewards += f[2] == "reward" ? std::stoi(f[3]) : 0;
        starts += f[2] == "round_start";
        ends += f[2] == "round_end";
        thresholds += f[2].rfind("threshold_", 0) == 0;
    }
    EXPECT_EQ(rewards, 24);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(thresholds, 3);  // each channel's first threshold; none changed after
    EXPECT_EQ(split(rows.back(), '\t')[2], "session_end");
}

TEST_F(RecordFixture, AStallInARoundIsAFrameRateDropWithItsLength)
{
    SessionRecord r;
    ASSERT_TRUE(r.start(root, info(), at()));
    r.roundStarted(1.0, {1, "bay"});
    r.frame(frameAt(1.025, 0.025f, 0.6f));
    // The sample's time is the end of the frame, so the drop is dated 1.425 - 0.4 = 1.025, with
    // its length in seconds as duration and in milliseconds as value.
    r.frame(frameAt(1.425, 0.4f, 0.6f));  // 400 ms without a frame
    r.frame(frameAt(1.450, 0.025f, 0.6f));
    r.linkLost(1.46);
    r.linkBack(1.47);
    r.roundEnded(1.5, {});
    r.end(2.0, SessionEnd::HostQuit);
    int drops = 0;
    for (const std::string& row : lines(events(r))) {
        const auto f = split(row, '\t');
        if (f.size() == 4 && f[2] == "frame_rate_drop") {
            ++drops;
            EXPECT_EQ(f[0], "1.0250");
            EXPECT_EQ(f[1], "0.4000");
            EXPECT_EQ(f[3], "400");
        }
    }
    EXPECT_EQ(drops, 1);
    const auto rows = csvRows(r.folder() + "/rounds.csv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][column("link_drops")], "1");
    EXPECT_EQ(rows[1][column("reconnections")], "1");
    EXPECT_EQ(rows[1][column("longest_gap_s")], "0.400");
    EXPECT_NE(readFile(r.folder() + "/session.json").find("\"how_ended\": \"host quit\""), std::string::npos);
}

TEST_F(RecordFixture, PerFrameSamplesOnlyWhenAskedFor)
{
    for (bool values : {false, true}) {
        SessionRecord r;
        // Separate roots keep the two runs apart, since both start at the same time.
        ASSERT_TRUE(r.start(root + (values ? "/on" : "/off"), info(values), at()));
        r.roundStarted(1.0, {1, "bay"});
        for (int f = 1; f <= 10; ++f) r.frame(frameAt(1.0 + 0.025 * f, 0.025f, 0.7f));
        r.roundEnded(1.3, {});
        r.end(1.4, SessionEnd::Quit);
        std::string samples = events(r);
        samples.replace(samples.size() - 10, 10, "beh.tsv");
        struct stat st {};
        // The file must exist exactly when values were asked for, so both runs are checked by this
        // one line.
        ASSERT_EQ(::stat(samples.c_str(), &st) == 0, values) << samples;
        if (!values) continue;
        const auto rows = lines(samples);
        // The header and ten frames.
        ASSERT_EQ(rows.size(), 11u);
        EXPECT_EQ(rows[1], "1.0250\t0.0250\t0.7000\t0.5000\t0.2000\t0.4000\t0.6000\t0.4000\t3.00");
    }
}

TEST_F(RecordFixture, SessionFoldersAreNeverReused)
{
    std::vector<std::string> folders;
    for (int i = 0; i < 3; ++i) {
        SessionRecord r;
        // The same start time on purpose: the folder name is already taken from the second run on,
        // and a number is added from 2 upwards.
        ASSERT_TRUE(r.start(root, info(), at()));
        folders.push_back(r.folder());
        r.end(0.5, SessionEnd::Quit);
    }
    EXPECT_EQ(folders[0], root + "/2026-12-31T10-15-02");
    EXPECT_EQ(folders[1], root + "/2026-12-31T10-15-02-2");
    EXPECT_EQ(folders[2], root + "/2026-12-31T10-15-02-3");
}

TEST_F(RecordFixture, AHostsNameReachesNoPathButItsLetters)
{
    SessionRecord r;
    ASSERT_TRUE(r.start(root, info(), at()));
    r.rewardTicks(0.5, 1);
    // The path marks, spaces, hyphens, tab and the non-ASCII letter all drop out, leaving
    // AnnMarie, rm and rf run together.
    r.subjectNamed(1.0, "../../Ann-Marie\t/ Ö.;rm -rf");
    r.rewardTicks(1.5, 1);
    r.end(2.0, SessionEnd::Quit);
    const auto rows = lines(events(r, "AnnMariermrf"));
    // At least the header, session_start, two rewards and session_end; the first reward was
    // recorded before the name was known.
    ASSERT_GE(rows.size(), 5u);  // the lines before the name moved with the file
    EXPECT_EQ(split(rows[1], '\t')[2], "session_start");
    EXPECT_EQ(lines(r.folder() + "/participants.tsv"), (std::vector<std::string>{"participant_id", "sub-AnnMariermrf"}));
    struct stat st {};
    // The folder used before the name must be gone, not left beside the new one.
    EXPECT_NE(::stat((r.folder() + "/sub-unknown").c_str(), &st), 0);
    EXPECT_NE(::stat((root + "/Ann-Marie").c_str(), &st), 0);
}

TEST(RecordText, Fields)
{
    // CSV can quote, so commas, quotes and line breaks are kept. The TSV form has no quoting, so
    // tabs and line breaks become spaces and an empty text becomes "n/a". A label with nothing
    // left falls back to "unknown".
    struct Case {
        std::string in, csv, tsv, label;
    } cases[] = {
        {"bay", "bay", "bay", "bay"},
        {"a,b", "\"a,b\"", "a,b", "ab"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "sayhi"},
        {"two\nlines", "\"two\nlines\"", "two lines", "twolines"},
        {"tab\there", "tab\there", "tab here", "tabhere"},
        {"", "", "n/a", "unknown"},
        {"../..", "../..", "../..", "unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(csvField(c.in), c.csv) << c.in;
        EXPECT_EQ(tsvField(c.in), c.tsv) << c.in;
        EXPECT_EQ(bidsLabel(c.in), c.label) << c.in;
    }
    EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(RecordPlace, RootFollowsTheProgramFolderAndTheSetting)
{
    // Left at its defaults, which give a path relative to the program folder. The installed case
    // puts records beside the log file, and a setting that is not empty wins over that.
    SettingsPlace inProgram;
    SettingsPlace installed;
    installed.inProgramFolder = false;
    installed.logFile = "/home/u/.local/state/kelvane/log.txt";
    EXPECT_EQ(recordsRoot(inProgram, ""), "records");
    EXPECT_EQ(recordsRoot(installed, ""), "/home/u/.local/state/kelvane/records");
    EXPECT_EQ(recordsRoot(installed, "/data/sessions"), "/data/sessions");
}

TEST(RoundStatsQuantile, NearestRank)
{
    // The result is one of the values, not a mean of two: the median of 1 to 100 is the 50th
    // value, 50, not 50.5. An empty list gives no value.
    std::vector<float> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(static_cast<float>(i));
    EXPECT_EQ(*quantile(hundred, 0.5), 50.f);
    EXPECT_EQ(*quantile(hundred, 0.99), 99.f);
    EXPECT_EQ(*quantile({7.f}, 0.99), 7.f);
    EXPECT_FALSE(quantile({}, 0.5));
}

} // namespace
} // namespace kelvane::record::test
