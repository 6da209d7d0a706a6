// SPDX-License-Identifier: MIT
#include "loading/picture_placement.h"

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"

ShowOutcome PlacePictureOnScreen(int16_t w, int16_t h) {
    PictureState& pic = state.picture;
    ShowOutcome outcome;
    SetPictureLimits(pic.screenMode);
    SetScreenDimensions(pic.screenMode);
    if (pic.screenWidth < w || pic.screenHeight < h) {
        pic.autoScale = 1;
        outcome = Noted("INFO: Auto scale set to accommodate large picture");
    }
    for (int i = 0; i <= pic.maxColour; ++i) {
        const auto at = static_cast<size_t>(i);
        pc::setPaletteEntry(i, pic.paletteBlue[at] * 65536L + pic.paletteGreen[at] * 256L + pic.paletteRed[at]);
    }

    pic.minX = Cint((pic.maxX - w) / 2.0);
    pic.maxX = Checked16(pic.minX - 1 + w);
    pic.minY = Cint((pic.maxY - h) / 2.0);
    pic.maxY = Checked16(pic.minY - 1 + h);

    if (pic.autoScale) {
        // A picture one pixel across on an axis gets that axis one unit wide, so that
        // the window never has two equal bounds.
        pc::setWindow(pic.minX, pic.minY, pic.maxX == pic.minX ? pic.maxX + 1 : pic.maxX,
                      pic.maxY == pic.minY ? pic.maxY + 1 : pic.maxY);
    } else {
        pc::setWindow(0, 0, pic.screenWidth - 1, pic.screenHeight - 1);
    }
    return outcome;
}
