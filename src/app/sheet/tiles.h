// SPDX-License-Identifier: MIT
// The pieces of a contact sheet: each picture as a 4:3 monitor showed it, shrunk into
// its tile, the tiles laid out in a grid on pages, and labels in the PC's own font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontends/common/rgb_image.h"

namespace sheet {

using pc::RgbImage;

// A PNG of the batch's (the picture at its own pixels, their shape in pHYs) read back
// and stretched as a 4:3 screen showed it: its rows repeated as --save png --aspect
// repeats them, so that the result is what a thumbnail starts from. False when it cannot
// be read.
// The shape of its pixels (aspectWidth:aspectHeight) is given too.
bool readShownPng(const std::string& path, RgbImage& image, uint32_t* aspectWidth = nullptr,
                  uint32_t* aspectHeight = nullptr);

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

// "#rrggbb", "rrggbb" or one of a few names (black, white, grey, navy); false otherwise.
bool parseColour(std::string_view text, Colour& colour);

// How a sheet is laid out: tiles of tileWidth x tileHeight, each with its label lines
// below it in the 8 x fontHeight font, `across` to a row, as many rows as a page of at
// most maxWidth x maxHeight holds (always at least one).
struct Layout {
    int tileWidth = 160;
    int tileHeight = 120;
    int across = 0;  // 0: chosen so that a full page is nearest 4:3 in shape
    int labelLines = 1;
    int fontHeight = 8;
    int maxWidth = 8192;
    int maxHeight = 8192;
    Colour background{0x20, 0x20, 0x20};

    static constexpr int kGap = 8;
    int cellWidth() const { return tileWidth + kGap; }
    int cellHeight() const { return tileHeight + labelLines * fontHeight + kGap + 4; }
};

// `across` and the rows a page holds for `count` tiles; a layout too large for one page
// is across as its width allows.
void settleLayout(Layout& layout, size_t count, int& rowsPerPage);

struct TilePlace {
    size_t page = 0;
    int x = 0, y = 0;  // the top left of the tile's box on its page
};
TilePlace placeOf(const Layout& layout, int rowsPerPage, size_t index);
// The size of a page holding `tiles` tiles.
void pageSize(const Layout& layout, size_t tiles, int& width, int& height);

// Text in the PC's 8x8 or 8x16 CP437 glyphs at (x, y), clipped to `maxChars` characters
// (the last shown as "~" when cut) and to the image. The text is UTF-8 where it can be
// read so, else taken byte for byte.
void drawText(RgbImage& page, int x, int y, std::string_view text, int maxChars, int fontHeight, Colour ink);
// Text broken at blanks into lines of at most maxChars, at most maxLines of them.
std::vector<std::string> wrapText(std::string_view text, size_t maxChars, size_t maxLines);

// The tile's box at (x, y) in black, as the monitor around a picture of another shape,
// and the picture (shrunk to fit it: thumbnail::shrinkToBox) centred in it.
void placeTile(RgbImage& page, int x, int y, const Layout& layout, const RgbImage& tile);
// The box of a picture that failed: why, in the tile.
void placeFailedTile(RgbImage& page, int x, int y, const Layout& layout, std::string_view reason);

// Where a picture's shrunk image lies in its tile's box.
void pictureOffset(const Layout& layout, int width, int height, int& dx, int& dy);

}  // namespace sheet
