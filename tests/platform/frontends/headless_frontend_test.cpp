// SPDX-License-Identifier: MIT
// Handing script keys to the program: which polls get a key, when dumps are written,
// and how a script that runs out ends the run. The front-end is polled directly, as
// the PC's key reads poll it; keys are taken back by a read that does not poll.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>
#include <png.h>

#include "platform/frontend.h"
#include "platform/frontends/headless/headless.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "support/fresh_machine.h"
#include "support/qel_run.h"

namespace {

using pc::HeadlessFrontend;
using pc::PollKind;

// Feeds short scripts to a HeadlessFrontend and checks the outcome of each poll. Make parses the
// script, Poll or EndStatus does a single poll, and inkey empties the keyboard again, because a
// key left waiting there holds back the next one. A used-up script shows itself as a thrown
// ProgramEnd carrying a status and a message. Dumps go to a temporary folder and are read back
// from there, while the clock and beep tests at the end need no keys at all.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Headless : public ::testing::Test {
protected:
    ~Headless() override { machine_.machine.setFrontend(nullptr); }
    // The front-end on the script, shown on the test's machine (a new one replaces the
    // one before).
    HeadlessFrontend& Make(const std::string& script) {
        std::string error;
        auto items = pc::parseKeyScript(script, error);
        EXPECT_TRUE(items) << error;
        headless_.emplace(items ? *items : std::vector<pc::ScriptItem>{}, 0.0);
        machine_.machine.setFrontend(&*headless_);
        return *headless_;
    }
    std::string Path(const std::string& name) const { return dir_ / name; }
    // The key waiting ("" for none), taken by a read that polls nobody while a key waits.
    static std::string Take() {
        if (!pc::keyWaiting()) return "";
        char character = pc::waitCharacter();
        return character != 0 ? std::string(1, character) : std::string{'\0', pc::waitCharacter()};
    }
    // The key handed over by one poll ("" for none), taken back at once.
    static std::string Poll(HeadlessFrontend& headless, PollKind kind) {
        headless.poll(kind);
        return Take();
    }
    static int EndStatus(HeadlessFrontend& headless, PollKind kind) {
        try {
            headless.poll(kind);
        } catch (const pc::ProgramEnd& end) {
            return end.status;
        }
        return -1;
    }

    testing_support::FreshMachine machine_;
    testing_support::TempDir dir_;
    std::optional<HeadlessFrontend> headless_;
};

TEST_F(Headless, BusyPollsNeverGetAKey) {
    HeadlessFrontend& headless = Make("a");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Poll(headless, PollKind::Busy), "");
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "a");
}

TEST_F(Headless, IdlePollsGetAKeyOnlyOnceSettled) {
    HeadlessFrontend& headless = Make("ab");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");  // first time round the wait loop
    EXPECT_EQ(Poll(headless, PollKind::Idle), "a");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");  // the program answers the key first
    EXPECT_EQ(Poll(headless, PollKind::Idle), "b");
}

TEST_F(Headless, BusyPollBetweenIdlePollsStartsTheWaitAgain) {
    HeadlessFrontend& headless = Make("a");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");
    EXPECT_EQ(Poll(headless, PollKind::Busy), "");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "a");
}

TEST_F(Headless, BlockingPollHandsOverAtOnceAndExtendedKeysArriveWhole) {
    HeadlessFrontend& headless = Make("{Down}x");
    EXPECT_EQ(Poll(headless, PollKind::Blocking), std::string("\0P", 2));
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "x");
}

TEST_F(Headless, ScriptDrivesTheThreeKeyReads) {
    Make("{Up}xab{Backspace}c{Enter}{Down}");
    EXPECT_EQ(pc::waitCharacter(), '\0');  // Up: NUL, its scan code kept back
    std::string key;
    while ((key = pc::inkey()).empty()) {
    }
    EXPECT_EQ(key, "x");                 // the kept-back scan code is not seen here
    EXPECT_EQ(pc::waitCharacter(), 72);  // but is the next character of this read
    EXPECT_EQ(pc::readLine(), "ac");
    while ((key = pc::inkey()).empty()) {
    }
    EXPECT_EQ(key, std::string("\0P", 2));
}

TEST_F(Headless, NoKeyWhileOneIsStillWaiting) {
    HeadlessFrontend& headless = Make("ab");
    headless.poll(PollKind::Blocking);
    headless.poll(PollKind::Blocking);
    headless.poll(PollKind::Idle);
    headless.poll(PollKind::Idle);
    EXPECT_EQ(Take(), "a");
    EXPECT_EQ(Take(), "");
    // A poll that found a key waiting does not count as a settled wait.
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "b");
}

TEST_F(Headless, NowHandsTheNextKeyToAnyPoll) {
    HeadlessFrontend& headless = Make("a{Now}bc");
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "a");
    EXPECT_EQ(Poll(headless, PollKind::Busy), "b");
    EXPECT_EQ(Poll(headless, PollKind::Busy), "");  // {Now} covers one key only
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "c");
}

TEST_F(Headless, RunningOutEndsTheRunWithStatus3) {
    {
        HeadlessFrontend& headless = Make("");
        EXPECT_EQ(EndStatus(headless, PollKind::Blocking), 3);
    }
    {
        HeadlessFrontend& headless = Make("a");
        EXPECT_EQ(Poll(headless, PollKind::Blocking), "a");
        EXPECT_EQ(EndStatus(headless, PollKind::Busy), -1);
        EXPECT_EQ(EndStatus(headless, PollKind::Idle), -1);
        EXPECT_EQ(EndStatus(headless, PollKind::Idle), 3);
    }
    {
        // A trailing {Now} gives no key, so it does not end the run early.
        HeadlessFrontend& headless = Make("{Now}");
        EXPECT_EQ(EndStatus(headless, PollKind::Busy), -1);
        EXPECT_EQ(EndStatus(headless, PollKind::Blocking), 3);
    }
    try {
        HeadlessFrontend& headless = Make("");
        headless.poll(PollKind::Blocking);
        FAIL() << "the run did not end";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_NE(end.message.find("ran out"), std::string::npos);
    }
}

TEST_F(Headless, DumpsAreWrittenWhenTheScriptAdvancesToTheirKey) {
    HeadlessFrontend& headless = Make("a{Text:" + Path("one.txt") + "}b{Shot:" + Path("two.png") + "}");
    pc::print("FIRST");
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "a");
    EXPECT_FALSE(std::filesystem::exists(Path("one.txt")));
    pc::locate(1, 1);
    pc::print("SECOND");
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");
    EXPECT_FALSE(std::filesystem::exists(Path("one.txt")));
    EXPECT_EQ(Poll(headless, PollKind::Idle), "b");

    std::string expected;
    for (int row = 0; row < 25; ++row)
        expected += (row == 0 ? "SECOND" + std::string(74, ' ') : std::string(80, ' ')) + "\n";
    EXPECT_EQ(Slurp(Path("one.txt")), expected);

    // The last dump runs as the script runs out, before the run ends.
    pc::setScreenMode(13);
    EXPECT_EQ(EndStatus(headless, PollKind::Blocking), 3);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, Path("two.png").c_str()));
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
    png_image_free(&png);
}

// A wait holds the dumps and the key after it until the program's pauses have moved the
// clock that far; a program that only waits lets the time pass at once, so that a still
// picture's view never waits for ever.
TEST_F(Headless, AWaitHoldsWhatFollowsUntilTheClockHasMovedOn) {
    HeadlessFrontend& headless =
        Make("{Shot:" + Path("first.png") + "}{Wait:1}{Shot:" + Path("later.png") + "}a{Wait:5}b");
    const double start = headless.localSeconds();
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");
    headless.pause(0.25);
    EXPECT_EQ(Poll(headless, PollKind::Idle), "");  // the wait starts here
    EXPECT_TRUE(std::filesystem::exists(Path("first.png")));
    for (int i = 0; i < 3; ++i) {
        headless.pause(0.25);
        EXPECT_EQ(Poll(headless, PollKind::Idle), "") << i;
        EXPECT_FALSE(std::filesystem::exists(Path("later.png")));
    }
    headless.pause(0.25);
    EXPECT_EQ(Poll(headless, PollKind::Idle), "a");
    EXPECT_TRUE(std::filesystem::exists(Path("later.png")));
    EXPECT_EQ(headless.localSeconds(), start + 1.25);
    // No pause since the poll before: the five seconds pass at once.
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "b");
    EXPECT_EQ(headless.localSeconds(), start + 6.25);
}

TEST_F(Headless, TextDumpIsUtf8OfTheCodePage) {
    HeadlessFrontend& headless = Make("{Text:" + Path("box.txt") + "}x");
    pc::print("\xC9\xCD\xBB \x01");
    EXPECT_EQ(Poll(headless, PollKind::Blocking), "x");
    std::string dump = Slurp(Path("box.txt"));
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "\u2554\u2550\u2557 \u263A" + std::string(75, ' '));
}

TEST_F(Headless, DumpThatCannotBeWrittenEndsTheRun) {
    HeadlessFrontend& headless = Make("{Shot:" + Path("missing/dir/x.png") + "}a");
    EXPECT_EQ(EndStatus(headless, PollKind::Blocking), 1);
}

// The front-end works the machine it shows, whichever is current: the keys go into
// that machine's keyboard and the dumps are of its screen.
TEST_F(Headless, KeysAndDumpsAreOfTheMachineShown) {
    std::string error;
    auto items = pc::parseKeyScript("{Text:" + Path("shown.txt") + "}a", error);
    ASSERT_TRUE(items) << error;
    HeadlessFrontend headless(*items, 0.0);
    pc::Machine shown;
    {
        pc::MachineScope drawing(shown);
        pc::print("SHOWN");
    }
    pc::print("CURRENT");
    shown.setFrontend(&headless);
    headless.poll(PollKind::Blocking);
    EXPECT_TRUE(shown.keyWaiting());
    EXPECT_FALSE(pc::keyWaiting());
    EXPECT_EQ(Slurp(Path("shown.txt")).substr(0, 6), "SHOWN ");
    shown.setFrontend(nullptr);
}

TEST_F(Headless, FixedClockMovesOnlyByPauses) {
    std::optional<double> start = pc::parseClock("2026-12-22T09:40:00");
    ASSERT_TRUE(start);
    // The local time is counted in seconds since 1970 as if it were UTC, with no zone offset, so
    // the number is the same on every host.
    EXPECT_EQ(*start, 1797932400.0);
    HeadlessFrontend headless({}, start);
    EXPECT_EQ(headless.localSeconds(), 1797932400.0);
    headless.pause(2.5);
    EXPECT_EQ(headless.localSeconds(), 1797932402.5);
}

TEST_F(Headless, HostClockIsFollowedWithoutAStart) {
    HeadlessFrontend headless;
    EXPECT_NEAR(headless.localSeconds(), pc::hostLocalSeconds(), 5.0);
    headless.pause(3600);
    // The pause is added on top of the running host clock. The two clocks are read one after the
    // other, so a few seconds of difference are allowed.
    EXPECT_NEAR(headless.localSeconds(), pc::hostLocalSeconds() + 3600, 5.0);
}

TEST(HeadlessClock, MalformedTimesAreRefused) {
    // Both form and calendar are checked: 2026 has no 29 February, April has no day 31, and hour
    // 24 and second 60 are out of range. Years before 1970 and a zone suffix are refused as well.
    for (const char* text :
         {"", "2026-12-22", "2026-12-22 09:40:00", "2026-12-22T09:40", "2026-13-01T00:00:00", "2026-02-29T00:00:00",
          "2026-04-31T00:00:00", "2026-12-22T24:00:00", "2026-12-22T09:60:00", "2026-12-22T09:40:60",
          "1969-12-31T23:59:59", "20x6-12-22T09:40:00", "2026-12-22T09:40:00Z"}) {
        EXPECT_FALSE(pc::parseClock(text)) << text;
    }
    EXPECT_EQ(pc::parseClock("2024-02-29T23:59:59"), 1709251199.0);  // a leap day
}

TEST(HeadlessBeep, BeepsAreCountedNotSounded) {
    HeadlessFrontend headless({}, 0.0);
    headless.beep();
    headless.beep();
    EXPECT_EQ(headless.beeps(), 2);
}

}  // namespace
