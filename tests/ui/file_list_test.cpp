// SPDX-License-Identifier: MIT
#include "ui/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/fresh_machine.h"
#include "support/screen.h"

namespace {

using testing_support::ColoursAt;
using testing_support::ScreenText;
using testing_support::TextColours;

// Checks the file panel: MoveFileList turns a key into a new list offset, and DrawFileList paints
// twenty rows from it. Row i shows slot (i + offset) & slotMask, so the list runs round in a
// circle, blank slots included, while the bar stays on its screen row. The tests fill
// state.fileList by hand, move, and draw again before they read the screen.
constexpr int16_t kHome = -71;
constexpr int16_t kUp = -72;
constexpr int16_t kEnd = -79;
constexpr int16_t kDown = -80;

class FileListPanel : public ::testing::Test {
protected:
    // The reset also leaves the slots blank, which the checks of rows beyond the filled entries
    // need.
    void SetUp() override {
        pc::setErrorHandler(nullptr);
        ResetState();
    }
    testing_support::FreshMachine machine;
};

std::string EntryName(int i) { return "PIC" + std::to_string(i) + ".PCX"; }

std::string Padded(const std::string& name) {
    std::string padded = name;
    padded.resize(kEntryNameLength, ' ');
    return padded;
}

// A list of files as a listing of n entries leaves it; every third one a directory.
void FillList(int n) {
    FileList& list = state.fileList;
    for (int i = 0; i < n; ++i) {
        list.entryName[i] = Padded(EntryName(i));
        // Slots 2, 5, 8 and so on become directories.
        list.entryType[i] = i % 3 == 2 ? 'D' : 'F';
    }
    list.lastIndex = static_cast<int16_t>(n - 1);
    // 25 entries give 24 / 2 = 12, cut to 9. An empty list gives -1 / 2, which C++ rounds to 0.
    list.highlightRow = static_cast<int16_t>(std::min(list.lastIndex / 2, 9));
    list.listOffset = 0;
    list.slotMask = 31;
}

// The slot under the bar. The AND wraps the sum because slotMask is a power of two less one: row 9
// with offset 23 is 32, which becomes slot 0.
int SelectedSlot() {
    const FileList& list = state.fileList;
    return (list.highlightRow + list.listOffset) & list.slotMask;
}

// A refused key ends this helper at once, with a failure, but not the test that called it.
void Move(int16_t key, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(MoveFileList(key));
}

// Row i of the panel (screen row i + 4) shows this text.
std::string PanelRow(int i) { return ScreenText(i + 4, 65, 15); }

TEST_F(FileListPanel, TwentyFiveEntriesScrollUnderTheBar) {
    FillList(25);
    ASSERT_EQ(state.fileList.highlightRow, 9);
    DrawFileList(state.fileList.listOffset);
    EXPECT_EQ(ScreenText(3, 65, 10), " FILE LIST");
    EXPECT_EQ(ColoursAt(3, 66), (TextColours{9, 0}));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PanelRow(i), " " + Padded(EntryName(i)) + " ") << i;
    EXPECT_EQ(SelectedSlot(), 9);

    // 9 + 16 = 25, the first slot after the last entry.
    Move(kDown, 16);
    EXPECT_EQ(SelectedSlot(), 25);
    DrawFileList(state.fileList.listOffset);
    EXPECT_EQ(PanelRow(9), std::string(15, ' '));
    EXPECT_EQ(ColoursAt(13, 65), (TextColours{0, 12}));  // a bar of blanks in light red
    EXPECT_EQ(PanelRow(8), " " + Padded(EntryName(24)) + " ");

    // The offset is now 23. Rows 0 and 1 show the last two entries, rows 2 to 8 the blank slots 25
    // to 31, and row 9 starts again at slot 0.
    Move(kDown, 7);
    EXPECT_EQ(SelectedSlot(), 0);
    DrawFileList(state.fileList.listOffset);
    EXPECT_EQ(PanelRow(9), " " + Padded(EntryName(0)) + " ");
    EXPECT_EQ(PanelRow(0), " " + Padded(EntryName(23)) + " ");
    EXPECT_EQ(PanelRow(1), " " + Padded(EntryName(24)) + " ");
    for (int i = 2; i < 9; ++i) EXPECT_EQ(PanelRow(i), std::string(15, ' ')) << "slot " << i + 23;
}

TEST_F(FileListPanel, FiveEntriesAndHome) {
    FillList(5);
    ASSERT_EQ(state.fileList.highlightRow, 2);
    DrawFileList(state.fileList.listOffset);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PanelRow(i), " " + Padded(EntryName(i)) + " ") << i;
    for (int i = 5; i < 20; ++i) EXPECT_EQ(PanelRow(i), std::string(15, ' ')) << i;
    EXPECT_EQ(SelectedSlot(), 2);
    EXPECT_EQ(ColoursAt(6, 65), (TextColours{0, 14}));  // entry 2 is a directory

    // The bar stays on row 2, so slot 0 gets there by an offset of 30: (2 + 30) & 31 is 0.
    Move(kHome);
    EXPECT_EQ(SelectedSlot(), 0);
    DrawFileList(state.fileList.listOffset);
    EXPECT_EQ(PanelRow(0), std::string(15, ' '));  // slot 30
    EXPECT_EQ(PanelRow(1), std::string(15, ' '));  // slot 31
    EXPECT_EQ(PanelRow(2), " " + Padded(EntryName(0)) + " ");
    EXPECT_EQ(PanelRow(6), " " + Padded(EntryName(4)) + " ");
}

TEST_F(FileListPanel, ColoursOfFilesDirectoriesAndTheBar) {
    FillList(5);
    state.fileList.entryName[1] = " - DELETED - ";
    state.fileList.entryType[1] = ' ';
    DrawFileList(state.fileList.listOffset);
    // The first, a middle and the last column, so that a colour must span the whole panel.
    for (int column : {65, 72, 79}) {
        EXPECT_EQ(ColoursAt(4, column), (TextColours{12, 0})) << column;  // file
        EXPECT_EQ(ColoursAt(5, column), (TextColours{12, 0})) << column;  // deleted
        EXPECT_EQ(ColoursAt(6, column), (TextColours{0, 14})) << column;  // bar on a directory
        EXPECT_EQ(ColoursAt(9, column), (TextColours{12, 0})) << column;  // blank slot
    }
    EXPECT_EQ(PanelRow(1), "  - DELETED -  ");
    EXPECT_EQ(ScreenText(4, 64, 1), " ");
    EXPECT_EQ(ScreenText(4, 80, 1), " ");

    Move(kDown, 3);  // the bar on slot 5, a blank one
    DrawFileList(state.fileList.listOffset);
    EXPECT_EQ(ColoursAt(6, 65), (TextColours{0, 12}));
    EXPECT_EQ(ColoursAt(4, 65), (TextColours{12, 0}));
    state.fileList.highlightRow = 0;
    // The argument decides, not the stored offset: that is still 3 and would put slot 3, a file,
    // under the bar.
    DrawFileList(2);  // the bar on the directory in slot 2
    EXPECT_EQ(ColoursAt(4, 70), (TextColours{0, 14}));
    EXPECT_EQ(ColoursAt(5, 70), (TextColours{12, 0}));
}

TEST_F(FileListPanel, EndOnAnEmptyListSelectsSlot31) {
    FillList(0);
    ASSERT_EQ(state.fileList.highlightRow, 0);
    Move(kEnd);
    // lastIndex is -1 here, and -1 & 31 is 31.
    EXPECT_EQ(SelectedSlot(), 31);
    FillList(25);
    Move(kEnd);
    EXPECT_EQ(SelectedSlot(), 24);
}

TEST_F(FileListPanel, UpAndDownWrapThroughTheBlankSlots) {
    FillList(40);
    // Forty entries need 64 slots; slots 40 to 63 are the blank ones between the end and the
    // start.
    state.fileList.slotMask = 63;
    Move(kHome);
    EXPECT_EQ(SelectedSlot(), 0);
    Move(kUp);
    EXPECT_EQ(SelectedSlot(), 63);
    Move(kDown);
    EXPECT_EQ(SelectedSlot(), 0);
    Move(kEnd);
    Move(kDown);
    EXPECT_EQ(SelectedSlot(), 40);
}

TEST_F(FileListPanel, HoldingAKeyNeverOverflows) {
    FillList(25);
    // More steps than an int16_t can count, so the offset has to be wrapped on the way and not
    // just at the end.
    Move(kDown, 40000);
    EXPECT_EQ(SelectedSlot(), (9 + 40000) % 32);
    EXPECT_GE(state.fileList.listOffset, 0);
    EXPECT_LE(state.fileList.listOffset, 31);
    Move(kUp, 80000);
    // The second + 32 and % 32 are needed because % of a negative number is not positive in C++:
    // -39991 % 32 is -23, which becomes 9.
    EXPECT_EQ(SelectedSlot(), ((9 - 40000) % 32 + 32) % 32);
    EXPECT_GE(state.fileList.listOffset, 0);
    EXPECT_LE(state.fileList.listOffset, 31);
}

TEST_F(FileListPanel, OtherKeysLeaveTheOffset) {
    FillList(25);
    // A start other than 0 shows up a key that would reset the offset.
    Move(kDown, 3);
    for (int16_t key : std::initializer_list<int16_t>{13, 27, 68, -83, -75, -77, 0}) {
        EXPECT_FALSE(MoveFileList(key)) << key;
        EXPECT_EQ(state.fileList.listOffset, 3);
    }
}

}  // namespace
