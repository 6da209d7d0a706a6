// SPDX-License-Identifier: MIT
// Pictures shown in-process from a drive D: of test files, with the raised error codes
// recorded; and the same through the whole binary, looked at in a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "shell/state.h"
#include "support/qel_run.h"

namespace picture_test {

// 6-bit components shown as 8-bit in a screenshot: (v << 2) | (v >> 4).
constexpr uint32_t Rgb(int r, int g, int b) {
    auto e = [](int v) { return uint32_t((v << 2) | (v >> 4)); };
    return (e(r) << 16) | (e(g) << 8) | e(b);
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t offset, int value) {
    bytes[offset] = uint8_t(value & 0xFF);
    bytes[offset + 1] = uint8_t((value >> 8) & 0xFF);
}

// A screen image: FDh, segment, offset 0, length, then the data.
inline std::vector<uint8_t> ScreenImageFile(uint16_t length, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file(7, 0);
    file[0] = 0xFD;
    PutWord(file, 1, 0xA000);
    PutWord(file, 5, length);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

inline std::vector<int> raised;
inline void RecordError(int code) { raised.push_back(code); }

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::resetMachine();
        pc::resetDos();
        ResetState();
        state.drawScale = 1;
        raised.clear();
        pc::setErrorHandler(RecordError);
        pc::mountDrive('D', dir.path());
    }
    void TearDown() override {
        pc::setErrorHandler(nullptr);
        pc::resetMachine();
        pc::resetDos();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        testing_support::WriteHostFile(dir / name, bytes);
    }
    void Write(const std::string& name, const std::string& text) {
        testing_support::WriteHostFile(dir / name, text);
    }
    void View(const std::string& name) { ShowPicture("D:\\" + name); }
    // The colour shown at a pixel of the current graphics mode.
    static pc::Rgb6 Shown(int x, int y) {
        pc::Frame frame;
        pc::captureFrame(frame);
        return frame.palette[frame.pixels[size_t(y) * frame.width + x]];
    }

    testing_support::TempDir dir;
};

struct ShownRun {
    int status;
    std::string err;
    testing_support::Image shot;
    std::vector<std::string> text;
};

// Shows one picture named on the command line; the screen is taken before the key that
// ends the view. keysBefore are typed first (for a prompt of the reader).
inline ShownRun ShowInBinary(const testing_support::TempDir& dir, const std::string& name,
                             const std::string& keysBefore = {}) {
    auto run = testing_support::RunQel(
        {"--frontend", "headless", "--tmp", dir.path(), "--keys",
         keysBefore + "{Shot:" + (dir / "shot.png") + "}{Text:" + (dir / "text.txt") + "}x", dir / name});
    return {run.status, run.err, testing_support::ReadPng(dir / "shot.png"),
            testing_support::ReadTextDump(dir / "text.txt")};
}

}  // namespace picture_test
