// SPDX-License-Identifier: MIT
#include "batch/png_export.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/bit_rows.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/screen_modes.h"

namespace batch {
namespace {

// The colours a mode can show; the palette of the PNG has that many entries.
int modeColours(int mode) {
    const pc::ModeInfo* row = pc::findMode(mode);
    return row != nullptr ? row->colours : 16;
}

void appendColour(std::vector<uint8_t>& palette, const pc::Rgb6& c) {
    palette.push_back(pc::widen6(c.red));
    palette.push_back(pc::widen6(c.green));
    palette.push_back(pc::widen6(c.blue));
}

// Text mode: the rendered cells, each pixel the first of the 16 text colours that
// shows as its colour does.
void textImage(const pc::Frame& frame, IndexedImage& image) {
    pc::renderTextColours(frame, image.width, image.height, image.pixels);
    for (size_t i = 0; i < 16; ++i) appendColour(image.palette, frame.palette[i]);
    std::array<uint8_t, 16> first{};
    for (uint8_t i = 0; i < 16; ++i) {
        while (std::memcmp(image.palette.data() + first[i] * 3, image.palette.data() + i * 3, 3) != 0) ++first[i];
    }
    for (uint8_t& p : image.pixels) p = first[p & 15];
}

// The part of the rectangle that is on a screen of width x height: its top left, and
// its size as the image's. False when none of it is.
bool cropOnScreen(int width, int height, int minX, int minY, int maxX, int maxY, int& left, int& top,
                  IndexedImage& image) {
    left = minX < 0 ? 0 : minX, top = minY < 0 ? 0 : minY;
    int right = maxX >= width ? width - 1 : maxX, bottom = maxY >= height ? height - 1 : maxY;
    if (left > right || top > bottom) return false;
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    return true;
}

// The image's palette, the frame's first `colours` entries, and its pixel aspect.
void colourAndShape(const pc::Frame& frame, int colours, IndexedImage& image) {
    for (int c = 0; c < colours; ++c) appendColour(image.palette, frame.palette[static_cast<size_t>(c)]);
    pc::pixelAspect(frame.width, frame.height, image.aspectWidth, image.aspectHeight);
}

}  // namespace

bool pictureImage(const pc::Frame& frame, int minX, int minY, int maxX, int maxY, IndexedImage& image) {
    image = IndexedImage{};
    if (frame.text) {
        textImage(frame, image);
        pc::pixelAspect(image.width, image.height, image.aspectWidth, image.aspectHeight);
        return image.width > 0 && image.height > 0;
    }
    const int width = frame.width, height = frame.height;
    if (width <= 0 || height <= 0 || frame.pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    int x0 = 0, y0 = 0;
    if (!cropOnScreen(width, height, minX, minY, maxX, maxY, x0, y0, image)) return false;
    // Appended row by row, not written over a zeroed picture.
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = frame.pixels.data() + static_cast<size_t>((y0 + y) * width + x0);
        image.pixels.insert(image.pixels.end(), in, in + image.width);
    }
    // The mode's colours are a power of two: all pixels are below it when their bits
    // together are, and only then is the highest worth finding.
    const unsigned bits = base::bitsOf(image.pixels.data(), image.pixels.size());
    int colours = modeColours(frame.mode);
    int highest = static_cast<int>(bits);
    if (bits >= static_cast<unsigned>(colours)) highest = *std::max_element(image.pixels.begin(), image.pixels.end());
    if (highest >= colours) colours = highest + 1;
    colourAndShape(frame, colours, image);
    return true;
}

bool packedPicture(const pc::Frame& facts, int minX, int minY, int maxX, int maxY, IndexedImage& image,
                   std::vector<std::vector<uint8_t>>& rows) {
    image = IndexedImage{};
    rows.clear();
    if (facts.text || facts.width <= 0 || facts.height <= 0) return false;
    int x0 = 0, y0 = 0;
    // The screen's rows are read from a whole byte, at the depth of the mode's colours.
    const int colours = modeColours(facts.mode);
    if (!cropOnScreen(facts.width, facts.height, minX, minY, maxX, maxY, x0, y0, image) || x0 % 8 != 0 ||
        pc::frameRowBits() != pc::pngBitDepth(static_cast<size_t>(colours))) {
        image = IndexedImage{};
        return false;
    }
    rows.resize(static_cast<size_t>(image.height));
    const size_t rowBytes = (static_cast<size_t>(image.width) * static_cast<size_t>(pc::frameRowBits()) + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
        row.resize(rowBytes);
        if (!pc::copyFrameRow(x0, y0 + y, image.width, row.data())) return false;
    }
    colourAndShape(facts, colours, image);
    return true;
}

IndexedImage stretchToFourThirds(const IndexedImage& image, int screenWidth, int screenHeight) {
    IndexedImage out = image;
    out.aspectWidth = out.aspectHeight = 1;
    if (screenWidth <= 0 || screenHeight <= 0 || image.height <= 0) return out;
    // The screen's rows become 3/4 of its width; the picture's rows in proportion.
    long long rows = (2LL * image.height * 3 * screenWidth + 4LL * screenHeight) / (8LL * screenHeight);
    out.height = static_cast<int>(rows < 1 ? 1 : rows);
    const size_t stride = static_cast<size_t>(image.width);
    out.pixels.resize(stride * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // The source row under the middle of the output row.
        int from = static_cast<int>((2LL * y + 1) * image.height / (2LL * out.height));
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * stride,
                    image.pixels.data() + static_cast<size_t>(from) * stride, stride);
    }
    return out;
}

}  // namespace batch
