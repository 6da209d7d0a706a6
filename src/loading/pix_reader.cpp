// SPDX-License-Identifier: MIT
#include "loading/pix_reader.h"

#include <array>

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr int kTextScreenBytes = 4000;  // 80 x 25 cells of character and attribute

}  // namespace

// The length is the only test: any file of exactly 4000 bytes (80 x 25 x 2) is shown as a text
// screen, whatever it holds.
ShowOutcome ReadPixPicture(const std::string& fileName) {
    pc::FileNumber file = pc::openRead(fileName);
    ShowOutcome outcome;
    if (file == 0) return {};  // the open failed and was reported
    if (pc::fileLength(file) == kTextScreenBytes) {
        StartPicture(pc::ScreenMode::Text);
        SetPictureLimits(pc::ScreenMode::Text);
        std::array<uint8_t, kTextScreenBytes> cells{};
        pc::readBytes(file, cells.data(), kTextScreenBytes);
        // File order is already screen memory order, so byte i goes to offset i, 0 to 3999,
        // unconverted.
        for (uint32_t i = 0; i < cells.size(); ++i) pc::poke(pc::kCgaSegment, i, cells[i]);
    } else {
        // The message waits for ENTER in text mode before the refusal is returned; both branches
        // then reach the one close below.
        pc::beep();
        pc::setScreenMode(pc::ScreenMode::Text);
        pc::setWidth80();
        pc::print("Press ENTER ");
        pc::readLine();
        outcome = Refused("PIX ERROR: No info on current .PIX format");
    }
    pc::closeFile(file);
    return outcome;
}
