// SPDX-License-Identifier: MIT
// Ranges of a picture's palette that turn round while it is viewed, a step at a time at
// each range's own rate, as painters of the day animated water and fire.
#pragma once

#include <memory>
#include <vector>

#include "loading/animation.h"

struct CycledRange {
    int low = 0, high = 0;  // palette entries, both in the range
    bool reverse = false;   // forward, each entry takes the colour of the one below it
    double seconds = 0;     // a step's time
};

// The ranges cycling the palette of the picture on the screen, from the colours the
// picture state holds; none when no range has two entries on the screen to move. A
// step comes no faster than a frame of the screen, 1/60 s.
std::shared_ptr<Animation> CyclePalette(const std::vector<CycledRange>& ranges);
