// SPDX-License-Identifier: MIT
// The keys of a PC keyboard as the BIOS hands them to a program: a character, or NUL
// and a scan code for keys without one. Front-ends turn host keys into these.
#pragma once

#include <optional>

#include "platform/frontend.h"

namespace pc {

enum class NamedKey {
    Enter,
    Escape,
    Backspace,
    Tab,
    Space,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// A key without a printable meaning of its own, with its modifiers; nothing when the
// BIOS gives no code for that combination (the key is then dropped).
std::optional<Key> biosNamedKey(NamedKey key, Modifiers mods);

// A printable key (a code page 437 character already shifted as typed), with Ctrl or
// Alt held: Ctrl+letter gives 1-26, Alt+letter or digit its scan code, and so on.
std::optional<Key> biosCharacterKey(int character, Modifiers mods);

}  // namespace pc
