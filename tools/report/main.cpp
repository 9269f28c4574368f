// kelvane-report: one session's record as an HTML page for the therapist.
#include "tools/report/ReportPage.h"
#include "tools/report/SessionData.h"

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Goes to stdout when asked for with --help, and to stderr after a mistake.
const char* const kUsage =
    "usage: kelvane-report SESSION_DIR [--out FILE.html]\n"
    "       kelvane-report RECORDS_DIR --last [--out FILE.html]\n"
    "Writes one self-contained HTML page of a session record (default: report.html in the\n"
    "session's folder). --last takes the newest session under RECORDS_DIR.\n";

} // namespace

// Exit codes: 0 for a written page, --help or --version; 1 when no session is found or the page
// can't be written; 2 for a wrong command line.
int main(int argc, char** argv)
{
    std::string folder, out;
    bool last = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("kelvane-report %s\n", KELVANE_VERSION);
            return 0;
        }
        // --out needs a value after it; as the last argument it falls through to the
        // unknown-option error.
        if (a == "--last") last = true;
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "kelvane-report: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else if (!folder.empty()) {
            std::fprintf(stderr, "kelvane-report: one folder only, not also %s\n%s", a.c_str(), kUsage);
            return 2;
        } else folder = a;
    }
    if (folder.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // From here on `folder` is the session itself, no longer the folder of records.
    if (last) {
        const std::string newest = kelvane::report::newestSession(folder);
        if (newest.empty()) {
            std::fprintf(stderr, "kelvane-report: no session under %s\n", folder.c_str());
            return 1;
        }
        folder = newest;
    }
    const kelvane::report::SessionData data = kelvane::report::readSession(folder);
    // One of the two files is enough for a page. Checked before the output is opened, so a wrong
    // folder does not get a report.html.
    if (data.session.empty() && data.columns.empty()) {
        std::fprintf(stderr, "kelvane-report: %s holds no session record (no session.json, no rounds.csv)\n",
                     folder.c_str());
        return 1;
    }
    if (out.empty()) out = folder + "/report.html";
    // Replaces an existing report.
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << kelvane::report::reportPage(data);
    // A failed open or write leaves the stream in a failed state, so this one test after flushing
    // covers both.
    if (!file.flush()) {
        std::fprintf(stderr, "kelvane-report: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    // Only the path goes to stdout, where a script can pick it up.
    std::printf("%s\n", out.c_str());
    return 0;
}
