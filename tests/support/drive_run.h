// SPDX-License-Identifier: MIT
// The whole binary run headless over a folder of the test's own: its root/ mounted as
// D: and its tmp/ as the folder of the temporary files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/qel_run.h"

namespace testing_support {

class DriveRun : public ::testing::Test {
protected:
    // Makes root/ and tmp/ (the latter private, as the program wants it).
    void SetUp() override;

    // One run typing `keys`, with `start` on its command line.
    RunResult Run(const std::string& keys, const std::string& start, const std::string& workingDir = {});

    // A folder below the test's own.
    void MakeDir(const std::string& relative);
    // Key-script commands that dump the text screen or take a screenshot into the test's folder.
    std::string Text(const std::string& name) const { return "{Text:" + (dir / name) + "}"; }
    std::string Shot(const std::string& name) const { return "{Shot:" + (dir / name) + "}"; }

    // The program's clock for the runs; empty: the host's.
    std::string clock;
    TempDir dir;
};

}  // namespace testing_support
