// kelvane-assetgen: writes the game's data files into the game folder.
//   kelvane-assetgen <game folder> <assets folder> [manifest]
// With a manifest (the list of files the last run wrote), files that an
// earlier run wrote and this one did not are removed, so that a renamed or
// dropped course leaves no stale files behind.

#include "tools/assetgen/CourseContent.h"
#include "tools/assetgen/EffectsContent.h"
#include "tools/assetgen/RaceContent.h"
#include "tools/assetgen/ShellContent.h"
#include "tools/assetgen/TreeContent.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

void updateManifest(const std::string& manifest, const kelvane::assetgen::OutputFolder& out) {
    const std::set<std::string> now(out.written().begin(), out.written().end());
    std::ifstream previous(manifest);
    std::string line;
    while (std::getline(previous, line)) {
        // Only plain relative names that this generator could have written.
        if (line.empty() || line.find("..") != std::string::npos || line[0] == '/' || now.count(line)) continue;
        std::error_code ignored;
        std::filesystem::remove(out.path(line), ignored);
    }
    std::ofstream next(manifest, std::ios::trunc);
    for (const std::string& name : now) next << name << '\n';
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <game folder> <assets folder> [manifest]\n", argv[0]);
        return 2;
    }
    try {
        kelvane::assetgen::OutputFolder out(argv[1]);
        kelvane::assetgen::writeFonts(out);
        kelvane::assetgen::writeTitlePictures(out);
        kelvane::assetgen::writeTrees(out);
        kelvane::assetgen::writeCourses(out, argv[2]);
        kelvane::assetgen::writeBoats(out);
        kelvane::assetgen::writeHudBars(out);
        kelvane::assetgen::writeSounds(out);
        kelvane::assetgen::writeEffects(out);
        kelvane::assetgen::writeShaders(out, argv[2]);
        if (argc == 4) updateManifest(argv[3], out);
        std::printf("kelvane-assetgen: wrote %zu files into %s\n", out.written().size(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane-assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
