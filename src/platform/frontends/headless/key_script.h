// SPDX-License-Identifier: MIT
// The key script of the headless front-end: the keys a run types, with screen dumps
// between them.
//
//   plain text      each character one key (UTF-8 turned into code page 437)
//   {Enter} {Esc}   named keys: Enter Esc Backspace Tab Space Up Down Left Right Home
//                   End PgUp PgDn Ins Del F1-F12 (names ignore case)
//   {Ctrl+C}        a character or named key with Shift+, Ctrl+ and Alt+ in front
//   {{  }}          literal braces
//   {Shot:F.png}    the screen as a PNG at that point
//   {Text:F.txt}    the text screen as UTF-8 lines at that point
//   {Now}           the next key goes to the very next poll, even a busy one
//   {Wait:0.5}      what follows goes once the clock has moved on so many seconds: by the
//                   program's pauses (a view that plays a picture), or at once where the
//                   program only waits for a key
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"

namespace pc {

struct ScriptItem {
    enum class Kind { Key, Shot, Text, Now, Wait };
    Kind kind = Kind::Key;
    Key key;             // Key
    std::string path;    // Shot, Text
    double seconds = 0;  // Wait
    bool operator==(const ScriptItem&) const = default;
};

// The items of a script, or nothing with the reason in error.
std::optional<std::vector<ScriptItem>> parseKeyScript(std::string_view script, std::string& error);

}  // namespace pc
