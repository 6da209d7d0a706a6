// SPDX-License-Identifier: MIT
#include "platform/frontends/screenshot.h"

#include <png.h>

#include <array>
#include <cstring>

#include "platform/pc/fonts.h"

namespace pc {
namespace {

using Palette8 = std::array<std::array<uint8_t, 3>, 256>;

// Done once for each frame, so that drawing a pixel is only a lookup and a copy of three bytes.
Palette8 widenPalette(const Frame& frame) {
    Palette8 out{};
    for (size_t i = 0; i < out.size(); ++i) {
        const Rgb6& c = frame.palette[i];
        out[i] = {widen6(c.red), widen6(c.green), widen6(c.blue)};
    }
    return out;
}

// A frame from anywhere is trusted for nothing: sizes are clamped and short buffers
// read as zeros.
constexpr int kMaxSide = 4096;

int clampSide(int v, int most) { return v < 0 ? 0 : v > most ? most : v; }

// Expects the image to be sized already. Palette indexes are bytes and the palette has 256
// entries, so no index needs a test.
void renderGraphics(const Frame& frame, const Palette8& colours, RgbImage& image) {
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    size_t available = frame.pixels.size() < count ? frame.pixels.size() : count;
    uint8_t* out = image.rgb.data();
    const uint8_t* in = frame.pixels.data();
    for (size_t i = 0; i < available; ++i, out += 3) std::memcpy(out, colours[in[i]].data(), 3);
    // Pixels the frame lacks get colour 0. They must be written because a reused image still holds
    // the previous picture there.
    for (size_t i = available; i < count; ++i, out += 3) std::memcpy(out, colours[0].data(), 3);
}

// Draws each cell from its 8x16 glyph. The image must already measure whole cells, since the
// columns and rows are counted from its size.
void renderText(const Frame& frame, const Palette8& colours, RgbImage& image) {
    const int columns = image.width / 8, rows = image.height / 16;
    const size_t sourceStride = static_cast<size_t>(frame.width);  // rows of the frame, even when clamped
    const size_t stride = static_cast<size_t>(image.width) * 3;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Cells are found by the frame's own width: in an 80-column frame, row 1 column 2 is
            // cell 82. A cell past the end of either buffer reads as character 0 or attribute 0.
            size_t cell = static_cast<size_t>(row) * sourceStride + static_cast<size_t>(column);
            uint8_t code = cell < frame.characters.size() ? frame.characters[cell] : 0;
            uint8_t attribute = cell < frame.attributes.size() ? frame.attributes[cell] : 0;
            // Attribute: bits 0-3 foreground, 4-6 background, 7 blink or bright background.
            int background = frame.blinkEnabled ? (attribute >> 4) & 7 : attribute >> 4;
            // Attribute 0x9F has foreground 15; its background is 1 when blinking is enabled and 9
            // when it is not.
            const uint8_t* fg = colours[attribute & 15].data();
            const uint8_t* bg = colours[background].data();
            uint8_t* top = image.rgb.data() + static_cast<size_t>(row) * 16 * stride + static_cast<size_t>(column) * 8 * 3;
            for (int y = 0; y < 16; ++y) {
                uint8_t bits = kFont8x16[code][y];
                uint8_t* out = top + static_cast<size_t>(y) * stride;
                // The highest bit of a glyph row is its leftmost dot.
                for (int x = 0; x < 8; ++x, out += 3) std::memcpy(out, (bits & (0x80 >> x)) ? fg : bg, 3);
            }
        }
    }
}

}  // namespace

void renderFrame(const Frame& frame, RgbImage& image) {
    const Palette8 colours = widenPalette(frame);
    if (frame.text) {
        // The limit is divided by the cell size first, giving at most 512 columns and 256 rows, so
        // the image stays within 4096 pixels a side. 80x25 becomes 640x400.
        image.width = clampSide(frame.width, kMaxSide / 8) * 8;
        image.height = clampSide(frame.height, kMaxSide / 16) * 16;
    } else {
        image.width = clampSide(frame.width, kMaxSide);
        image.height = clampSide(frame.height, kMaxSide);
    }
    // Has to follow the clamping and precede the drawing, as both renderers write through pointers
    // over the full size. The clamped sides keep this to 4096 * 4096 * 3 bytes at most.
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    if (frame.text) {
        renderText(frame, colours, image);
    } else {
        renderGraphics(frame, colours, image);
    }
}

RgbImage renderFrame(const Frame& frame) {
    RgbImage image;
    renderFrame(frame, image);
    return image;
}

bool writePng(const RgbImage& image, const std::string& path) {
    // libpng gets only a pointer and the dimensions, so a buffer too short for them must be
    // refused here. An empty image gives false as well.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return false;
    }
    png_image png{};
    // The structure starts zeroed and carries the version because libpng checks both before it
    // writes.
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The row stride of 0 lets libpng work it out from the width, for rows packed without padding.
    bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Captures into a frame of its own and draws a new image from it, so no buffer is shared with a
// front-end that is rendering. False when the captured screen has no size or the file cannot be
// written.
bool writeScreenPng(const std::string& path) {
    Frame frame;
    captureFrame(frame);
    return writePng(renderFrame(frame), path);
}

}  // namespace pc
