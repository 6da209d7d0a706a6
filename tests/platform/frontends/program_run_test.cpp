// SPDX-License-Identifier: MIT
// The program's run as the platform drives it: the entry it is handed, on the machine and
// the front-end it is given, to an exit status the front-end hears too.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/errors.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/frontends/common/program_run.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "support/fresh_machine.h"
#include "support/qel_run.h"

namespace {

// Keeps the status that the run hands to finish(), so a test can compare it with the value
// runProgram returns. It starts at -1, which no case expects, so a run that never calls finish()
// is noticed.
struct Recorder : pc::QuietFrontend {
    void finish(int status) override { finished = status; }
    int finished = -1;
};

// The entries capture nothing, so they report the front-end they ran on through this variable. It
// is reset before each case.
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
    testing_support::FreshMachine fresh;
    for (const Case& c : cases) {
        Recorder front;
        seenFrontend = nullptr;
        testing::internal::CaptureStderr();
        int status = pc::runProgram(fresh.machine, front, c.entry, "");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << err;
        EXPECT_EQ(front.finished, c.status);
        EXPECT_NE(&pc::frontend(), &front) << "the front-end is let go";
        EXPECT_EQ(err.empty(), c.status == 0) << err;
    }
    Recorder front;
    pc::runProgram(
        fresh.machine, front, [] { seenFrontend = &pc::frontend(); }, "");
    EXPECT_EQ(seenFrontend, &front);
}

// The program runs on the machine it is handed, though another is current: its screen,
// the files it leaves open and the final screenshot are that machine's, and the other is
// left alone.
std::string leftOpen;

TEST(ProgramRun, TheProgramRunsOnTheMachineItIsHanded) {
    testing_support::FreshMachine current;
    testing_support::TempDir dir;
    const std::string shot = dir.path() + "/shot.png";
    // Named by the machine that runs the program: another machine may give a folder of a
    // long name another short name, as /tmp changes beside it.
    leftOpen = dir.path() + "/LEFT.TXT";
    pc::Machine other;
    Recorder front;
    int status = pc::runProgram(
        other, front,
        [] {
            pc::setScreenMode(13);
            seenFrontend = &pc::frontend();
            pc::writeText(pc::openOutput(pc::dosPathFromHere(leftOpen)), "kept");
        },
        shot);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seenFrontend, &front);
    EXPECT_NE(&other.frontend(), &front) << "the front-end is let go";
    EXPECT_EQ(pc::screenMode(), 0) << "the current machine is left alone";
    EXPECT_EQ(testing_support::ReadHostFile(dir.path() + "/LEFT.TXT"), "kept") << "closed at the end of the run";
    EXPECT_EQ(testing_support::ReadPng(shot).width, 320) << "the screenshot is of the machine handed";
}

TEST(ProgramRun, AScreenshotThatCannotBeWrittenFailsAWholeRun) {
    testing_support::FreshMachine fresh;
    Recorder front;
    testing::internal::CaptureStderr();
    int status = pc::runProgram(
        fresh.machine, front, [] {}, "/nonexistent/folder/shot.png");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot write the screenshot /nonexistent/folder/shot.png"), std::string::npos) << err;
}

}  // namespace
