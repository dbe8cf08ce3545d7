/*
 * Paints the picture buttons' 16 x 16 glyphs pixel by pixel from text pictures, one letter per
 * pixel. PictureOf picks the rows for a Glyph, PaletteColour turns each letter into a colour, and
 * DrawGlyph sets every non-transparent pixel, passing the colour through Greyed when the button is
 * disabled.
 */
#include "desktop/Glyphs.h"

namespace {

using Picture = const char* const[kGlyphSize];

// One letter per pixel; '.' is transparent.
COLORREF PaletteColour(char c) {
    // Each letter maps to one fixed colour. Any letter not listed here falls to the default and is
    // drawn magenta.
    switch (c) {
        case 'k': return RGB(0x40, 0x40, 0x40);  // outline
        case 'w': return RGB(0xFF, 0xFF, 0xFF);
        case 's': return RGB(0x98, 0x98, 0x98);  // text lines
        case 'r': return RGB(0xD0, 0x20, 0x20);
        case 'y': return RGB(0xF2, 0xC6, 0x3C);  // folder
        case 'Y': return RGB(0xFF, 0xE9, 0x9A);
        case 'o': return RGB(0xB8, 0x86, 0x14);
        case 'g': return RGB(0x34, 0xA8, 0x34);  // green
        case 'l': return RGB(0x8C, 0xDC, 0x8C);
        case 'G': return RGB(0x12, 0x64, 0x12);
        case 'b': return RGB(0x2A, 0x64, 0xC8);  // blue
        case 'B': return RGB(0x12, 0x32, 0x82);
        case 'm': return RGB(0xA8, 0xB4, 0xC2);  // steel
        case 'N': return RGB(0x46, 0x50, 0x5C);
        default: return RGB(0xFF, 0x00, 0xFF);
    }
}

// Each picture is kGlyphSize rows of kGlyphSize letters. DrawGlyph reads every row up to that
// width, so a shorter row would be read past its end.
constexpr Picture kFolder = {
    "................",
    "................",
    "................",
    ".kkkkk..........",
    "kYYYYYk.........",
    "kYyyyyykkkkkkkk.",
    "kYyyyyyyyyyyyyyk",
    "kYyyyyyyyyyyyyyk",
    "kYyyyyyyyyyyyyyk",
    "kYyyyyyyyyyyyyyk",
    "kYyyyyyyyyyyyyyk",
    "kYyyyyyyyyyyyyyk",
    "kooooooooooooook",
    "kkkkkkkkkkkkkkkk",
    "................",
    "................",
};

// A page of lines, one of them struck out.
constexpr Picture kEditList = {
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwwwwwwwkwk...",
    "..kwsssswwkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwssssssswwk..",
    "..kwwwwwwwwwwk..",
    "..kwrrrrrrrrwk..",
    "..kwwwwwwwwwwk..",
    "..kwssssssswwk..",
    "..kwwwwwwwwwwk..",
    "..kwsssssswwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
};

constexpr Picture kSettings = {
    "................",
    "......NNNN......",
    "..NN..NmmN..NN..",
    ".NmmNNmmmmNNmmN.",
    ".NmmmmmmmmmmmmN.",
    "..NmmmmNNmmmmN..",
    "NNNmmmN..NmmmNNN",
    "NmmmmN....NmmmmN",
    "NmmmmN....NmmmmN",
    "NNNmmmN..NmmmNNN",
    "..NmmmmNNmmmmN..",
    ".NmmmmmmmmmmmmN.",
    ".NmmNNmmmmNNmmN.",
    "..NN..NmmN..NN..",
    "......NNNN......",
    "................",
};

constexpr Picture kStart = {
    "................",
    "....G...........",
    "....GG..........",
    "....GlG.........",
    "....GlgG........",
    "....GlggG.......",
    "....GlgggG......",
    "....GlggggG.....",
    "....GlggggG.....",
    "....GlgggG......",
    "....GlggG.......",
    "....GlgG........",
    "....GlG.........",
    "....GG..........",
    "....G...........",
    "................",
};

constexpr Picture kHelp = {
    ".....BBBBBB.....",
    "...BBbbbbbbBB...",
    "..BbbbwwwwbbbB..",
    ".BbbbwwbbwwbbbB.",
    ".BbbbwwbbwwbbbB.",
    "BbbbbbbbbwwbbbbB",
    "BbbbbbbbwwbbbbbB",
    "BbbbbbbwwbbbbbbB",
    "BbbbbbbwwbbbbbbB",
    "BbbbbbbbbbbbbbbB",
    ".BbbbbbwwbbbbbB.",
    ".BbbbbbwwbbbbbB.",
    "..BbbbbbbbbbbB..",
    "...BBbbbbbbBB...",
    ".....BBBBBB.....",
    "................",
};

constexpr Picture kOk = {
    "................",
    "................",
    "................",
    "............GG..",
    "...........GggG.",
    "..........GgggG.",
    ".........GgggG..",
    "..GG....GgggG...",
    ".GggG..GgggG....",
    ".GgggGGgggG.....",
    "..GgggggggG.....",
    "...GgggggG......",
    "....GgggG.......",
    ".....GgG........",
    "......G.........",
    "................",
};

// Glyph::None, and any value not listed here, yields nullptr, and DrawGlyph then draws nothing.
const char* const* PictureOf(Glyph glyph) {
    switch (glyph) {
        case Glyph::Folder: return kFolder;
        case Glyph::EditList: return kEditList;
        case Glyph::Settings: return kSettings;
        case Glyph::Start: return kStart;
        case Glyph::Help: return kHelp;
        case Glyph::Ok: return kOk;
        case Glyph::None: break;
    }
    return nullptr;
}

// A disabled button's glyph: its brightness, pale.
COLORREF Greyed(COLORREF colour) {
    // Weights of 30, 59 and 11 per cent give the usual perceived brightness, from 0 to 255. For
    // example, the outline colour (64, 64, 64) gives a luma of 64.
    const int luma = (GetRValue(colour) * 30 + GetGValue(colour) * 59 + GetBValue(colour) * 11) / 100;
    // Halving the luma and adding 128 keeps every grey between 128 and 255. White stays 255, and
    // the outline's luma of 64 becomes 160, so a disabled glyph is always pale.
    const auto grey = static_cast<BYTE>(128 + luma / 2);
    return RGB(grey, grey, grey);
}

}  // namespace

void DrawGlyph(HDC dc, Glyph glyph, int left, int top, bool enabled) {
    const char* const* picture = PictureOf(glyph);
    // An empty picture leaves the button's face as it is.
    if (!picture) return;
    for (int y = 0; y < kGlyphSize; ++y) {
        for (int x = 0; x < kGlyphSize; ++x) {
            const char c = picture[y][x];
            // Transparent pixels are skipped, so the button face already painted shows through.
            if (c == '.') continue;
            const COLORREF colour = PaletteColour(c);
            // This is one SetPixelV call per opaque pixel, at most 256 for a glyph.
            SetPixelV(dc, left + x, top + y, enabled ? colour : Greyed(colour));
        }
    }
}
