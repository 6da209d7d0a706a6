// SPDX-License-Identifier: MIT
#include "effects/effects_menu.h"

#include <algorithm>
#include <cstdint>

#include "effects/outline.h"
#include "loading/palette_tables.h"
#include "loading/show_picture.h"
#include "platform/platform.h"
#include "saving/crop_to_content.h"
#include "saving/save_picture.h"
#include "base/integer.h"
#include "state/state.h"
#include "ui/directory_loader.h"
#include "ui/menus.h"
#include "ui/screen_furniture.h"
#include "saving/output_types.h"

namespace {

// The items of the effects menu.
namespace Effect {
constexpr int16_t Quit = 1;
constexpr int16_t OutlineSameScreen = 2;
constexpr int16_t OutlineToMode11 = 3;
constexpr int16_t Enlarge = 4;
}  // namespace Effect

// The pixels under the selection rectangle, as far as it lies on the screen, and where
// they came from. A rectangle of a picture larger than the screen (an RGB picture) may
// reach past it; only the visible part can be copied and put back.
struct Region {
    int x = 0;
    int y = 0;
    pc::PixelBlock pixels;
};

int LastScreenColumn() {
    int width = state.picture.screenWidth;
    return width > 0 ? width - 1 : INT16_MAX;
}
int LastScreenRow() {
    int height = state.picture.screenHeight;
    return height > 0 ? height - 1 : INT16_MAX;
}

Region CopyRegion(int x1, int y1, int x2, int y2) {
    Region region;
    region.x = std::max(x1, 0);
    region.y = std::max(y1, 0);
    int right = std::min(x2, LastScreenColumn());
    int bottom = std::min(y2, LastScreenRow());
    if (region.x <= right && region.y <= bottom) {
        region.pixels = pc::copyRect(region.x, region.y, right, bottom);
    }
    return region;
}

// Puts the copy back where it came from, shifted by (dx, dy).
void PutRegion(const Region& region, int dx, int dy) {
    if (region.pixels.width == 0) return;
    pc::putRect(region.x + dx, region.y + dy, region.pixels);
}

// A colour for the flickering frame: any of the picture's colours.
int RandomColour() { return std::max<int>(0, Cint(pc::randomFraction() * state.picture.maxColour)); }

}  // namespace

void ShowEffectsMenu(std::string& name) {
    name = state.currentPath + "\\" + state.selectedName;

    int16_t outputType = ChooseFromMenu(ReadOutputTypeMenu(kOutputTypeMenuTexts));
    if (outputType == 0) return;
    // The second menu is drawn over the first and what lies under it: the chooser
    // restores nothing.
    int16_t effect = ChooseFromMenu(ReadDataMenu(DataMenu::EffectsMenu));
    if (effect == 0 || effect == Effect::Quit) return;

    // The result's name is fixed now, while the text screen is up: a question asked over
    // the finished effect would be painted into the picture saved, and the file asked
    // about is then the very file written, whatever the clock says by the end.
    std::string output = DirectoryPart(name) + TimeStampName("FX");
    if (!MayWriteOver(OutputFileName(output, outputType))) {
        state.statusText = "Not saved";
        return;
    }

    ShowOutcome read = ShowPicture(name);
    if (read.failed()) return;  // the status line says why; nothing to work on
    // A text screen has no pixels to outline or enlarge.
    if (pc::screenMode() == pc::ScreenMode::Text) {
        pc::beep();
        state.statusText = "Effects need a graphics picture - nothing saved";
        return;
    }

    bool made = true;
    switch (effect) {
        case Effect::OutlineSameScreen: made = OutlineSameScreen(); break;
        case Effect::OutlineToMode11: made = OutlineToMode11(); break;
        case Effect::Enlarge: EnlargeRegion(); break;
        default: break;
    }
    if (!made) {
        state.statusText = "Could not save - " + vectorFileName + " could not be opened";
        return;
    }

    name = output;
    SavePicture(name, outputType, read);
}

void EnlargeRegion() {
    PictureState& pic = state.picture;
    const int16_t w = Cint(pic.maxX / 2.0);
    const int16_t h = Cint(pic.maxY / 2.0);
    int16_t x1 = 0, y1 = 0;
    int16_t x2 = w, y2 = h;
    int16_t step = 4;
    int16_t dx = 0, dy = 0;
    bool movementPending = false;
    Region copy = CopyRegion(x1, y1, x2, y2);

    int16_t key = 0;
    do {
        key = GetKey();
        switch (key) {
            case KeyCode::Up:
                dx = 0;
                dy = Checked16(-step);
                movementPending = true;
                break;
            case KeyCode::Left:
                dx = Checked16(-step);
                dy = 0;
                movementPending = true;
                break;
            case KeyCode::Right:
                dx = step;
                dy = 0;
                movementPending = true;
                break;
            case KeyCode::Down:
                dx = 0;
                dy = step;
                movementPending = true;
                break;
            case KeyCode::Enter: movementPending = true; break;
            default:
                if (key >= '1' && key <= '9') step = static_cast<int16_t>(key - '0');
                break;
        }

        if (movementPending) {
            PutRegion(copy, 0, 0);
            x1 = Checked16(x1 + dx);
            y1 = Checked16(y1 + dy);
            if (x1 < 0) x1 = 0;
            if (y1 < 0) y1 = 0;
            if (x1 >= w) x1 = Checked16(w - 1);
            if (y1 >= h) y1 = Checked16(h - 1);
            x2 = Checked16(x1 + w);
            y2 = Checked16(y1 + h);
            copy = CopyRegion(x1, y1, x2, y2);
            movementPending = false;
        } else {
            pc::drawBox(x1, y1, x2, y2, RandomColour());
            pc::drawLine(x1, y1, x2, y2, RandomColour());
            pc::drawLine(x2, y1, x1, y2, RandomColour());
        }
    } while (key != KeyCode::Enter);

    // The rectangle's top left corner to (0, 0).
    pc::clearScreen();
    PutRegion(copy, -x1, -y1);
    // Backwards from the bottom right, so that every source pixel is read before a
    // block covers it. Blocks that would start beyond the screen are skipped: they
    // would be clipped away entirely.
    const int top = std::min<int>(h, LastScreenRow() / 2);
    const int right = std::min<int>(w, LastScreenColumn() / 2);
    for (int y = top; y >= 0; --y) {
        for (int x = right; x >= 0; --x) {
            int c = pc::pixel(x, y);
            if (c >= 0) pc::drawFilledBox(2 * x, 2 * y, 2 * x + 1, 2 * y + 1, c);
        }
    }

    SetPictureLimits(pic.screenMode);
    CropToContent();
}
