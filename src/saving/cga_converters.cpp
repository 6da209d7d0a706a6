// SPDX-License-Identifier: MIT
#include "saving/cga_converters.h"

#include <algorithm>

#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

// The three brightness weights, single-precision values widened to double.
constexpr double kRedWeight = 0.3f;
constexpr double kGreenWeight = 0.59f;
constexpr double kBlueWeight = 0.11f;

// Target pixel (x, y) lit in a two-colour mode.
void Light(int x, int y) { pc::setPixel(x, y, 1); }

// Adds one to the colour at (x, y), up to `highest`: the counting conversions.
void CountInto(int x, int y, int highest) {
    int now = pc::pixel(x, y);
    if (now >= 0) pc::setPixel(x, y, std::min(now + 1, highest));
}

}  // namespace

int16_t GreyStep(int16_t red, int16_t green, int16_t blue, int16_t stepWidth) {
    int16_t level = Cint(kRedWeight * red + kGreenWeight * green + kBlueWeight * blue);
    return static_cast<int16_t>(level / std::max<int16_t>(stepWidth, 1));
}

int16_t StepWidth(int16_t classes) { return Cint((state.picture.paletteScale + 1.0) / classes); }

ClassTable BrightnessClasses(int16_t classes) {
    const PictureState& pic = state.picture;
    int16_t width = StepWidth(classes);
    ClassTable table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = GreyStep(pic.paletteRed[i], pic.paletteGreen[i], pic.paletteBlue[i], width);
    }
    return table;
}

int16_t RandomPixelColour() { return Cint(2 * pc::randomFraction()); }

void PrintTextRecord(const PixelRecord& record) {
    // Codes 0 to 31 are no characters to print: a blank keeps the rest of the row in
    // its place.
    char code = record.value > 31 && record.value <= 255 ? static_cast<char>(record.value) : ' ';
    pc::print(std::string_view(&code, 1));
}

void ConvertToMode1(const std::string& pixelFile, int16_t sourceMode) {
    switch (sourceMode) {
        case pc::ScreenMode::Text:
            pc::beep();
            pc::print("Converting mode 0 to mode 1 not possible");
            pc::newLine();
            pc::pause(2);
            return;
        case pc::ScreenMode::Cga640x200x2:
            // Each horizontal pair of pixels counts its lit ones.
            ForEachPixelRecord(pixelFile, [](const PixelRecord& r) {
                if (r.value > 0) CountInto(r.x / 2, r.y, 3);
            });
            return;
        case pc::ScreenMode::Vga640x480x2:
            // Each 2 x 2 block counts its lit ones, four drawn as three.
            ForEachPixelRecord(pixelFile, [](const PixelRecord& r) {
                if (r.value > 0) CountInto(r.x / 2, r.y / 2, 3);
            });
            return;
        case pc::ScreenMode::Vga640x480x16: {
            ClassTable classes = BrightnessClasses(4);
            ForEachPixelRecord(pixelFile, [&classes](const PixelRecord& r) {
                int16_t c = ClassOf(classes, r.value);
                if (c >= 0) pc::setPixel(Cint(r.x / 2.0), Cint(r.y / kRowFactor), std::min<int>(c, 3));
            });
            return;
        }
        case pc::ScreenMode::Vga320x200x256: {
            ClassTable classes = BrightnessClasses(4);
            ForEachPixelRecord(pixelFile, [&classes](const PixelRecord& r) {
                int16_t c = ClassOf(classes, r.value);
                if (c >= 0) pc::setPixel(r.x, r.y, std::min<int>(c, 3));
            });
            return;
        }
        default: return;  // no rule: the screen stays empty
    }
}

void ConvertToMode2(const std::string& pixelFile, int16_t sourceMode) {
    // Sources 1 and 13: a source pixel owns the target pair (2x, y), (2x + 1, y); its
    // single pixel alternates sides from row to row, a checkerboard.
    auto drawPair = [](const PixelRecord& r, int level) {
        int left = 2 * r.x, single = left + (r.y & 1);
        if (level == 1) {
            pc::setPixel(single, r.y, RandomPixelColour());
        } else if (level == 2) {
            Light(single, r.y);
        } else if (level >= 3) {
            Light(left, r.y);
            Light(left + 1, r.y);
        }
    };
    switch (sourceMode) {
        case pc::ScreenMode::Text:
            // The 25th text row is left out, so the screen never scrolls.
            ForEachPixelRecord(pixelFile, [](const PixelRecord& r) {
                if (r.y < 24) PrintTextRecord(r);
            });
            return;
        case pc::ScreenMode::Cga320x200x4:
            ForEachPixelRecord(pixelFile, [&drawPair](const PixelRecord& r) { drawPair(r, r.value); });
            return;
        case pc::ScreenMode::Vga640x480x2:
            // The top-left and bottom-right pixels of each 2 x 2 block stand for it.
            ForEachPixelRecord(pixelFile, [](const PixelRecord& r) {
                if ((r.x & 1) == (r.y & 1) && r.value > 0) CountInto(r.x / 2, r.y / 2, 1);
            });
            return;
        case pc::ScreenMode::Vga640x480x16: {
            ClassTable classes = BrightnessClasses(3);
            ForEachPixelRecord(pixelFile, [&classes](const PixelRecord& r) {
                if (r.x & 1) return;  // an even column stands for itself and its neighbour
                int16_t c = ClassOf(classes, r.value);
                int row = Cint(r.y / kRowFactor);
                if (c >= 1) Light(r.x, row);
                if (c >= 2) Light(r.x + 1, row);
            });
            return;
        }
        case pc::ScreenMode::Vga320x200x256: {
            ClassTable classes = BrightnessClasses(4);
            ForEachPixelRecord(pixelFile,
                               [&classes, &drawPair](const PixelRecord& r) { drawPair(r, ClassOf(classes, r.value)); });
            return;
        }
        default: return;  // no rule: the screen stays empty
    }
}
