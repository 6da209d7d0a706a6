// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/frontends/window/window_keys.h"

namespace pc::window {
namespace {

// Checks how SDL key-downs and typed text turn into BIOS keys, each a character byte and a scan
// byte. Two tables run through keyDownSpeaks and biosKeyOf: a press either speaks, and then
// biosKeyOf has the last word even when it returns nothing, or it is left to text input, which
// biosKeyOfText translates. The last tests cover the shortcut predicates, which look only at a key
// and its modifiers. The tests share no state, so their order does not matter.
constexpr Key ch(int c) { return Key{static_cast<uint8_t>(c), 0}; }
// A zero character byte marks an extended key, as in the BIOS, so the scan byte alone tells Up
// (72) from Down (80).
constexpr Key ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

// An empty expected value means only that no BIOS key results. Whether the press is dropped or
// left to text input depends on which test's table holds the row.
struct KeyDownCase {
    std::string name;
    SDL_Keycode key;
    Uint16 mod;
    std::optional<Key> expected;
};

TEST(WindowKeys, KeyDownsThatSpeakGiveTheirBiosCodes) {
    // Ctrl with a letter gives its place in the alphabet, so Z is 26, while Alt gives a scan code,
    // so X is 45. Ctrl+Alt+D expects 32, the Alt result, not Ctrl's 4. Lock keys leave these
    // results unchanged.
    const KeyDownCase cases[] = {
        {"Enter", SDLK_RETURN, KMOD_NONE, ch(13)},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, ch(13)},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, ch(27)},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, ch(8)},
        {"Tab", SDLK_TAB, KMOD_NONE, ch(9)},
        {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, ext(15)},
        {"Up", SDLK_UP, KMOD_NONE, ext(72)},
        {"Down with Caps Lock", SDLK_DOWN, KMOD_CAPS, ext(80)},
        {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, ext(115)},
        {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, ext(116)},
        {"Home", SDLK_HOME, KMOD_NONE, ext(71)},
        {"Ctrl+End", SDLK_END, KMOD_LCTRL, ext(117)},
        {"PgUp", SDLK_PAGEUP, KMOD_NONE, ext(73)},
        {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, ext(81)},
        {"Ins", SDLK_INSERT, KMOD_NONE, ext(82)},
        {"Del", SDLK_DELETE, KMOD_NONE, ext(83)},
        {"F1", SDLK_F1, KMOD_NONE, ext(59)},
        {"F10", SDLK_F10, KMOD_NONE, ext(68)},
        {"Shift+F1", SDLK_F1, KMOD_RSHIFT, ext(84)},
        {"Alt+F1", SDLK_F1, KMOD_LALT, ext(104)},
        {"F11", SDLK_F11, KMOD_NONE, ext(133)},
        {"F12", SDLK_F12, KMOD_NONE, ext(134)},
        {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, ext(72)},
        {"keypad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, ext(83)},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, ch(1)},
        {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, ch(26)},
        {"Ctrl+[", SDLK_LEFTBRACKET, KMOD_LCTRL, ch(27)},
        {"Ctrl+Space", SDLK_SPACE, KMOD_LCTRL, ch(32)},
        {"Alt+X", SDLK_x, KMOD_LALT, ext(45)},
        {"Alt+X with Caps Lock", SDLK_x, KMOD_RALT | KMOD_CAPS, ext(45)},
        {"Alt+1", SDLK_1, KMOD_LALT, ext(120)},
        {"Alt+0", SDLK_0, KMOD_LALT, ext(129)},
        {"Ctrl+Alt+D", SDLK_d, KMOD_LCTRL | KMOD_LALT, ext(32)},
        // The BIOS has no code for these: the press is dropped, and not typed either.
        {"Ctrl+comma", SDLK_COMMA, KMOD_LCTRL, std::nullopt},
        {"Alt+period", SDLK_PERIOD, KMOD_LALT, std::nullopt},
    };
    for (const KeyDownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked apart from the key, because an empty result alone cannot tell a dropped press
        // such as Ctrl+comma from one that text input will deliver.
        EXPECT_TRUE(keyDownSpeaks(c.key, c.mod));
        EXPECT_EQ(biosKeyOf(c.key, c.mod), c.expected);
    }
}

TEST(WindowKeys, PrintableKeysAndModifiersAloneAreLeftToTextInput) {
    // Num Lock decides for the keypad: with it 8 is text, without it the other table expects Up
    // (72). KMOD_MODE likewise separates AltGr from a plain right Alt, which does speak.
    const KeyDownCase cases[] = {
        {"a", SDLK_a, KMOD_NONE, std::nullopt},
        {"Shift+a", SDLK_a, KMOD_LSHIFT, std::nullopt},
        {"a with Caps Lock", SDLK_a, KMOD_CAPS, std::nullopt},
        {"Space", SDLK_SPACE, KMOD_NONE, std::nullopt},
        {"digit", SDLK_7, KMOD_NONE, std::nullopt},
        {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, std::nullopt},
        // AltGr types characters of its own (@ on many layouts).
        {"AltGr+q", SDLK_q, KMOD_RALT | KMOD_MODE, std::nullopt},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {"Ctrl alone", SDLK_LCTRL, KMOD_LCTRL, std::nullopt},
        {"Caps Lock", SDLK_CAPSLOCK, KMOD_CAPS, std::nullopt},
    };
    for (const KeyDownCase& c : cases) {
        SCOPED_TRACE(c.name);
        // If these presses spoke as well, a typed letter could arrive twice, once from the
        // key-down and once from the text event.
        EXPECT_FALSE(keyDownSpeaks(c.key, c.mod));
        EXPECT_EQ(biosKeyOf(c.key, c.mod), std::nullopt);
    }
}

TEST(WindowKeys, TextInputBecomesCodePage437) {
    EXPECT_EQ(biosKeyOfText(U'a'), ch('a'));
    EXPECT_EQ(biosKeyOfText(U'A'), ch('A'));  // Shift or Caps Lock, as the host typed it
    EXPECT_EQ(biosKeyOfText(U'~'), ch('~'));
    EXPECT_EQ(biosKeyOfText(U' '), ch(' '));
    // Beyond ASCII the code point is not the byte: U+00E9 has to become 130, so a plain narrowing
    // cast would fail here.
    EXPECT_EQ(biosKeyOfText(U'\u00e9'), ch(130));       // é
    EXPECT_EQ(biosKeyOfText(U'\u00a3'), ch(156));       // £
    EXPECT_EQ(biosKeyOfText(U'\u2591'), ch(176));       // light shade
    EXPECT_EQ(biosKeyOfText(U'\u20ac'), std::nullopt);  // € is not on the page
    EXPECT_EQ(biosKeyOfText(U'\r'), std::nullopt);      // control characters come as key-downs
    // Code page 437 has a glyph at 127, yet DEL is refused as a control character, so the accepted
    // ASCII range ends at 126.
    EXPECT_EQ(biosKeyOfText(U'\x7f'), std::nullopt);
}

TEST(WindowKeys, AltEnterIsTheFullScreenSwitch) {
    EXPECT_TRUE(isFullScreenToggle(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(isFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
    EXPECT_FALSE(isFullScreenToggle(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(isFullScreenToggle(SDLK_RETURN, KMOD_LCTRL));
    EXPECT_FALSE(isFullScreenToggle(SDLK_x, KMOD_LALT));
}

// F12 alone is the screenshot, Shift+F12 the folder's sheet; neither is the other's.
TEST(WindowKeys, F12TakesTheScreenAndShiftF12TheFoldersSheet) {
    // biosKeyOf still gives 134 for plain F12, so the two answers overlap and the caller has to
    // choose which one to act on.
    EXPECT_TRUE(isScreenshotKey(SDLK_F12, KMOD_NONE));
    EXPECT_FALSE(isScreenshotKey(SDLK_F12, KMOD_LSHIFT));
    EXPECT_TRUE(isSheetKey(SDLK_F12, KMOD_LSHIFT));
    EXPECT_TRUE(isSheetKey(SDLK_F12, KMOD_RSHIFT));
    EXPECT_FALSE(isSheetKey(SDLK_F12, KMOD_NONE));
    // An extra Ctrl cancels the match, so testing the Shift bit alone would not be enough.
    EXPECT_FALSE(isSheetKey(SDLK_F12, KMOD_LSHIFT | KMOD_LCTRL));
    EXPECT_FALSE(isSheetKey(SDLK_F11, KMOD_LSHIFT));
}

}  // namespace
}  // namespace pc::window
