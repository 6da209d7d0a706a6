// SPDX-License-Identifier: MIT
#include "browser/startup.h"

#include <gtest/gtest.h>

#include "state/state.h"

namespace {

// State is shared by the whole program, so each test resets it before InitialiseState; otherwise
// values left by an earlier test could satisfy or break the checks.
TEST(StartUp, InitialValues) {
    ResetState();
    InitialiseState();
    EXPECT_EQ(state.fileList.highlightRow, 9);
    EXPECT_EQ(state.fileList.listOffset, 0);
    EXPECT_EQ(state.drawScale, 1);
    EXPECT_EQ(state.picture.autoScale, 0);
    EXPECT_EQ(state.pictureName, "???");
    // The limits are inclusive, so 0 would already mean a picture one pixel wide; -1 stands for
    // none.
    EXPECT_EQ(state.picture.maxX, -1);
    EXPECT_EQ(state.picture.maxY, -1);
    EXPECT_EQ(state.picture.maxColour, -1);
    EXPECT_EQ(state.fileMaskOn, 1);
    EXPECT_EQ(state.picture.screenMode, 0);
    EXPECT_TRUE(state.currentPath.empty());
    // Six texts padded to three characters, then four empty ones; \xFB is the check mark in code
    // page 437.
    const char* flags[] = {"OFF", "ON ", "NO ", "YES", " X ", " \xFB ", "", "", "", ""};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(state.flagText[i], flags[i]) << "flag " << i;
}

TEST(StartUp, TitleLeavesColumns66To80Blank) {
    ResetState();
    InitialiseState();
    // Stops here on a shorter line, where the indexing below would run past the end.
    ASSERT_EQ(state.titleLine.size(), 80u);
    EXPECT_EQ(state.titleLine[0], ' ');
    EXPECT_NE(state.titleLine[64], ' ');  // column 65 ends the title text
    // Index 64 is column 65: "Ver 1.00" fills indexes 57 to 64.
    EXPECT_EQ(state.titleLine.substr(57, 8), "Ver 1.00");
    EXPECT_EQ(state.titleLine.substr(65), std::string(15, ' '));
}

TEST(StartUp, EgaToVgaMap) {
    ResetState();
    InitialiseState();
    // The index holds two bits per colour, red lowest, then green, then blue.
    EXPECT_EQ(state.EgaToVgaMap[3], 40);   // pure red
    EXPECT_EQ(state.EgaToVgaMap[12], 48);  // pure green
    EXPECT_EQ(state.EgaToVgaMap[48], 32);  // pure blue
    EXPECT_EQ(state.EgaToVgaMap[63], 31);  // white
    EXPECT_EQ(state.EgaToVgaMap[0], 0);    // black
    // Mixed levels: 1 is red at 1 of 3; 47 = 3 + 4*3 + 16*2 is full red and green with blue at 2.
    EXPECT_EQ(state.EgaToVgaMap[1], 184);
    EXPECT_EQ(state.EgaToVgaMap[47], 68);
}

}  // namespace
