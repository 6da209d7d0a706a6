// SPDX-License-Identifier: MIT
// Text helpers of the program: only a to z change case, as on the PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

inline std::string TrimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

inline std::string TrimLeft(std::string_view text) {
    size_t start = text.find_first_not_of(' ');
    return std::string(start == std::string_view::npos ? std::string_view{} : text.substr(start));
}

// Whether a backslash of the text is doubled: for the lines a program reads back, so
// that the escaped form gives the one name again; a message for the user keeps the
// backslashes of its DOS paths as they are.
enum class Backslashes : uint8_t { AsTheyAre, Doubled };

// A host name (or a line holding one) as it may be written to a terminal or a report
// line: nothing in it can move the cursor, set a title or end the line. The control
// characters (bytes 00h-1Fh and 7Fh, and the C1 controls U+0080-U+009F) and every byte
// that is no part of a UTF-8 character are written as \ooo in octal, but \a \b \t \n
// \v \f \r for those seven; other characters stay as they are.
std::string EscapeControls(std::string_view text, Backslashes backslashes = Backslashes::AsTheyAre);
