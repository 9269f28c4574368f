#pragma once
// The block reader pattern every reader follows: count braces line by line
// until the block's closing line; a key that opens a sub-block has its
// reader consume it, and the block then counts one brace less.

#include "game/ase/AseFile.h"

#include <cstring>
#include <ostream>

namespace kelvane::ase {

// `onLine(line)` returns true when it read a sub-block.
template <typename OnLine>
void readBlock(File& file, OnLine&& onLine)
{
    Stream& in = file.stream();
    int depth = 1;
    while (depth != 0 && !in.eof()) {
        in.readLine();
        const char* line = in.line();
        if (std::strchr(line, '{'))
            ++depth;
        else if (std::strchr(line, '}'))
            --depth;
        if (onLine(line)) --depth;
    }
}

// Runs `read` as a nested block reader unless nesting is already too deep
// (a hostile file of nested groups must not exhaust the stack); then the
// key is treated as an ordinary line.
template <typename Read>
bool nested(File& file, Read&& read)
{
    if (!file.enterNested()) return false;
    read();
    file.leaveNested();
    return true;
}

} // namespace kelvane::ase
