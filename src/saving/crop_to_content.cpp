// SPDX-License-Identifier: MIT
#include "saving/crop_to_content.h"

#include <algorithm>

#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

struct Rectangle {
    int minX, minY, maxX, maxY;
};

bool Lit(int x, int y) { return pc::pixel(x, y) > 0; }

// The frame lies one pixel outside the rectangle, on lines already found empty or off
// the screen, so drawing it never touches the picture.
void DrawFrame(const Rectangle& r, int colour) { pc::drawBox(r.minX - 1, r.minY - 1, r.maxX + 1, r.maxY + 1, colour); }

int RandomFrameColour() {
    int16_t maxColour = state.picture.maxColour;
    return maxColour > 0 ? Cint(pc::randomFraction() * maxColour) : 0;
}

// The rectangle the picture had, cut to the screen; the whole screen when none of it is
// on the screen.
Rectangle OnScreen(const Rectangle& before, int lastX, int lastY) {
    Rectangle r{std::max(before.minX, 0), std::max(before.minY, 0), std::min(before.maxX, lastX),
                std::min(before.maxY, lastY)};
    if (r.minX > r.maxX || r.minY > r.maxY) r = {0, 0, std::max(lastX, 0), std::max(lastY, 0)};
    return r;
}

}  // namespace

void CropToContent() {
    // A text screen has no pixels to search: the rectangle stays as it is.
    if (pc::screenMode() == pc::ScreenMode::Text) return;
    PictureState& pic = state.picture;
    const Rectangle before{pic.minX, pic.minY, pic.maxX, pic.maxY};
    // The screen's last column and row; the picture's own where the state has no screen.
    const int lastX = pic.screenWidth > 0 ? pic.screenWidth - 1 : before.maxX;
    const int lastY = pic.screenHeight > 0 ? pic.screenHeight - 1 : before.maxY;

    // Right and bottom start three pixels beyond the picture, but never further beyond the
    // screen: off the screen nothing is lit, and a far edge would only add empty passes.
    Rectangle r{0, 0, std::min(before.maxX, lastX) + 3, std::min(before.maxY, lastY) + 3};
    bool anyEmpty = true;
    bool crossed = false;
    while (anyEmpty && !crossed) {
        bool top = false, bottom = false, left = false, right = false;
        for (int x = r.minX; x <= r.maxX; ++x) {
            top = top || Lit(x, r.minY);
            bottom = bottom || Lit(x, r.maxY);
        }
        for (int y = r.minY; y <= r.maxY; ++y) {
            left = left || Lit(r.minX, y);
            right = right || Lit(r.maxX, y);
        }
        DrawFrame(r, 0);
        if (!top) ++r.minY;
        if (!bottom) --r.maxY;
        if (!left) ++r.minX;
        if (!right) --r.maxX;
        anyEmpty = !(top && bottom && left && right);
        // Edges that pass each other have crossed the whole rectangle without meeting
        // a lit pixel: the screen is blank there.
        crossed = r.minX > r.maxX || r.minY > r.maxY;
        if (!crossed) DrawFrame(r, RandomFrameColour());
    }
    if (crossed) {
        r = OnScreen(before, lastX, lastY);
    } else {
        DrawFrame(r, 0);
    }
    pic.minX = static_cast<int16_t>(r.minX);
    pic.minY = static_cast<int16_t>(r.minY);
    pic.maxX = static_cast<int16_t>(r.maxX);
    pic.maxY = static_cast<int16_t>(r.maxY);
}
