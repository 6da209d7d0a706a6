// SPDX-License-Identifier: MIT
#include "platform/frontends/common/bios_keys.h"

#include <array>
#include <cctype>

namespace pc {
namespace {

// Turns a host key and its held modifiers into the Key a program reads. A named key is looked up
// in a table row with one column for each modifier state; a printable character is worked out by
// arithmetic and short case lists. Both build the result with ch (scan code 0) or ext (character
// 0), and no state is kept between calls.
constexpr Key ch(int c) { return Key{static_cast<uint8_t>(c), 0}; }
constexpr Key ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

// Scan codes of the letter keys as they sit on the keyboard (Alt+letter gives these).
constexpr std::array<uint8_t, 26> kLetterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

// rowFor fills this by position, so the field order must match its columns.
struct Row {
    std::optional<Key> plain, shift, ctrl, alt;
};

Row rowFor(NamedKey key) {
    switch (key) {
        case NamedKey::Enter: return {ch(13), ch(13), ch(10), ext(28)};
        case NamedKey::Escape: return {ch(27), ch(27), ch(27), ext(1)};
        case NamedKey::Backspace: return {ch(8), ch(8), ch(127), ext(14)};
        case NamedKey::Tab: return {ch(9), ext(15), ext(148), ext(165)};
        case NamedKey::Space: return {ch(32), ch(32), ch(32), ch(32)};
        case NamedKey::Up: return {ext(72), ext(72), ext(141), ext(152)};
        case NamedKey::Down: return {ext(80), ext(80), ext(145), ext(160)};
        case NamedKey::Left: return {ext(75), ext(75), ext(115), ext(155)};
        case NamedKey::Right: return {ext(77), ext(77), ext(116), ext(157)};
        case NamedKey::Home: return {ext(71), ext(71), ext(119), ext(151)};
        case NamedKey::End: return {ext(79), ext(79), ext(117), ext(159)};
        case NamedKey::PageUp: return {ext(73), ext(73), ext(132), ext(153)};
        case NamedKey::PageDown: return {ext(81), ext(81), ext(118), ext(161)};
        case NamedKey::Insert: return {ext(82), ext(82), ext(146), ext(162)};
        case NamedKey::Delete: return {ext(83), ext(83), ext(147), ext(163)};
        case NamedKey::F11: return {ext(133), ext(135), ext(137), ext(139)};
        case NamedKey::F12: return {ext(134), ext(136), ext(138), ext(140)};
        // Needs F1 to F10 consecutive in NamedKey: F10 gives n = 9, so 68, 93, 103 and 113. An
        // enum value without its own case would land here too.
        default: {
            int n = static_cast<int>(key) - static_cast<int>(NamedKey::F1);  // F1-F10
            return {ext(59 + n), ext(84 + n), ext(94 + n), ext(104 + n)};
        }
    }
}

}  // namespace

std::optional<Key> biosNamedKey(NamedKey key, Modifiers mods) {
    Row row = rowFor(key);
    // With several modifiers held, one column wins: Alt, then Ctrl, then Shift.
    if (mods.alt) return row.alt;
    if (mods.ctrl) return row.ctrl;
    if (mods.shift) return row.shift;
    return row.plain;
}

std::optional<Key> biosCharacterKey(int character, Modifiers mods) {
    // 0 is refused because character 0 marks an extended key.
    if (character < 1 || character > 255) return std::nullopt;
    if (!mods.ctrl && !mods.alt) return ch(character);
    // The bound keeps codes from 128 up away from isalpha, whose answer there depends on the
    // locale.
    bool letter = character < 128 && std::isalpha(character);
    int upper = letter ? std::toupper(character) : character;
    // Every branch returns, so Ctrl+Alt is treated as Alt alone.
    if (mods.alt) {
        // For example, 'q' becomes 'Q', index 16, scan code 16.
        if (letter) return ext(kLetterScan[static_cast<size_t>(upper - 'A')]);
        if (character >= '1' && character <= '9') return ext(120 + character - '1');
        if (character == '0') return ext(129);
        if (character == '-') return ext(130);
        if (character == '=') return ext(131);
        return std::nullopt;
    }
    // Ctrl
    if (letter) return ch(upper - 'A' + 1);
    switch (character) {
        case '[': return ch(27);
        case '\\': return ch(28);
        case ']': return ch(29);
        case '6':
        case '^': return ch(30);
        case '-':
        case '_': return ch(31);
        case '2':
        // An extended key, unlike Ctrl+C, which is character 3.
        case '@': return ext(3);
        default: return std::nullopt;
    }
}

}  // namespace pc
