// SPDX-License-Identifier: MIT
// Where a file name's extension starts.
#pragma once

#include <cstdint>
#include <string>

// 1-based position of the last "." in the text, 0 when there is none.
inline int16_t LastDotPosition(const std::string& text) {
    size_t dot = text.rfind('.');
    return dot == std::string::npos ? 0 : static_cast<int16_t>(dot + 1);
}
