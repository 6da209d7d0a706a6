// SPDX-License-Identifier: MIT
#include "platform/frontends/common/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numeric>
#include <vector>

#include "platform/dos/staging.h"
#include "platform/frontends/common/picture_scaler.h"
#include "platform/frontends/common/png_bytes.h"
#include "platform/pc/fonts.h"
#include "platform/pc/machine.h"
#include "base/integer.h"

namespace pc {
namespace {

using Palette8 = std::array<std::array<uint8_t, 3>, 256>;

// Converted once a frame, so that the pixel loops only copy three bytes for each pixel.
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

// The image must already have its size and its buffer; this fills every pixel of it.
void renderGraphics(const Frame& frame, const Palette8& colours, RgbImage& image) {
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    size_t available = frame.pixels.size() < count ? frame.pixels.size() : count;
    uint8_t* out = image.rgb.data();
    const uint8_t* in = frame.pixels.data();
    for (size_t i = 0; i < available; ++i, out += 3) std::memcpy(out, colours[in[i]].data(), 3);
    // Pixels the frame does not supply take the colour of index 0, which the palette need not make
    // black.
    for (size_t i = available; i < count; ++i, out += 3) std::memcpy(out, colours[0].data(), 3);
}

// The cells at `bytes` bytes a pixel, each pixel its colour's entry of `colours`.
template <size_t bytes>
void renderCells(const Frame& frame, const std::array<std::array<uint8_t, bytes>, 256>& colours, int width, int height,
                 uint8_t* pixels) {
    // width and height come from textSize, so they divide into whole cells.
    const int columns = width / kTextCellWidth, rows = height / kTextCellHeight;
    const size_t sourceStride = static_cast<size_t>(frame.width);  // rows of the frame, even when clamped
    const size_t stride = static_cast<size_t>(width) * bytes;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            size_t cell = static_cast<size_t>(row) * sourceStride + static_cast<size_t>(column);
            // Characters and attributes are checked separately, as either buffer may be shorter
            // than the frame's size promises.
            uint8_t code = cell < frame.characters.size() ? frame.characters[cell] : 0;
            uint8_t attribute = cell < frame.attributes.size() ? frame.attributes[cell] : 0;
            // Attribute: bits 0-3 foreground, 4-6 background, 7 blink or bright background.
            unsigned background = frame.blinkEnabled ? (attribute >> 4) & 7u : attribute >> 4u;
            // Attribute 0x9E gives foreground 14, and background 1 with blinking enabled or 9
            // without. The blink bit only affects the background here: the character itself is
            // drawn steadily.
            const uint8_t* fg = colours[attribute & 15].data();
            const uint8_t* bg = colours[background].data();
            uint8_t* top = pixels + static_cast<size_t>(row) * kTextCellHeight * stride +
                           static_cast<size_t>(column) * kTextCellWidth * bytes;
            // Decided once for each character, as it holds for all the rows of its cell.
            const bool joins = repeatsEighthDot(code);
            for (int y = 0; y < kTextCellHeight; ++y) {
                uint8_t bits = kFont8x16[code][y];
                uint8_t* out = top + static_cast<size_t>(y) * stride;
                // The font's high bit is the leftmost dot.
                for (int x = 0; x < 8; ++x, out += bytes) std::memcpy(out, (bits & (0x80 >> x)) ? fg : bg, bytes);
                // The ninth dot repeats the eighth, the font's low bit, for characters that join
                // their neighbours. For the others it is background, which keeps a gap between
                // letters.
                std::memcpy(out, joins && (bits & 1) ? fg : bg, bytes);
            }
        }
    }
}

// The clamp is applied to the count of cells before multiplying, so a huge size cannot overflow
// and the picture never ends in part of a cell.
void textSize(const Frame& frame, int& width, int& height) {
    width = clampSide(frame.width, kMaxSide / kTextCellWidth) * kTextCellWidth;
    height = clampSide(frame.height, kMaxSide / kTextCellHeight) * kTextCellHeight;
}

// The bytes under a temporary name beside the first of `names`, which then takes them
// whole under the first of the names not taken. The name written, or empty.
std::string writeUnderFreeName(const std::vector<std::string>& names, const std::vector<uint8_t>& bytes) {
    StagedFile file;
    if (names.empty() || createStaged(names[0], newFileMode(), file) != 0) return {};
    // The bytes are written in full before a final name is chosen, so a failed write returns
    // without having committed any of the names.
    if (writeStaged(file, bytes.data(), bytes.size()) != 0) return {};
    std::string chosen;
    return commitStagedUnder(file, names, chosen) == 0 ? chosen : std::string();
}

}  // namespace

// Renders into the caller's image, so that one buffer can serve frame after frame without a new
// allocation while it is large enough.
void renderFrame(const Frame& frame, RgbImage& image) {
    const Palette8 colours = widenPalette(frame);
    if (frame.text) {
        // A text frame's size counts character cells, a graphics frame's counts pixels.
        textSize(frame, image.width, image.height);
    } else {
        image.width = clampSide(frame.width, kMaxSide);
        image.height = clampSide(frame.height, kMaxSide);
    }
    // Must follow the sizing and precede the drawing, since the renderers write through raw
    // pointers. With both sides clamped to 4096 this is at most 50331648 bytes.
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    if (frame.text) {
        renderCells(frame, colours, image.width, image.height, image.rgb.data());
    } else {
        renderGraphics(frame, colours, image);
    }
}

// Gives colour numbers instead of RGB, for callers that keep the palette apart. Only 0 to 15
// occur, as an attribute can name no others.
void renderTextColours(const Frame& frame, int& width, int& height, std::vector<uint8_t>& pixels) {
    // Each number maps to itself, so renderCells at one byte a pixel writes the numbers. Built on
    // the first call only.
    static const std::array<std::array<uint8_t, 1>, 256> numbers = [] {
        std::array<std::array<uint8_t, 1>, 256> n{};
        for (size_t i = 0; i < n.size(); ++i) n[i][0] = static_cast<uint8_t>(i);
        return n;
    }();
    textSize(frame, width, height);
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    renderCells(frame, numbers, width, height, pixels.data());
}

RgbImage renderFrame(const Frame& frame) {
    RgbImage image;
    renderFrame(frame, image);
    return image;
}

bool writePng(const RgbImage& image, const std::string& path, bool screenAspect) {
    std::vector<uint8_t> bytes = pngBytes(image, screenAspect);
    // A name given to write: replaced whole, as a DOS writer would replace it (a link
    // or a read-only file there is refused).
    return !bytes.empty() && writeWholeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) == 0;
}

// Keeps the frame's own pixels and leaves the 4:3 shape to the aspect stored in the file, where
// saveScreenshot scales the picture instead.
bool writeScreenPng(Machine& machine, const std::string& path) {
    Frame frame;
    machine.captureFrame(frame);
    return writePng(renderFrame(frame), path, true);
}

RgbImage fourThirds(const RgbImage& image) {
    RgbImage out;
    if (image.width <= 0 || image.height <= 0) return out;
    // The least whole multiple of the width that reaches 640: 320 doubles to 640, giving 640x480,
    // and 720 stays as it is, giving 720x540. Columns are therefore never blended, only rows where
    // the height is no exact multiple.
    out.width = image.width * std::max(1, (640 + image.width - 1) / image.width);
    out.height = out.width * 3 / 4;
    PictureScaler scaler;
    scaler.setSizes(image.width, image.height, out.width, out.height);
    std::vector<uint32_t> pixels(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // The whole image is passed as changed, since pixels starts out empty of any picture.
    scaler.scale(image, {0, 0, image.width, image.height}, pixels.data(), out.width);
    out.rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) {
        // The scaler's 0x00RRGGBB words go back to separate bytes, red first.
        out.rgb.push_back(static_cast<uint8_t>(p >> 16));
        out.rgb.push_back(static_cast<uint8_t>(p >> 8));
        out.rgb.push_back(static_cast<uint8_t>(p));
    }
    return out;
}

// Returns the name written, or an empty string on failure.
std::string saveScreenshot(Machine& machine, double localSeconds) {
    // Rounded down rather than towards zero, so that the stamp names the second that has begun.
    std::time_t t = static_cast<std::time_t>(RoundDown(localSeconds));
    std::tm when{};
    gmtime_r(&t, &when);  // local time counted like UTC
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "qel-%Y%m%d-%H%M%S", &when);
    std::vector<std::string> names{std::string(stamp) + ".png"};
    // Further pictures within the same second get -2 to -99, tried in this order after the plain
    // name.
    for (int n = 2; n < 100; ++n) names.push_back(std::string(stamp) + "-" + std::to_string(n) + ".png");
    Frame frame;
    machine.captureFrame(frame);
    // fourThirds has already made the pixels square, so a screen aspect in the file would stretch
    // the picture a second time.
    std::vector<uint8_t> bytes = pngBytes(fourThirds(renderFrame(frame)), false);
    return bytes.empty() ? std::string() : writeUnderFreeName(names, bytes);
}

}  // namespace pc
