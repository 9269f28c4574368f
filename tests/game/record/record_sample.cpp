// Writes one made-up but plausible session record under ROOT and prints its
// folder: eight rounds of a trainee who gets better, a link that drops once,
// a stalled frame, the per-frame values. The dataset and report tests read it.
#include "game/record/SessionRecord.h"

#include <cmath>
#include <cstdio>

using namespace kelvane::record;

// The folder goes to standard output and errors to standard error, so a caller can read the path
// directly. Returns 2 for wrong arguments and 1 when the record cannot start.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_sample ROOT\n");
        return 2;
    }
    SessionInfo info;
    info.version = KELVANE_VERSION;
    info.settings = {{"fpslimit", "40"}, {"records", "on"}, {"records_values", "on"}, {"round_duration", "120"}};
    info.hostAddress = "127.0.0.1:5510";
    info.protocol = "current";
    info.renderer = "OpenGL";
    info.screenWidth = 1024;
    info.screenHeight = 768;
    info.values = true;
    SessionRecord r;
    if (!r.start(argv[1], info, WallClock::now())) {
        std::fprintf(stderr, "record_sample: %s\n", r.takeFailure().c_str());
        return 1;
    }
    double t = 0.2;
    int points = 0;
    const char* const courses[] = {"lake", "bay", "fjord", "lagoon"};
    for (int round = 1; round <= 8; ++round) {
        // The index wraps, so round 1 is "bay", round 4 is "lake", and each course comes up twice
        // in eight rounds.
        r.courseLoaded(t, courses[round % 4]);
        t += 2.0;
        // The name comes after the first course was loaded, so the record already holds events
        // when it learns the subject.
        if (round == 1) r.subjectNamed(t, "Ann-Marie");
        r.roundStarted(t, {round, courses[round % 4]});
        // Rises from 0.40 in round 1 to 0.75 in round 8. With the 0.25 swing below, the target
        // peaks near 0.65 at first and hardly dips under its 0.5 threshold at the end.
        const double skill = 0.35 + 0.05 * round;
        int score = 0;
        for (int f = 0; f < 400; ++f) {
            // One frame of 0.35 s; the clock and the sample both use it, so they agree on the
            // stall.
            float seconds = round == 5 && f == 200 ? 0.35f : 0.025f;
            t += seconds;
            FrameSample s;
            s.time = t;
            s.frameSeconds = seconds;
            const float target = static_cast<float>(skill + 0.25 * std::sin(f * 0.05 + round));
            s.channels[0] = {target, 0.5f};
            s.channels[1] = {static_cast<float>(0.4 + 0.2 * std::sin(f * 0.03)), 0.55f};
            s.channels[2] = {static_cast<float>(0.45 + 0.2 * std::cos(f * 0.04)), 0.55f};
            // Values are stale for frames 101 to 179, matching the link's loss at 101 and its
            // return at 180, about two seconds.
            s.freshValues = !(round == 3 && f > 100 && f < 180);
            s.delayMs = 2.0f + static_cast<float>(f % 7);
            if (round == 3 && f == 101) r.linkLost(t);
            if (round == 3 && f == 180) r.linkBack(t);
            r.frame(s);
            // Looks at every twelfth frame, so a round can give at most 34 ticks.
            if (target > 0.5f && f % 12 == 0) {
                r.rewardTicks(t, 1);
                ++score;
            }
        }
        points += score;
        t += 0.025;
        // The average is the running points over the rounds so far. The integer division gives 1
        // from a score of 30 and 0 below it.
        r.roundEnded(t, {static_cast<std::uint32_t>(score), static_cast<std::uint32_t>(points),
                         static_cast<double>(points) / round, static_cast<std::uint32_t>(score / 30),
                         static_cast<std::uint32_t>(score / 30)});
        t += 6.0;
    }
    r.end(t, SessionEnd::HostQuit);
    std::printf("%s\n", r.folder().c_str());
    return 0;
}
