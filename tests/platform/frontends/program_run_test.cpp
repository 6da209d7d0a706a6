// SPDX-License-Identifier: MIT
// The program's run as the platform drives it: the entry it is handed, on the front-end
// it is given, to an exit status the front-end hears too.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/errors.h"
#include "platform/frontend.h"
#include "platform/frontends/common/program_run.h"

namespace {

struct Recorder : pc::QuietFrontend {
    void finish(int status) override { finished = status; }
    int finished = -1;
};

pc::Frontend* seenFrontend = nullptr;

TEST(ProgramRun, TheEntryRunsOnTheFrontEndAndItsEndIsTheStatus) {
    struct Case {
        pc::ProgramEntry entry;
        int status;
    };
    const Case cases[] = {
        {[] { seenFrontend = &pc::frontend(); }, 0},
        {[] {
             throw pc::ProgramEnd{3, "the key script ran out"};
         },
         3},
        {[] { throw std::runtime_error("broken"); }, 1},
        {[] { throw 42; }, 1},
    };
    for (const Case& c : cases) {
        Recorder front;
        seenFrontend = nullptr;
        testing::internal::CaptureStderr();
        int status = pc::runProgram(front, c.entry, "");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << err;
        EXPECT_EQ(front.finished, c.status);
        EXPECT_NE(&pc::frontend(), &front) << "the front-end is let go";
        EXPECT_EQ(err.empty(), c.status == 0) << err;
    }
    Recorder front;
    pc::runProgram(
        front, [] { seenFrontend = &pc::frontend(); }, "");
    EXPECT_EQ(seenFrontend, &front);
}

TEST(ProgramRun, AScreenshotThatCannotBeWrittenFailsAWholeRun) {
    Recorder front;
    testing::internal::CaptureStderr();
    int status = pc::runProgram(
        front, [] {}, "/nonexistent/folder/shot.png");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot write the screenshot /nonexistent/folder/shot.png"), std::string::npos) << err;
}

}  // namespace
