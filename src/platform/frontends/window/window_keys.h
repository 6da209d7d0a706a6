// SPDX-License-Identifier: MIT
// SDL's keys as BIOS keys. Printable text comes through SDL's text input (so the
// host's layout, Shift and Caps Lock are honoured); a key-down speaks only for keys
// without a character of their own and for Ctrl or Alt combinations.
#pragma once

#include <SDL_keycode.h>

#include <optional>

#include "platform/frontend.h"
#include "platform/frontends/common/bios_keys.h"

namespace pc::window {

// Ctrl, Alt and Shift as the BIOS sees them. AltGr (the "mode" modifier) is no Alt:
// it types characters, which come through text input.
Modifiers modifiersOf(Uint16 mod);

// True when this key-down is the whole of the key press: the text input that SDL may
// send for it as well is then ignored.
bool keyDownSpeaks(SDL_Keycode key, Uint16 mod);

// The BIOS key of a key-down that speaks; nothing when the BIOS has no code for it
// (the press is then dropped) or when the key is text input's to deliver.
std::optional<Key> biosKeyOf(SDL_Keycode key, Uint16 mod);

// Alt+Enter switches full screen; the program never sees it.
bool isFullScreenToggle(SDL_Keycode key, Uint16 mod);

// F12 (alone) or Print Screen takes a screenshot: keys the program never reads.
bool isScreenshotKey(SDL_Keycode key, Uint16 mod);

// Shift+F12 makes a contact sheet of the folder listed (folder_sheet.h); the program
// never reads it either.
bool isSheetKey(SDL_Keycode key, Uint16 mod);

// One character of text input as typed, turned into its code page 437 key; nothing
// for characters the code page lacks and for control characters.
std::optional<Key> biosKeyOfText(char32_t c);

}  // namespace pc::window
