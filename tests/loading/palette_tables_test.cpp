// SPDX-License-Identifier: MIT
#include "loading/palette_tables.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "state/state.h"
#include "support/fresh_machine.h"

namespace {

// Checks the default 256-colour palette and the sizes that belong to each screen mode. The palette
// test reads chosen entries through Entry into this type and compares them with fixed numbers. The
// mode tests run SetPictureLimits, SetScreenDimensions and StartPicture and then read the picture
// part of the global state, so they reset that state first and plant values that the calls must
// replace or leave alone.
struct Colour {
    int16_t red, green, blue;
};

Colour Entry(int i) { return {DefaultVgaPalette[i].red, DefaultVgaPalette[i].green, DefaultVgaPalette[i].blue}; }

TEST(DefaultVgaPalette, FixedEntries) {
    struct Case {
        int index;
        Colour colour;
    } cases[] = {
        {0, {0, 0, 0}},
        {6, {42, 21, 0}},
        {7, {42, 42, 42}},
        {15, {63, 63, 63}},
        {16, {0, 0, 0}},
        {23, {24, 24, 24}},
        {31, {63, 63, 63}},
        // first entry of every block is (L0, L0, L4); entry 8 (L4, L0, L0); 16 (L0, L4, L0)
        {32, {0, 0, 63}},
        {40, {63, 0, 0}},
        {48, {0, 63, 0}},
        {56, {31, 31, 63}},
        {80, {45, 45, 63}},
        {104, {0, 0, 28}},
        {128, {14, 14, 28}},
        {152, {20, 20, 28}},
        {176, {0, 0, 16}},
        {200, {8, 8, 16}},
        {224, {11, 11, 16}},
        {247, {11, 12, 16}},
        // k = 9 of block 1: (L4, L1, L0)
        {65, {63, 39, 31}},
    };
    // Nine blocks of 24 fill entries 32 to 247, starting at 32, 56, 80 and so on to 224. Block 1
    // starts at 56, so its k = 9 is entry 65, with L4 = 63, L1 = 39 and L0 = 31.
    for (const Case& c : cases) {
        Colour got = Entry(c.index);
        EXPECT_EQ(got.red, c.colour.red) << "entry " << c.index;
        EXPECT_EQ(got.green, c.colour.green) << "entry " << c.index;
        EXPECT_EQ(got.blue, c.colour.blue) << "entry " << c.index;
    }
    for (int i = 248; i < 256; ++i) {
        Colour got = Entry(i);
        EXPECT_EQ(got.red + got.green + got.blue, 0) << "entry " << i;
    }
}

// The max fields are the highest position and colour, one below the matching count: 639 for a
// width of 640. In mode 0 the units are text cells.
struct ModeCase {
    int16_t mode, maxX, maxY, maxColour, width, height, colours;
};
constexpr ModeCase kEveryMode[] = {
    {0, 79, 24, 15, 80, 25, 16},     {1, 319, 199, 3, 320, 200, 4},    {2, 639, 199, 1, 640, 200, 2},
    {7, 319, 199, 15, 320, 200, 16}, {8, 639, 199, 15, 640, 200, 16},  {9, 639, 349, 15, 640, 350, 16},
    {11, 639, 479, 1, 640, 480, 2},  {12, 639, 479, 15, 640, 480, 16}, {13, 319, 199, 255, 320, 200, 256},
};

TEST(ModeTables, LimitsAndDimensionsOfEveryMode) {
    for (const ModeCase& c : kEveryMode) {
        ResetState();
        // With a non-zero start, the zeros expected below can come only from the two calls.
        state.picture.minX = 5;
        state.picture.minY = 7;
        SetPictureLimits(c.mode);
        SetScreenDimensions(c.mode);
        const PictureState& p = state.picture;
        EXPECT_EQ(p.minX, 0);
        EXPECT_EQ(p.minY, 0);
        EXPECT_EQ(p.maxX, c.maxX) << "mode " << c.mode;
        EXPECT_EQ(p.maxY, c.maxY) << "mode " << c.mode;
        EXPECT_EQ(p.maxColour, c.maxColour) << "mode " << c.mode;
        EXPECT_EQ(p.screenWidth, c.width) << "mode " << c.mode;
        EXPECT_EQ(p.screenHeight, c.height) << "mode " << c.mode;
        EXPECT_EQ(p.screenColours, c.colours) << "mode " << c.mode;
    }
}

// Mode 10 is not in the table. The calls still move the rectangle's origin to 0 and zero both
// colour fields, but the 319, 199, 320 and 200 of mode 13 stay.
TEST(ModeTables, UnknownModeKeepsSizesAndZeroesColours) {
    ResetState();
    SetPictureLimits(13);
    SetScreenDimensions(13);
    state.picture.minX = 3;
    SetPictureLimits(10);
    SetScreenDimensions(10);
    const PictureState& p = state.picture;
    EXPECT_EQ(p.maxColour, 0);
    EXPECT_EQ(p.minX, 0);
    EXPECT_EQ(p.maxX, 319);
    EXPECT_EQ(p.maxY, 199);
    EXPECT_EQ(p.screenColours, 0);
    EXPECT_EQ(p.screenWidth, 320);
    EXPECT_EQ(p.screenHeight, 200);
}

// A picture begins in its mode on the screen and in the state, with that mode's screen
// dimensions, whatever the picture before it left; its own rectangle and colours are the
// reader's to set and stay as they were.
TEST(ModeTables, StartPictureSwitchesTheScreenAndTakesTheModesDimensions) {
    for (const ModeCase& c : kEveryMode) {
        testing_support::FreshMachine machine;
        ResetState();
        // The screen begins in a mode other than the one tested, so a StartPicture that switched
        // nothing would fail.
        pc::setScreenMode(c.mode == 13 ? 12 : 13);
        PictureState& p = state.picture;
        // None of these values equals the same field in a table row, so a field left alone can be
        // told from one rewritten.
        p = {.screenMode = 5,
             .minX = 3,
             .maxX = 30,
             .minY = 4,
             .maxY = 40,
             .maxColour = 7,
             .screenWidth = 1,
             .screenHeight = 2,
             .screenColours = 3};
        pc::setPixel(0, 0, 1);
        StartPicture(c.mode);
        EXPECT_EQ(pc::screenMode(), c.mode);
        EXPECT_EQ(p.screenMode, c.mode);
        EXPECT_EQ(p.screenWidth, c.width) << "mode " << c.mode;
        EXPECT_EQ(p.screenHeight, c.height) << "mode " << c.mode;
        EXPECT_EQ(p.screenColours, c.colours) << "mode " << c.mode;
        EXPECT_EQ(p.minX, 3);
        EXPECT_EQ(p.maxX, 30);
        EXPECT_EQ(p.minY, 4);
        EXPECT_EQ(p.maxY, 40);
        EXPECT_EQ(p.maxColour, 7);
        // Mode 0 is 80 x 25 text, so there is no pixel to read back.
        if (c.mode != 0) {
            EXPECT_EQ(pc::pixel(0, 0), 0) << "mode " << c.mode;  // the screen cleared
        }
    }
}

}  // namespace
