/*
 * Generates the boat, HUD bar and sound files by calling the model, picture and synthesis
 * functions and handing their results to the output folder. The three writers share no state
 * besides that folder and can run in any order. An exception from a failed write passes straight
 * through, leaving the files written before it in place.
 */
#include "tools/assetgen/RaceContent.h"

#include "tools/assetgen/BoatModel.h"
#include "tools/assetgen/HudBars.h"
#include "tools/assetgen/SoundSynth.h"
#include "tools/assetgen/SpokenWord.h"

#include <cstdio>

namespace kelvane::assetgen {

void writeBoats(OutputFolder& out) {
    out.writeFile("models/boat.obj", objText(boatMesh(), "Kelvane racing boat"));
    struct Look {
        const char* file;
        BoatColours colours;
        int number;
    };
    // One mesh serves all the boats; they differ in paint and number alone, so a new look needs
    // just another row here.
    const Look looks[] = {
        {"materials/purpleboat.png", {rgb(128, 52, 170), rgb(250, 200, 60)}, 3},
        {"materials/blueboat.png", {rgb(30, 100, 210), rgb(250, 250, 250)}, 1},
        {"materials/greenboat.png", {rgb(40, 160, 70), rgb(250, 250, 250)}, 1},
        {"materials/yellowboat.png", {rgb(240, 196, 30), rgb(200, 40, 40)}, 7},
    };
    for (const Look& l : looks) out.writePng(l.file, paintBoat(l.colours, l.number, 512));
}

void writeHudBars(OutputFolder& out) {
    // Names join colour and part, as in "hud/purple_top.png". Both bar kinds have a "middle" part,
    // so a colour name used by both would overwrite a file.
    for (const SideBarColour& c : sideBarColours())
        for (const auto& [part, picture] : sideBarPictures(c)) out.writePng("hud/" + c.name + "_" + part + ".png", picture);
    for (const SideBarColour& c : targetBarColours())
        for (const auto& [part, picture] : targetBarPictures(c)) out.writePng("hud/" + c.name + "_" + part + ".png", picture);
}

void writeSounds(OutputFolder& out) {
    out.writeFile("sounds/motor.ogg", oggVorbis(motorLoop(), 0.4f));
    out.writeFile("sounds/wake.ogg", oggVorbis(wakeLoop(), 0.4f));
    // The banner's voice-over: the word itself when espeak-ng is there.
    Samples voice;
    // A missing speech program is reported but is no error: the roar goes into the same file, so
    // nitro.ogg is written either way.
    if (!speakWord("nitro", voice)) {
        std::fprintf(stderr, "kelvane-assetgen: espeak-ng not available, nitro.ogg is a synthesised roar\n");
        voice = nitroRoar();
    }
    out.writeFile("sounds/nitro.ogg", oggVorbis(voice, 0.4f));
    out.writeFile("sounds/nitro_tick.wav", wavFile(nitroTick()));
    out.writeFile("sounds/nitro_boost.wav", wavFile(nitroBoost()));
    out.writeFile("sounds/ramp_up.wav", wavFile(rampUp()));
    out.writeFile("sounds/splash01.wav", wavFile(splash()));
    out.writeFile("sounds/results.wav", wavFile(resultsChime()));
}

} // namespace kelvane::assetgen
