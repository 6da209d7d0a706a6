// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

char32_t cp437ToUnicode(uint8_t code);
std::string cp437ToUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t c);
// Takes one UTF-8 character from the front of text; false, and text unchanged, on a
// malformed or cut-off sequence.
bool takeUtf8(std::string_view& text, char32_t& out);
// The code page 437 code of a character, or -1 when the page has none.
int unicodeToCp437(char32_t c);

}  // namespace pc
