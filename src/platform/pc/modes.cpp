// SPDX-License-Identifier: MIT
// Mode switches and the machine's power-on state.
#include "platform/pc/mode_table.h"

#include "platform/frontend.h"
#include "platform/pc/dac.h"
#include "platform/pc/graphics.h"
#include "platform/pc/machine.h"
#include "platform/pc/text_output.h"
#include "platform/pc/video_memory.h"
#include "platform/platform.h"

namespace pc {

constinit const ModeInfo* currentMode = &kModes[0];

void setScreenMode(int number) {
    const ModeInfo* info = nullptr;
    for (const ModeInfo& m : kModes) {
        if (m.number == number) info = &m;
    }
    if (info == nullptr) return raiseError(DosError::IllegalFunctionCall);
    currentMode = info;
    video.clear(info->layout == Layout::Text);
    video.setMapMask(0x0F);
    loadDefaultPalette(*info);
    dropWindow();
    resetText(*info);
}

int screenMode() { return mode().number; }

void resetMachine() {
    setScreenMode(0);
    video.sequencerIndex = 0;
    resetKeyboard();
    restartRandom();
    setFrontend(nullptr);
}

}  // namespace pc
