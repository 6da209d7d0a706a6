// SPDX-License-Identifier: MIT
// The colours shown for each colour index (the DAC of the VGA, the palette registers of
// the older adapters): 6-bit components.
#pragma once

#include "platform/pc/machine_state.h"
#include "platform/pc/mode_table.h"

namespace pc {

// The VGA's power-on palette, also the default of mode 13.
const Palette& defaultVgaPalette();
void loadDefaultPalette(const ModeInfo& info);

}  // namespace pc
