// SPDX-License-Identifier: MIT
// A machine just switched on with a fresh program state, a drive D: and a temporary
// folder of its own, raised codes recorded, and helpers that put a picture on the screen
// as a reader would leave it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loading/palette_tables.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/qel_run.h"
#include "support/raised_errors.h"

namespace saving_test {

using testing_support::raised;

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        raised.clear();
        pc::setErrorHandler(testing_support::RecordError);
    }
    void TearDown() override {
        pc::closeAllFiles();
        pc::setErrorHandler(nullptr);
    }

    // The host path of a file in the drive's root.
    std::string Host(const std::string& name) const { return tree.hostRoot() + "/" + name; }

    // The codes raised since the last call.
    static std::vector<int> takeErrors() { return testing_support::TakeErrors(); }

    // Switches to a mode with the full screen as the picture and the default palette in
    // the working tables, as ShowPicture leaves a picture that brought no palette.
    static void ShowBlankPicture(int16_t mode) {
        pc::setScreenMode(mode);
        PictureState& pic = state.picture;
        pic.screenMode = mode;
        SetPictureLimits(mode);
        SetScreenDimensions(mode);
        for (int i = 0; i < 256; ++i) {
            SetEntry(i, DefaultVgaPalette[i].red, DefaultVgaPalette[i].green, DefaultVgaPalette[i].blue);
        }
    }

    // Entry i of the working palette.
    static void SetEntry(int i, int16_t red, int16_t green, int16_t blue) {
        state.picture.paletteRed[i] = red;
        state.picture.paletteGreen[i] = green;
        state.picture.paletteBlue[i] = blue;
    }
    // Entry i of the working palette and of the hardware palette.
    static void SetColour(int i, int16_t red, int16_t green, int16_t blue) {
        SetEntry(i, red, green, blue);
        pc::setPaletteEntry(i, blue * 65536L + green * 256L + red);
    }

    // The colour indices of the screen, row-major.
    static pc::Frame Screen() {
        pc::Frame frame;
        pc::captureFrame(frame);
        return frame;
    }

    testing_support::FreshMachine machine;
    testing_support::DosTree tree;
};

// The bytes of a host file.
inline std::vector<uint8_t> HostBytes(const std::string& path) {
    std::string text = testing_support::ReadHostFile(path);
    return {text.begin(), text.end()};
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

}  // namespace saving_test
