// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "pc_fixture.h"

using namespace pc;
using pc_test::PcTest;

namespace {

// Checks the palette each screen mode starts with, and how entries are changed, read back and
// refused. Colours are looked at through a captured frame, so the tests see what would be
// displayed and not just what was stored. Components run from 0 to 63. Setting the screen mode
// loads its defaults, so each check starts with a mode switch and earlier changes do not carry
// over.
Rgb6 shown(int index) {
    Frame frame;
    captureFrame(frame);
    return frame.palette[index];
}

TEST_F(PcTest, ModeThirteenStartsWithTheVgaDefaultPalette) {
    setScreenMode(13);
    struct Case {
        int index;
        Rgb6 colour;
    };
    // From entry 32 the hues come in blocks of 24. The samples show the lowest level rising from 0
    // to 31 and 45 over three blocks, then the same pattern with the top level at 28 and at 16.
    const Case cases[] = {
        {6, {42, 21, 0}},  // brown, not dark yellow
        {15, {63, 63, 63}},  {16, {0, 0, 0}},     {23, {24, 24, 24}}, {31, {63, 63, 63}},
        {32, {0, 0, 63}},    {36, {63, 0, 63}},   {40, {63, 0, 0}},   {44, {63, 63, 0}},
        {48, {0, 63, 0}},    {52, {0, 63, 63}},   {55, {0, 16, 63}},  // first block's levels
        {57, {39, 31, 63}},  {81, {49, 45, 63}},  {104, {0, 0, 28}},  // a level of each block
        {129, {17, 14, 28}}, {153, {22, 20, 28}}, {176, {0, 0, 16}},  {201, {10, 8, 16}},
        {230, {16, 11, 13}}, {247, {11, 12, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.index), c.colour) << "entry " << c.index;
    for (int i = 248; i < 256; ++i) EXPECT_EQ(shown(i), (Rgb6{0, 0, 0})) << "entry " << i;
}

TEST_F(PcTest, EachModeHasItsOwnDefaults) {
    setScreenMode(1);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(shown(1), (Rgb6{21, 63, 63}));
    EXPECT_EQ(shown(2), (Rgb6{63, 21, 63}));
    EXPECT_EQ(shown(3), (Rgb6{63, 63, 63}));
    // Entries past the mode's own colours show as black.
    EXPECT_EQ(shown(4), (Rgb6{}));
    for (int m : {2, 11}) {
        setScreenMode(m);
        EXPECT_EQ(shown(1), (Rgb6{63, 63, 63}));
        EXPECT_EQ(shown(2), (Rgb6{}));
    }
    for (int m : {0, 7, 8, 9, 12}) {
        setScreenMode(m);
        EXPECT_EQ(shown(6), (Rgb6{42, 21, 0}));
        EXPECT_EQ(shown(9), (Rgb6{21, 21, 63}));
        EXPECT_EQ(shown(16), (Rgb6{}));
    }
}

TEST_F(PcTest, PaletteEntriesTakeBlueGreenRedAndRestore) {
    setScreenMode(12);
    // Blue is the high byte and red the low one, the reverse of Rgb6: 1, 2, 63 here comes out as
    // {63, 2, 1}.
    setPaletteEntry(3, 1 * 65536 + 2 * 256 + 63);
    EXPECT_EQ(shown(3), (Rgb6{63, 2, 1}));
    setPaletteEntry(15, 0x3F3F3F);
    EXPECT_EQ(shown(15), (Rgb6{63, 63, 63}));
    restorePalette();
    EXPECT_EQ(shown(3), (Rgb6{0, 42, 42}));

    setScreenMode(0);  // text mode: the colours of the text colours
    setPaletteEntry(1, 63);
    EXPECT_EQ(shown(1), (Rgb6{63, 0, 0}));
    // Switching to the mode already set also brings the defaults back.
    setScreenMode(0);
    EXPECT_EQ(shown(1), (Rgb6{0, 0, 42}));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(PcTest, BadPaletteEntriesRaiseFive) {
    setScreenMode(1);
    setPaletteEntry(4, 0);  // mode 1 has four colours
    setPaletteEntry(-1, 0);
    setPaletteEntry(0, 64);           // red above 63
    setPaletteEntry(0, 64 * 256);     // green
    setPaletteEntry(0, 64L * 65536);  // blue
    setPaletteEntry(0, -1);
    setPaletteEntry(0, 1L << 40);
    // Two bad indexes and five bad colours give one error each. The fixture's handler records the
    // code and returns, so the calls after a refused one still run.
    EXPECT_EQ(takeErrors(), std::vector<int>(7, 5));
    EXPECT_EQ(shown(0), (Rgb6{}));
    setScreenMode(13);
    setPaletteEntry(255, 0x3F0000);
    EXPECT_EQ(shown(255), (Rgb6{0, 0, 63}));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(PcTest, PaletteEntryReadsWhatTheModeShows) {
    setScreenMode(11);
    EXPECT_EQ(paletteEntry(1), 63 * 65536L + 63 * 256L + 63);
    setScreenMode(1);
    // Red is the low byte, so {21, 63, 63} reads back with 21 at the end.
    EXPECT_EQ(paletteEntry(1), 63 * 65536L + 63 * 256L + 21);  // light cyan, not the VGA's blue
    setPaletteEntry(2, 3 * 65536L + 2 * 256L + 1);
    EXPECT_EQ(paletteEntry(2), 3 * 65536L + 2 * 256L + 1);
    EXPECT_TRUE(takeErrors().empty());
    paletteEntry(4);  // mode 1 has four colours
    EXPECT_EQ(takeErrors(), std::vector<int>{5});
}

}  // namespace
