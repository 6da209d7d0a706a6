// SPDX-License-Identifier: MIT
// Runs of the picture readers. In-process: a fresh machine and state, a DOS drive D: for
// the test's files, raised codes recorded, and a front-end that counts beeps and can look
// at the text screen while a reader works. Through the whole binary: one picture shown
// and looked at in a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "browser/startup.h"
#include "state/state.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/qel_run.h"
#include "support/raised_errors.h"
#include "support/watching_frontend.h"

namespace reader_test {

inline void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

using testing_support::raised;
using testing_support::RecordError;

// A reader called directly, what it said put on the status line as ShowPicture puts it.
inline ShowOutcome Told(ShowOutcome outcome) {
    if (outcome.message) state.statusText = *outcome.message;
    return outcome;
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        InitialiseState();
        raised.clear();
        pc::setErrorHandler(RecordError);
        tree = std::make_unique<testing_support::DosTree>();
        pc::setFrontend(&frontend);
    }
    void TearDown() override {
        pc::setFrontend(nullptr);
        pc::setErrorHandler(nullptr);
        pc::closeAllFiles();
        tree.reset();
    }

    // Writes the file into the drive's root and gives its DOS name.
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        tree->AddFile(name, std::string(bytes.begin(), bytes.end()));
        return tree->Dos(name);
    }
    std::string PutText(const std::string& name, const std::string& text) {
        tree->AddFile(name, text);
        return tree->Dos(name);
    }
    void View(const std::string& name) { ShowPicture(tree->Dos(name)); }
    // The host path of a file in the drive's root.
    std::string Host(const std::string& name) const { return tree->hostRoot() + "/" + name; }

    static pc::Frame Screen() {
        pc::Frame frame;
        pc::captureFrame(frame);
        return frame;
    }
    static int At(const pc::Frame& f, int x, int y) { return f.pixels[static_cast<size_t>(y) * f.width + x]; }
    // The colour shown at a pixel of the current graphics mode.
    static pc::Rgb6 Shown(int x, int y) {
        pc::Frame frame = Screen();
        return frame.palette[At(frame, x, y)];
    }

    testing_support::FreshMachine machine;
    std::unique_ptr<testing_support::DosTree> tree;
    testing_support::WatchingFrontend frontend;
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

}  // namespace reader_test
