// SPDX-License-Identifier: MIT
// Putting a picture of its own size and palette on the screen of its mode: the way the
// BMP reader places an indexed picture, shared by the readers of the modern types.
#pragma once

#include <cstdint>

#include "loading/reader_outcome.h"

// With screenMode and entries 0 to maxColour of the working palette set: the screen's
// limits and dimensions, auto scale when the picture is larger than the screen, the
// working palette into the hardware, the rectangle centred, and the logical window
// (y up) that the rows are then drawn through. The caller drops the window afterwards.
// The outcome notes the auto scale.
ShowOutcome PlacePictureOnScreen(int16_t w, int16_t h);
