// SPDX-License-Identifier: MIT
// What the PNG, GIF and JPEG readers share: the file read whole through the file
// services, the decoded picture brought down to at most 256 colours, and that picture
// shown as an indexed BMP of it would be shown (mode by colour count, the palette in the
// working tables and the hardware, centred, scaled to fit when larger than the screen).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "loading/reader_outcome.h"
#include "loading/indexed_picture_type.h"

// Bounds of a picture the readers decode. The width and height must fit the 16-bit
// picture rectangle; the pixel count bounds the memory (4 bytes a pixel before the
// colours are reduced), whatever a header claims.
constexpr int32_t kMaxPictureSide = 32767;
constexpr int64_t kMaxPicturePixels = 4096 * 4096;
// The PNG and JPEG readers shrink a picture of more pixels than kShrunkOnLoadFrom as its
// rows are decoded, never holding it whole, and so read pictures of up to
// kMaxShrunkPixels; a JPEG beyond kMaxPicturePixels is decoded at the scale the screen
// needs.
constexpr int64_t kShrunkOnLoadFrom = 2048 * 2048;
constexpr int64_t kMaxShrunkPixels = 256LL * 1024 * 1024;
// Files are read whole; nothing this size is a picture of the sizes above.
constexpr int64_t kMaxPictureFileBytes = 64 * 1024 * 1024;

// The whole file in bytes. False when there is nothing to decode (the file is empty,
// missing or too large, or could not be opened); outcome is then what the reader gives.
bool ReadPictureFile(const std::string& fileName, std::vector<uint8_t>& bytes, ShowOutcome& outcome);

// A failure that leaves nothing to show: a beep and the text on a line of the current
// (text) screen; the refusal with that text.
ShowOutcome UnreadablePicture(const std::string& text);
// A problem met on the way, after which the picture is still shown: a beep; the warning
// with that text.
ShowOutcome PictureWarning(const std::string& text);

// The bytes a decoded picture of width x height pixels takes at bytesPerPixel bytes a
// pixel, to size its memory by; none when a side is not positive or is too long, the
// pixels are too many (the bounds above), bytesPerPixel is not positive or the count
// would not fit a size. Every decoder asks before it allocates a picture from a header.
std::optional<size_t> CheckedPictureBytes(int64_t width, int64_t height, int64_t bytesPerPixel);
// The same; a size refused is then the reader's refusal, in outcome (a beep and the
// message on the screen).
std::optional<size_t> CheckedPictureBytes(int64_t width, int64_t height, int64_t bytesPerPixel, ShowOutcome& outcome);

// Bounds of a picture shrunk on load, as CheckedPictureBytes bounds one decoded whole:
// false, with the refusal in outcome, when a side is not positive or too long or the
// pixels are more than kMaxShrunkPixels.
bool CheckedShrunkPicture(int64_t width, int64_t height, ShowOutcome& outcome);

// A picture taken row by row into what showing it needs: the mean of each cell of its
// size in the 256-colour mode, each colour it holds while there are at most 256, and the
// pixels at the centres of the cells of its size in the 2- and 16-colour modes and in the
// 256-colour mode. What is shown is then what IndexedFromRgba (for RGBA) and
// ShowIndexedPicture give for the whole picture. RGBA pixels never given are zeros.
struct ShrinkingPicture {
    struct Grid {
        int columns = 0, rows = 0;
        std::vector<int32_t> columnOf, rowOf;  // the cell a source column or row is sampled for, or -1
        std::vector<uint32_t> samples;         // packed RGB, or indices
    };
    int width = 0, height = 0;
    bool indexed = false;       // rows of palette indices, else RGBA
    std::vector<Rgb8> palette;  // indexed: the colours of the indices
    int columns = 0, rows = 0;  // the 256-colour mode's size
    std::vector<int32_t> cellX, cellY;
    std::vector<uint32_t> sums;     // RGBA sums over each cell
    std::array<Grid, 2> grids;      // the 640 x 480 modes, the 256-colour mode
    std::vector<uint32_t> colours;  // the colours met while at most 256
    bool manyColours = false;
    uint32_t lastColour = 0xFFFFFFFF;
    unsigned bits = 0;       // indexed: every index in use or'ed
    int64_t given = 0;       // pixels given
    uint8_t background = 0;  // indexed: what the pixels never given are
};
// True when the readers shrink a picture of that size on load.
bool ShrunkOnLoad(int64_t width, int64_t height);
// Ready for rows of a picture of that size (within the bounds above); indexed, the
// pixels never given are background.
void StartShrinking(int width, int height, bool indexed, ShrinkingPicture& s, uint8_t background = 0);
// count pixels of source row y, at columns x0, x0 + step, ...: 4 bytes each (RGBA) or one
// index each.
void ShrinkRow(ShrinkingPicture& s, int y, int x0, int step, const uint8_t* pixels, int count);
// Shows the picture as ShowIndexedPicture shows it; the refusal when the colours could not
// be reduced.
ShowOutcome ShowShrunkPicture(ShrinkingPicture& s);

// An RGBA picture (8 bits a component, top row first) composed over black. At most 256
// different colours give an exact palette, darkest first; more are reduced to 256 by a
// dithering quantiser, a picture larger than the 256-colour screen first shrunk to its
// size there, keeping the shape its pixels (pixelAspect, a pixel's width over its height)
// give it. False, with the refusal in outcome, when the quantiser fails.
bool IndexedFromRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture,
                     ShowOutcome& outcome, double pixelAspect = 1.0);

// A decoded picture (its width, height, palette and pixels, and whether the pixels are
// indices into the palette or RGBA) shown: indices as they are, RGBA first reduced to a
// palette by IndexedFromRgba. The outcome of showing it, or the quantiser's refusal.
template <typename Decoded>
ShowOutcome ShowDecodedPicture(Decoded& decoded);

// Shows the picture: up to 2 colours (highest index in use + 1) in screen mode 11, up to
// 16 in mode 12, otherwise mode 13; sets PictureState as the BMP reader does. A picture
// of pixels that are not square keeps their shape on the mode's. A key pressed while
// drawing stops the drawing (and is consumed). The outcome notes a picture scaled to fit.
ShowOutcome ShowIndexedPicture(const IndexedPicture& picture);
// The same in the screen mode a picture's header names (pc::ScreenMode), where its
// colours fit that mode's; -1 or a mode too small for them: as above.
ShowOutcome ShowIndexedPicture(const IndexedPicture& picture, int16_t namedMode);
// The same in a mode of at least leastColours colours, whatever the pixels use now (a
// palette that cycles brings its other entries into view).
ShowOutcome ShowIndexedPictureOfColours(const IndexedPicture& picture, int leastColours);
// A picture of the size and palette length of the one ShowIndexedPicture showed last (a
// later frame of it) drawn in its place, its palette into the hardware: the picture
// state keeps the first one's.
void RedrawIndexedPicture(const IndexedPicture& picture);

template <typename Decoded>
ShowOutcome ShowDecodedPicture(Decoded& decoded) {
    IndexedPicture picture;
    ShowOutcome outcome;
    if (decoded.indexed) {
        picture = IndexedPicture{decoded.width, decoded.height, std::move(decoded.palette), std::move(decoded.pixels)};
    } else if (!IndexedFromRgba(decoded.width, decoded.height, decoded.pixels, picture, outcome)) {
        return outcome;
    }
    return ShowIndexedPicture(picture);
}
