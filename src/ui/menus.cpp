// SPDX-License-Identifier: MIT
#include "ui/menus.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"
#include "base/text.h"
#include "ui/box_layout.h"
#include "ui/screen_furniture.h"

namespace {

// Supplies the built-in menus and runs the chooser for whatever stands in state.menuText.
// ReadDataMenu copies one constant table there and returns its item count, which ChooseFromMenu
// takes as n; between the two calls the texts live only in that shared array, so a second load
// overwrites the first. The chooser then draws its box and polls the keyboard until Enter or
// Escape ends it. The marker below closes each table.
constexpr char kMenuEnd[] = "*****";

// Each menu as it is stored: the title, the items, the closing item.
constexpr const char* kEffectsMenu[] = {
    "SELECT VIDEO FX",           "QUIT FX", "OUTLINE TO SAME SCREEN", "OUTLINE TO SCREEN 11",
    "ENLARGE IMAGE x2 (NORMAL)", kMenuEnd,
};
constexpr const char* kDriveMenu[] = {
    "SELECT DRIVE\\PATH", "A:\\", "B:\\", "C:\\", "D:\\", "E:\\", kMenuEnd,
};

std::span<const char* const> MenuData(DataMenu menu) {
    switch (menu) {
        case DataMenu::EffectsMenu: return kEffectsMenu;
        case DataMenu::DriveMenu: break;
    }
    return kDriveMenu;
}

int MenuLength(const std::string& text) { return static_cast<int>(text.size()); }

// Copies a menu's texts into menuText up to its closing item; the number of items.
int16_t CopyMenu(std::span<const char* const> texts) {
    size_t i = 0;
    for (const char* text : texts) {
        if (i >= state.menuText.size()) {
            pc::raiseError(pc::DosError::SubscriptOutOfRange);
            break;
        }
        state.menuText[i] = std::string(" ") + text + " ";
        ++i;
        if (std::string(text) == kMenuEnd) break;
    }
    return static_cast<int16_t>(static_cast<int>(i) - 2);
}

}  // namespace

int16_t ReadDataMenu(DataMenu menu) { return CopyMenu(MenuData(menu)); }

int16_t ReadOutputTypeMenu(std::span<const char* const> typeTexts) {
    std::vector<const char*> menu;
    menu.reserve(typeTexts.size() + 2);
    menu.push_back("SELECT OUTPUT FILE TYPE");
    menu.insert(menu.end(), typeTexts.begin(), typeTexts.end());
    menu.push_back(kMenuEnd);
    return CopyMenu(menu);
}

int16_t ChooseFromMenu(int16_t n) {
    // n is itself used as an index, so 19 is the highest value the 20 slots allow.
    if (n < 0 || n >= static_cast<int16_t>(state.menuText.size())) {
        pc::raiseError(pc::DosError::SubscriptOutOfRange);
        return 0;
    }
    const auto& text = state.menuText;
    const auto lines = static_cast<size_t>(n) + 1;  // the title and its n items
    int w = 0;
    for (size_t i = 0; i < lines; ++i) w = std::max(w, MenuLength(text[i]));
    // For the effects menu the longest padded text has 27 characters, so h is 14 and CentredBox
    // gives columns 24 to 56 on an 80-column screen.
    int h = Cint(w / 2.0);
    // With n = 4 the frame runs from row 9 to 16: title on 10, items on 11 to 14, and row 15 left
    // blank.
    int top = Cint(11 - n / 2.0);
    int bottom = Cint(n / 2.0 + 14);
    BoxGeometry box = CentredBox(h);
    // A box wider than the screen is kept on it: its texts then start inside its frame
    // and are cut at the right, as the screen holds them.
    int column = std::max(box.textColumn, box.left + 2);

    DrawBox(static_cast<int16_t>(box.left), static_cast<int16_t>(top), static_cast<int16_t>(box.right),
            static_cast<int16_t>(bottom), pc::TextColour::Black, pc::TextColour::Green);
    pc::setColour(pc::TextColour::Black, pc::TextColour::Green);
    int highlighted = 1;
    int last = std::max<int>(n, 1);  // the title is never highlighted, even with no items
    int16_t result = 0;
    for (;;) {
        // All rows are redrawn on each pass, so a moved highlight shows without any separate
        // erasing.
        for (int i = 0; i <= n; ++i) {
            if (i == highlighted) {
                pc::setColour(pc::TextColour::Green, pc::TextColour::Blue);
            } else {
                pc::setColour(pc::TextColour::Black, pc::TextColour::Green);
            }
            std::string item = text[static_cast<size_t>(i)];
            // Padding to the common width gives every row a bar of equal length.
            if (MenuLength(item) < w) item.resize(static_cast<size_t>(w), ' ');
            PrintInBox(box, top + 1 + i, column, item);
            pc::newLine();
        }
        int16_t key = GetKey();
        if (key == KeyCode::Home) {
            highlighted = 1;
        } else if (key == KeyCode::End) {
            highlighted = last;
        } else if (key == KeyCode::Down) {
            highlighted = highlighted >= last ? 1 : highlighted + 1;
        } else if (key == KeyCode::Up) {
            highlighted = highlighted <= 1 ? last : highlighted - 1;
        } else if (key == KeyCode::Escape) {
            result = 0;
            break;
        } else if (key == KeyCode::Enter) {
            // An item that is only blanks (an unused history slot) chooses nothing.
            bool chosen = highlighted <= n && !TrimLeft(text[static_cast<size_t>(highlighted)]).empty();
            // With n = 0 the highlight rests on 1, past the title, so Enter returns 0.
            result = chosen ? static_cast<int16_t>(highlighted) : 0;
            break;
        }
    }
    pc::setColour(pc::TextColour::White, pc::TextColour::Black);
    return result;
}
