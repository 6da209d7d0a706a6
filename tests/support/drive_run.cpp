// SPDX-License-Identifier: MIT
#include "support/drive_run.h"

#include <sys/stat.h>

#include <vector>

namespace testing_support {

// Lays out a test's folder and runs the binary over it with scripted keys. Run passes root/ and
// tmp/ to the program, so a fixture with its own SetUp calls this one first.
void DriveRun::SetUp() {
    MakeDir("root");
    mkdir((dir / "tmp").c_str(), 0700);
}

RunResult DriveRun::Run(const std::string& keys, const std::string& start, const std::string& workingDir) {
    std::vector<std::string> args = {"--frontend", "headless"};
    if (!clock.empty()) args.insert(args.end(), {"--clock", clock});
    args.insert(args.end(), {"--tmp", dir / "tmp", "--drive", "D=" + (dir / "root"), "--keys", keys, start});
    return RunQel(args, workingDir);
}

void DriveRun::MakeDir(const std::string& relative) { mkdir((dir / relative).c_str(), 0755); }

}  // namespace testing_support
