// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/key_decoder.h"

#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/frontends/common/bios_keys.h"

namespace pc::term {
namespace {

constexpr char kEsc = 0x1B;
// decodeOne's answer when the bytes end inside a sequence.
constexpr size_t kNeedMore = 0;
// An unfinished sequence longer than this is noise, not something still arriving.
constexpr size_t kMaxSequence = 64;
// A reply string (APC, OSC) may be long, but not endless.
constexpr size_t kMaxString = 4096;

void emit(std::optional<Key> key, std::vector<Key>& out) {
    if (key) out.push_back(*key);
}

NamedKey functionKey(int n) {  // 1-12
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

// The modifier parameter of CSI 1;5A and friends: 1 + shift 1, alt 2, ctrl 4, meta 8
// (meta taken as Alt, as the PC keyboard has no other).
Modifiers modifiersFrom(long param) {
    Modifiers mods;
    if (param < 2 || param > 256) return mods;
    long bits = param - 1;
    mods.shift = (bits & 1) != 0;
    mods.alt = (bits & 10) != 0;
    mods.ctrl = (bits & 4) != 0;
    return mods;
}

Modifiers operator|(Modifiers a, Modifiers b) { return {a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt}; }

std::optional<Key> fromCp437(int code, Modifiers mods) {
    mods.shift = false;  // the character is already as typed
    return biosCharacterKey(code, mods);
}

// A key named by its Unicode code (CSI code;mods u and CSI 27;mods;code ~).
std::optional<Key> keyForCode(long code, Modifiers mods) {
    switch (code) {
        case 13: return biosNamedKey(NamedKey::Enter, mods);
        case 9: return biosNamedKey(NamedKey::Tab, mods);
        case 27: return biosNamedKey(NamedKey::Escape, mods);
        case 8:
        case 127: return biosNamedKey(NamedKey::Backspace, mods);
        case 32: return biosNamedKey(NamedKey::Space, mods);
        default: break;
    }
    if (code > 32 && code < 127) {
        int c = static_cast<int>(code);
        if (mods.shift && c >= 'a' && c <= 'z') c -= 'a' - 'A';  // reported unshifted
        return fromCp437(c, mods);
    }
    if (code >= 128 && code <= 0x10FFFF) {
        int c = unicodeToCp437(static_cast<char32_t>(code));
        if (c >= 128) return fromCp437(c, mods);
    }
    return std::nullopt;
}

// One byte below 128 (not ESC): a control key or a printable character.
std::optional<Key> keyForByte(uint8_t c, Modifiers mods) {
    switch (c) {
        case 13:
        case 10: return biosNamedKey(NamedKey::Enter, mods);
        case 9: return biosNamedKey(NamedKey::Tab, mods);
        case 8:
        case 127: return biosNamedKey(NamedKey::Backspace, mods);
        case 32: return biosNamedKey(NamedKey::Space, mods);
        default: break;
    }
    Modifiers ctrl = mods;
    ctrl.ctrl = true;
    if (c == 0) return biosCharacterKey('@', ctrl);
    if (c < 27) return biosCharacterKey('a' + c - 1, ctrl);
    if (c < 32) return biosCharacterKey("\\]^_"[c - 28], ctrl);
    return fromCp437(c, mods);
}

// Bytes a UTF-8 sequence takes from its first byte; 0 for a byte that starts none.
size_t utf8Length(uint8_t c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// A key without ESC in front: one byte, or one UTF-8 character turned into CP437.
size_t decodePlain(std::string_view s, bool final, Modifiers mods, std::vector<Key>& out) {
    auto c = static_cast<uint8_t>(s[0]);
    if (c < 0x80) {
        emit(keyForByte(c, mods), out);
        return 1;
    }
    size_t length = utf8Length(c);
    if (length == 0) return 1;  // a stray continuation byte
    char32_t code = c & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= s.size()) return final ? s.size() : kNeedMore;
        auto d = static_cast<uint8_t>(s[i]);
        if ((d & 0xC0) != 0x80) return i;  // cut short: drop it, read this byte anew
        code = (code << 6) | (d & 0x3F);
    }
    int cp437 = unicodeToCp437(code);
    // Codes below 128 come as ASCII; the page's glyphs for control codes would be
    // mistaken for Ctrl keys.
    if (cp437 >= 128) emit(fromCp437(cp437, mods), out);
    return length;
}

// The parameters of a CSI or SS3 sequence: numbers split at ';', each cut at its
// first ':' (sub-parameters), an empty one as 0.
struct Params {
    std::array<long, 4> value{};
    size_t count = 0;
    long at(size_t i, long fallback) const { return i < count && value[i] != 0 ? value[i] : fallback; }
};

Params parseParams(std::string_view text) {
    Params p;
    if (text.empty()) return p;
    p.count = 1;
    bool sub = false;
    for (char c : text) {
        if (c == ';') {
            if (p.count == p.value.size()) break;
            ++p.count;
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9' && !sub) {
            long& v = p.value[p.count - 1];
            if (v < 100000000) v = v * 10 + (c - '0');
        }
    }
    return p;
}

std::optional<Key> cursorKey(char final, Modifiers mods) {
    switch (final) {
        case 'A': return biosNamedKey(NamedKey::Up, mods);
        case 'B': return biosNamedKey(NamedKey::Down, mods);
        case 'C': return biosNamedKey(NamedKey::Right, mods);
        case 'D': return biosNamedKey(NamedKey::Left, mods);
        case 'H': return biosNamedKey(NamedKey::Home, mods);
        case 'F': return biosNamedKey(NamedKey::End, mods);
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return biosNamedKey(functionKey(final - 'P' + 1), mods);
        default: return std::nullopt;
    }
}

// CSI n ~: the editing block and the function keys.
std::optional<Key> tildeKey(long n, Modifiers mods) {
    switch (n) {
        case 1:
        case 7: return biosNamedKey(NamedKey::Home, mods);
        case 2: return biosNamedKey(NamedKey::Insert, mods);
        case 3: return biosNamedKey(NamedKey::Delete, mods);
        case 4:
        case 8: return biosNamedKey(NamedKey::End, mods);
        case 5: return biosNamedKey(NamedKey::PageUp, mods);
        case 6: return biosNamedKey(NamedKey::PageDown, mods);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return biosNamedKey(functionKey(static_cast<int>(n) - 10), mods);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return biosNamedKey(functionKey(static_cast<int>(n) - 11), mods);
        case 23: return biosNamedKey(NamedKey::F11, mods);
        case 24: return biosNamedKey(NamedKey::F12, mods);
        default: return std::nullopt;
    }
}

void interpretCsi(std::string_view params, char final, std::vector<Key>& out) {
    // Private markers start replies to queries and mouse reports; intermediates
    // belong to no key.
    if (!params.empty() && params[0] >= 0x3C) return;
    for (char c : params) {
        if (c < 0x30) return;
    }
    Params p = parseParams(params);
    Modifiers mods = modifiersFrom(p.at(1, 1));
    Modifiers shift, ctrl;
    shift.shift = true;
    ctrl.ctrl = true;
    switch (final) {
        case '~':
            if (p.at(0, 0) == 27 && p.count >= 3) {  // modifyOtherKeys: 27;mods;code
                emit(keyForCode(p.at(2, 0), mods), out);
            } else {
                emit(tildeKey(p.at(0, 0), mods), out);
            }
            return;
        case '^': emit(tildeKey(p.at(0, 0), mods | ctrl), out); return;  // rxvt
        case '$': emit(tildeKey(p.at(0, 0), mods | shift), out); return;
        case 'u': emit(keyForCode(p.at(0, 0), mods), out); return;
        case 'Z': emit(biosNamedKey(NamedKey::Tab, mods | shift), out); return;
        case 'a':
        case 'b':
        case 'c':
        case 'd':  // rxvt's shifted cursor keys
            emit(cursorKey(static_cast<char>(final - 'a' + 'A'), mods | shift), out);
            return;
        default: emit(cursorKey(final, mods), out); return;
    }
}

// Where the parameter bytes of a sequence starting at s[from] end; s.size() when the
// bytes run out first.
size_t skipParams(std::string_view s, size_t from) {
    size_t i = from;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
    return i;
}

size_t decodeCsi(std::string_view s, bool final, std::vector<Key>& out) {
    if (s.size() < 3) return final ? s.size() : kNeedMore;
    if (s[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (s.size() < 4) return final ? s.size() : kNeedMore;
        if (s[3] >= 'A' && s[3] <= 'E') emit(biosNamedKey(functionKey(s[3] - 'A' + 1), {}), out);
        return 4;
    }
    size_t end = skipParams(s, 2);
    if (end == s.size()) return final || end >= kMaxSequence ? s.size() : kNeedMore;
    char f = s[end];
    if (f < 0x40 || f > 0x7E) return end;  // broken off: dropped, the byte read anew
    interpretCsi(s.substr(2, end - 2), f, out);
    return end + 1;
}

size_t decodeSs3(std::string_view s, bool final, std::vector<Key>& out) {
    Modifiers alt;
    alt.alt = true;
    if (s.size() < 3) {
        if (!final) return kNeedMore;
        emit(biosCharacterKey('O', alt), out);  // ESC O alone was Alt+Shift+O
        return s.size();
    }
    size_t end = skipParams(s, 2);
    if (end == s.size()) return final || end >= kMaxSequence ? s.size() : kNeedMore;
    char f = s[end];
    if (f < 0x40 || f > 0x7E) return end;
    Params p = parseParams(s.substr(2, end - 2));
    Modifiers mods = modifiersFrom(p.count > 0 ? p.value[p.count - 1] : 1);
    Modifiers ctrl;
    ctrl.ctrl = true;
    if (f == 'M') {
        emit(biosNamedKey(NamedKey::Enter, mods), out);  // keypad Enter
    } else if (f >= 'a' && f <= 'd') {                   // rxvt's Ctrl+cursor keys
        emit(cursorKey(static_cast<char>(f - 'a' + 'A'), mods | ctrl), out);
    } else {
        emit(cursorKey(f, mods), out);
    }
    return end + 1;
}

// APC and OSC strings only come as replies to queries: skipped up to BEL or ST.
size_t skipString(std::string_view s, bool final) {
    for (size_t i = 2; i < s.size(); ++i) {
        if (s[i] == 0x07) return i + 1;
        if (s[i] == kEsc) {
            if (i + 1 == s.size()) break;
            return s[i + 1] == '\\' ? i + 2 : i;
        }
    }
    return final || s.size() >= kMaxString ? s.size() : kNeedMore;
}

// Decodes the key at the start of s; returns the bytes used, or kNeedMore when s ends
// inside it and final is false. With final set it always uses at least one byte.
size_t decodeOne(std::string_view s, bool final, std::vector<Key>& out) {
    if (s[0] != kEsc) return decodePlain(s, final, {}, out);
    if (s.size() == 1) {
        if (!final) return kNeedMore;
        emit(biosNamedKey(NamedKey::Escape, {}), out);
        return 1;
    }
    switch (s[1]) {
        case '[': return decodeCsi(s, final, out);
        case 'O': return decodeSs3(s, final, out);
        case '_':
        case ']': return skipString(s, final);
        case kEsc:  // ESC pressed twice: the first one stands alone
            emit(biosNamedKey(NamedKey::Escape, {}), out);
            return 1;
        default: break;
    }
    Modifiers alt;
    alt.alt = true;
    size_t used = decodePlain(s.substr(1), final, alt, out);
    return used == kNeedMore ? kNeedMore : used + 1;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, double now, std::vector<Key>& out) {
    bool wasHolding = !held_.empty();
    held_.append(bytes);
    std::string_view rest = held_;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t used = decodeOne(rest.substr(pos), false, out);
        if (used == kNeedMore) break;
        pos += used;
    }
    held_.erase(0, pos);
    // The wait starts when the sequence now held began, not when older bytes did.
    if (!held_.empty() && (!wasHolding || pos > 0)) heldSince_ = now;
}

void KeyDecoder::expire(double now, std::vector<Key>& out) {
    if (held_.empty() || now < deadline()) return;
    std::string_view rest = held_;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t used = decodeOne(rest.substr(pos), true, out);
        pos += used > 0 ? used : 1;
    }
    held_.clear();
}

}  // namespace pc::term
