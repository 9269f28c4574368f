/*
 * Answers the options that end the run at once and leaves every other word alone. The words are
 * checked in order, and the first that begins with two dashes settles the result: 0 with text on
 * `out`, or 2 with a message on `err`. With no such word the answer is -1 and the run may go on.
 */
#include "game/shell/CommandLine.h"

#include <cstring>

namespace kelvane {
namespace {

const char* const kHelpText =
    "usage: kelvane [LAUNCH WORD]...\n"
    "A boat race that is the reward display of a neurofeedback training set-up,\n"
    "driven by the therapist's host over TCP or a serial line.\n"
    "\n"
    "Launch words (as the host passes them; letter case does not matter, one\n"
    "leading '-' is allowed):\n"
    "  NEW                 the current protocol generation (legacy_compat = off)\n"
    "  COMM<n>             the serial port COM<n> (comm_port = n)\n"
    "  PORT=<port>         the host's TCP port\n"
    "  ENET=<host>         the host's name or address, over TCP\n"
    "  SECONDARY=<w>,<h>,<left>,<top>   full screen in that rectangle\n"
    "  WIN                 in a window\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Settings are read from game.cfg in the game's folder when that folder can be\n"
    "written, and the log is log.txt there. In a read-only folder (an installed\n"
    "game) they are $XDG_CONFIG_HOME/kelvane/game.cfg (~/.config/kelvane/), over\n"
    "the game folder's game.cfg as defaults, and $XDG_STATE_HOME/kelvane/log.txt\n"
    "(~/.local/state/kelvane/). kelvane-configurator edits the settings.\n";

} // namespace

int answerCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    // Word 0 is the program's own name; with nothing after it the loop is skipped and the answer
    // is -1.
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!std::strcmp(word, "--help")) {
            std::fputs(kHelpText, out);
            return 0;
        }
        if (!std::strcmp(word, "--version")) {
            std::fprintf(out, "kelvane %s\n", KELVANE_VERSION);
            return 0;
        }
        // A launch word has at most one leading '-' before its letters.
        if (!std::strncmp(word, "--", 2)) {
            // The matches above are exact, so `--HELP` and a bare `--` are refused here too, while
            // `-WIN` passes.
            std::fprintf(err, "kelvane: unknown option %s (try --help)\n", word);
            return 2;
        }
    }
    return -1;
}

} // namespace kelvane
