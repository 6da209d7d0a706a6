// SPDX-License-Identifier: MIT
#include "base/text.h"

#include <cstdint>

namespace {

// The length of the UTF-8 character at the start of `rest`, 0 when its bytes are not one
// (a stray continuation byte, an overlong or cut form, a surrogate, beyond U+10FFFF).
size_t Utf8Length(std::string_view rest) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(rest[i]); };
    uint8_t lead = byte(0);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || rest.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    // The second byte's range where the first alone does not rule out a bad form.
    uint8_t second = length > 1 ? byte(1) : 0;
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

void AppendOctal(std::string& out, uint8_t byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

std::string EscapeControls(std::string_view text, Backslashes backslashes) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' && backslashes == Backslashes::Doubled) out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
        if (size_t at = kNamed.find(static_cast<char>(c)); at != std::string_view::npos) {
            out += '\\';
            out += "abtnvfr"[at];
            ++i;
            continue;
        }
        size_t length = c < 0x80 ? 0 : Utf8Length(text.substr(i));
        // U+0080-U+009F are C2 80-C2 9F; a terminal may read them as ESC's two-byte forms.
        bool c1 = length == 2 && c == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0;
        if (length == 0 || c1) {
            AppendOctal(out, c);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}
