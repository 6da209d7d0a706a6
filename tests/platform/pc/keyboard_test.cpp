// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "pc_fixture.h"

using namespace pc;
using pc_test::PcTest;

namespace {

// Checks how keys queued with pushKey come back through inkey, peekKeyWhileWorking, waitCharacter
// and readLine. A key is a character and a scan code; character 0 marks keys such as the arrows
// that have only a scan code. Keys must be queued before a blocking read, because with none left
// the quiet machine throws ProgramEnd instead of waiting. The readLine tests also look at the text
// grid and cursor, since the line is echoed while it is edited.
constexpr Key kLeft{0, 75}, kRight{0, 77}, kHome{0, 71}, kEnd{0, 79}, kDel{0, 83}, kF1{0, 59};
constexpr Key kEnter{13, 0}, kEsc{27, 0}, kBackspace{8, 0};

void type(std::string_view text) {
    for (char c : text) pushKey({static_cast<uint8_t>(c), 0});
}

// Records the kind of every poll; hands over nothing.
class PollRecorder : public QuietFrontend {
public:
    std::vector<PollKind> kinds;
    // Passes the poll on to the base class after noting it, so the quiet behaviour still applies.
    void poll(PollKind kind) override {
        kinds.push_back(kind);
        QuietFrontend::poll(kind);
    }
};

TEST_F(PcTest, InkeyGivesNothingACharacterOrNulAndScan) {
    EXPECT_EQ(inkey(), "");
    pushKey({'a', 30});
    pushKey(kLeft);
    pushKey({0xE9, 0});
    EXPECT_EQ(inkey(), "a");
    // The length is given because the string starts with a NUL, which would otherwise end it at
    // once. 'K' is 75, the scan code of kLeft.
    EXPECT_EQ(inkey(), std::string("\0K", 2));
    EXPECT_EQ(inkey(), "\xE9");
    EXPECT_FALSE(keyWaiting());
}

TEST_F(PcTest, InkeyPollsBusyAfterAFileRead) {
    PollRecorder recorder;
    setFrontend(&recorder);
    inkey();
    noteFileRead();
    inkey();
    inkey();
    // A file read marks just the next poll as busy; the one after it is idle again.
    EXPECT_EQ(recorder.kinds, (std::vector{PollKind::Idle, PollKind::Busy, PollKind::Idle}));
    // The recorder is a local, so the machine must let go of its pointer before the test returns.
    setFrontend(nullptr);
}

TEST_F(PcTest, PeekingLeavesTheKeyForTheNextRead) {
    EXPECT_EQ(peekKeyWhileWorking(), "");
    pushKey(kF1);
    pushKey({'x', 45});
    EXPECT_EQ(peekKeyWhileWorking(), std::string("\0;", 2));
    EXPECT_EQ(peekKeyWhileWorking(), std::string("\0;", 2));
    EXPECT_EQ(inkey(), std::string("\0;", 2));
    EXPECT_EQ(peekKeyWhileWorking(), "x");
    EXPECT_EQ(inkey(), "x");
}

TEST_F(PcTest, WaitCharacterKeepsTheScanCodeBackForItselfOnly) {
    pushKey(kF1);
    pushKey({'x', 0});
    EXPECT_EQ(waitCharacter(), '\0');
    EXPECT_EQ(inkey(), "x");         // inkey does not see the kept-back code
    EXPECT_EQ(waitCharacter(), 59);  // which comes without a key waiting
    pushKey({'y', 0});
    EXPECT_EQ(waitCharacter(), 'y');
}

TEST_F(PcTest, BlockingReadsWithoutKeysEndTheQuietMachine) {
    try {
        waitCharacter();
        FAIL() << "returned without a key";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 3);
    }
}

TEST_F(PcTest, ClearKeysAndResetEmptyTheBuffer) {
    type("abc");
    clearKeys();
    EXPECT_FALSE(keyWaiting());
    pushKey(kF1);
    // Takes the 0 of F1 and leaves 59 kept back. Were that to survive the restart, the last read
    // would give 59 instead of 'z'.
    waitCharacter();
    testing_support::RestartedMachine restarted;  // forgets the kept-back scan code too
    pushKey({'z', 0});
    EXPECT_EQ(waitCharacter(), 'z');
}

struct EditCase {
    const char* name;
    std::vector<Key> keys;  // Enter is added
    std::string line;
};

TEST_F(PcTest, ReadLineEditsTheLine) {
    auto keys = [](std::string_view text) {
        std::vector<Key> out;
        // The cast keeps bytes such as 0xFE in range where char is signed.
        for (char c : text) out.push_back({static_cast<uint8_t>(c), 0});
        return out;
    };
    auto join = [](std::vector<Key> a, const std::vector<Key>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const EditCase cases[] = {
        {"plain", keys("C:\\PICS"), "C:\\PICS"},
        {"backspace", join(keys("abc"), {kBackspace}), "ab"},
        {"backspace at start", {kBackspace, {'a', 0}}, "a"},
        {"insert after left", join(keys("ac"), join({kLeft}, keys("b"))), "abc"},
        {"home and del", join(keys("xabc"), {kHome, kDel}), "abc"},
        {"del at end", join(keys("ab"), {kDel}), "ab"},
        {"end after home", join(keys("ab"), join({kHome, kEnd}, keys("c"))), "abc"},
        {"right stops at end", join(keys("a"), join({kRight, kRight}, keys("b"))), "ab"},
        {"escape clears", join(keys("junk"), join({kEsc}, keys("ok"))), "ok"},
        {"other keys ignored", join(keys("a"), join({kF1, {9, 0}, {1, 0}}, keys("\xFE"))), "a\xFE"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Blanks the screen and homes the cursor, so every case echoes from the first cell of row
        // 1.
        setScreenMode(0);
        for (Key k : c.keys) pushKey(k);
        pushKey(kEnter);
        EXPECT_EQ(readLine(), c.line);
        // One cell past the line is compared too, to catch characters left behind by an edit:
        // after "junk", Escape and "ok", a leftover 'n' would show there.
        EXPECT_EQ(textGrid()[0].substr(0, c.line.size() + 1), c.line + " ");
    }
}

TEST_F(PcTest, ReadLineEchoesInPlaceAndEndsOnTheNextRow) {
    locate(11, 30);
    setColour(15, 1);
    type("hello");
    pushKey(kBackspace);
    pushKey(kBackspace);
    pushKey(kHome);
    // Enter takes the whole line even with the cursor at its start.
    pushKey(kEnter);
    EXPECT_EQ(readLine(), "hel");
    EXPECT_EQ(textGrid()[10].substr(29, 6), "hel   ");
    // A cell is two bytes, character then attribute. White on blue is 1 * 16 + 15 = 0x1F.
    EXPECT_EQ(peek(kCgaSegment, 2 * (10 * 80 + 29) + 1), 0x1F);
    EXPECT_EQ(cursorRow(), 12);
    EXPECT_EQ(cursorColumn(), 1);
}

TEST_F(PcTest, ReadLineWrapsAndScrollsLikePrint) {
    // "abc" fills columns 78 to 80 of row 25, and the wrap scrolls it to row 24 with "de" below.
    // Enter scrolls once more, leaving them on rows 23 and 24, which are grid indexes 22 and 23.
    locate(25, 78);
    type("abcde");
    pushKey(kEnter);
    EXPECT_EQ(readLine(), "abcde");
    // The line ran past the last column: the screen moved up a row to show it, and
    // another for the line end.
    EXPECT_EQ(textGrid()[22].substr(77), "abc");
    EXPECT_EQ(textGrid()[23].substr(0, 3), "de ");
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);

    locate(3, 77);  // a line ending at the last column: no empty row after it
    type("wxyz");
    pushKey(kEnter);
    readLine();
    // "wxyz" fills columns 77 to 80, so the wrap has already moved to row 4 and Enter adds
    // nothing; a second step would give 5.
    EXPECT_EQ(cursorRow(), 4);
}

TEST_F(PcTest, ReadLineWorksInGraphicsModes) {
    setScreenMode(13);
    type("ab");
    pushKey(kEnter);
    EXPECT_EQ(readLine(), "ab");
    EXPECT_EQ(textGrid()[0].substr(0, 3), "ab ");
}

}  // namespace
