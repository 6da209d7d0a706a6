// SPDX-License-Identifier: MIT
#include "platform/frontends/window/window_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/screen_modes.h"

namespace pc::window {
namespace {

// Works out where the picture goes in the window, what the title says and how a text screen's
// blink is painted. The rectangle functions are pure integer arithmetic, and pictureRect hands
// widths unrelated to 640 to fitRect. For the blink, blinks tells whether a frame changes with
// time, and drawBlink paints over an image already drawn. It restores nothing, so bringing hidden
// characters back takes a freshly drawn image.
constexpr int kCellWidth = kTextCellWidth, kCellHeight = kTextCellHeight;
// The underline of the PC's text cursor: the two scan lines below the glyphs' baseline.
constexpr int kCursorTop = 13, kCursorBottom = 14;

bool cellBlinks(const Frame& frame, size_t cell) {
    // The size test comes before the index, so a cell beyond a short attribute array counts as
    // steady.
    return frame.blinkEnabled && cell < frame.attributes.size() && (frame.attributes[cell] & 0x80) != 0;
}

// Fills scan lines top to bottom, both included, across one cell. Nothing is clipped: the caller
// keeps the cell inside the image.
void fillCellRows(RgbImage& image, int row, int column, int top, int bottom, const uint8_t* colour) {
    const size_t stride = static_cast<size_t>(image.width) * 3;
    for (int y = top; y <= bottom; ++y) {
        uint8_t* out = image.rgb.data() + static_cast<size_t>(row * kCellHeight + y) * stride +
                       static_cast<size_t>(column) * kCellWidth * 3;
        for (int x = 0; x < kCellWidth; ++x, out += 3) std::memcpy(out, colour, 3);
    }
}

}  // namespace

Rect pictureRect(int outputWidth, int outputHeight, int imageWidth) {
    if (outputWidth <= 0 || outputHeight <= 0 || imageWidth <= 0) return {};
    // The text screen's 720 dots were never a whole multiple of anything the window
    // is sized by: it fills the monitor, as it did.
    if (imageWidth % 640 != 0 && 640 % imageWidth != 0) return fitRect(outputWidth, outputHeight);
    // The widest whole multiple w = s * imageWidth with w <= outputWidth and 3w/4 <= outputHeight.
    int scale = std::min(outputWidth / imageWidth, static_cast<int>(outputHeight * 4LL / 3 / imageWidth));
    // For a 320-wide image in 1920x1080, scale is min(6, 1440 / 320) = 4, so the width is 1280.
    // For a 640-wide image in 600x400 scale is 0, and the width falls back to min(600, 533) = 533.
    int width =
        scale >= 1 ? scale * imageWidth : static_cast<int>(std::min<long long>(outputWidth, outputHeight * 4LL / 3));
    // Adding 2 rounds to the nearest: a width of 533 gives 1601 / 4 = 400, where plain division
    // would give 399.
    int height = static_cast<int>((width * 3LL + 2) / 4);
    height = std::min(height, outputHeight);
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

std::string windowTitle(const Frame& frame, std::string_view fileRead, std::string_view listing) {
    if (frame.text) {
        size_t slash = listing.rfind('\\');
        // The backslash is kept and what follows it dropped: C:\PICS\*.PCX gives C:\PICS\. A
        // listing without a backslash is shown whole.
        std::string_view folder = slash == std::string_view::npos ? listing : listing.substr(0, slash + 1);
        return folder.empty() ? "qel" : "qel - " + std::string(folder);
    }
    const pc::ModeInfo* mode = pc::findMode(frame.mode);
    // A mode that findMode does not know is titled as having 16 colours.
    int colours = mode != nullptr ? mode->colours : 16;
    std::string screen = std::to_string(frame.width) + " x " + std::to_string(frame.height) + ", " +
                         std::to_string(colours) + " colours";
    return fileRead.empty() ? "qel - " + screen : "qel - " + std::string(fileRead) + " (" + screen + ")";
}

Rect fitRect(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) return {};
    // The long long product keeps a large height from overflowing int. An output of 1920x1200
    // gives 1600x1200 at x = 160.
    int width = static_cast<int>(std::min<long long>(outputWidth, outputHeight * 4LL / 3));
    int height = std::min(outputHeight, static_cast<int>((width * 3LL + 2) / 4));
    return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int rowRepeat(int pictureHeight, int imageHeight) {
    if (imageHeight <= 0 || pictureHeight <= imageHeight) return 1;
    // Rounds up: 200 rows for a height of 960 give 1159 / 200 = 5 repeats, 1000 rows to be
    // smoothed down to 960.
    return (pictureHeight + imageHeight - 1) / imageHeight;
}

Rect initialWindowSize(int desktopWidth, int desktopHeight) {
    // A 1920x1080 desktop gives min(1728 / 640, 972 / 480) = 2, so 1280x960.
    int scale = std::min(desktopWidth * 9 / 10 / 640, desktopHeight * 9 / 10 / 480);
    scale = std::max(scale, 1);
    return {0, 0, 640 * scale, 480 * scale};
}

bool blinks(const Frame& frame) {
    if (!frame.text) return false;
    // A visible cursor is enough by itself, whatever the attributes hold.
    if (frame.cursorVisible) return true;
    if (!frame.blinkEnabled) return false;
    return std::any_of(frame.attributes.begin(), frame.attributes.end(), [](uint8_t a) { return (a & 0x80) != 0; });
}

void drawBlink(const Frame& frame, RgbImage& image, bool hidden, bool cursorShown) {
    if (!frame.text || frame.width <= 0) return;
    const int columns = image.width / kCellWidth, rows = image.height / kCellHeight;
    // An image with fewer bytes than its dimensions call for is left alone, as fillCellRows would
    // write past its end.
    if (image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) return;
    auto colourOf = [&](int index) {
        const Rgb6& c = frame.palette[static_cast<size_t>(index)];
        return std::array<uint8_t, 3>{widen6(c.red), widen6(c.green), widen6(c.blue)};
    };
    auto cellOf = [&](int row, int column) {
        // Cells are numbered by the frame's own width, which need not equal the columns that fit
        // in the image.
        return static_cast<size_t>(row) * static_cast<size_t>(frame.width) + static_cast<size_t>(column);
    };
    // Done before the cursor, so that a blinking cell under the cursor does not wipe out the
    // underline.
    if (hidden && frame.blinkEnabled) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                size_t cell = cellOf(row, column);
                if (!cellBlinks(frame, cell)) continue;
                // Bit 7 means blink here and is masked off the background: 0x9E has background 1
                // and foreground 14.
                auto background = colourOf((frame.attributes[cell] >> 4) & 7);
                fillCellRows(image, row, column, 0, kCellHeight - 1, background.data());
            }
        }
    }
    if (cursorShown && frame.cursorVisible && frame.cursorRow >= 0 && frame.cursorRow < rows &&
        frame.cursorColumn >= 0 && frame.cursorColumn < columns) {
        size_t cell = cellOf(frame.cursorRow, frame.cursorColumn);
        // A cursor on a cell without an attribute is drawn in colour 7.
        int attribute = cell < frame.attributes.size() ? frame.attributes[cell] : 0x07;
        auto foreground = colourOf(attribute & 15);
        fillCellRows(image, frame.cursorRow, frame.cursorColumn, kCursorTop, kCursorBottom, foreground.data());
    }
}

}  // namespace pc::window
