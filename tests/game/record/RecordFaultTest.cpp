// A record under faults: its game killed mid-round, its disk full or read-only.
#include "RecordFixture.h"

#include "game/record/RecordFolder.h"

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvane::record::test {
namespace {

constexpr int kRewardsBeforeKill = 50;

// Rounds 1 and 2 finished, round 3 with its rewards handed over, "ready" on
// `pipe`, then frames until the kill.
[[noreturn]] void childSession(const std::string& root, int pipe)
{
    SessionRecord r;
    if (!r.start(root, RecordFixture::info(true), RecordFixture::at())) _exit(2);
    double t = 0.5;
    for (int round = 1; round <= 3; ++round) {
        r.roundStarted(t, {round, "bay"});
        for (int f = 0; f < 40; ++f) r.frame(RecordFixture::frameAt(t += 0.025, 0.025f, 0.7f));
        if (round < 3) r.roundEnded(t += 0.025, {static_cast<std::uint32_t>(10 * round), 0, 0.0, 0, 0});
    }
    for (int i = 0; i < kRewardsBeforeKill; ++i) r.rewardTicks(t += 0.001, 1);
    // What the game has handed over by now is what a kill must leave.
    r.mark(t, "ready");
    // The writer works on its own; give it the moment it needs.
    usleep(200000);
    if (write(pipe, "r", 1) != 1) _exit(3);
    for (;;) {
        r.frame(RecordFixture::frameAt(t += 0.025, 0.025f, 0.7f));
        r.rewardTicks(t, 1);
        usleep(1000);
    }
}

TEST_F(RecordFixture, AKilledGameLeavesItsFinishedRoundsAndEventsAndIsNotedUnfinished)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        childSession(root, fds[1]);
    }
    close(fds[1]);
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    close(fds[0]);
    usleep(50000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string folder = root + "/2026-12-31T10-15-02";
    const auto rows = csvRows(folder + "/rounds.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][5], "10");
    EXPECT_EQ(rows[2][5], "20");

    // Every line whole, the rewards of round 3 before the kill all there.
    const std::string ses = "ses-20261231T101502";
    const std::string base = folder + "/sub-unknown/" + ses + "/beh/sub-unknown_" + ses + "_task-neurofeedback";
    const std::string events = readFile(base + "_events.tsv");
    ASSERT_EQ(events.back(), '\n');
    int rewards = 0;
    bool ready = false;
    for (const std::string& line : lines(base + "_events.tsv")) {
        ASSERT_EQ(split(line, '\t').size(), 4u) << line;
        if (line.find("\tmark\tready") != std::string::npos) ready = true;
        if (!ready && line.find("\treward\t") != std::string::npos) ++rewards;
    }
    EXPECT_TRUE(ready);
    EXPECT_EQ(rewards, kRewardsBeforeKill);
    const std::string samples = readFile(base + "_beh.tsv");
    ASSERT_EQ(samples.back(), '\n');
    for (const std::string& line : lines(base + "_beh.tsv")) ASSERT_EQ(split(line, '\t').size(), 9u) << line;

    EXPECT_NE(readFile(folder + "/session.json").find("\"how_ended\": \"running\""), std::string::npos);
    SessionRecord next;
    ASSERT_TRUE(next.start(root, info(), at(9)));
    EXPECT_EQ(next.unfinishedBefore(), std::vector<std::string>{"2026-12-31T10-15-02"});
    const std::string marked = readFile(folder + "/session.json");
    EXPECT_NE(marked.find("\"how_ended\": \"unfinished\""), std::string::npos) << marked;
    EXPECT_NE(marked.find("\"found_unfinished\": \"2026-12-31T10:15:09"), std::string::npos) << marked;
    next.end(1.0, SessionEnd::Quit);
    EXPECT_NE(readFile(next.folder() + "/session.json").find("\"unfinished_before\": [\"2026-12-31T10-15-02\"]"),
              std::string::npos);
}

TEST_F(RecordFixture, ARunningSessionOfAnotherGameIsNotCalledUnfinished)
{
    SessionRecord first;
    ASSERT_TRUE(first.start(root, info(), at()));
    first.rewardTicks(0.1, 1);
    SessionRecord second;
    ASSERT_TRUE(second.start(root, info(), at(5)));
    EXPECT_TRUE(second.unfinishedBefore().empty());
    first.end(1.0, SessionEnd::Quit);
    second.end(1.0, SessionEnd::Quit);
}

// A folder that cannot be written, or a disk that fills: mounted tmpfs when
// we may mount, else (not root) the folder's mode.
class RecordDiskFixture : public RecordFixture {
protected:
    bool mountTmpfs(const char* options)
    {
        mounted = geteuid() == 0 && ::mount("tmpfs", root.c_str(), "tmpfs", 0, options) == 0;
        return mounted;
    }
    void TearDown() override
    {
        if (mounted) ::umount2(root.c_str(), MNT_DETACH);
        RecordFixture::TearDown();
    }
    bool mounted = false;
};

TEST_F(RecordDiskFixture, AReadOnlyFolderStopsTheRecordWithOneReason)
{
    if (!mountTmpfs("ro,size=64k")) {
        if (geteuid() == 0) GTEST_SKIP() << "root cannot mount here: a read-only folder does not stop root";
        ASSERT_EQ(chmod(root.c_str(), 0555), 0);
    }
    SessionRecord r;
    EXPECT_FALSE(r.start(root + "/records", info(), at()));
    EXPECT_FALSE(r.running());
    const std::string why = r.takeFailure();
    EXPECT_NE(why.find(root + "/records"), std::string::npos) << why;
    EXPECT_NE(why.find(geteuid() == 0 ? "Read-only file system" : "Permission denied"), std::string::npos) << why;
    EXPECT_EQ(r.takeFailure(), "");  // said once
    // Every later call is harmless.
    r.roundStarted(1.0, {1, "bay"});
    r.frame(frameAt(1.1, 0.1f, 0.5f));
    r.roundEnded(1.2, {});
    r.end(2.0, SessionEnd::Quit);
}

TEST_F(RecordDiskFixture, AFullDiskStopsTheRecordAndLeavesWholeLines)
{
    if (!mountTmpfs("size=256k")) GTEST_SKIP() << "a small tmpfs needs root and the right to mount";
    SessionRecord r;
    ASSERT_TRUE(r.start(root, info(true), at()));
    r.roundStarted(0.1, {1, "bay"});
    double t = 0.1;
    for (int f = 0; f < 20000 && r.running(); ++f) {
        r.frame(frameAt(t += 0.025, 0.025f, 0.7f));
        if (f % 500 == 0) usleep(1000);  // let the writer meet the full disk
    }
    // Draining shows the failure however far the writer had come.
    r.end(t, SessionEnd::Quit);
    EXPECT_FALSE(r.running());
    const std::string why = r.takeFailure();
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
    EXPECT_EQ(r.takeFailure(), "");
    const std::string ses = "ses-20261231T101502";
    const std::string samples = readFile(r.folder() + "/sub-unknown/" + ses + "/beh/sub-unknown_" + ses +
                                         "_task-neurofeedback_beh.tsv");
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back(), '\n');
}

} // namespace
} // namespace kelvane::record::test
