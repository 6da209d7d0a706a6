// SPDX-License-Identifier: MIT
#include "saving/output_types.h"

std::string OutputFileName(std::string_view source, int16_t type) {
    std::string name(source);
    const OutputTypeRow* row = FindOutputType(type);
    if (row == nullptr) return name;
    size_t start = name.find_last_of("\\/");
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot <= start) {
        name += row->extension;
    } else {
        name.replace(dot, std::string::npos, row->extension);
    }
    return name;
}
