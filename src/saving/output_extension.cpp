// SPDX-License-Identifier: MIT
#include "saving/output_extension.h"

// Edits name in place, telling a file's dot from a directory's by position.
void ApplyOutputExtension(std::string& name, std::string_view extension) {
    size_t start = name.rfind('\\');
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = name.rfind('.');
    // For D.X\PIC, dot 1 is below start 4, so the extension is appended.
    if (dot == std::string::npos || dot < start) {
        name += extension;
    } else {
        name.replace(dot, std::string::npos, extension);
    }
}
