// SPDX-License-Identifier: MIT
// The colours shown for each colour index (the DAC of the VGA, the palette registers of
// the older adapters): 6-bit components.
#pragma once

#include <array>

#include "platform/frontend.h"
#include "platform/pc/mode_table.h"

namespace pc {

using Palette = std::array<Rgb6, 256>;

// The VGA's power-on palette, also the default of mode 13.
const Palette& defaultVgaPalette();
// The colours now shown; entries past the mode's colours stay black.
extern Palette shownPalette;
void loadDefaultPalette(const ModeInfo& info);

}  // namespace pc
