// SPDX-License-Identifier: MIT
// In-process runs of the picture readers: a fresh machine and state, a DOS drive for
// the test's files, raised codes recorded, and a front-end that counts beeps and can
// look at the text screen while a reader works.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "shell/state.h"
#include "support/dos_tree.h"

namespace reader_test {

inline std::vector<int> raised;
inline void RecordError(int code) { raised.push_back(code); }

class WatchingFrontend : public pc::QuietFrontend {
public:
    void poll(pc::PollKind kind) override {
        ++polls;
        if (onPoll) onPoll(polls);
        pc::QuietFrontend::poll(kind);
    }
    void beep() override { ++beeps; }
    int beeps = 0;
    int polls = 0;
    std::function<void(int)> onPoll;
};

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::resetMachine();
        pc::resetDos();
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
        pc::resetMachine();
    }

    // Writes the file into the drive's root and gives its DOS name.
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        tree->AddFile(name, std::string(bytes.begin(), bytes.end()));
        return tree->Dos(name);
    }

    static pc::Frame Screen() {
        pc::Frame frame;
        pc::captureFrame(frame);
        return frame;
    }
    static int At(const pc::Frame& f, int x, int y) { return f.pixels[static_cast<size_t>(y) * f.width + x]; }

    std::unique_ptr<testing_support::DosTree> tree;
    WatchingFrontend frontend;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

}  // namespace reader_test
