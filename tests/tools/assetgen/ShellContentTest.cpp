/*
 * Checks that the fonts, title pictures and window icon in the game folder load through the engine
 * and suit their use on screen. Font tests run once for each table row and compare the engine's
 * measurements with a FreeType face of the same size. Picture tests look at alpha values, and the
 * icon test takes the container apart by hand before giving each embedded picture to the engine's
 * decoder.
 */
#include "GameFolder.h"

#include "tools/assetgen/Typeface.h"

#include <fstream>
#include <iterator>

using namespace irr;

namespace {

struct FontCase {
    const char* file;
    int pixelSize;
    const char* face;
};

// Each file is paired with the face and size its widths must match: regular at 16 and 18 pixels,
// bold at 24 and 36.
const FontCase kFonts[] = {
    {"trebuchet16.xml", 16, "DejaVuSans.ttf"},
    {"trebuchet18.xml", 18, "DejaVuSans.ttf"},
    {"trebuchet24.xml", 24, "DejaVuSans-Bold.ttf"},
    {"trebuchet36.xml", 36, "DejaVuSans-Bold.ttf"},
};

// The alpha of a picture's pixel, whatever its colour format.
u32 alphaAt(video::IImage* image, u32 x, u32 y) { return image->getPixel(x, y).getAlpha(); }

} // namespace

class FontFiles : public GameFolder, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontFiles, LoadThroughTheGuiAndAdvanceLikeTheFace) {
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont(GetParam().file);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->getType(), gui::EGFT_BITMAP);
    // The engine must move the pen exactly as FreeType does, or text
    // measured for centring would be drawn off centre.
    kelvane::assetgen::Typeface face(kelvane::assetgen::dejaVuFont(GetParam().face), GetParam().pixelSize);
    // Copying code point by code point into wide characters works because each one here is below
    // 0x100, accented letters included.
    const std::u32string sample = U"Kelvane: Jöhr 42, Ærø & Wij!";
    const std::wstring wide(sample.begin(), sample.end());
    EXPECT_EQ(font->getDimension(wide.c_str()).Width, static_cast<u32>(face.textWidth(sample)));
    EXPECT_EQ(font->getDimension(L"Ag").Height, static_cast<u32>(face.lineHeight()));
}

TEST_P(FontFiles, KnowLatinOneLetters) {
    auto* font = static_cast<gui::IGUIFontBitmap*>(device->getGUIEnvironment()->getFont(GetParam().file));
    ASSERT_NE(font, nullptr);
    // An unknown character falls back to the space's sprite.
    const u32 fallback = font->getSpriteNoFromChar(L"\u263A");
    // The list reaches ~, the end of printable ASCII, and U+00FF, the end of Latin-1, so a set cut
    // short shows up.
    for (const wchar_t* c : {L"A", L"z", L"~", L"\u00E9", L"\u00C4", L"\u00DF", L"\u00FF", L"\u00A9"})
        EXPECT_NE(font->getSpriteNoFromChar(c), fallback) << static_cast<int>(c[0]);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, FontFiles, ::testing::ValuesIn(kFonts));

class TitlePictures : public GameFolder, public ::testing::WithParamInterface<const char*> {};

TEST_P(TitlePictures, LoadWithTransparentSurround) {
    video::IImage* image = loadImage(GetParam());
    ASSERT_NE(image, nullptr);
    const auto size = image->getDimension();
    EXPECT_GE(size.Width, 16u);
    // Drawn over the black screen with their alpha: the corners must be
    // see-through and the middle must show something.
    EXPECT_EQ(alphaAt(image, 0, 0), 0u);
    EXPECT_EQ(alphaAt(image, size.Width - 1, size.Height - 1), 0u);
    u32 opaque = 0;
    for (u32 y = 0; y < size.Height; ++y)
        for (u32 x = 0; x < size.Width; ++x) opaque += alphaAt(image, x, y) == 255;
    // Half-transparent pixels do not count: a 200 by 50 picture needs at least 1001 fully opaque
    // ones.
    EXPECT_GT(opaque, size.Width * size.Height / 10);
    image->drop();
}

INSTANTIATE_TEST_SUITE_P(Pictures, TitlePictures,
                         ::testing::Values("materials/logo.png", "materials/loading.png", "materials/loading-sm.png"));

TEST_F(GameFolder, WindowIconFileHoldsPicturesOfEachSize) {
    std::ifstream in(std::string(KELVANE_GAME_DIR) + "/boat.ico", std::ios::binary);
    const std::string ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(ico.size(), 6u);
    // Little-endian: bytes 2C 01 give 300. Without the unsigned casts a byte of 0x80 or more could
    // turn negative and fill the upper bits.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(ico[at]) | (static_cast<unsigned char>(ico[at + 1]) << 8)); };
    auto u32le = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    ASSERT_EQ(u16(2), 1u);
    const unsigned count = u16(4);
    ASSERT_GE(count, 3u);
    for (unsigned i = 0; i < count; ++i) {
        // Entries of 16 bytes follow the 6-byte header, so the third starts at 38; its picture's
        // size and offset sit 8 and 12 bytes in.
        const std::size_t entry = 6 + 16 * i;
        const unsigned side = static_cast<unsigned char>(ico[entry]);
        const unsigned bytes = u32le(entry + 8), offset = u32le(entry + 12);
        ASSERT_LE(static_cast<std::size_t>(offset) + bytes, ico.size());
        // The bytes stay owned by ico, which outlives the file; the invented name supplies a .png
        // extension for the engine's choice of loader.
        io::IReadFile* file = files->createMemoryReadFile(const_cast<char*>(ico.data() + offset), static_cast<s32>(bytes), "icon.png");
        video::IImage* image = driver->createImageFromFile(file);
        file->drop();
        ASSERT_NE(image, nullptr) << "entry " << i;
        EXPECT_EQ(image->getDimension().Width, side);
        EXPECT_EQ(image->getDimension().Height, side);
        image->drop();
    }
    video::IImage* png = loadImage("boat.png");
    ASSERT_NE(png, nullptr);
    png->drop();
}
