// SPDX-License-Identifier: MIT
#include "ui/directory_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "loading/picture_types.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/raised_errors.h"

namespace {

using testing_support::DosTree;
using testing_support::raised;
using testing_support::RecordError;

// Checks how LoadDirectory fills state.fileList from a folder, and what the path helpers
// NormalisePath and DirectoryPart make of their input. A test builds a DosTree, asks it for the
// DOS path, calls LoadDirectory and then reads the result from the global state. That state is
// shared by all tests, so the fixture resets it and turns the file mask on; a test of the unmasked
// listing must turn it off before the call. The path helpers work on plain strings and need no
// fixture.
class DirectoryLoader : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setErrorHandler(nullptr);
        ResetState();
        state.fileMaskOn = 1;
        state.fileMask = MaskedExtensions();
    }
    // The handler is global: one installed by a test must not stay in force after it.
    void TearDown() override { pc::setErrorHandler(nullptr); }
    testing_support::FreshMachine machine;
};

// Brings a name to the fixed width the slots hold, so it can be compared with entryName directly:
// CAT.PCX gets six blanks to make 13. A longer name would be cut.
std::string Padded(const std::string& name) {
    std::string padded = name;
    padded.resize(kEntryNameLength, ' ');
    return padded;
}

// The filled slots as "D NAME" / "F NAME.EXT".
std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    const FileList& list = state.fileList;
    // An empty list has lastIndex -1, so the loop does not run and the result is empty.
    for (int i = 0; i <= list.lastIndex; ++i) {
        std::string name = list.entryName[i];
        // The width is checked before the blanks are trimmed, as the trimmed text would no longer
        // show a wrong one.
        EXPECT_EQ(name.size(), 13u) << "slot " << i;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        entries.push_back(std::string(1, list.entryType[i]) + " " + name);
    }
    return entries;
}

// A failed ASSERT leaves only this helper, at the first bad slot; the calling test goes on. After
// a full list first equals kFileSlots and nothing is checked.
void ExpectSlotsBlankFrom(int first) {
    for (int i = first; i < kFileSlots; ++i) {
        ASSERT_EQ(state.fileList.entryName[i], std::string(13, ' ')) << "slot " << i;
        ASSERT_EQ(state.fileList.entryType[i], ' ') << "slot " << i;
    }
}

// Three digits with leading zeros make name order the same as number order (F002 before F010),
// which the checks of the first and last slot depend on.
std::string PictureName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.PCX", i);
    return name;
}

// One entry for each decision of the mask: two pictures, a text file, a file without extension,
// and a directory whose name ends like a text file but must still be listed.
void MakePictureTree(DosTree& tree) {
    tree.AddFile("PICS/CAT.PCX", "pcx");
    tree.AddFile("PICS/CAT.TXT", "text");
    tree.AddFile("PICS/README", "no extension");
    tree.AddFile("PICS/ZEBRA.BMP", "bmp");
    tree.AddDirectory("PICS/OLD.TXT");
}

TEST_F(DirectoryLoader, MaskOnListsPicturesAndDirectories) {
    DosTree tree;
    MakePictureTree(tree);
    // LoadDirectory may write to its argument, so it gets a named string that can be checked
    // afterwards.
    std::string path = tree.Dos("PICS");
    LoadDirectory(path);
    EXPECT_EQ(path, "D:\\PICS");  // a given path is left as it is
    EXPECT_EQ(Entries(), (std::vector<std::string>{"D ..", "F CAT.PCX", "D OLD.TXT", "F ZEBRA.BMP"}));
    EXPECT_EQ(state.fileList.entryName[1], Padded("CAT.PCX"));
    const FileList& list = state.fileList;
    EXPECT_EQ(list.lastIndex, 3);
    // Half of lastIndex, rounded down: 3 / 2 is 1.
    EXPECT_EQ(list.highlightRow, 1);
    EXPECT_EQ(list.listOffset, 0);
    EXPECT_EQ(list.slotMask, 31);
    ExpectSlotsBlankFrom(4);
}

TEST_F(DirectoryLoader, MaskOffListsEverythingButTheDirectoryItself) {
    DosTree tree;
    MakePictureTree(tree);
    state.fileMaskOn = 0;
    std::string path = tree.Dos("PICS");
    LoadDirectory(path);
    std::vector<std::string> entries = Entries();
    // The listing's empty line after its header becomes a file with no name.
    std::vector<std::string> expected = {"F ",        "D ..",     "F CAT.PCX",  "F CAT.TXT",
                                         "D OLD.TXT", "F README", "F ZEBRA.BMP"};
    // Must stop the test on a shorter list, since begin() + 7 below would run past its end.
    // Entries after the seventh are allowed.
    ASSERT_GE(entries.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 7), expected);
    for (const std::string& entry : entries) {
        EXPECT_NE(entry, "D .") << "the directory itself is never listed";
        EXPECT_NE(entry, "F README.") << "no point without an extension";
    }
}

TEST_F(DirectoryLoader, EntryCountsSetTheCycleLengthAndTheBar) {
    struct Case {
        int entries;
        int16_t lastIndex, slotMask, highlightRow;
    };
    // The slot mask is the smallest of 31, 63, 127 and 255 that holds lastIndex: 32 entries end at
    // 31, one more needs 63. The bar starts at half of lastIndex but not below row 9, so 18
    // entries give 17 / 2 = 8 and 19 give 9. With 300 files the list stops at slot 255.
    const Case cases[] = {
        {0, -1, 31, 0},     {1, 0, 31, 0},      {5, 4, 31, 2},      {18, 17, 31, 8},    {19, 18, 31, 9},
        {25, 24, 31, 9},    {32, 31, 31, 9},    {33, 32, 63, 9},    {64, 63, 63, 9},    {65, 64, 127, 9},
        {128, 127, 127, 9}, {129, 128, 255, 9}, {256, 255, 255, 9}, {300, 255, 255, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        DosTree tree;
        for (int i = 0; i < c.entries; ++i) tree.AddFile(PictureName(i));
        // Stands for a list scrolled earlier; loading must set it back to 0.
        state.fileList.listOffset = 7;
        std::string path = tree.Dos();  // the root: no "." or ".."
        LoadDirectory(path);
        const FileList& list = state.fileList;
        EXPECT_EQ(list.lastIndex, c.lastIndex);
        EXPECT_EQ(list.slotMask, c.slotMask);
        EXPECT_EQ(list.highlightRow, c.highlightRow);
        EXPECT_EQ(list.listOffset, 0);
        // With no entries lastIndex is -1 and would index before the array.
        if (c.entries > 0) {
            EXPECT_EQ(list.entryName[0], Padded(PictureName(0)));
            EXPECT_EQ(list.entryName[list.lastIndex], Padded(PictureName(list.lastIndex)));
        }
        ExpectSlotsBlankFrom(c.lastIndex + 1);
    }
}

TEST_F(DirectoryLoader, ANewListingClearsTheOldOne) {
    DosTree tree;
    MakePictureTree(tree);
    tree.AddDirectory("EMPTY");
    std::string pics = tree.Dos("PICS");
    LoadDirectory(pics);
    ASSERT_EQ(state.fileList.lastIndex, 3);
    std::string empty = tree.Dos("EMPTY");
    LoadDirectory(empty);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"D .."}));
    // Slots 1 to 3 held entries of PICS a moment ago and must be blank again.
    ExpectSlotsBlankFrom(1);
}

TEST_F(DirectoryLoader, AFolderOfMoreEntriesThanSlotsSaysSoOnTheStatusLine) {
    DosTree tree;
    for (int i = 0; i < 400; ++i) tree.AddFile("MANY/" + PictureName(i));
    tree.AddFile("MANY/NOTES.TXT");
    // One picture too many: with ".." these make 257 entries for 256 slots.
    for (int i = 0; i < 256; ++i) tree.AddFile("FULL/" + PictureName(i));
    for (int i = 0; i < 300; ++i) tree.AddDirectory("DIRS/D" + std::to_string(i));
    tree.AddFile("FEW/CAT.PCX");
    struct Case {
        const char* folder;
        int16_t mask;
        const char* status;
    } cases[] = {
        // ".." and 255 pictures fill the slots; NOTES.TXT is let through by no mask.
        {"MANY", 1, "255 of 400 files listed - switch the mask or use a subfolder"},
        {"MANY", 0, "254 of 401 files listed - switch the mask or use a subfolder"},
        {"FULL", 1, "255 of 256 files listed - switch the mask or use a subfolder"},
        {"DIRS", 1, "255 of 300 folders listed - switch the mask or use a subfolder"},
        {"FEW", 1, ""},  // the note of the folder before goes
    };
    // The order counts: FEW comes last, so that there is a note to clear. With the mask off, the
    // nameless line and ".." take two slots, which leaves 254 files; ".." is in neither count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        state.fileMaskOn = c.mask;
        std::string path = tree.Dos(c.folder);
        LoadDirectory(path);
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_EQ(state.fileList.lastIndex, c.status[0] ? 255 : 1);
    }
    // A listing shown whole leaves any other status as it was.
    state.statusText = "Last file was saved as D:\\FEW\\CAT.V13";
    std::string few = tree.Dos("FEW");
    LoadDirectory(few);
    EXPECT_EQ(state.statusText, "Last file was saved as D:\\FEW\\CAT.V13");
}

TEST_F(DirectoryLoader, EmptyPathListsTheRootOfTheCurrentDrive) {
    DosTree tree;
    std::string path;
    LoadDirectory(path);
    // The empty argument is replaced by the drive that was listed.
    EXPECT_EQ(path, "C:");
    for (const std::string& entry : Entries()) EXPECT_NE(entry, "D ..");
}

TEST_F(DirectoryLoader, MissingDirectoryGivesNoEntryWithTheMaskOn) {
    DosTree tree;
    std::string path = tree.Dos("NOPE");
    LoadDirectory(path);
    EXPECT_EQ(state.fileList.lastIndex, -1);
    EXPECT_EQ(state.fileList.highlightRow, 0);
    EXPECT_EQ(path, "D:\\NOPE");
}

TEST_F(DirectoryLoader, MissingDirectoryMessageBecomesAnEntryWithTheMaskOff) {
    DosTree tree;
    state.fileMaskOn = 0;
    std::string path = tree.Dos("NOPE");
    LoadDirectory(path);
    std::vector<std::string> entries = Entries();
    // "File not found": columns 1-8 and 10-12 are taken as for any line.
    EXPECT_NE(std::find(entries.begin(), entries.end(), "F File not.fou"), entries.end());
}

TEST_F(DirectoryLoader, CursorGoesToRow24InItsColumn) {
    DosTree tree;
    // Column 17 is neither the first nor the last, so a loader that also moved the column would be
    // noticed.
    pc::locate(5, 17);
    std::string path = tree.Dos();
    LoadDirectory(path);
    EXPECT_EQ(pc::cursorRow(), 24);
    EXPECT_EQ(pc::cursorColumn(), 17);
}

TEST_F(DirectoryLoader, MissingTempFolderEndsTheRun) {
    DosTree tree;
    pc::setTempFolder(tree.tempFolder() + "/missing");
    std::string path = tree.Dos();
    // With no error handler set, the failed open arrives here as a ProgramEnd exception. FAIL is
    // reached only if nothing was thrown.
    try {
        LoadDirectory(path);
        FAIL() << "the listing cannot be opened";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
    }
}

TEST_F(DirectoryLoader, ResumedFailedOpenReadsNothingAndStops) {
    DosTree tree;
    pc::setTempFolder(tree.tempFolder() + "/missing");
    // The vector is shared by all tests of the program, so codes left from another one must go
    // first.
    raised.clear();
    pc::setErrorHandler(RecordError);  // the handler returns: the loader resumes
    std::string path = tree.Dos();
    LoadDirectory(path);
    // back() needs at least one element. Only the last code is checked, not those raised before
    // it.
    ASSERT_FALSE(raised.empty());
    EXPECT_EQ(raised.back(), 52);  // asking file 0 for its end
    EXPECT_EQ(state.fileList.lastIndex, -1);
    ExpectSlotsBlankFrom(0);
}

TEST(PathHelpers, NormalisePath) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Letters become capitals, slashes turn, blanks, * and ? are dropped, and then one closing
    // backslash goes. That is why two of them leave one.
    const Case cases[] = {
        {"a:/pics/ *.*\\", "A:\\PICS\\."},  // each slash turned, so the point follows one
        {"C:\\", "C:"},
        {"C:\\\\", "C:\\"},
        {"", ""},
        {"\\", ""},
        {"d:\\old dir\\pic?", "D:\\OLDDIR\\PIC"},
        {"c:\\caf\x82", "C:\\CAF\x82"},  // only a to z change case
    };
    for (const Case& c : cases) EXPECT_EQ(NormalisePath(c.in), c.out) << c.in;
}

TEST(PathHelpers, DirectoryPart) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The part runs up to and including the last backslash; without one it is empty.
    const Case cases[] = {
        {"C:\\PICS\\CAT.PCX", "C:\\PICS\\"}, {"CAT.PCX", ""}, {"C:\\", "C:\\"}, {"", ""}, {"\\X", "\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(DirectoryPart(c.in), c.out) << c.in;
}

}  // namespace
