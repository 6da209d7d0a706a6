// SPDX-License-Identifier: MIT
#include "saving/output_types.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

TEST(OutputTypes, EachTypeKeepsItsNameExtensionMenuTextAndMode) {
    struct Expected {
        int16_t type;
        std::string name, extension;
        const char* menuText;  // null: the batch's own
        int16_t mode;
    };
    const Expected expected[] = {
        {1, "bmp", ".BMP", "BMP - WINDOWS", 0},
        {2, "rgb", ".RGB", "RGB - Red Green Blue / 24 Bit", 0},
        {3, "v13", ".V13", "V13 - BLOAD/BSAVE 320 X 200 X 256 VGA", 13},
        {4, "v11", ".V11", "V11 - BLOAD/BSAVE 640 X 480 X 2   VGA", 11},
        {5, "v02", ".V02", "V02 - BLOAD/BSAVE 620 X 200 X 2   CGA", 2},
        {6, "v01", ".V01", "V01 - BLOAD/BSAVE 320 X 200 X 4   CGA", 1},
        {7, "png", ".png", nullptr, 0},
    };
    ASSERT_EQ(kOutputTypes.size(), std::size(expected));
    for (const Expected& e : expected) {
        const OutputTypeRow* row = FindOutputType(e.type);
        ASSERT_NE(row, nullptr) << e.type;
        EXPECT_EQ(row->name, e.name);
        EXPECT_EQ(row->extension, e.extension);
        EXPECT_EQ(row->batchOnly, e.menuText == nullptr) << e.name;
        EXPECT_STREQ(row->menuText, e.menuText);
        EXPECT_EQ(row->mode, e.mode) << e.name;
        EXPECT_EQ(OutputFileName("A:\\PIC.PCX", e.type), "A:\\PIC" + e.extension);
        if (e.mode != 0) {
            EXPECT_EQ(ScreenImageOutputType(e.mode), row) << e.mode;
        }
    }
    // The menu shows the six, in order; the PNG export is the batch's alone.
    ASSERT_EQ(kOutputTypeMenuTexts.size(), 6u);
    for (size_t i = 0; i < kOutputTypeMenuTexts.size(); ++i)
        EXPECT_STREQ(kOutputTypeMenuTexts[i], expected[i].menuText);
}

TEST(OutputTypes, NumbersAndModesOutsideTheTableHaveNoRow) {
    for (int16_t type : std::initializer_list<int16_t>{0, 8, -1}) EXPECT_EQ(FindOutputType(type), nullptr) << type;
    for (int16_t mode : std::initializer_list<int16_t>{0, 7, 9, 12})
        EXPECT_EQ(ScreenImageOutputType(mode), nullptr) << mode;
    EXPECT_EQ(OutputFileName("A:\\PIC.PCX", 8), "A:\\PIC.PCX");
}

// One rule for the DOS names the writers are handed and the host names the PNG export
// is named from.
TEST(OutputFileName, ReplacesTheWholeExtensionOfTheFilesOwnName) {
    struct Case {
        const char* name;
        int16_t type;
        const char* result;
    } cases[] = {
        {"C:\\PICS\\CAT.PCX", OutputType::V13, "C:\\PICS\\CAT.V13"},
        {"C:\\PICS\\CAT.PC", OutputType::V13, "C:\\PICS\\CAT.V13"},  // a short extension is written whole
        {"C:\\PICS\\CAT.", OutputType::V13, "C:\\PICS\\CAT.V13"},    // so is one after a final dot
        {"C:\\PICS\\CAT", OutputType::V13, "C:\\PICS\\CAT.V13"},
        {"C:\\PIC.DIR\\IMAGE", OutputType::V13, "C:\\PIC.DIR\\IMAGE.V13"},  // a dot of a directory is left alone
        {"C:\\PIC.DIR\\IMAGE.BMP", OutputType::V13, "C:\\PIC.DIR\\IMAGE.V13"},
        {"D:CAT.PCX", OutputType::V13, "D:CAT.V13"},
        {"CAT.TAR.GZ", OutputType::V13, "CAT.TAR.V13"},
        {"C:\\PICS\\CAT.V13", OutputType::V13, "C:\\PICS\\CAT.V13"},
        // A long name is the DOS name it shows as: its made-up short name, not its own
        // name in capitals, so that names of one short form meet.
        {"LONGNA~1.V01", OutputType::Bmp, "LONGNA~1.BMP"},
        {"LONGNA~1.V02", OutputType::Bmp, "LONGNA~1.BMP"},
        // Host names, for the PNG export: case kept, and a leading dot is no extension.
        {"logo.gif", OutputType::Png, "logo.png"},
        {"Long Name.tar.gz", OutputType::Png, "Long Name.tar.png"},
        {".hidden", OutputType::Png, ".hidden.png"},
        {".hidden.gif", OutputType::Png, ".hidden.png"},
        {"README", OutputType::Png, "README.png"},
        {"/c/pics.old/cat", OutputType::Png, "/c/pics.old/cat.png"},
        {"/c/pics/cat.pcx", OutputType::Png, "/c/pics/cat.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(OutputFileName(c.name, c.type), c.result) << c.name;
}

// The batch names a result after its source's host name, the extension in the case of
// the source's; the writers' DOS names keep the table's.
TEST(OutputFileName, AsTheSourceFollowsTheCaseOfItsExtension) {
    struct Case {
        const char* name;
        int16_t type;
        const char* result;
    } cases[] = {
        {"holiday_spain.pcx", OutputType::Bmp, "holiday_spain.bmp"},
        {"holiday_spain.PCX", OutputType::Bmp, "holiday_spain.BMP"},
        {"HOLIDAY.pcx", OutputType::V13, "HOLIDAY.v13"},
        {"Holiday.Pcx", OutputType::Rgb, "Holiday.RGB"},  // a capital in it: capitals
        {"scan.001", OutputType::V01, "scan.v01"},        // no letters: those of the name
        {"SCAN.001", OutputType::V01, "SCAN.V01"},
        {"readme", OutputType::V02, "readme.v02"},
        {"README", OutputType::V02, "README.V02"},
        {"pics.d/cat", OutputType::V11, "pics.d/cat.v11"},
        {"PICS/cat", OutputType::V11, "PICS/cat.v11"},  // the folder's letters are not the name's
        {".hidden", OutputType::Bmp, ".hidden.bmp"},
        {"2024.09", OutputType::Bmp, "2024.BMP"},   // no letter at all
        {"CARD.GIF", OutputType::Png, "CARD.png"},  // a PNG's is .png
        {"card.gif", OutputType::Png, "card.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputFileName(c.name, c.type, ExtensionCase::AsTheSource), c.result) << c.name;
    }
    EXPECT_EQ(OutputFileName("C:\\pics\\cat.pcx", OutputType::Bmp), "C:\\pics\\cat.BMP");
    EXPECT_EQ(OutputExtension("cat.pcx", OutputType::Bmp, ExtensionCase::AsTheSource), ".bmp");
    EXPECT_EQ(OutputExtension("cat.pcx", 8, ExtensionCase::AsTheSource), "");
}

}  // namespace
