// SPDX-License-Identifier: MIT
#include "platform/frontends/headless/key_script.h"

#include <cctype>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/frontends/common/bios_keys.h"

namespace pc {
namespace {

// Turns the text of a key script into the list of items that the headless front-end plays.
// parseKeyScript walks the text from left to right, taking a doubled brace, a {...} token or one
// UTF-8 character at a time. Dumps, waits and {Now} are recognised there, and what remains in
// braces goes to parseKeyToken, which strips modifiers and then looks for a named key before a
// single character. Plain and modified characters share characterCode for their code page 437
// value. The first error ends the parse, with its reason and position passed back through the
// error string.
struct Named {
    const char* name;
    NamedKey key;
};

// Names stand in lower case because parseKeyToken lowers the token before comparing; an entry with
// a capital would never match. Several names may give the same key.
constexpr Named kNames[] = {
    {"enter", NamedKey::Enter},   {"esc", NamedKey::Escape},
    {"escape", NamedKey::Escape}, {"backspace", NamedKey::Backspace},
    {"tab", NamedKey::Tab},       {"space", NamedKey::Space},
    {"up", NamedKey::Up},         {"down", NamedKey::Down},
    {"left", NamedKey::Left},     {"right", NamedKey::Right},
    {"home", NamedKey::Home},     {"end", NamedKey::End},
    {"pgup", NamedKey::PageUp},   {"pageup", NamedKey::PageUp},
    {"pgdn", NamedKey::PageDown}, {"pagedown", NamedKey::PageDown},
    {"ins", NamedKey::Insert},    {"insert", NamedKey::Insert},
    {"del", NamedKey::Delete},    {"delete", NamedKey::Delete},
    {"f1", NamedKey::F1},         {"f2", NamedKey::F2},
    {"f3", NamedKey::F3},         {"f4", NamedKey::F4},
    {"f5", NamedKey::F5},         {"f6", NamedKey::F6},
    {"f7", NamedKey::F7},         {"f8", NamedKey::F8},
    {"f9", NamedKey::F9},         {"f10", NamedKey::F10},
    {"f11", NamedKey::F11},       {"f12", NamedKey::F12},
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == lower(prefix);
}

std::string describe(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// The key code of a typed character. Control characters are their own key codes, as
// Ctrl+letter gives them; everything else goes through code page 437.
std::optional<int> characterCode(char32_t c, std::string& error) {
    // Returned before the code page is asked, so a line feed in the script is key code 10, the
    // same as Ctrl+J.
    if ((c >= 1 && c < 0x20) || c == 0x7F) return static_cast<int>(c);
    // Zero skips the lookup and takes the error path, so a NUL in the script is refused.
    int code = c == 0 ? -1 : unicodeToCp437(c);
    if (code <= 0) {
        error = "the character " + describe(c) + " has no key in code page 437";
        return std::nullopt;
    }
    return code;
}

// The inside of {...}: a named key or one character, with modifiers in front.
std::optional<Key> parseKeyToken(std::string_view token, std::string& error) {
    Modifiers mods;
    bool any = false;
    for (;;) {
        // Modifiers may come in any order and may repeat. The size test leaves a prefix alone when
        // nothing follows it, while {Ctrl++} still works: "ctrl+" is removed and "+" remains as
        // the character.
        if (startsWithNoCase(token, "shift+") && token.size() > 6) {
            mods.shift = true;
            token.remove_prefix(6);
        } else if (startsWithNoCase(token, "ctrl+") && token.size() > 5) {
            mods.ctrl = true;
            token.remove_prefix(5);
        } else if (startsWithNoCase(token, "alt+") && token.size() > 4) {
            mods.alt = true;
            token.remove_prefix(4);
        } else {
            break;
        }
        any = true;
    }
    std::string name = lower(token);
    // Names are tried before single characters and must match whole, so {Ctrl+Up} is the arrow key
    // and not a letter with something left over.
    for (const Named& n : kNames) {
        if (name != n.name) continue;
        std::optional<Key> key = biosNamedKey(n.key, mods);
        if (!key) error = "the BIOS has no code for that key combination";
        return key;
    }
    std::string_view rest = token;
    char32_t c = 0;
    // A single character counts only with a modifier in front, so {a} is an unknown key. The
    // second test for an empty rest refuses more than one character, as in {Ctrl+ab}.
    if (any && !rest.empty() && takeUtf8(rest, c) && rest.empty()) {
        std::optional<int> code = characterCode(c, error);
        if (!code) return std::nullopt;
        int typed = *code;
        // Limited to ASCII, because codes from 128 up belong to code page 437 and not to the C
        // library's character set. {Shift+a} becomes 65, "A".
        if (mods.shift && typed < 128) typed = std::toupper(typed);
        std::optional<Key> key = biosCharacterKey(typed, mods);
        if (!key) error = "the BIOS has no code for that key combination";
        return key;
    }
    error = "unknown key";
    return std::nullopt;
}

// Seconds as digits with at most one point: "2", "0.25", ".5".
std::optional<double> waitSeconds(std::string_view text) {
    // These tests keep std::stod from throwing: only digits and one point get through, so no sign,
    // exponent or word, and a point alone is refused. "5." passes as 5.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string_view::npos ||
        text.find('.') != text.rfind('.') || text == ".") {
        return std::nullopt;
    }
    double seconds = std::stod(std::string(text));
    if (seconds > 86400) return std::nullopt;
    return seconds;
}

}  // namespace

std::optional<std::vector<ScriptItem>> parseKeyScript(std::string_view script, std::string& error) {
    std::vector<ScriptItem> items;
    std::string_view rest = script;
    while (!rest.empty()) {
        // Taken before anything is removed from the rest, so an error points at the start of the
        // item, counted in bytes from 1. In "ab}" one byte of three is left, at is 2 and the
        // message says 3.
        size_t at = script.size() - rest.size();
        auto fail = [&](const std::string& why) {
            error = "key script, at character " + std::to_string(at + 1) + ": " + why;
            return std::nullopt;
        };
        // Must come before the tests for single braces. "{{Enter}}" thus types an opening brace,
        // the five letters and a closing brace, and not the Enter key.
        if (rest.starts_with("{{") || rest.starts_with("}}")) {
            items.push_back({ScriptItem::Kind::Key, Key{static_cast<uint8_t>(rest[0]), 0}, {}});
            rest.remove_prefix(2);
            continue;
        }
        if (rest[0] == '}') return fail("a lone \"}\" (write \"}}\" for the brace itself)");
        if (rest[0] == '{') {
            // The first closing brace ends the token, so a file name cannot contain one. For
            // "{Esc}x" close is 4, the token is "Esc" and "x" remains.
            size_t close = rest.find('}');
            if (close == std::string_view::npos)
                return fail("\"{\" without its \"}\" (write \"{{\" for the brace itself)");
            std::string_view token = rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
            if (startsWithNoCase(token, "shot:") || startsWithNoCase(token, "text:")) {
                // Both prefixes are five characters long, so one offset serves for both. The path
                // is cut from the token as written, keeping its case.
                std::string path(token.substr(5));
                if (path.empty()) return fail("{" + std::string(token) + "} needs a file name");
                bool shot = startsWithNoCase(token, "shot:");
                items.push_back({shot ? ScriptItem::Kind::Shot : ScriptItem::Kind::Text, {}, path});
                continue;
            }
            if (startsWithNoCase(token, "wait:")) {
                std::optional<double> seconds = waitSeconds(token.substr(5));
                if (!seconds) return fail("{" + std::string(token) + "} needs seconds from 0 to 86400");
                items.push_back({ScriptItem::Kind::Wait, {}, {}, *seconds});
                continue;
            }
            if (lower(token) == "now") {
                items.push_back({ScriptItem::Kind::Now, {}, {}});
                continue;
            }
            std::string why;
            std::optional<Key> key = parseKeyToken(token, why);
            if (!key) return fail(why + ": {" + std::string(token) + "}");
            items.push_back({ScriptItem::Kind::Key, *key, {}});
            continue;
        }
        char32_t c = 0;
        if (!takeUtf8(rest, c)) return fail("not UTF-8 text");
        std::string why;
        std::optional<int> code = characterCode(c, why);
        if (!code) return fail(why);
        items.push_back({ScriptItem::Kind::Key, Key{static_cast<uint8_t>(*code), 0}, {}});
    }
    // An empty script is valid and gives an empty list, which differs from the nullopt of an
    // error.
    return items;
}

}  // namespace pc
