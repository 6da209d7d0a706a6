// SPDX-License-Identifier: MIT
// The screen-image writer: direct saves, the recolouring of an own palette, the pixel
// file and its lifetime, the state a conversion leaves, and the refusals.
#include "saving/nearest_default_colour.h"
#include "saving/screen_image_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "saving/conversion_fixture.h"
#include "saving/pixel_record.h"
#include "saving/save_picture.h"
#include "browser/error_handler.h"
#include "state/error_handler.h"

namespace {

using conversion_test::DecodeScreenImage;
using conversion_test::Dot;
using conversion_test::OnlyThese;
using conversion_test::SavedImage;
using testing_support::WriteHostFile;

// Drives SaveScreenImage and PixelizeScreen against a simulated machine and checks the files, the
// screen and the program state they leave. A conversion passes through a temporary pixel file:
// PixelizeScreen reads the picture rectangle into records of six bytes and blanks it, then the
// records are drawn again in the target mode and that screen is saved. The tests therefore look at
// the pixel file itself, at its absence after a save, and at the result once decoded or loaded
// again.
class ScreenImageWriter : public conversion_test::ConversionTest {
protected:
    // The host's view of the file the writer knows as pixelFileName, so a test can read its
    // records or plant a stale one.
    std::string PixelFile() const { return tree.tempFolder() + "/QEL-VPX.$$$"; }
};

// Builds a file as a reader expects it: the byte 0xFD, then segment, offset 0 and length as
// little-endian words, then the data. Length 64000 is 0xFA00 and is stored as 00 FA. The data
// comes from a linear congruential generator, so one seed gives the same bytes on every run.
std::string ScreenImageFile(uint16_t segment, uint16_t length, uint32_t seed) {
    std::string file = {'\xFD', char(segment & 0xFF), char(segment >> 8), 0, 0, char(length & 0xFF), char(length >> 8)};
    for (uint32_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        file += static_cast<char>(seed >> 24);
    }
    // The top byte is taken because the low bits of such a generator repeat after very few steps.
    return file;
}

TEST_F(ScreenImageWriter, AScreenImageSavedInItsOwnModeIsTheFileThatWasLoaded) {
    struct Case {
        const char* name;
        uint16_t segment, length;
        int16_t mode;
    } cases[] = {{"CGA.V01", 0xB800, 16192, 1},
                 {"CGA.V02", 0xB800, 16192, 2},
                 {"VGA.V11", 0xA000, 38400, 11},
                 {"VGA.V13", 0xA000, 64000, 13}};
    for (const Case& c : cases) {
        // The mode doubles as the seed, which gives each case different data.
        std::string original = ScreenImageFile(c.segment, c.length, c.mode);
        WriteHostFile(Host(c.name), original);
        std::string name = std::string("D:\\") + c.name;
        ShowPicture(name);
        // The output has the name of the source and replaces it, so the comparison below reads
        // what the writer wrote and not the file written above.
        SaveScreenImage(name, c.mode);
        EXPECT_EQ(name, std::string("D:\\") + c.name);
        EXPECT_EQ(HostBytes(Host(c.name)), original) << c.name;
        EXPECT_FALSE(PixelFileExists());
        EXPECT_TRUE(takeErrors().empty());
    }
}

TEST_F(ScreenImageWriter, AnOwnPaletteComesBackInTheNearestDefaultColours) {
    ShowBlank(13);
    state.picture.newPalette = 1;
    SetEntry(7, 63, 0, 0);
    // Each component is 0 to 63 and its top two bits count: 21 >> 4 is 1, and 1 * 16 + 1 * 4 + 1
    // gives code 21.
    SetEntry(8, 21, 21, 21);  // code 21: default colour 21
    Draw({{10, 10, 7}, {319, 199, 8}});
    std::string name = "D:\\OWN.BMP";
    SaveScreenImage(name, 13);
    EXPECT_EQ(name, "D:\\OWN.V13");
    EXPECT_EQ(state.picture.screenMode, 13);
    EXPECT_EQ(state.picture.newPalette, 1);  // the state is left as it was

    // Loading the file switches the screen afresh, so the pixels below come from the saved bytes
    // and not from what the conversion left on the screen.
    ShowPicture(name);
    EXPECT_EQ(pc::pixel(10, 10), 40);
    EXPECT_EQ(pc::pixel(319, 199), 21);
    EXPECT_EQ(pc::pixel(0, 0), 0);
    EXPECT_FALSE(PixelFileExists());
}

TEST_F(ScreenImageWriter, PixelizeWritesTheRectangleInReadingOrderAndBlanksIt) {
    ShowBlank(13);
    PictureState& pic = state.picture;
    pic.minX = 318, pic.maxX = 320, pic.minY = 20, pic.maxY = 21;  // column 320 is off the screen
    Draw({{318, 20, 5}, {319, 21, 200}, {317, 20, 9}});
    ASSERT_TRUE(PixelizeScreen(pixelFileName));
    std::string bytes = HostBytes(PixelFile());
    // Three columns by two rows make six records of six bytes, a word each for x, y and value. A
    // point off the screen still gets its record, with value -1, so the count follows the
    // rectangle.
    ASSERT_EQ(bytes.size(), 6u * 6);
    const int16_t expected[6][3] = {{318, 20, 5}, {319, 20, 0},   {320, 20, -1},
                                    {318, 21, 0}, {319, 21, 200}, {320, 21, -1}};
    for (int i = 0; i < 6; ++i) {
        PixelRecord r = GetPixelRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + 6 * i);
        EXPECT_EQ(r.x, expected[i][0]) << i;
        EXPECT_EQ(r.y, expected[i][1]) << i;
        EXPECT_EQ(r.value, expected[i][2]) << i;
    }
    // Each row is blanked once read; what lies outside the rectangle stays.
    EXPECT_EQ(pc::pixel(318, 20), 0);
    EXPECT_EQ(pc::pixel(319, 21), 0);
    EXPECT_EQ(pc::pixel(317, 20), 9);
    // The progress line on the top text row, written for rows below 16.
    EXPECT_EQ(pc::textGrid()[0].substr(0, 26), "Pixelizing: Line 21 of 21 ");
}

// The limit is 640 x 480 whatever the current mode, which is why column 320 of a mode 13 screen
// still gets a record in the test above. Without the limit this rectangle of 32767 x 32767 points
// would need more than 6 GB of records.
TEST_F(ScreenImageWriter, PointsBeyondTheLargestScreenAreLeftOut) {
    // A picture rectangle as a BMP header of 32767 x 32767 would centre it.
    ShowBlank(12);
    PictureState& pic = state.picture;
    pic.minX = -16064, pic.maxX = 16702, pic.minY = -16144, pic.maxY = 16622;
    pc::setPixel(639, 479, 15);
    ASSERT_TRUE(PixelizeScreen(pixelFileName));
    std::string bytes = HostBytes(PixelFile());
    ASSERT_EQ(bytes.size(), 640u * 480 * 6);
    PixelRecord last = GetPixelRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - 6);
    EXPECT_EQ(last.x, 639);
    EXPECT_EQ(last.y, 479);
    EXPECT_EQ(last.value, 15);
    // The progress counts to the picture's bottom row, not to the last row read.
    EXPECT_EQ(pc::textGrid()[0].substr(0, 30), "Pixelizing: Line 479 of 16622 ");
}

TEST_F(ScreenImageWriter, PointsOffAMode13ScreenCountAsColour0InTheCellsOfMode11) {
    // A rectangle 40 rows taller than the screen; colour 0 of the picture is white, so
    // its cells are full, and the records of rows 200 to 239 (-1) are drawn as colour 0.
    ShowBlank(13);
    SetEntry(0, 63, 63, 63);
    state.picture.maxY = 239;
    // The 320 x 240 records fill 640 x 480 dots, so each becomes a cell of 2 x 2. Were the -1
    // records skipped, the bottom 80 rows would stay dark and the count would be 640 * 400.
    SavedImage saved = SaveAndDecode(11);
    EXPECT_EQ(saved.count(1), 640 * 480);
}

TEST_F(ScreenImageWriter, TheLastProgressLineStandsAsIfPrintedAlone) {
    ShowBlank(12);
    state.picture.maxY = 120;  // the row number grows from two digits to three
    // In mode 12 a character is 16 pixels high, so these rows are the whole top text row. The
    // pattern must be gone when the progress line is printed there; any pixel left unblanked would
    // show up in the comparison.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 640; ++x) pc::setPixel(x, y, (x + y) % 16);
    ASSERT_TRUE(PixelizeScreen(pixelFileName));
    std::vector<int> shown;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 640; ++x) shown.push_back(pc::pixel(x, y));
    EXPECT_EQ(pc::cursorRow(), 2);
    EXPECT_EQ(pc::cursorColumn(), 1);

    // Setting the mode again clears the screen, so the line is printed once on a blank row as the
    // reference.
    pc::setScreenMode(12);
    pc::print("Pixelizing: Line");
    pc::printNumber(120);
    pc::print("of");
    pc::printNumber(120);
    std::vector<int> printed;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 640; ++x) printed.push_back(pc::pixel(x, y));
    EXPECT_EQ(shown, printed);
}

// The progress line covers the top text row, up to 16 pixel rows high. Printed before row 15 has
// been read, it would end up in the picture. A picture that ends at row 15 therefore shows none,
// yet all its records are written.
TEST_F(ScreenImageWriter, RowsZeroToFifteenShowNoProgressLine) {
    ShowBlank(13);
    state.picture.maxY = 15;
    pc::setPixel(0, 0, 15);
    ASSERT_TRUE(PixelizeScreen(pixelFileName));
    EXPECT_EQ(pc::textGrid()[0], std::string(40, ' '));
    EXPECT_EQ(HostBytes(PixelFile()).size(), 320u * 16 * 6);
}

TEST_F(ScreenImageWriter, ALongerPixelFileLeftBehindIsStartedAfresh) {
    // Records of a lit picture left over from an earlier run would light the target.
    std::string stale;
    for (int x = 0; x < 320; ++x) {
        uint8_t record[6];
        PutPixelRecord(record, {int16_t(x), 0, 15});
        stale.append(reinterpret_cast<char*>(record), 6);
    }
    // The 64000 blank records fill the first 384000 bytes, as many as a full mode 13 picture
    // takes. The 10 x 10 picture below writes only 600 bytes, so the lit records would survive
    // unless the file is cut to nothing first.
    stale = std::string(6 * 64000, '\0') + stale;
    WriteHostFile(PixelFile(), stale);
    chmod(PixelFile().c_str(), 0600);
    ShowBlank(13);
    state.picture.maxX = 9, state.picture.maxY = 9;
    EXPECT_TRUE(OnlyThese(SaveAndDecode(1), {}));
    EXPECT_FALSE(PixelFileExists());
}

// After a conversion the state mixes two modes: screenMode names the target, while limits, width,
// height and colours are those of the full source screen. Code that runs after a save must not
// take screenWidth for the width of the screen now showing, here 320 against 640. The narrower
// rectangle set below is not kept either.
TEST_F(ScreenImageWriter, AConversionLeavesTheTargetModeWithTheSourceScreenDimensions) {
    ShowBlank(13);
    PictureState& pic = state.picture;
    pic.maxColour = 255;
    pic.minX = 5, pic.maxX = 100, pic.minY = 7, pic.maxY = 50;
    std::string name = "D:\\RINGS.V13";
    SaveScreenImage(name, 11);
    EXPECT_EQ(name, "D:\\RINGS.V11");
    EXPECT_EQ(pc::screenMode(), 11);
    EXPECT_EQ(pic.screenMode, 11);
    EXPECT_EQ(pic.minX, 0);
    EXPECT_EQ(pic.maxX, 319);
    EXPECT_EQ(pic.minY, 0);
    EXPECT_EQ(pic.maxY, 199);
    EXPECT_EQ(pic.screenWidth, 320);
    EXPECT_EQ(pic.screenHeight, 200);
    EXPECT_EQ(pic.screenColours, 256);
    EXPECT_EQ(pic.maxColour, 255);
    EXPECT_FALSE(PixelFileExists());
    SavedImage saved = DecodeScreenImage(HostBytes(Host("RINGS.V11")), 11);
    EXPECT_EQ(saved.identifier, 0xFD);
    EXPECT_EQ(saved.segment, 0xA000);
    EXPECT_EQ(saved.offset, 0);
    EXPECT_EQ(saved.length, 38400);
    EXPECT_EQ(saved.fileSize, 7u + 38400);
}

// Mode 12 is none of the targets, so every case is a real conversion. The lengths follow the
// screen memory: 640 * 480 / 8 is 38400 and 320 * 200 is 64000. CGA memory keeps the odd rows in a
// second bank at 8192, and 100 rows of 80 bytes there end at 8192 + 8000 = 16192.
TEST_F(ScreenImageWriter, TheHeaderOfEachTarget) {
    struct Case {
        int16_t target;
        int segment, length;
    } cases[] = {{1, 0xB800, 16192}, {2, 0xB800, 16192}, {11, 0xA000, 38400}, {13, 0xA000, 64000}};
    for (const Case& c : cases) {
        ShowBlank(12);
        SavedImage saved = SaveAndDecode(c.target);
        EXPECT_EQ(saved.identifier, 0xFD) << c.target;
        EXPECT_EQ(saved.segment, c.segment) << c.target;
        EXPECT_EQ(saved.offset, 0) << c.target;
        EXPECT_EQ(saved.length, c.length) << c.target;
        EXPECT_EQ(saved.fileSize, 7u + c.length) << c.target;
        // The extension has two digits, so modes 1 and 2 need the leading zero.
        EXPECT_EQ(savedName_, "D:\\PIC.V" + std::string(c.target < 10 ? "0" : "") + std::to_string(c.target));
    }
}

TEST_F(ScreenImageWriter, AModeWithoutAScreenImageIsRefused) {
    ShowBlank(12);
    std::string name = "D:\\PIC.PCX";
    SaveScreenImage(name, 12);
    // The name keeps its extension, as no file with a new one exists.
    EXPECT_EQ(name, "D:\\PIC.PCX");
    EXPECT_EQ(pc::screenMode(), 12);
    EXPECT_EQ(pc::textGrid()[0].substr(0, 30), "Can't save picture in mode 12 ");
    EXPECT_FALSE(testing_support::HostFileExists(Host("PIC.V12")));
}

TEST_F(ScreenImageWriter, TheTextScreenStillUpAfterAnUnsupportedTypeIsSavedAsText) {
    // The last picture was in mode 12; the unsupported-type message is on the text screen.
    ShowBlank(12);
    // Only the machine's mode changes here; state.picture.screenMode still says 12. The writer has
    // to go by the screen that is really up, or it would take text for mode 12 pixels.
    pc::setScreenMode(0);
    pc::print(".TXT Not supported. Press any key");
    SavedImage saved = SaveAndDecode(2);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_GT(saved.count(1), 0);
    EXPECT_EQ(pc::textGrid()[0].substr(0, 34), ".TXT Not supported. Press any key ");
}

TEST_F(ScreenImageWriter, AFileThatCannotBeWrittenIsReportedAndLeftAlone) {
    WriteHostFile(Host("PIC.V13"), std::string("keep"));
    chmod(Host("PIC.V13").c_str(), 0444);
    ShowBlank(13);
    Save(13);
    EXPECT_EQ(takeErrors(), std::vector<int>{75});
    // The old contents show that the failed open did not truncate the file.
    EXPECT_EQ(HostBytes(Host("PIC.V13")), "keep");
}

// Going from mode 12 to 13 needs the pixel file, so the missing folder stops the save with code
// 76. With HandleError installed this ends the program through a ProgramEnd exception, and the
// output file must not have been created by then.
TEST_F(ScreenImageWriter, AMissingTempFolderEndsTheProgramAndNoFileIsLeft) {
    pc::setTempFolder(tree.tempFolder() + "/missing");
    ShowBlank(12);
    pc::setErrorHandler(HandleError);
    std::string name = "D:\\PIC.PCX";
    try {
        SaveScreenImage(name, 13);
        ADD_FAILURE() << "the save went on";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.message.find("76"), std::string::npos) << end.message;
    }
    EXPECT_EQ(state.lastError, 76);
    EXPECT_FALSE(testing_support::HostFileExists(Host("PIC.V13")));
}

// Components that share their top two bits get the same colour: 15 >> 4 is 0, so 15,15,15 counts
// as black, while 16 >> 4 is 1 and gives red 16 a colour of its own.
TEST_F(ScreenImageWriter, NearestDefaultColourTakesTheTopTwoBitsOfEachComponent) {
    struct Case {
        int16_t red, green, blue, colour;
    } cases[] = {{63, 0, 0, 40},  {0, 0, 0, 0},    {63, 63, 63, 31}, {15, 15, 15, 0},
                 {16, 0, 0, 184}, {0, 32, 0, 119}, {0, 0, 48, 32},   {42, 21, 0, 114}};
    for (const Case& c : cases) {
        SetEntry(9, c.red, c.green, c.blue);
        EXPECT_EQ(NearestDefaultColour(9), c.colour) << c.red << "," << c.green << "," << c.blue;
    }
    // Numbers outside the palette give colour 0. The -1 is what a pixel record holds for a point
    // off the screen, so this case does occur in a conversion.
    EXPECT_EQ(NearestDefaultColour(-1), 0);
    EXPECT_EQ(NearestDefaultColour(256), 0);
}

// Converted and saved, each screen image type loads back as the screen that was saved:
// the same pixels in the same colours.
TEST_F(ScreenImageWriter, EachTypeSavedLoadsBackAsTheScreenItSaved) {
    struct Source {
        const char* file;
        std::string bytes;
    } sources[] = {
        {"SRC.V13", ScreenImageFile(pc::kVgaSegment, 64000, 7)},
        {"SRC.V11", ScreenImageFile(pc::kVgaSegment, 38400, 8)},
        {"SRC.V02", ScreenImageFile(pc::kCgaSegment, 0x3F40, 9)},
        {"SRC.V01", ScreenImageFile(pc::kCgaSegment, 0x3F40, 10)},
    };
    const struct {
        int16_t type;
        const char* extension;
    } targets[] = {
        {OutputType::V13, ".V13"}, {OutputType::V11, ".V11"}, {OutputType::V02, ".V02"}, {OutputType::V01, ".V01"}};
    for (const Source& source : sources) {
        WriteHostFile(Host(source.file), source.bytes);
        for (const auto& target : targets) {
            SCOPED_TRACE(std::string(source.file) + " as " + target.extension);
            // The source is loaded again for each target, since the previous save left another
            // mode and other pixels on the screen.
            ShowPicture(tree.Dos(source.file));
            std::string name = tree.Dos("OUT.X");
            SavePicture(name, target.type);
            ASSERT_TRUE(takeErrors().empty());
            // Taken after the save, this is the converted screen in the target mode, not the
            // source. SavePicture has also put the new extension into name, so the next call loads
            // the file just written.
            const pc::Frame saved = Screen();
            ShowPicture(name);
            const pc::Frame loaded = Screen();
            // The modes must agree first; otherwise comparing pixels and palettes would tell
            // nothing.
            ASSERT_EQ(loaded.mode, saved.mode);
            EXPECT_TRUE(loaded.pixels == saved.pixels);
            EXPECT_TRUE(loaded.palette == saved.palette);
        }
    }
}

}  // namespace
