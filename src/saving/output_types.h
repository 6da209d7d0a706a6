// SPDX-License-Identifier: MIT
// The output types: one row each for the save dispatcher, the writers, the output-type
// menu and the batch's --save names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The output types, numbered as the items of the output-type menu.
namespace OutputType {
constexpr int16_t Bmp = 1;
constexpr int16_t Rgb = 2;
constexpr int16_t V13 = 3;
constexpr int16_t V11 = 4;
constexpr int16_t V02 = 5;
constexpr int16_t V01 = 6;
}  // namespace OutputType

struct OutputTypeRow {
    int16_t type;           // OutputType
    const char* name;       // as --save names it
    const char* extension;  // the one its writer gives the file
    const char* menuText;   // its item of the output-type menu
    int16_t mode;           // the screen mode of a screen image; 0 for BMP and RGB
};

inline constexpr std::array<OutputTypeRow, 6> kOutputTypes = {{
    {OutputType::Bmp, "bmp", ".BMP", "BMP - WINDOWS", 0},
    {OutputType::Rgb, "rgb", ".RGB", "RGB - Red Green Blue / 24 Bit", 0},
    {OutputType::V13, "v13", ".V13", "V13 - BLOAD/BSAVE 320 X 200 X 256 VGA", 13},
    {OutputType::V11, "v11", ".V11", "V11 - BLOAD/BSAVE 640 X 480 X 2   VGA", 11},
    {OutputType::V02, "v02", ".V02", "V02 - BLOAD/BSAVE 620 X 200 X 2   CGA", 2},
    {OutputType::V01, "v01", ".V01", "V01 - BLOAD/BSAVE 320 X 200 X 4   CGA", 1},
}};
// The menu numbers its items from 1 in the table's order.
static_assert([] {
    for (size_t i = 0; i < kOutputTypes.size(); ++i) {
        if (kOutputTypes[i].type != static_cast<int16_t>(i + 1)) return false;
    }
    return true;
}());

// The items of the output-type menu, in the table's order: item n is type n.
inline constexpr std::array<const char*, kOutputTypes.size()> kOutputTypeMenuTexts = [] {
    std::array<const char*, kOutputTypes.size()> texts{};
    for (size_t i = 0; i < kOutputTypes.size(); ++i) texts[i] = kOutputTypes[i].menuText;
    return texts;
}();

// The row of a type; nullptr for a number that is no output type.
constexpr const OutputTypeRow* FindOutputType(int16_t type) {
    for (const OutputTypeRow& row : kOutputTypes) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

// The row of the screen image of a mode; nullptr for a mode that has none.
constexpr const OutputTypeRow* ScreenImageOutputType(int16_t mode) {
    for (const OutputTypeRow& row : kOutputTypes) {
        if (row.mode != 0 && row.mode == mode) return &row;
    }
    return nullptr;
}
