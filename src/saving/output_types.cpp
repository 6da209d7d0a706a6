// SPDX-License-Identifier: MIT
#include "saving/output_types.h"

namespace {

// Where the file's own name starts, and the dot of its extension (npos for none).
void splitName(std::string_view name, size_t& start, size_t& dot) {
    start = name.find_last_of("\\/");
    start = start == std::string_view::npos ? 0 : start + 1;
    dot = name.rfind('.');
    // One test covers two cases: a dot before start belongs to a directory (in "C:\A.B\PIC" the
    // dot is at 4, start at 7), and a dot at start begins the name itself.
    if (dot == std::string_view::npos || dot <= start) dot = std::string_view::npos;
}

// Only ASCII letters count, so an accented character decides nothing about case.
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Whether the letters of the text are there and all in lower case.
bool allLower(std::string_view text, bool& anyLetter) {
    bool lower = false, upper = false;
    for (char c : text) {
        lower = lower || isLower(c);
        upper = upper || isUpper(c);
    }
    // Tells text without letters apart from upper or mixed case, which return false as well.
    anyLetter = lower || upper;
    return lower && !upper;
}

}  // namespace

std::string OutputExtension(std::string_view source, int16_t type, ExtensionCase extensionCase) {
    const OutputTypeRow* row = FindOutputType(type);
    if (row == nullptr) return {};
    std::string extension = row->extension;
    if (extensionCase == ExtensionCase::AsTheTable) return extension;
    size_t start = 0, dot = 0;
    splitName(source, start, dot);
    bool anyLetter = false;
    bool lower = dot == std::string_view::npos ? false : allLower(source.substr(dot), anyLetter);
    // For "scan.001" the extension has no letters, so "scan.001" as a whole decides and gives
    // lower case.
    if (!anyLetter) lower = allLower(source.substr(start), anyLetter);
    if (lower) {
        for (char& c : extension) {
            if (isUpper(c)) c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

std::string OutputFileName(std::string_view source, int16_t type, ExtensionCase extensionCase) {
    std::string name(source);
    // Without this return, the empty extension of an unknown type would cut off the name's own.
    if (FindOutputType(type) == nullptr) return name;
    size_t start = 0, dot = 0;
    splitName(name, start, dot);
    std::string extension = OutputExtension(source, type, extensionCase);
    if (dot == std::string::npos) {
        name += extension;
    } else {
        // The old dot goes too, since the table's extensions bring their own.
        name.replace(dot, std::string::npos, extension);
    }
    return name;
}
