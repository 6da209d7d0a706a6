// SPDX-License-Identifier: MIT
#include "ui/screen_furniture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/fresh_machine.h"
#include "support/screen.h"

namespace {

using testing_support::ColoursAt;
using testing_support::ScreenText;
using testing_support::TextColours;

// Draws boxes, a title bar and prompts on a test machine, then reads characters, colours and
// cursor position back from its screen, and checks the codes that key presses turn into. Rows and
// columns count from 1, and colour pairs are foreground, then background. Input is queued first
// and then consumed by the call under test, so pushes must come before InputBox or GetKey. The box
// tests share ExpectFrame for the outline and check texts and colours themselves.
class ScreenFurniture : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, but state lives outside it, and the title bar
    // test writes state.titleLine. Resetting here keeps one test's values out of the next;
    // machine, being a member, already exists by then.
    void SetUp() override {
        pc::setErrorHandler(nullptr);
        ResetState();
    }
    testing_support::FreshMachine machine;
};

// One key per character, with scan 0 as for a plain character. Enter is not added; callers push 13
// themselves.
void PushText(const std::string& text) {
    for (char c : text) pc::pushKey({static_cast<uint8_t>(c), 0});
}

// The horizontal line of code page 437, kept as a char so that std::string can repeat it.
constexpr char kH = '\xC4';

// The frame of a box from (left, top) to (right, bottom), read back from the screen.
void ExpectFrame(int left, int top, int right, int bottom) {
    // Columns strictly between the two sides: 30 to 50 gives 19, and adding 2 takes in the
    // corners.
    int inside = right - left - 1;
    EXPECT_EQ(ScreenText(top, left, inside + 2), "\xDA" + std::string(inside, kH) + "\xBF");
    for (int row = top + 1; row < bottom; ++row) {
        EXPECT_EQ(ScreenText(row, left, 1), "\xB3") << "row " << row;
        EXPECT_EQ(ScreenText(row, right, 1), "\xB3") << "row " << row;
    }
    EXPECT_EQ(ScreenText(bottom, left, inside + 2), "\xC0" + std::string(inside, kH) + "\xD9");
    // A blank beside each top corner shows that the line does not run on. A side at the screen's
    // edge has no neighbour to read.
    if (left > 1) {
        EXPECT_EQ(ScreenText(top, left - 1, 1), " ");
    }
    if (right < pc::textColumns()) {
        EXPECT_EQ(ScreenText(top, right + 1, 1), " ");
    }
}

TEST_F(ScreenFurniture, DrawBoxFramesAndClearsInsideInItsColours) {
    pc::locate(3, 1);
    // On 80 columns this fills rows 3 and 4, inside the box, and leaves row 2 blank beside the
    // corners as ExpectFrame needs.
    pc::print(std::string(160, 'x'));  // something for the inside to clear
    DrawBox(30, 2, 50, 5, 1, 4);
    ExpectFrame(30, 2, 50, 5);
    EXPECT_EQ(ScreenText(3, 31, 19), std::string(19, ' '));
    EXPECT_EQ(ScreenText(3, 29, 1), "x");
    EXPECT_EQ(ScreenText(3, 51, 1), "x");
    for (int row : {2, 3, 5}) {
        for (int column : {30, 40, 50}) {
            EXPECT_EQ(ColoursAt(row, column), (TextColours{1, 4})) << row << "," << column;
        }
    }
    // The caller is left with white on black.
    pc::locate(20, 1);
    pc::print("y");
    EXPECT_EQ(ColoursAt(20, 1), (TextColours{15, 0}));
}

TEST_F(ScreenFurniture, MessageBoxGeometryFollowsTheLongerText) {
    struct Case {
        int titleLength, messageLength, left, right;
    };
    const Case cases[] = {
        {17, 15, 30, 50},  // texts from column 32
        {16, 3, 30, 50},  {3, 16, 30, 50}, {4, 9, 34, 46}, {0, 0, 38, 42},
    };
    for (const Case& c : cases) {
        // Without a new screen, the 34-46 box would be drawn over the 30-50 one, whose top line
        // would still show at columns 33 and 47 and fail the frame check.
        testing_support::FreshMachine fresh;
        std::string title(c.titleLength, 'T');
        std::string message(c.messageLength, 'M');
        ShowMessageBox(title, message, 14);
        SCOPED_TRACE(std::to_string(c.titleLength) + "/" + std::to_string(c.messageLength));
        ExpectFrame(c.left, 9, c.right, 12);
        // The inside is the longer text plus 2 when that is odd, plus 3 when even, which keeps the
        // box centred on column 40: 9 gives 11 inside (34 to 46), 16 gives 19 (30 to 50).
        int text = c.left + 2;
        // Starting one cell early also checks the blank on either side; an empty title still
        // checks columns 39 and 40.
        EXPECT_EQ(ScreenText(10, text - 1, c.titleLength + 2), " " + title + " ");
        EXPECT_EQ(ScreenText(11, text - 1, c.messageLength + 2), " " + message + " ");
        EXPECT_EQ(ColoursAt(10, text), (TextColours{0, 14}));
        EXPECT_EQ(ColoursAt(11, c.right - 1), (TextColours{0, 14}));
        EXPECT_EQ(ColoursAt(9, c.left), (TextColours{0, 14}));
        EXPECT_EQ(pc::cursorRow(), 12);
        EXPECT_EQ(pc::cursorColumn(), 1);
    }
}

TEST_F(ScreenFurniture, InputBoxPadsEvenAndOddPrompts) {
    // Even: one blank column on the left inside the frame, two on the right; odd: one each.
    struct Case {
        std::string prompt;
        int left, right, blanksLeft, blanksRight;
    };
    const Case cases[] = {
        {"ABCDEFGHIJ", 33, 47, 1, 2},
        {"ABCDEFGHIJK", 33, 47, 1, 1},
        {"CONFIRM: DELETE FILE CAT.PCX", 24, 56, 1, 2},
    };
    for (const Case& c : cases) {
        testing_support::FreshMachine fresh;
        PushText("y");
        pc::pushKey({13, 0});
        std::string answer = InputBox(c.prompt, 4);
        SCOPED_TRACE(c.prompt);
        EXPECT_EQ(answer, "y");
        ExpectFrame(c.left, 9, c.right, 12);
        // For the ten-letter prompt 47 - 33 - 1 = 13, which is 1 + 10 + 2 blanks and letters.
        int inside = c.right - c.left - 1;
        EXPECT_EQ(ScreenText(10, c.left + 1, inside),
                  std::string(c.blanksLeft, ' ') + c.prompt + std::string(c.blanksRight, ' '));
        EXPECT_EQ(ScreenText(11, c.left + 2, 1), "y");  // echoed under the prompt
        EXPECT_EQ(ColoursAt(9, c.left), (TextColours{15, 4}));
        EXPECT_EQ(ColoursAt(10, c.left + 2), (TextColours{15, 4}));
    }
}

TEST_F(ScreenFurniture, InputBoxReturnsTheLineWithoutEnterAndRestoresColours) {
    PushText("Yes");
    // Backspace takes back the "s", so "Ye" and "p!" make "Yep!".
    pc::pushKey({8, 0});
    PushText("p!");
    pc::pushKey({13, 0});
    EXPECT_EQ(InputBox("SURE?", 2), "Yep!");
    pc::locate(20, 1);
    pc::print("z");
    EXPECT_EQ(ColoursAt(20, 1), (TextColours{15, 0}));
}

TEST_F(ScreenFurniture, BoxesAreCentredOnFortyColumnScreens) {
    pc::setScreenMode(13);
    // Stops the test here on failure, since the columns below hold only for a width of 40.
    ASSERT_EQ(pc::textColumns(), 40);
    ShowMessageBox("FILE ACCESS ERROR", "Error number 75", 14);
    ExpectFrame(10, 9, 30, 12);
    EXPECT_EQ(ScreenText(10, 12, 17), "FILE ACCESS ERROR");
    EXPECT_EQ(ScreenText(11, 12, 15), "Error number 75");
}

TEST_F(ScreenFurniture, BoxTooWideForTheScreenIsClampedAndItsTextsCut) {
    pc::setScreenMode(13);
    std::string title;
    for (int i = 0; i < 50; ++i) title += static_cast<char>('A' + i % 26);
    ShowMessageBox(title, "short", 4);  // nothing may land off the screen
    EXPECT_EQ(ScreenText(9, 1, 1), "\xDA");
    EXPECT_EQ(ScreenText(9, 40, 1), "\xBF");
    EXPECT_EQ(ScreenText(12, 1, 1), "\xC0");
    EXPECT_EQ(ScreenText(12, 40, 1), "\xD9");
    EXPECT_EQ(ScreenText(10, 1, 1), "\xB3");
    EXPECT_EQ(ScreenText(10, 40, 1), "\xB3");
    // Unclamped, the 50 letters would need a box from -7 to 47 with text from column -5. Column 2
    // therefore shows index 7: the text keeps its centred place and loses 7 letters on the left
    // and 5 on the right.
    EXPECT_EQ(ScreenText(10, 2, 38), title.substr(7, 38));

    pc::setScreenMode(0);
    ShowMessageBox(std::string(100, 'W'), "", 4);
    EXPECT_EQ(ScreenText(9, 1, 1), "\xDA");
    EXPECT_EQ(ScreenText(9, 80, 1), "\xBF");
    EXPECT_EQ(ScreenText(10, 2, 78), std::string(78, 'W'));
}

// A character gives its own code, with a-z raised to capitals ('d', 100, gives 68); character 0
// gives the negated scan code. 96 and 123 lie just outside the raised range and stay as they are.
TEST_F(ScreenFurniture, GetKeyCodes) {
    struct Case {
        pc::Key key;
        int16_t code;
    };
    const Case cases[] = {
        {{13, 0}, 13},
        {{27, 0}, 27},
        {{'d', 0}, 68},
        {{'D', 0}, 68},
        {{'e', 0}, 69},
        {{'m', 0}, 77},
        {{'s', 0}, 83},
        {{'S', 0}, 83},
        {{'1', 0}, 49},
        {{130, 0}, 130},
        {{255, 0}, 255},
        {{0, 71}, -71},
        {{0, 72}, -72},
        {{0, 79}, -79},
        {{0, 80}, -80},
        {{0, 83}, -83},
        {{0, 59}, -59},
        // Scan codes 97-122 are upper-cased like letters, so some keys alias others.
        {{0, 115}, -83},  // Ctrl+Left reads as Del
        {{0, 103}, -71},  // Ctrl+F10 as Home
        {{0, 104}, -72},  // Alt+F1 as Up
        {{0, 111}, -79},  // Alt+F8 as End
        {{0, 112}, -80},  // Alt+F9 as Down
        {{0, 96}, -96},
        {{0, 123}, -123},
        {{0, 133}, -133},
    };
    for (const Case& c : cases) {
        pc::pushKey(c.key);
        // The casts print both bytes as numbers in a failure message.
        EXPECT_EQ(GetKey(), c.code) << int(c.key.character) << "/" << int(c.key.scan);
    }
}

TEST_F(ScreenFurniture, GetKeyWithoutKeyReturnsZeroAtOnce) {
    EXPECT_EQ(GetKey(), 0);
    EXPECT_EQ(GetKey(), 0);
}

TEST_F(ScreenFurniture, TitleBarShowsTheClockOnlyWhenDrawn) {
    std::string title = " TITLE";
    title.resize(80, '.');
    state.titleLine = title;
    DrawTitleBar();
    // Must hold before the substr(77) below, which throws on a string shorter than 77.
    ASSERT_EQ(state.titleLine.size(), 80u);
    EXPECT_EQ(state.titleLine.substr(0, 69), title.substr(0, 69));
    // Index 69 is screen column 70, so the clock replaces columns 70 to 77 in the stored title as
    // well as on the screen.
    EXPECT_EQ(state.titleLine.substr(69, 8), "09:40:00");
    EXPECT_EQ(state.titleLine.substr(77), "...");
    EXPECT_EQ(ScreenText(1, 1, 80), state.titleLine);
    EXPECT_EQ(ColoursAt(1, 1), (TextColours{0, 11}));
    EXPECT_EQ(ColoursAt(1, 80), (TextColours{0, 11}));
    EXPECT_EQ(pc::cursorRow(), 2);
    EXPECT_EQ(pc::cursorColumn(), 1);

    // Five seconds pass, yet the screen keeps the old time until the next DrawTitleBar.
    pc::pause(5);
    EXPECT_EQ(ScreenText(1, 70, 8), "09:40:00");
    DrawTitleBar();
    EXPECT_EQ(ScreenText(1, 70, 8), "09:40:05");
    EXPECT_EQ(pc::cursorRow(), 2);
}

}  // namespace
