// SPDX-License-Identifier: MIT
// Text helpers of the program: only a to z change case, as on the PC.
#pragma once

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
