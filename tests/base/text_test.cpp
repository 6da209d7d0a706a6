// SPDX-License-Identifier: MIT
#include "base/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(EscapeControls, ControlsAndStrayBytesEscapedCharactersKept) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"CAT.BMP", "CAT.BMP"},
        {"holiday spain.pcx", "holiday spain.pcx"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x90\x88.png",
         "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x90\x88.png"},
        {"\x1b]0;TITLE\a.BMP", "\\033]0;TITLE\\a.BMP"},
        {"a\tb\nc\rd\be\vf\fg", "a\\tb\\nc\\rd\\be\\vf\\fg"},
        {std::string("nul\0del\x7F", 8), "nul\\000del\\177"},
        {"C:\\PICS\\A.BMP", "C:\\PICS\\A.BMP"},
        // The C1 control CSI as a UTF-8 character; U+00A0 beyond them stays.
        {"\xC2\x9B"
         "2J\xC2\xA0",
         "\\302\\2332J\xC2\xA0"},
        // Latin-1, a stray continuation, an overlong slash, a cut character, a surrogate,
        // beyond U+10FFFF.
        {"caf\xE9", "caf\\351"},
        {"\x80", "\\200"},
        {"\xC0\xAF", "\\300\\257"},
        {"\xE6\x97", "\\346\\227"},
        {"\xED\xA0\x80", "\\355\\240\\200"},
        {"\xF4\x90\x80\x80", "\\364\\220\\200\\200"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.name), c.shown) << c.shown;
}

// For a line read back, a backslash is doubled: an escape's own form stays apart from
// the byte.
TEST(EscapeControls, DoubledBackslashesKeepTheFormApart) {
    EXPECT_EQ(EscapeControls("C:\\PICS\\A\x1b", Backslashes::Doubled), "C:\\\\PICS\\\\A\\033");
    EXPECT_EQ(EscapeControls("\\033", Backslashes::Doubled), "\\\\033");
    EXPECT_EQ(EscapeControls("\\033"), "\\033");
}

// Reads the escaped form back, as a user's script would.
std::string Unescape(const std::string& shown) {
    std::string name;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            name += shown[i];
            continue;
        }
        char next = shown[++i];
        if (size_t at = std::string_view("abtnvfr").find(next); at != std::string_view::npos) {
            name += "\a\b\t\n\v\f\r"[at];
        } else if (next >= '0' && next <= '7') {
            name += static_cast<char>((next - '0') * 64 + (shown[i + 1] - '0') * 8 + (shown[i + 2] - '0'));
            i += 2;
        } else {
            name += next;
        }
    }
    return name;
}

// Any bytes at all: no control byte comes out, and the form with doubled backslashes
// reads back to the name.
TEST(EscapeControls, AnyBytesGiveNoControlAndReadBack) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string name(random() % 12, '\0');
        for (char& c : name) c = static_cast<char>(random() % 4 == 0 ? 0x80 + random() % 0x80 : random() % 0x100);
        std::string shown = EscapeControls(name, Backslashes::Doubled);
        for (size_t i = 0; i < shown.size(); ++i) {
            auto c = static_cast<uint8_t>(shown[i]);
            ASSERT_TRUE(c >= 0x20 && c != 0x7F) << shown;
            ASSERT_FALSE(c == 0xC2 && i + 1 < shown.size() && static_cast<uint8_t>(shown[i + 1]) < 0xA0) << shown;
        }
        ASSERT_EQ(Unescape(shown), name) << shown;
    }
}

}  // namespace
