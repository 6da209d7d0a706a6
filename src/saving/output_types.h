// SPDX-License-Identifier: MIT
// The output types: one row each for the save dispatcher, the writers, the output-type
// menu, the batch's --save names and the names of the files written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/screen_modes.h"

// The output types, numbered as the items of the output-type menu; the batch's PNG
// export after them.
namespace OutputType {
constexpr int16_t Bmp = 1;
constexpr int16_t Rgb = 2;
constexpr int16_t V13 = 3;
constexpr int16_t V11 = 4;
constexpr int16_t V02 = 5;
constexpr int16_t V01 = 6;
constexpr int16_t Png = 7;
}  // namespace OutputType

struct OutputTypeRow {
    int16_t type;           // OutputType
    const char* name;       // as --save names it
    const char* extension;  // the one its writer gives the file
    const char* menuText;   // its item of the output-type menu
    int16_t mode;           // the screen mode of a screen image; 0 for the others
    // Written by the batch alone, from the host name of its picture: no item of the
    // menu, and SavePicture has no writer for it.
    bool batchOnly;
};

inline constexpr std::array<OutputTypeRow, 7> kOutputTypes = {{
    {OutputType::Bmp, "bmp", ".BMP", "BMP - WINDOWS", 0, false},
    {OutputType::Rgb, "rgb", ".RGB", "RGB - Red Green Blue / 24 Bit", 0, false},
    {OutputType::V13, "v13", ".V13", "V13 - BLOAD/BSAVE 320 X 200 X 256 VGA", pc::ScreenMode::Vga320x200x256, false},
    {OutputType::V11, "v11", ".V11", "V11 - BLOAD/BSAVE 640 X 480 X 2   VGA", pc::ScreenMode::Vga640x480x2, false},
    {OutputType::V02, "v02", ".V02", "V02 - BLOAD/BSAVE 620 X 200 X 2   CGA", pc::ScreenMode::Cga640x200x2, false},
    {OutputType::V01, "v01", ".V01", "V01 - BLOAD/BSAVE 320 X 200 X 4   CGA", pc::ScreenMode::Cga320x200x4, false},
    {OutputType::Png, "png", ".png", nullptr, 0, true},
}};

// The rows of the menu: those before the first batch-only one.
inline constexpr size_t kMenuOutputTypes = [] {
    size_t n = 0;
    while (n < kOutputTypes.size() && !kOutputTypes[n].batchOnly) ++n;
    return n;
}();
// The menu numbers its items from 1 in the table's order, and shows every type but the
// batch's own, which come last.
static_assert([] {
    for (size_t i = 0; i < kOutputTypes.size(); ++i) {
        const OutputTypeRow& row = kOutputTypes[i];
        if (row.type != static_cast<int16_t>(i + 1)) return false;
        if (row.batchOnly != (i >= kMenuOutputTypes) || (row.menuText == nullptr) != row.batchOnly) return false;
    }
    return true;
}());

// The items of the output-type menu, in the table's order: item n is type n.
inline constexpr std::array<const char*, kMenuOutputTypes> kOutputTypeMenuTexts = [] {
    std::array<const char*, kMenuOutputTypes> texts{};
    for (size_t i = 0; i < kMenuOutputTypes; ++i) texts[i] = kOutputTypes[i].menuText;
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

// The case of the extension a name is given. The writers are handed DOS names and give
// the table's extension, as the browser's S names its files; the batch names a result
// after its source's host name, whose extension in lower case gives the type's in lower
// case too (holiday.pcx gives holiday.bmp, HOLIDAY.PCX and Holiday.Pcx give
// HOLIDAY.BMP and Holiday.BMP). An extension without letters (.001), or none, goes by
// the letters of the whole name. PNG's extension is ".png" either way.
enum class ExtensionCase : uint8_t { AsTheTable, AsTheSource };

// The type's extension for a file made from `source`, in the case asked for; empty for a
// number that is no output type.
std::string OutputExtension(std::string_view source, int16_t type, ExtensionCase extensionCase);

// The name of the file the type's writer makes of a picture's name, DOS or host: the
// type's extension in place of the file's own (from the last dot of the part after the
// last "\" or "/", unless that dot begins it: ".hidden" has none), or after the name
// when it has none; a dot in a directory's name is never touched. The name as it is
// for a number that is no output type.
std::string OutputFileName(std::string_view source, int16_t type,
                           ExtensionCase extensionCase = ExtensionCase::AsTheTable);
