/*
 * Makes the shell's fonts and title pictures and hands each to the OutputFolder under a fixed
 * name.
 */
#include "tools/assetgen/ShellContent.h"

#include "tools/assetgen/BitmapFont.h"
#include "tools/assetgen/TitlePictures.h"
#include "tools/assetgen/Typeface.h"

namespace kelvane::assetgen {

void writeFonts(OutputFolder& out) {
    // The small sizes are for status lines and graph labels, where the
    // regular weight reads best; messages, counter and results use bold.
    struct FontFile {
        int size;
        const char* face;
    };
    const FontFile fonts[] = {{16, "DejaVuSans.ttf"}, {18, "DejaVuSans.ttf"}, {24, "DejaVuSans-Bold.ttf"}, {36, "DejaVuSans-Bold.ttf"}};
    for (const FontFile& f : fonts) {
        // Names come from the size alone, so two entries of one size would share their file names.
        // The picture name given to makeBitmapFont and the one written must stay alike.
        const std::string base = "trebuchet" + std::to_string(f.size);
        Typeface face(dejaVuFont(f.face), f.size);
        BitmapFont font = makeBitmapFont(face, fontCharacters(), base + ".png");
        out.writePng(base + ".png", font.picture);
        out.writeFile(base + ".xml", font.xml);
    }
}

void writeTitlePictures(OutputFolder& out) {
    out.writePng("materials/logo.png", makeLogo());
    out.writePng("materials/loading.png", makeLoadingPicture(2));
    out.writePng("materials/loading-sm.png", makeLoadingPicture(1));
    // `sizes` and `pngs` are matched by index, and the count 4 is repeated in the array, the loop
    // and the icoFile call; change them together.
    const int sizes[] = {16, 32, 48, 64};
    std::string pngs[4];
    for (int i = 0; i < 4; ++i) pngs[i] = out.pngBytes(makeIcon(sizes[i]));
    out.writePng("boat.png", makeIcon(64));
    out.writeFile("boat.ico", icoFile(pngs, sizes, 4));
}

} // namespace kelvane::assetgen
