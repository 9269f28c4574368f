#pragma once
// The game's own options, apart from the host's launch words: --help and
// --version answer and end the run; any other word that begins with "--"
// can be neither and is refused. Every other word reaches the host link as
// it came.

#include <cstdio>

namespace kelvane {

// The exit code when the options end the run at once, else -1.
int answerCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err);

} // namespace kelvane
