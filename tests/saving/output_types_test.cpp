// SPDX-License-Identifier: MIT
#include "saving/output_types.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "saving/save_picture.h"

namespace {

// Compares the table of output types with a copy written out here, and checks the lookups by type
// number and by screen mode together with the naming of the saved file. Types 1 to 6 must have a
// row; other numbers must give a null row.
TEST(OutputTypes, EachTypeKeepsItsNameExtensionMenuTextAndMode) {
    struct Expected {
        int16_t type;
        std::string name, extension, menuText;
        int16_t mode;
    };
    const Expected expected[] = {
        {1, "bmp", ".BMP", "BMP - WINDOWS", 0},
        {2, "rgb", ".RGB", "RGB - Red Green Blue / 24 Bit", 0},
        {3, "v13", ".V13", "V13 - BLOAD/BSAVE 320 X 200 X 256 VGA", 13},
        {4, "v11", ".V11", "V11 - BLOAD/BSAVE 640 X 480 X 2   VGA", 11},
        {5, "v02", ".V02", "V02 - BLOAD/BSAVE 620 X 200 X 2   CGA", 2},
        {6, "v01", ".V01", "V01 - BLOAD/BSAVE 320 X 200 X 4   CGA", 1},
    };
    // A row added to the table without an expectation here stops the test.
    ASSERT_EQ(kOutputTypes.size(), std::size(expected));
    for (const Expected& e : expected) {
        const OutputTypeRow* row = FindOutputType(e.type);
        ASSERT_NE(row, nullptr) << e.type;
        EXPECT_EQ(row->name, e.name);
        EXPECT_EQ(row->extension, e.extension);
        EXPECT_EQ(row->menuText, e.menuText);
        EXPECT_EQ(row->mode, e.mode) << e.name;
        EXPECT_EQ(OutputName("A:\\PIC.PCX", e.type), "A:\\PIC" + e.extension);
        // BMP and RGB both have mode 0, so a mode lookup could not tell them apart.
        if (e.mode != 0) {
            EXPECT_EQ(ScreenImageOutputType(e.mode), row) << e.mode;
        }
    }
}

TEST(OutputTypes, NumbersAndModesOutsideTheTableHaveNoRow) {
    for (int16_t type : std::initializer_list<int16_t>{0, 7, -1}) EXPECT_EQ(FindOutputType(type), nullptr) << type;
    for (int16_t mode : std::initializer_list<int16_t>{0, 7, 9, 12})
        EXPECT_EQ(ScreenImageOutputType(mode), nullptr) << mode;
    // A type without a row leaves the name as it was, extension included.
    EXPECT_EQ(OutputName("A:\\PIC.PCX", 7), "A:\\PIC.PCX");
}

}  // namespace
