// SPDX-License-Identifier: MIT
// Mode switches.
#include "platform/pc/mode_table.h"

#include "platform/pc/dac.h"
#include "platform/pc/graphics.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/text_output.h"
#include "platform/pc/video_memory.h"
#include "platform/platform.h"

namespace pc {

// An unknown number raises the error before any state changes, so the old mode and its picture
// stay.
void setScreenMode(int number) {
    MachineState& machine = machineState();
    ModeInfo& currentMode = machine.mode;
    VideoMemory& video = machine.video;
    const ModeInfo* info = findMode(number);
    if (info == nullptr) return raiseError(DosError::IllegalFunctionCall);
    currentMode = *info;
    // Must come before noteWritten below: it zeroes the plane words up to the old mark, then
    // resets that mark to 0.
    video.clear(info->layout == Layout::Text);
    // The drawing of a mode on the planes stays inside its rows.
    const bool onPlanes =
        info->layout == Layout::Planar16 || info->layout == Layout::Linear1 || info->layout == Layout::Linear256;
    if (onPlanes) {
        // Marks the mode's whole extent now, so the next switch clears it: 80 bytes a row by 480
        // rows marks 38400 words.
        video.noteWritten(static_cast<uint32_t>(info->rowBytes * info->height));
        video.prepareWrites(static_cast<uint32_t>(info->rowBytes * info->height));
    }
    // A mask set through port 3C5h would otherwise outlive the switch; 0x0F makes writeMask
    // 0xFFFFFFFF, all four planes.
    video.setMapMask(0x0F);
    loadDefaultPalette(*info);
    dropWindow();
    resetText(*info);
}

int screenMode() { return mode().number; }

}  // namespace pc
