// SPDX-License-Identifier: MIT
#include "platform/frontends/window/window_keys.h"

#include "platform/cp437.h"

namespace pc::window {
namespace {

// Sorts SDL key events into two routes to a BIOS key. A key-down is looked up as a named key first
// and, failing that, as a character when Ctrl or Alt is held; typed text goes through
// biosKeyOfText alone. keyDownSpeaks and biosKeyOf test the same conditions, so they must change
// together, or a press could arrive twice or not at all. No state is kept between calls.
std::optional<NamedKey> namedKeyOf(SDL_Keycode key, Uint16 mod) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return NamedKey::Enter;
        case SDLK_ESCAPE: return NamedKey::Escape;
        case SDLK_BACKSPACE: return NamedKey::Backspace;
        case SDLK_TAB: return NamedKey::Tab;
        case SDLK_UP: return NamedKey::Up;
        case SDLK_DOWN: return NamedKey::Down;
        case SDLK_LEFT: return NamedKey::Left;
        case SDLK_RIGHT: return NamedKey::Right;
        case SDLK_HOME: return NamedKey::Home;
        case SDLK_END: return NamedKey::End;
        case SDLK_PAGEUP: return NamedKey::PageUp;
        case SDLK_PAGEDOWN: return NamedKey::PageDown;
        case SDLK_INSERT: return NamedKey::Insert;
        case SDLK_DELETE: return NamedKey::Delete;
        case SDLK_F1: return NamedKey::F1;
        case SDLK_F2: return NamedKey::F2;
        case SDLK_F3: return NamedKey::F3;
        case SDLK_F4: return NamedKey::F4;
        case SDLK_F5: return NamedKey::F5;
        case SDLK_F6: return NamedKey::F6;
        case SDLK_F7: return NamedKey::F7;
        case SDLK_F8: return NamedKey::F8;
        case SDLK_F9: return NamedKey::F9;
        case SDLK_F10: return NamedKey::F10;
        case SDLK_F11: return NamedKey::F11;
        case SDLK_F12: return NamedKey::F12;
        default: break;
    }
    // Without Num Lock the keypad is a second cursor block; with it, its digits are
    // text input.
    if ((mod & KMOD_NUM) == 0) {
        switch (key) {
            case SDLK_KP_8: return NamedKey::Up;
            case SDLK_KP_2: return NamedKey::Down;
            case SDLK_KP_4: return NamedKey::Left;
            case SDLK_KP_6: return NamedKey::Right;
            case SDLK_KP_7: return NamedKey::Home;
            case SDLK_KP_1: return NamedKey::End;
            case SDLK_KP_9: return NamedKey::PageUp;
            case SDLK_KP_3: return NamedKey::PageDown;
            case SDLK_KP_0: return NamedKey::Insert;
            case SDLK_KP_PERIOD: return NamedKey::Delete;
            default: break;
        }
    }
    // With Num Lock on the keypad digits end here: SDLK_KP_8 is then no named key, and being
    // numbered by scan code it fails isCharacterKey too, so biosKeyOf gives nothing for it even
    // with Ctrl.
    return std::nullopt;
}

// Keys that stand for a character (SDL gives them their Unicode value), as opposed
// to the keys SDL numbers by scan code.
bool isCharacterKey(SDL_Keycode key) { return key >= SDLK_SPACE && (key & SDLK_SCANCODE_MASK) == 0; }

bool controlOrAlt(Uint16 mod) {
    Modifiers m = modifiersOf(mod);
    return m.ctrl || m.alt;
}

}  // namespace

Modifiers modifiersOf(Uint16 mod) {
    Modifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    // The mode bit overrules an Alt bit set beside it, but leaves Ctrl as it is.
    m.alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_MODE) == 0;
    return m;
}

bool keyDownSpeaks(SDL_Keycode key, Uint16 mod) {
    if (namedKeyOf(key, mod)) return true;
    return isCharacterKey(key) && controlOrAlt(mod);
}

std::optional<Key> biosKeyOf(SDL_Keycode key, Uint16 mod) {
    Modifiers m = modifiersOf(mod);
    if (auto named = namedKeyOf(key, mod)) return biosNamedKey(*named, m);
    if (!isCharacterKey(key) || !(m.ctrl || m.alt)) return std::nullopt;
    // Space passes isCharacterKey but has a NamedKey of its own. A plain Space has already left at
    // the line above, as text.
    if (key == SDLK_SPACE) return biosNamedKey(NamedKey::Space, m);
    int code = unicodeToCp437(static_cast<char32_t>(key));
    // The press is lost rather than left to text input, since keyDownSpeaks has already claimed
    // it.
    if (code < 0) return std::nullopt;
    return biosCharacterKey(code, m);
}

bool isFullScreenToggle(SDL_Keycode key, Uint16 mod) {
    // biosKeyOf does not exclude this combination, so it has to be tested before the key is passed
    // on.
    return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && modifiersOf(mod).alt;
}

bool isScreenshotKey(SDL_Keycode key, Uint16 mod) {
    Modifiers m = modifiersOf(mod);
    // Print Screen counts with any modifiers, F12 only with none, which keeps it apart from
    // isSheetKey's Shift+F12.
    return key == SDLK_PRINTSCREEN || (key == SDLK_F12 && !m.alt && !m.ctrl && !m.shift);
}

bool isSheetKey(SDL_Keycode key, Uint16 mod) {
    Modifiers m = modifiersOf(mod);
    return key == SDLK_F12 && m.shift && !m.alt && !m.ctrl;
}

std::optional<Key> biosKeyOfText(char32_t c) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    int code = unicodeToCp437(c);
    // Code 0 is refused here as well as the negative "not found". A typed é (U+00E9) becomes code
    // 0x82 with 0 in the second field.
    if (code <= 0) return std::nullopt;
    return Key{static_cast<uint8_t>(code), 0};
}

}  // namespace pc::window
