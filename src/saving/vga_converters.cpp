// SPDX-License-Identifier: MIT
#include "saving/vga_converters.h"

#include <algorithm>

#include "platform/platform.h"
#include "saving/cga_converters.h"
#include "saving/nearest_default_colour.h"
#include "saving/pixel_record.h"
#include "base/integer.h"
#include "state/state.h"
#include "ui/screen_furniture.h"

namespace {

// The 2 x 2 dither cell of a class at (px, py): 1 top left; 2 adds bottom right; 3 adds
// top right; 4 and above all four. Pixels the pattern leaves out keep their colour.
void DrawCell(int px, int py, int level) {
    if (level >= 1) pc::setPixel(px, py, 1);
    if (level >= 2) pc::setPixel(px + 1, py + 1, 1);
    if (level >= 3) pc::setPixel(px + 1, py, 1);
    if (level >= 4) pc::setPixel(px, py + 1, 1);
}

// Where a 200-line row lands on the 480-line screen.
int StretchedRow(int y) { return Cint(y * kRowFactor); }

// Target pixels per picture pixel along one axis, computed once. A rectangle a single
// pixel wide (or high) cannot be spread: it stays on the first column (row).
double AxisScale(int16_t lowest, int16_t highest, int last) {
    return highest > lowest ? static_cast<double>(last) / (highest - lowest) : 0.0;
}

}  // namespace

void ConvertToMode11(const std::string& pixelFile, int16_t sourceMode) {
    switch (sourceMode) {
        case pc::ScreenMode::Text:
            // Mode 11 has 30 text rows, so all 25 fit without scrolling.
            ForEachPixelRecord(pixelFile, PrintTextRecord);
            return;
        case pc::ScreenMode::Cga320x200x4:
            ForEachPixelRecord(pixelFile, [](const PixelRecord& r) {
                DrawCell(2 * r.x, StretchedRow(r.y), std::min<int>(r.value, 3));
            });
            return;
        case pc::ScreenMode::Cga640x200x2:
            ForEachPixelRecord(pixelFile, [](const PixelRecord& r) {
                if (r.value < 0) return;
                int row = StretchedRow(r.y);
                pc::setPixel(r.x, row, r.value);
                pc::setPixel(r.x, row + 1, r.value);
            });
            return;
        case pc::ScreenMode::Ega640x350x16:
        case pc::ScreenMode::Vga640x480x16: {
            // Each 2 x 2 block becomes the cell of its top-left pixel, in place.
            ClassTable classes = BrightnessClasses(5);
            ForEachPixelRecord(pixelFile, [&classes](const PixelRecord& r) {
                if ((r.x & 1) == 0 && (r.y & 1) == 0) DrawCell(r.x, r.y, ClassOf(classes, r.value));
            });
            return;
        }
        case pc::ScreenMode::Vga320x200x256: {
            ClassTable classes = BrightnessClasses(5);
            ForEachPixelRecord(pixelFile, [&classes](const PixelRecord& r) {
                DrawCell(2 * r.x, 2 * r.y, ClassOf(classes, std::max<int16_t>(r.value, 0)));
            });
            return;
        }
        default: return;  // no rule: the screen stays empty
    }
}

void ConvertToMode13(const std::string& pixelFile, int16_t sourceMode) {
    if (sourceMode == pc::ScreenMode::Text) {
        pc::beep();
        pc::print("Converting mode 0 to mode 13 not possible");
        pc::newLine();
        while (GetKey() == 0) {
        }
        return;
    }
    const PictureState& pic = state.picture;
    // The picture rectangle spread over the whole screen, each axis on its own.
    double scaleX = AxisScale(pic.minX, pic.maxX, 319);
    double scaleY = AxisScale(pic.minY, pic.maxY, 199);
    int16_t minX = pic.minX, minY = pic.minY;
    bool grey = pic.monochrome == 1, ownPalette = pic.newPalette == 1;
    // A grey picture's levels 0 to maxColour spread over the default palette's 16 greys
    // (16 to 31), so that two levels become black and white, not black and the darkest grey.
    const int levels = std::max<int>(pic.maxColour, 1);
    const double greyStep = 15.0 / levels;
    ForEachPixelRecord(pixelFile, [&](const PixelRecord& r) {
        if (r.value < 0) return;  // a point outside the screen was never part of the picture
        int colour = grey         ? 16 + Cint(std::min<int>(r.value, levels) * greyStep)
                     : ownPalette ? NearestDefaultColour(r.value)
                                  : r.value;
        pc::setPixel(Cint((r.x - minX) * scaleX), Cint((r.y - minY) * scaleY), colour);
    });
}
