// SPDX-License-Identifier: MIT
#include "loading/indexed_picture.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <tuple>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "loading/palette_tables.h"
#include "loading/quantiser.h"
#include "loading/picture_placement.h"
#include "platform/platform.h"
#include "base/bit_rows.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

constexpr int32_t kReadBlock = 64 * 1024;
// More than 256 colours are reduced for the 256-colour mode, at most its size.
constexpr pc::ModeInfo kReducedMode = *pc::findMode(pc::ScreenMode::Vga320x200x256);

uint8_t OverBlack(uint8_t component, uint8_t alpha) { return static_cast<uint8_t>((component * alpha + 127) / 255); }

uint32_t Packed(const Rgb8& c) { return (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue; }

// Darkest first, by the weights the program's grey levels use, so that colour 0 is the
// background a PC picture usually has; ties in a fixed order.
void SortDarkestFirst(IndexedPicture& picture) {
    size_t n = picture.palette.size();
    std::vector<uint8_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint8_t>(i);
    auto key = [&](uint8_t i) {
        const Rgb8& c = picture.palette[i];
        return std::make_pair(30 * c.red + 59 * c.green + 11 * c.blue, Packed(c));
    };
    std::stable_sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) { return key(a) < key(b); });
    std::array<uint8_t, 256> newIndex{};
    std::vector<Rgb8> sorted(n);
    for (size_t i = 0; i < n; ++i) {
        newIndex[order[i]] = static_cast<uint8_t>(i);
        sorted[i] = picture.palette[order[i]];
    }
    picture.palette = std::move(sorted);
    for (uint8_t& p : picture.pixels) p = newIndex[p];
}

// The colours of the picture when there are at most 256 of them.
bool ExactPalette(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture) {
    std::unordered_map<uint32_t, uint8_t> index;
    index.reserve(512);
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    picture.pixels.assign(count, 0);
    uint32_t last = 0xFFFFFFFF;
    uint8_t lastIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t colour = (uint32_t(rgba[4 * i]) << 16) | (uint32_t(rgba[4 * i + 1]) << 8) | rgba[4 * i + 2];
        if (colour != last) {
            auto [it, added] = index.try_emplace(colour, static_cast<uint8_t>(index.size()));
            if (added) {
                if (index.size() > 256) return false;
                picture.palette.push_back({rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]});
            }
            last = colour;
            lastIndex = it->second;
        }
        picture.pixels[i] = lastIndex;
    }
    return true;
}

// The size a picture larger than the screen takes on it: one factor for both axes, with
// the screen's pixels as a 4:3 monitor shows them and the picture's own as it was drawn,
// so that the picture keeps its shape.
std::pair<int, int> FittedSize(int width, int height, int screenWidth, int screenHeight, double pixelAspect) {
    double aspect = 4.0 * screenHeight / (3.0 * screenWidth);  // a pixel's width over its height
    double k = std::min(screenWidth * aspect / (width * pixelAspect), double(screenHeight) / height);
    int columns = std::clamp(static_cast<int>(RoundHalfAway(width * pixelAspect * k / aspect)), 1, screenWidth);
    int rows = std::clamp(static_cast<int>(RoundHalfAway(height * k)), 1, screenHeight);
    return {columns, rows};
}

// The size a picture takes on the screen of a mode. Square pixels are shown one for one
// (a picture larger than the screen shrunk to fit). A picture drawn on pixels of another
// shape, two or more times wider or taller than the mode's, has its columns or rows
// repeated the whole number of times nearest that, as a PC doubled lines, and is then
// shrunk if it no longer fits.
struct ShownSize {
    int columns, rows;
    bool fitted;  // shrunk to fit the screen
};
ShownSize SizeOnScreen(const IndexedPicture& p, const pc::ModeInfo& screen) {
    int64_t columns = p.width, rows = p.height;
    if (p.pixelAspect != 1.0) {
        const double ratio = p.pixelAspect * 3.0 * screen.width / (4.0 * screen.height);
        if (ratio >= 1.5) columns *= RoundHalfAway(ratio);
        if (ratio <= 1 / 1.5) rows *= RoundHalfAway(1 / ratio);
    }
    if (columns > screen.width || rows > screen.height) {
        auto [fittedColumns, fittedRows] = FittedSize(p.width, p.height, screen.width, screen.height, p.pixelAspect);
        return {fittedColumns, fittedRows, true};
    }
    return {static_cast<int>(columns), static_cast<int>(rows), false};
}

// The first source pixel of each of n cells over length pixels, and the end.
std::vector<int> CellEdges(int length, int n) {
    std::vector<int> edges(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i < edges.size(); ++i) edges[i] = static_cast<int>(int64_t(i) * length / n);
    return edges;
}

// Each pixel of the picture at its new size the one at its cell's centre: indices cannot
// be mixed.
IndexedPicture ResampledIndexed(const IndexedPicture& p, int columns, int rows) {
    const auto across = static_cast<size_t>(columns), from = static_cast<size_t>(p.width);
    IndexedPicture out{columns, rows, p.palette, std::vector<uint8_t>(across * static_cast<size_t>(rows))};
    for (int y = 0; y < rows; ++y) {
        size_t sy = static_cast<size_t>((int64_t(2 * y + 1) * p.height) / (2 * rows));
        for (int x = 0; x < columns; ++x) {
            size_t sx = static_cast<size_t>((int64_t(2 * x + 1) * p.width) / (2 * columns));
            out.pixels[static_cast<size_t>(y) * across + static_cast<size_t>(x)] = p.pixels[sy * from + sx];
        }
    }
    return out;
}

// Each pixel of the smaller picture the mean of its cell, so that the colours are reduced
// from what the screen will show, at its size.
std::vector<uint8_t> ShrunkRgba(int width, int height, const std::vector<uint8_t>& rgba, int columns, int rows) {
    std::vector<int> xs = CellEdges(width, columns), ys = CellEdges(height, rows);
    // The cells' edges and counts are never negative.
    const auto across = static_cast<size_t>(columns), down = static_cast<size_t>(rows);
    const auto from = static_cast<size_t>(width);
    std::vector<uint8_t> out(across * down * 4);
    std::vector<uint32_t> sums(across * 4);
    for (size_t y = 0; y < down; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = ys[y]; sy < ys[y + 1]; ++sy) {
            const uint8_t* row = rgba.data() + static_cast<size_t>(sy) * from * 4;
            for (size_t x = 0; x < across; ++x) {
                uint32_t* s = &sums[x * 4];
                for (int sx = xs[x]; sx < xs[x + 1]; ++sx) {
                    const uint8_t* q = row + static_cast<size_t>(sx) * 4;
                    s[0] += q[0], s[1] += q[1], s[2] += q[2], s[3] += q[3];
                }
            }
        }
        for (size_t x = 0; x < across; ++x) {
            uint32_t n = uint32_t(xs[x + 1] - xs[x]) * uint32_t(ys[y + 1] - ys[y]);
            for (size_t k = 0; k < 4; ++k) out[(y * across + x) * 4 + k] = uint8_t((sums[x * 4 + k] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace

ShowOutcome UnreadablePicture(const std::string& text) {
    pc::beep();
    pc::print(text);
    pc::newLine();
    return Refused(text);
}

ShowOutcome PictureWarning(const std::string& text) {
    pc::beep();
    return Warned(text);
}

bool ReadPictureFile(const std::string& fileName, std::vector<uint8_t>& bytes, ShowOutcome& outcome) {
    bytes.clear();
    pc::FileNumber file = pc::openRead(fileName);
    if (file == 0) return false;  // the open failed and was reported
    int64_t length = pc::fileLength(file);
    if (length == 0) {
        pc::closeFile(file);
        outcome = UnreadablePicture("ERROR: File is zero bytes long ?");
        return false;
    }
    if (length > kMaxPictureFileBytes) {
        pc::closeFile(file);
        outcome = UnreadablePicture("ERROR: File too large for a picture:" + pc::numberText(static_cast<long>(length)) +
                                    " bytes");
        return false;
    }
    bytes.resize(static_cast<size_t>(length));
    size_t got = 0;
    while (got < bytes.size()) {
        int32_t count = static_cast<int32_t>(std::min<size_t>(kReadBlock, bytes.size() - got));
        int32_t read = pc::readBytes(file, bytes.data() + got, count);
        got += static_cast<size_t>(std::max(read, 0));
        if (read < count) break;
    }
    pc::closeFile(file);
    bytes.resize(got);
    if (bytes.empty()) {
        outcome = UnreadablePicture("ERROR: File is zero bytes long ?");
        return false;
    }
    return true;
}

std::optional<size_t> CheckedPictureBytes(int64_t width, int64_t height, int64_t bytesPerPixel) {
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide || bytesPerPixel < 1) {
        return std::nullopt;
    }
    const int64_t pixels = width * height;  // two 15-bit sides: no overflow
    if (pixels > kMaxPicturePixels) return std::nullopt;
    // The count must fit both a size and the signed arithmetic the decoders index with.
    constexpr uint64_t kMostBytes =
        std::min<uint64_t>(std::numeric_limits<size_t>::max(), std::numeric_limits<int64_t>::max());
    if (static_cast<uint64_t>(bytesPerPixel) > kMostBytes / static_cast<uint64_t>(pixels)) return std::nullopt;
    return static_cast<size_t>(pixels * bytesPerPixel);
}

std::optional<size_t> CheckedPictureBytes(int64_t width, int64_t height, int64_t bytesPerPixel, ShowOutcome& outcome) {
    std::optional<size_t> bytes = CheckedPictureBytes(width, height, bytesPerPixel);
    if (bytes) return bytes;
    outcome = UnreadablePicture("ERROR: Picture size" + pc::numberText(static_cast<long>(width)) + " X" +
                                pc::numberText(static_cast<long>(height)) + " is beyond" +
                                pc::numberText(static_cast<long>(kMaxPicturePixels)) + " pixels");
    return std::nullopt;
}

bool IndexedFromRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture,
                     ShowOutcome& outcome, double pixelAspect) {
    picture = IndexedPicture{width, height, {}, {}};
    // A picture with no transparent pixel is its own composition over black: only one
    // with some is copied.
    std::vector<uint8_t> opaque;
    bool seeThrough = false;
    for (size_t i = 3; i < rgba.size() && !seeThrough; i += 4) seeThrough = rgba[i] != 255;
    if (seeThrough) {
        opaque.resize(rgba.size());
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            uint8_t alpha = rgba[i + 3];
            opaque[i] = OverBlack(rgba[i], alpha);
            opaque[i + 1] = OverBlack(rgba[i + 1], alpha);
            opaque[i + 2] = OverBlack(rgba[i + 2], alpha);
            opaque[i + 3] = 255;
        }
    }
    const std::vector<uint8_t>* source = seeThrough ? &opaque : &rgba;
    if (!ExactPalette(width, height, *source, picture)) {
        // More than 256 colours are shown in mode 13: a larger picture is brought to the
        // size it will have there first, which is also far less to reduce.
        if (width > kReducedMode.width || height > kReducedMode.height) {
            auto [columns, rows] = FittedSize(width, height, kReducedMode.width, kReducedMode.height, pixelAspect);
            opaque = ShrunkRgba(width, height, *source, columns, rows);
            source = &opaque;
            // The cells are the pixels now, of the shape the picture has in the mode.
            pixelAspect = pixelAspect * width * rows / (double(height) * columns);
            width = columns, height = rows;
        }
        picture = IndexedPicture{width, height, {}, {}};
        if (!QuantisedRgba(width, height, *source, picture)) {
            outcome = UnreadablePicture("ERROR: Colours could not be reduced to 256");
            return false;
        }
    }
    SortDarkestFirst(picture);
    picture.pixelAspect = pixelAspect;
    return true;
}

namespace {

// The picture at the size it takes on the screen of the mode the picture state is in;
// points at the original when that is its own.
const IndexedPicture& PictureOnScreen(const IndexedPicture& original, IndexedPicture& resampled, bool& larger) {
    const pc::ModeInfo& screen = *pc::findMode(state.picture.screenMode);
    auto [columns, rows, fitted] = SizeOnScreen(original, screen);
    larger = fitted;
    if (columns == original.width && rows == original.height) return original;
    resampled = ResampledIndexed(original, columns, rows);
    return resampled;
}

// The rows of a picture of the size PlacePictureOnScreen placed, drawn in its place
// through the logical window, which it then drops. With stopAtKey, a key pressed while
// drawing stops the drawing (and is consumed).
void DrawPlacedRows(const IndexedPicture& picture, bool stopAtKey) {
    const PictureState& pic = state.picture;
    const int16_t w = Checked16(picture.width), h = Checked16(picture.height);
    // Scaled to fit one way and stretched the other (a panorama), single points would
    // leave gaps between the stretched rows or columns: each pixel then fills its cell up
    // to the next one's, which draws over the shared edge.
    bool stretched = pic.autoScale == 1 && (w < pic.screenWidth || h < pic.screenHeight);
    // Unscaled, the window only turns the screen upside down: each row goes to the
    // screen in one piece, to the same pixels as one point at a time.
    pc::PixelBlock line;
    line.width = w;
    line.height = 1;
    // The y axis points up: the top row of the picture goes to y = maxY.
    for (int row = 0; row < h; ++row) {
        if (stopAtKey && !pc::inkeyWhileWorking().empty()) break;
        const uint8_t* pixels = picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(w);
        int y = pic.maxY - row;
        if (pic.autoScale == 0) {
            line.pixels.assign(pixels, pixels + w);
            pc::putRect(pic.minX, y, line);
        } else {
            pc::drawLogicalRow(pic.minX, y, stretched ? y - 1 : y, pixels, w, stretched);
        }
    }
    pc::clearWindow();
}

ShowOutcome ShowPlaced(const IndexedPicture& picture, bool larger);

// The picture in the mode its colours pick, or the one named (-1: none) where they fit it;
// the mode has at least leastColours colours.
ShowOutcome ShowInMode(const IndexedPicture& original, int16_t namedMode, int leastColours) {
    unsigned bits = base::bitsOf(original.pixels.data(), original.pixels.size());
    if (leastColours > 1) bits |= static_cast<unsigned>(std::min(leastColours, 256) - 1);
    const bool two = bits < 2, sixteen = bits < 16;

    // A picture of a mode's own size and colours is shown in that mode.
    int16_t mode = two       ? pc::ScreenMode::Vga640x480x2
                   : sixteen ? pc::ScreenMode::Vga640x480x16
                             : pc::ScreenMode::Vga320x200x256;
    if (original.width == 640 && original.height == 350 && sixteen) mode = pc::ScreenMode::Ega640x350x16;
    if (original.width == 640 && original.height == 200 && two) mode = pc::ScreenMode::Cga640x200x2;
    const pc::ModeInfo* named = pc::findMode(namedMode);
    if (named != nullptr && named->layout != pc::Layout::Text && bits < static_cast<unsigned>(named->colours)) {
        mode = namedMode;
    }

    StartPicture(mode);
    IndexedPicture resampled;
    bool larger = false;
    const IndexedPicture& picture = PictureOnScreen(original, resampled, larger);
    return ShowPlaced(picture, larger);
}

// The picture at its size on the screen of the mode StartPicture set; larger: it was
// shrunk to fit.
ShowOutcome ShowPlaced(const IndexedPicture& picture, bool larger) {
    PictureState& pic = state.picture;
    int16_t w = Checked16(picture.width);
    int16_t h = Checked16(picture.height);

    pic.newPalette = 1;
    pic.maxColour = static_cast<int16_t>(pic.screenColours - 1);
    pic.paletteScale = 0;
    // Entries the picture does not define are black, so that a grey picture stays grey.
    for (size_t i = 0; i <= static_cast<size_t>(pic.maxColour); ++i) {
        Rgb8 c = i < picture.palette.size() ? picture.palette[i] : Rgb8{};
        pic.paletteRed[i] = static_cast<int16_t>(c.red / 4);
        pic.paletteGreen[i] = static_cast<int16_t>(c.green / 4);
        pic.paletteBlue[i] = static_cast<int16_t>(c.blue / 4);
        pic.paletteScale = std::max({pic.paletteScale, pic.paletteRed[i], pic.paletteGreen[i], pic.paletteBlue[i]});
    }

    ShowOutcome outcome = PlacePictureOnScreen(w, h);
    if (larger) outcome = Noted("INFO: Auto scale set to accommodate large picture");
    DrawPlacedRows(picture, true);
    return outcome;
}

}  // namespace

ShowOutcome ShowIndexedPicture(const IndexedPicture& original) { return ShowInMode(original, -1, 0); }

ShowOutcome ShowIndexedPicture(const IndexedPicture& original, int16_t namedMode) {
    return ShowInMode(original, namedMode, 0);
}

ShowOutcome ShowIndexedPictureOfColours(const IndexedPicture& original, int leastColours) {
    return ShowInMode(original, -1, leastColours);
}

void RedrawIndexedPicture(const IndexedPicture& original) {
    const PictureState& pic = state.picture;
    IndexedPicture resampled;
    bool larger = false;
    const IndexedPicture& picture = PictureOnScreen(original, resampled, larger);
    for (int i = 0; i <= pic.maxColour; ++i) {
        const auto at = static_cast<size_t>(i);
        Rgb8 c = at < picture.palette.size() ? picture.palette[at] : Rgb8{};
        pc::setPaletteEntry(i, (c.blue / 4) * 65536L + (c.green / 4) * 256L + c.red / 4);
    }
    if (pic.autoScale) {
        pc::setWindow(pic.minX, pic.minY, pic.maxX == pic.minX ? pic.maxX + 1 : pic.maxX,
                      pic.maxY == pic.minY ? pic.maxY + 1 : pic.maxY);
    } else {
        pc::setWindow(0, 0, pic.screenWidth - 1, pic.screenHeight - 1);
    }
    DrawPlacedRows(picture, false);
}

namespace {

// The mode ShowIndexedPicture takes for a picture of these bits or'ed, larger than the
// modes it could name by their size.
int16_t ModeOfBits(unsigned bits) {
    return bits < 2    ? pc::ScreenMode::Vga640x480x2
           : bits < 16 ? pc::ScreenMode::Vga640x480x16
                       : pc::ScreenMode::Vga320x200x256;
}

void StartGrid(ShrinkingPicture::Grid& g, int width, int height, const pc::ModeInfo& screen) {
    std::tie(g.columns, g.rows) = FittedSize(width, height, screen.width, screen.height, 1.0);
    g.columnOf.assign(static_cast<size_t>(width), -1);
    g.rowOf.assign(static_cast<size_t>(height), -1);
    // The source pixel at each cell's centre, as ResampledIndexed takes it.
    for (int x = 0; x < g.columns; ++x) {
        g.columnOf[static_cast<size_t>((int64_t(2 * x + 1) * width) / (2 * g.columns))] = x;
    }
    for (int y = 0; y < g.rows; ++y) g.rowOf[static_cast<size_t>((int64_t(2 * y + 1) * height) / (2 * g.rows))] = y;
    g.samples.assign(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows), 0);
}

// The sampled pixels of a grid as a picture of indices.
IndexedPicture GridPicture(const ShrinkingPicture::Grid& g, const std::vector<Rgb8>& palette,
                           const std::vector<uint32_t>& colours) {
    IndexedPicture out{g.columns, g.rows, palette, std::vector<uint8_t>(g.samples.size())};
    std::unordered_map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < colours.size(); ++i) index.emplace(colours[i], static_cast<uint8_t>(i));
    for (size_t i = 0; i < g.samples.size(); ++i) {
        out.pixels[i] = static_cast<uint8_t>(colours.empty() ? g.samples[i] : index[g.samples[i]]);
    }
    return out;
}

}  // namespace

bool CheckedShrunkPicture(int64_t width, int64_t height, ShowOutcome& outcome) {
    if (width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxShrunkPixels) {
        return true;
    }
    outcome = UnreadablePicture("ERROR: Picture size" + pc::numberText(static_cast<long>(width)) + " X" +
                                pc::numberText(static_cast<long>(height)) + " is beyond" +
                                pc::numberText(static_cast<long>(kMaxShrunkPixels)) + " pixels");
    return false;
}

bool ShrunkOnLoad(int64_t width, int64_t height) { return width * height > kShrunkOnLoadFrom; }

void StartShrinking(int width, int height, bool indexed, ShrinkingPicture& s, uint8_t background) {
    s = ShrinkingPicture{};
    s.width = width, s.height = height, s.indexed = indexed;
    s.background = indexed ? background : 0;
    std::tie(s.columns, s.rows) = FittedSize(width, height, kReducedMode.width, kReducedMode.height, 1.0);
    s.cellX.resize(static_cast<size_t>(width));
    s.cellY.resize(static_cast<size_t>(height));
    std::vector<int> xs = CellEdges(width, s.columns), ys = CellEdges(height, s.rows);
    for (int c = 0; c < s.columns; ++c) {
        for (int x = xs[static_cast<size_t>(c)]; x < xs[static_cast<size_t>(c) + 1]; ++x)
            s.cellX[static_cast<size_t>(x)] = c;
    }
    for (int r = 0; r < s.rows; ++r) {
        for (int y = ys[static_cast<size_t>(r)]; y < ys[static_cast<size_t>(r) + 1]; ++y)
            s.cellY[static_cast<size_t>(y)] = r;
    }
    if (!indexed) s.sums.assign(static_cast<size_t>(s.columns) * static_cast<size_t>(s.rows) * 4, 0);
    StartGrid(s.grids[0], width, height, *pc::findMode(pc::ScreenMode::Vga640x480x16));
    StartGrid(s.grids[1], width, height, kReducedMode);
    for (ShrinkingPicture::Grid& g : s.grids) std::fill(g.samples.begin(), g.samples.end(), s.background);
    s.colours.reserve(257);
}

void ShrinkRow(ShrinkingPicture& s, int y, int x0, int step, const uint8_t* pixels, int count) {
    if (y < 0 || y >= s.height || count <= 0) return;
    const auto row = static_cast<size_t>(y);
    const int32_t sampled[2] = {s.grids[0].rowOf[row], s.grids[1].rowOf[row]};
    uint32_t* samples[2] = {nullptr, nullptr};
    for (size_t g = 0; g < 2; ++g) {
        if (sampled[g] >= 0) {
            samples[g] =
                s.grids[g].samples.data() + static_cast<size_t>(sampled[g]) * static_cast<size_t>(s.grids[g].columns);
        }
    }
    int x = x0;
    if (s.indexed) {
        for (int i = 0; i < count && x < s.width; ++i, x += step) {
            const uint8_t p = pixels[i];
            s.bits |= p;
            for (size_t g = 0; g < 2; ++g) {
                if (samples[g] == nullptr) continue;
                const int32_t c = s.grids[g].columnOf[static_cast<size_t>(x)];
                if (c >= 0) samples[g][c] = p;
            }
            ++s.given;
        }
        return;
    }
    uint32_t* cells = s.sums.data() + static_cast<size_t>(s.cellY[row]) * static_cast<size_t>(s.columns) * 4;
    for (int i = 0; i < count && x < s.width; ++i, x += step) {
        const uint8_t* q = pixels + 4 * static_cast<size_t>(i);
        const uint8_t alpha = q[3];
        const uint8_t r = alpha == 255 ? q[0] : OverBlack(q[0], alpha);
        const uint8_t gr = alpha == 255 ? q[1] : OverBlack(q[1], alpha);
        const uint8_t b = alpha == 255 ? q[2] : OverBlack(q[2], alpha);
        const uint32_t colour = (uint32_t(r) << 16) | (uint32_t(gr) << 8) | b;
        if (colour != s.lastColour && !s.manyColours) {
            if (std::find(s.colours.begin(), s.colours.end(), colour) == s.colours.end()) {
                s.colours.push_back(colour);
                s.manyColours = s.colours.size() > 256;
            }
            s.lastColour = colour;
        }
        uint32_t* sum = cells + static_cast<size_t>(s.cellX[static_cast<size_t>(x)]) * 4;
        sum[0] += r, sum[1] += gr, sum[2] += b, sum[3] += 255;
        for (size_t g = 0; g < 2; ++g) {
            if (samples[g] == nullptr) continue;
            const int32_t c = s.grids[g].columnOf[static_cast<size_t>(x)];
            if (c >= 0) samples[g][c] = colour;
        }
        ++s.given;
    }
}

ShowOutcome ShowShrunkPicture(ShrinkingPicture& s) {
    // Pixels never given are zeros: black, index 0.
    if (s.given < int64_t(s.width) * s.height && !s.manyColours && !s.indexed &&
        std::find(s.colours.begin(), s.colours.end(), 0u) == s.colours.end()) {
        s.colours.push_back(0);
        s.manyColours = s.colours.size() > 256;
    }
    if (s.indexed && s.given < int64_t(s.width) * s.height) s.bits |= s.background;
    if (s.indexed || !s.manyColours) {
        std::vector<uint32_t> order;
        std::vector<Rgb8> palette = s.palette;
        unsigned bits = s.bits;
        if (!s.indexed) {
            // The exact palette, darkest first as SortDarkestFirst leaves it.
            order = s.colours;
            auto key = [](uint32_t c) {
                return std::make_pair(30 * int(c >> 16) + 59 * int((c >> 8) & 0xFF) + 11 * int(c & 0xFF), c);
            };
            std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
            palette.clear();
            for (uint32_t c : order) palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
            bits = 0;
            for (size_t i = 0; i < order.size(); ++i) bits |= static_cast<unsigned>(i);
        }
        const int16_t mode = ModeOfBits(bits);
        const ShrinkingPicture::Grid& grid = s.grids[mode == pc::ScreenMode::Vga320x200x256 ? 1 : 0];
        StartPicture(mode);
        return ShowPlaced(GridPicture(grid, palette, order), true);
    }
    // More than 256 colours: the mean of each cell, reduced.
    std::vector<int> xs = CellEdges(s.width, s.columns), ys = CellEdges(s.height, s.rows);
    std::vector<uint8_t> shrunk(s.sums.size());
    for (size_t y = 0; y < static_cast<size_t>(s.rows); ++y) {
        for (size_t x = 0; x < static_cast<size_t>(s.columns); ++x) {
            uint32_t n = uint32_t(xs[x + 1] - xs[x]) * uint32_t(ys[y + 1] - ys[y]);
            const size_t at = (y * static_cast<size_t>(s.columns) + x) * 4;
            for (size_t k = 0; k < 4; ++k) shrunk[at + k] = uint8_t((s.sums[at + k] + n / 2) / n);
        }
    }
    std::vector<uint32_t>().swap(s.sums);  // assigning {} would keep its memory
    const double pixelAspect = double(s.width) * s.rows / (double(s.height) * s.columns);
    IndexedPicture picture{s.columns, s.rows, {}, {}};
    if (!QuantisedRgba(s.columns, s.rows, shrunk, picture)) {
        return UnreadablePicture("ERROR: Colours could not be reduced to 256");
    }
    SortDarkestFirst(picture);
    picture.pixelAspect = pixelAspect;
    return ShowIndexedPicture(picture);
}
