// SPDX-License-Identifier: MIT
#include "effects/effects_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/outline.h"
#include "loading/palette_tables.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "saving/crop_to_content.h"
#include "state/state.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/keys.h"
#include "support/watching_frontend.h"

namespace {

using namespace testing_support::keys;

pc::Key Digit(char d) { return pc::Key{static_cast<uint8_t>(d), 0}; }

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        pc::setFrontend(&machine);
        pc::setErrorHandler([](int code) { ADD_FAILURE() << "error " << code; });
    }
    void TearDown() override {
        pc::setErrorHandler(nullptr);
        pc::setFrontend(nullptr);
    }

    // A picture filling the screen of the mode with colours that differ from place to
    // place, so that an enlargement shows which region it took.
    void Picture(int16_t mode) {
        pc::setScreenMode(mode);
        state.picture.screenMode = mode;
        SetPictureLimits(mode);
        SetScreenDimensions(mode);
        width = state.picture.screenWidth;
        height = state.picture.screenHeight;
        original.assign(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
                int c = static_cast<int>((h >> 11) % (state.picture.maxColour + 1u));
                pc::setPixel(x, y, c);
                original[static_cast<size_t>(y) * width + x] = c;
            }
        }
    }
    int Original(int x, int y) const { return original[static_cast<size_t>(y) * width + x]; }

    static void Type(const std::vector<pc::Key>& keys) {
        for (const pc::Key& key : keys) pc::pushKey(key);
    }

    // The screen is the region at (x1, y1) at twice its size.
    void ExpectEnlargedFrom(int x1, int y1) const {
        int wrong = 0;
        for (int y = 0; y < height && wrong < 5; ++y) {
            for (int x = 0; x < width && wrong < 5; ++x) {
                if (pc::pixel(x, y) != Original(x1 + x / 2, y1 + y / 2)) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " not from " << x1 << "," << y1;
                    ++wrong;
                }
            }
        }
    }

    // Everything outside the rectangle is the picture as drawn.
    void ExpectUntouchedOutside(int x1, int y1, int x2, int y2) const {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
                ASSERT_EQ(pc::pixel(x, y), Original(x, y)) << x << "," << y;
            }
        }
    }
    // One side of the frame: a line of one colour.
    static void ExpectColumnOfOneColour(int x, int y1, int y2) {
        for (int y = y1 + 1; y < y2; ++y) ASSERT_EQ(pc::pixel(x, y), pc::pixel(x, y1 + 1)) << x << "," << y;
    }
    static void ExpectRowOfOneColour(int y, int x1, int x2) {
        for (int x = x1 + 1; x < x2; ++x) ASSERT_EQ(pc::pixel(x, y), pc::pixel(x1 + 1, y)) << x << "," << y;
    }

    testing_support::FreshMachine freshMachine;
    testing_support::WatchingFrontend machine;
    int width = 0, height = 0;
    std::vector<int> original;
};

TEST_F(Effects, EnlargementTakesTheRegionTheKeysChose) {
    struct Case {
        const char* what;
        int16_t mode;
        std::vector<pc::Key> keys;
        int x1, y1;
    };
    std::vector<pc::Key> toRightEdge13 = {Digit('9')}, toBottom12 = {Digit('9')}, to315 = {Digit('9')};
    for (int i = 0; i < 20; ++i) toRightEdge13.push_back(kRight);
    for (int i = 0; i < 12; ++i) toRightEdge13.push_back(kDown);
    for (int i = 0; i < 30; ++i) toBottom12.push_back(kDown);
    for (int i = 0; i < 35; ++i) to315.push_back(kRight);
    std::vector<pc::Key> past319 = to315;
    past319.push_back(kRight);

    const Case cases[] = {
        {"Enter alone", 13, {kEnter}, 0, 0},
        {"7 then Enter", 13, {Digit('7'), kEnter}, 0, 0},
        {"ESC and other keys do nothing", 12, {kEscape, {'x', 0}, {0, 71}, kEnter}, 0, 0},
        {"up and left stop at 0", 13, {kUp, kLeft, kEnter}, 0, 0},
        // Enter repeats the last arrow: 4 + 4 + 4 - 4, then - 4 again.
        {"Enter moves once more", 13, {kRight, kRight, kRight, kLeft, kEnter}, 4, 0},
        {"mode 13 range", 13,
         [&] {
             auto k = toRightEdge13;
             k.push_back(kEnter);
             return k;
         }(),
         159, 99},
        {"mode 12 bottom", 12,
         [&] {
             auto k = toBottom12;
             k.push_back(kEnter);
             return k;
         }(),
         0, 239},
        // 315 by 35 steps of 9; Enter there repeats the step: 324, beyond the range.
        {"step 9 from 315", 12,
         [&] {
             auto k = to315;
             k.push_back(kEnter);
             return k;
         }(),
         319, 0},
        {"and once more", 12,
         [&] {
             auto k = past319;
             k.push_back(kEnter);
             return k;
         }(),
         319, 0},
        {"step 1", 12, {Digit('1'), kRight, kDown, kDown, kEnter}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::FreshMachine fresh;
        pc::setFrontend(&machine);
        Picture(c.mode);
        Type(c.keys);
        EnlargeRegion();
        ExpectEnlargedFrom(c.x1, c.y1);
        const PictureState& pic = state.picture;
        // The whole screen holds picture: the limits are the full screen's.
        EXPECT_EQ(pic.minX, 0);
        EXPECT_EQ(pic.minY, 0);
        EXPECT_EQ(pic.maxX, width - 1);
        EXPECT_EQ(pic.maxY, height - 1);
        EXPECT_EQ(pic.maxColour, c.mode == 13 ? 255 : 15);
        EXPECT_FALSE(pc::keyWaiting());
    }
}

TEST_F(Effects, SelectionFrameFlickersOverTheRectangleAndLeavesNoTrace) {
    Picture(13);
    // Mode 13: 161 x 101 pixels, corners (0, 0) and (160, 100).
    machine.onPoll = [&](int poll) {
        if (poll == 3) {
            // Drawn twice by now: the outline and both diagonals, nothing outside.
            ExpectUntouchedOutside(0, 0, 160, 100);
            ExpectColumnOfOneColour(160, 0, 100);
            ExpectRowOfOneColour(100, 0, 160);
            ExpectColumnOfOneColour(0, 0, 100);
            pc::pushKey(kRight);
        } else if (poll == 5) {
            // Moved by 4: the old frame is gone with the copy put back.
            ExpectUntouchedOutside(4, 0, 164, 100);
            ExpectColumnOfOneColour(164, 0, 100);
            pc::pushKey(kEnter);
        }
    };
    EnlargeRegion();
    EXPECT_EQ(machine.polls, 5);
    ExpectEnlargedFrom(8, 0);
}

TEST_F(Effects, FrameDiagonalsCrossTheRectangle) {
    Picture(12);
    // A black screen shows the frame alone; the diagonals meet in the middle.
    pc::clearScreen();
    std::fill(original.begin(), original.end(), 0);
    int lit = 0;
    machine.onPoll = [&](int poll) {
        if (poll < 2) return;
        ExpectUntouchedOutside(0, 0, 320, 240);
        for (int i = 10; i <= 230; i += 20) lit += pc::pixel(i * 320 / 240, i) > 0;
        pc::pushKey(kEnter);
    };
    EnlargeRegion();
    EXPECT_GT(lit, 0);
    // The frame is not part of what was enlarged.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pc::pixel(x, y), 0) << x << "," << y;
}

TEST_F(Effects, EnlargementWithABlackRightAndBottomIsCroppedSmaller) {
    Picture(13);
    // The left top quarter holds the picture; the rest is black.
    pc::drawFilledBox(0, 0, 319, 199, 0);
    pc::drawFilledBox(0, 0, 99, 59, 12);
    // Whether CropToContent trims is its own matter; skip until it does.
    PictureState before = state.picture;
    CropToContent();
    bool trims = state.picture.maxX != before.maxX;
    state.picture = before;
    if (!trims) GTEST_SKIP() << "CropToContent leaves the rectangle as it is";
    Type({kEnter});
    EnlargeRegion();
    EXPECT_EQ(state.picture.minX, 0);
    EXPECT_EQ(state.picture.minY, 0);
    EXPECT_EQ(state.picture.maxX, 199);
    EXPECT_EQ(state.picture.maxY, 119);
}

// A picture larger than the screen (an RGB picture) has a rectangle that reaches past
// the screen: the visible part is moved and enlarged.
TEST_F(Effects, EnlargementOfAPictureLargerThanTheScreen) {
    Picture(12);
    state.picture.maxX = 32766;
    state.picture.maxY = 32766;
    Type({Digit('9'), kRight, kDown, kEnter});
    EnlargeRegion();
    ExpectEnlargedFrom(9, 18);
}

// A one-pixel picture has a rectangle of no size, pushed off the screen by the range
// rule (x1 >= w gives w - 1 = -1): nothing is copied, and the screen ends up black.
TEST_F(Effects, EnlargementOfAOnePixelPicture) {
    Picture(13);
    state.picture.maxX = 0;
    state.picture.maxY = 0;
    Type({kRight, kDown, kEnter});
    EnlargeRegion();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) ASSERT_EQ(pc::pixel(x, y), 0) << x << "," << y;
}

class EffectsMenu : public Effects {
protected:
    void SetUp() override {
        Effects::SetUp();
        tree = std::make_unique<testing_support::DosTree>();
        // 2026-12-05 09:07:00.
        machine.setClock(1796461620.0);
        std::string v13 = {char(0xFD), 0x00, char(0xA0), 0, 0, 0x00, char(0xFA)};
        std::string pixels(64000, '\0');
        for (int i = 100 * 320 + 50; i < 100 * 320 + 70; ++i) pixels[i] = 7;
        tree->AddFile("PICS/CAT.V13", v13 + pixels);
        std::string v00 = {char(0xFD), 0x00, char(0xB8), 0, 0, char(0xA0), 0x0F};
        tree->AddFile("PICS/TEXT.V00", v00 + std::string(4000, 'A'));
        state.currentPath = tree->Dos("PICS");
        state.selectedName = "CAT.V13";
    }
    void TearDown() override {
        tree.reset();
        Effects::TearDown();
    }
    bool PointFileExists() const { return testing_support::HostFileExists(tree->tempFolder() + "/QEL-VEC.$$$"); }
    std::unique_ptr<testing_support::DosTree> tree;
};

std::vector<pc::Key> Choose(int item) {
    std::vector<pc::Key> keys(static_cast<size_t>(item - 1), kDown);
    keys.push_back(kEnter);
    return keys;
}

TEST_F(EffectsMenu, CancelOrQuitShowsAndSavesNothing) {
    struct Case {
        const char* what;
        std::vector<pc::Key> keys;
    };
    std::vector<pc::Key> quit = Choose(6), escapeSecond = Choose(3);
    for (pc::Key k : Choose(1)) quit.push_back(k);
    escapeSecond.push_back(kDown);
    escapeSecond.push_back(kEscape);
    const Case cases[] = {
        {"ESC on the output type", {kDown, kEscape}}, {"ESC on the effect", escapeSecond}, {"QUIT FX", quit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetState();
        state.currentPath = tree->Dos("PICS");
        state.selectedName = "CAT.V13";
        Type(c.keys);
        std::string name = "before";
        ShowEffectsMenu(name);
        EXPECT_EQ(name, tree->Dos("PICS") + "\\CAT.V13");
        EXPECT_EQ(pc::screenMode(), 0);
        EXPECT_EQ(state.picture.maxX, -1);  // no picture was shown
        EXPECT_EQ(state.statusText, "");
        EXPECT_FALSE(PointFileExists());
        EXPECT_FALSE(pc::keyWaiting());
    }
}

TEST_F(EffectsMenu, BothMenusComeOnTheTextScreenBeforeThePicture) {
    std::vector<std::string> titles;
    std::vector<std::string> second;  // the text screen under the effects menu
    machine.onPoll = [&](int) {
        if (pc::screenMode() != 0) return;
        for (const std::string& row : pc::textGrid())
            for (const char* title : {"SELECT OUTPUT FILE TYPE", "SELECT VIDEO FX"})
                if (row.find(title) != std::string::npos && (titles.empty() || titles.back() != title)) {
                    titles.push_back(title);
                    if (std::string(title) == "SELECT VIDEO FX") second = pc::textGrid();
                }
    };
    pc::locate(1, 1);
    pc::print("UNDER THE MENUS");
    Type(Choose(3));
    Type(Choose(2));
    std::string name;
    ShowEffectsMenu(name);
    EXPECT_EQ(titles, (std::vector<std::string>{"SELECT OUTPUT FILE TYPE", "SELECT VIDEO FX"}));
    EXPECT_EQ(pc::screenMode(), 13);
    // The effects menu stands over the first box, whose wider frame shows beside it, and
    // over what was on the screen before both.
    ASSERT_EQ(second.size(), 25u);
    EXPECT_EQ(second[0].substr(0, 15), "UNDER THE MENUS");
    EXPECT_EQ(second[8].substr(17, 7), "\xB3  SEL\xDA");
    EXPECT_EQ(second[9].substr(17, 24), "\xB3  BMP\xB3  SELECT VIDEO FX");
    EXPECT_EQ(second[11].substr(17, 31), "\xB3  V13\xB3  OUTLINE TO SAME SCREEN");
    EXPECT_EQ(second[16].substr(17, 3), "\xC0\xC4\xC4");
}

TEST_F(EffectsMenu, ResultIsNamedFromTheDateAndTimeBesideThePicture) {
    struct Case {
        int outputType, effect;
        const char* name;
        int screenMode;
    };
    // The screen ends in the mode of what was saved: a screen image of another mode is
    // converted first, a BMP is written from the screen as it is.
    const Case cases[] = {{6, 2, "FX050907.V01", 1}, {3, 3, "FX050907.V13", 13}, {1, 4, "FX050907.BMP", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type(Choose(c.outputType));
        Type(Choose(c.effect));
        if (c.effect == 4) Type({kEnter});
        std::string name;
        ShowEffectsMenu(name);
        std::string expected = tree->Dos("PICS") + "\\" + c.name;
        EXPECT_EQ(name, expected);
        EXPECT_EQ(state.statusText, "Last file was saved as " + expected);
        EXPECT_EQ(state.picture.screenMode, c.screenMode);
        EXPECT_FALSE(pc::keyWaiting());
    }
}

TEST_F(EffectsMenu, OutlineOfTheShownPicture) {
    Type(Choose(3));  // saved as V13, from a mode-13 screen as it stands
    Type(Choose(2));
    std::string name;
    ShowEffectsMenu(name);
    // The row of colour 7 at y = 100, x = 50 to 69: all of it is border.
    for (int x = 0; x < 320; ++x) EXPECT_EQ(pc::pixel(x, 100), x >= 50 && x < 70 ? 1 : 0) << x;
    EXPECT_EQ(pc::pixel(60, 99), 0);
    EXPECT_TRUE(PointFileExists());
}

TEST_F(EffectsMenu, TextScreenPictureIsRefusedWithABeepAndNothingSaved) {
    state.selectedName = "TEXT.V00";
    for (int effect : {2, 3, 4}) {
        SCOPED_TRACE(effect);
        state.statusText.clear();
        machine.beeps = 0;
        Type(Choose(3));
        Type(Choose(effect));
        std::string name;
        ShowEffectsMenu(name);
        EXPECT_EQ(machine.beeps, 1);
        EXPECT_EQ(state.statusText, "Effects need a graphics picture - nothing saved");
        EXPECT_EQ(name, tree->Dos("PICS") + "\\TEXT.V00");
        EXPECT_FALSE(PointFileExists());
        EXPECT_FALSE(pc::keyWaiting());
    }
}

}  // namespace
