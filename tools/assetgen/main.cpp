// kelvane-assetgen: writes the game's data files into the game folder.
//   kelvane-assetgen <game folder> <assets folder>

#include "CourseContent.h"
#include "EffectsContent.h"
#include "RaceContent.h"
#include "ShellContent.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <game folder> <assets folder>\n", argv[0]);
        return 2;
    }
    try {
        kelvane::assetgen::OutputFolder out(argv[1]);
        kelvane::assetgen::writeFonts(out);
        kelvane::assetgen::writeTitlePictures(out);
        kelvane::assetgen::writeCourses(out, argv[2]);
        kelvane::assetgen::writeBoats(out);
        kelvane::assetgen::writeHudBars(out);
        kelvane::assetgen::writeSounds(out);
        kelvane::assetgen::writeEffects(out);
        std::printf("kelvane-assetgen: wrote %zu files into %s\n", out.written().size(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
