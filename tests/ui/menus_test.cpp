// SPDX-License-Identifier: MIT
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/keys.h"
#include "support/fresh_machine.h"
#include "support/screen.h"
#include "saving/output_types.h"

namespace {

using testing_support::ColoursAt;
using testing_support::ScreenText;
using testing_support::TextColours;

// Checks the menu box from text to choice. A reader copies a menu into the global state.menuText,
// title at 0 and items from 1, and returns the number of items; ChooseFromMenu then draws that
// many and follows the keys until one is chosen. The reading must therefore come first, and the
// keys are queued before the call. The box stays on the screen after the choice, where the tests
// read its texts and colours.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        pc::setErrorHandler(nullptr);
        ResetState();
    }
    testing_support::FreshMachine machine;
};

using namespace testing_support::keys;

// ChooseFromMenu returns only on Enter or Escape, so the keys must include one of them. The result
// is the item's number, or 0 for none.
int16_t Choose(int16_t n, const std::vector<pc::Key>& keys) {
    for (const pc::Key& key : keys) pc::pushKey(key);
    return ChooseFromMenu(n);
}

// The drive menu as the browser shows it, with three history entries after the drives.
int16_t ReadDriveMenuWithHistory(const std::string& a, const std::string& b, const std::string& c) {
    // The five drives leave n at 5, so the history takes items 6 to 8, the first of them over the
    // end marker, and the result is 8. An empty entry becomes a single blank.
    int16_t n = ReadDataMenu(DataMenu::DriveMenu);
    state.menuText[n + 1] = " " + a;
    state.menuText[n + 2] = " " + b;
    state.menuText[n + 3] = " " + c;
    return static_cast<int16_t>(n + 3);
}

TEST_F(Menus, ReadDataMenuCopiesTheMenuBetweenBlanks) {
    EXPECT_EQ(ReadDataMenu(DataMenu::EffectsMenu), 4);
    EXPECT_EQ(state.menuText[0], " SELECT VIDEO FX ");
    EXPECT_EQ(state.menuText[1], " QUIT FX ");
    EXPECT_EQ(state.menuText[4], " ENLARGE IMAGE x2 (NORMAL) ");
    // The end marker follows the last item and is not counted in the result.
    EXPECT_EQ(state.menuText[5], " ***** ");

    EXPECT_EQ(ReadOutputTypeMenu(kOutputTypeMenuTexts), 6);
    EXPECT_EQ(state.menuText[0], " SELECT OUTPUT FILE TYPE ");
    EXPECT_EQ(state.menuText[3], " V13 - BLOAD/BSAVE 320 X 200 X 256 VGA ");
    EXPECT_EQ(state.menuText[5], " V02 - BLOAD/BSAVE 620 X 200 X 2   CGA ");
    EXPECT_EQ(state.menuText[6], " V01 - BLOAD/BSAVE 320 X 200 X 4   CGA ");
    EXPECT_EQ(state.menuText[7], " ***** ");

    // Must follow the output menu, whose marker at 7 is what the last check finds still in place.
    EXPECT_EQ(ReadDataMenu(DataMenu::DriveMenu), 5);
    const char* drive[] = {" SELECT DRIVE\\PATH ", " A:\\ ", " B:\\ ", " C:\\ ", " D:\\ ", " E:\\ ", " ***** "};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(state.menuText[i], drive[i]) << i;
    // What a longer menu left behind stays until overwritten.
    EXPECT_EQ(state.menuText[7], " ***** ");
}

TEST_F(Menus, LayoutOfTheThreeMenus) {
    struct Case {
        const char* name;
        int16_t (*read)();
        int n, w, left, right, top, bottom;
    };
    // The width w is that of the longest text, title included: the drive title has 19 characters.
    // The sides lie evenly about column 40, at half of w rounded up plus 2: 27 gives 14 + 2, so
    // columns 24 and 56. The height is n + 4 rows: border, title, items, an empty row, border.
    const Case cases[] = {
        {"effects", [] { return ReadDataMenu(DataMenu::EffectsMenu); }, 4, 27, 24, 56, 9, 16},
        {"output", [] { return ReadOutputTypeMenu(kOutputTypeMenuTexts); }, 6, 39, 18, 62, 8, 17},
        {"drive", [] { return ReadDriveMenuWithHistory("C:", "C:\\PICS", ""); }, 8, 19, 28, 52, 7, 18},
    };
    constexpr char kH = '\xC4';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each menu, so that no part of the box before can pass for a missing
        // one.
        testing_support::FreshMachine fresh;
        int16_t n = c.read();
        ASSERT_EQ(n, c.n);
        // Escape leaves at once, with the highlight still on item 1.
        EXPECT_EQ(Choose(n, {kEscape}), 0);
        int inside = c.right - c.left - 1;
        EXPECT_EQ(ScreenText(c.top, c.left, inside + 2), "\xDA" + std::string(inside, kH) + "\xBF");
        EXPECT_EQ(ScreenText(c.bottom, c.left, inside + 2), "\xC0" + std::string(inside, kH) + "\xD9");
        EXPECT_EQ(ScreenText(c.top + 1, c.left, 1), "\xB3");
        EXPECT_EQ(ScreenText(c.bottom - 1, c.right, 1), "\xB3");
        int textColumn = c.left + 2;
        for (int i = 0; i <= n; ++i) {
            std::string item = state.menuText[i];
            // Shorter texts are filled with blanks up to w, and the highlight covers these too, as
            // the check of the last column shows.
            item.resize(c.w, ' ');
            EXPECT_EQ(ScreenText(c.top + 1 + i, textColumn, c.w), item) << "item " << i;
            TextColours expected = i == 1 ? TextColours{2, 1} : TextColours{0, 2};
            EXPECT_EQ(ColoursAt(c.top + 1 + i, textColumn), expected) << "item " << i;
            EXPECT_EQ(ColoursAt(c.top + 1 + i, textColumn + c.w - 1), expected) << "item " << i;
        }
        // The row under the last item stays empty green, as does the column before the texts.
        EXPECT_EQ(ScreenText(c.top + 2 + n, c.left + 1, inside), std::string(inside, ' '));
        EXPECT_EQ(ColoursAt(c.top + 2 + n, c.left + 1), (TextColours{0, 2}));
        EXPECT_EQ(ColoursAt(c.top + 1, c.left + 1), (TextColours{0, 2}));
        EXPECT_EQ(ColoursAt(c.top, c.left), (TextColours{0, 2}));
    }
}

TEST_F(Menus, KeysMoveTheHighlightAndChoose) {
    struct Case {
        const char* name;
        std::vector<pc::Key> keys;
        int16_t result;
    };
    // The effects menu has four items and starts on the first. In the last case an Enter waits
    // behind the Escape: a result of 0 and not 3 shows that Escape ended the choice.
    const Case cases[] = {
        {"enter at once", {kEnter}, 1},
        {"down", {kDown, kEnter}, 2},
        {"up wraps to the last", {kUp, kEnter}, 4},
        {"down wraps to the first", {kEnd, kDown, kEnter}, 1},
        {"end", {kEnd, kEnter}, 4},
        {"home", {kDown, kDown, kHome, kEnter}, 1},
        {"other keys do nothing", {{'x', 0}, {0, 75}, {'2', 0}, kEnter}, 1},
        {"escape whatever is highlighted", {kDown, kDown, kEscape, kEnter}, 0},
    };
    for (const Case& c : cases) {
        testing_support::FreshMachine fresh;
        int16_t n = ReadDataMenu(DataMenu::EffectsMenu);
        EXPECT_EQ(Choose(n, c.keys), c.result) << c.name;
    }
}

TEST_F(Menus, HighlightFollowsTheKeys) {
    int16_t n = ReadDataMenu(DataMenu::EffectsMenu);
    // Up from item 1 goes to item 4; the box is redrawn before the next key is read.
    EXPECT_EQ(Choose(n, {kUp, kEscape}), 0);
    // The title is in row 10, so item 1 is in row 11 and item 4 in row 14.
    EXPECT_EQ(ColoursAt(14, 26), (TextColours{2, 1}));
    EXPECT_EQ(ColoursAt(11, 26), (TextColours{0, 2}));
    EXPECT_EQ(ColoursAt(10, 26), (TextColours{0, 2}));  // the title is never highlighted
}

TEST_F(Menus, EmptyHistoryItemChoosesNothing) {
    int16_t n = ReadDriveMenuWithHistory("C:", "D:\\PICS", "");
    // End goes to item 8, which holds only a blank; Enter on it gives 0, the same as Escape.
    EXPECT_EQ(Choose(n, {kEnd, kEnter}), 0);
    EXPECT_EQ(Choose(n, {kEnd, kUp, kEnter}), 7);
    EXPECT_EQ(Choose(n, {kDown, kDown, kEnter}), 3);
    EXPECT_EQ(state.menuText[3], " C:\\ ");
}

TEST_F(Menus, LongHistoryPathWidensTheBox) {
    // 27 characters, 28 with the blank put before it, which is longer than the title's 19.
    std::string path = "C:\\PICTURES\\HOLIDAYS\\SUMMER";
    int16_t n = ReadDriveMenuWithHistory(path, "", "");
    EXPECT_EQ(Choose(n, {kEscape}), 0);
    // w = 28, h = 14: columns 24 to 56.
    EXPECT_EQ(ScreenText(7, 24, 1), "\xDA");
    EXPECT_EQ(ScreenText(7, 56, 1), "\xBF");
    // Item 6, the first after the drives: top border in row 7, title in row 8, items from row 9.
    EXPECT_EQ(ScreenText(14, 26, 28), " " + path);
}

TEST_F(Menus, MenuOnAFortyColumnScreenIsCentred) {
    // The mode has to be set before the menu is drawn, since the box is placed by the screen's
    // width: the same box as on 80 columns, 20 columns further left. Colours are not checked, as
    // ColoursAt reads mode 0 only.
    pc::setScreenMode(13);
    int16_t n = ReadDataMenu(DataMenu::EffectsMenu);
    EXPECT_EQ(Choose(n, {kDown, kEnter}), 2);
    EXPECT_EQ(ScreenText(9, 4, 1), "\xDA");
    EXPECT_EQ(ScreenText(9, 36, 1), "\xBF");
    EXPECT_EQ(ScreenText(10, 6, 17), " SELECT VIDEO FX ");
}

TEST_F(Menus, ChooserRestoresWhiteOnBlack) {
    int16_t n = ReadDataMenu(DataMenu::EffectsMenu);
    Choose(n, {kEnter});
    // Row 24 is below the box, so the cell's colours come from this print and show what the
    // chooser left set.
    pc::locate(24, 1);
    pc::print("z");
    EXPECT_EQ(ColoursAt(24, 1), (TextColours{15, 0}));
}

}  // namespace
