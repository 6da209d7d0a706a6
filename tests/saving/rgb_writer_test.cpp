// SPDX-License-Identifier: MIT
#include "saving/rgb_writer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "loading/rgb_reader.h"
#include "loading/show_picture.h"
#include "saving_fixture.h"
#include "base/integer.h"
#include "browser/startup.h"

namespace {

using saving_test::HostBytes;
using saving_test::Le16;
using saving_test::SavingTest;

// All four bounds are inclusive and 0-based, so a width is right - left + 1: 5 to 100 is 96
// columns.
struct Area {
    int left, top, right, bottom;
};

// One screen mode to test: colours is the modulus DrawPicture uses, so pixel values run from 0 to
// colours - 1.
struct ModeCase {
    int16_t mode;
    int colours;
    Area content;  // on black: the file holds exactly this
};

// The areas touch different screen edges and also steer the reading test: mode 12's is 240 x 201,
// one row too high for 320 x 200, while mode 2's 40 x 200 still fits.
const ModeCase kModeCases[] = {
    {1, 4, {5, 7, 100, 60}},        {2, 2, {600, 0, 639, 199}},    {9, 16, {0, 300, 13, 349}},
    {12, 16, {200, 100, 439, 300}}, {13, 256, {10, 20, 309, 179}},
};

class RgbWriterTest : public SavingTest {
protected:
    // Every colour of the mode on every edge of the area, on black. Entry 1 of the working
    // palette differs from what the screen shows (a V01 keeps greys there); in mode 13
    // entry 200 is a colour of the picture's own, loaded into the hardware as readers do.
    static void DrawPicture(const ModeCase& c) {
        ShowBlankPicture(c.mode);
        for (int y = c.content.top; y <= c.content.bottom; ++y) {
            for (int x = c.content.left; x <= c.content.right; ++x) {
                // The value changes by 1 along a row and by 3 down a column, so no edge of the
                // area is all 0 and trimming must stop exactly at the area. In mode 1, pixel (5,
                // 7) gets 26 % 4 = 2.
                pc::setPixel(x, y, (x + 3 * y) % c.colours);
            }
        }
        // The expected colours come from the captured screen's palette, so a writer that took
        // entry 1 from these fields would fail on every pixel of colour 1.
        state.picture.paletteRed[1] = 63;
        state.picture.paletteGreen[1] = 1;
        state.picture.paletteBlue[1] = 30;
        // Only mode 13 draws values as high as 200. The three components differ, so a swapped
        // order shows up too.
        if (c.mode == 13) SetColour(200, 2, 61, 0);
    }
};

TEST_F(RgbWriterTest, WritesTheTrimmedRectangleInTheColoursTheScreenShows) {
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        DrawPicture(c);
        // Captured before the write, because the writer blanks the rows it has saved.
        pc::Frame screen = Screen();
        std::string name = tree.Dos("PIC.PCX");
        // The name is passed as an lvalue and changed by the call, from PIC.PCX to PIC.RGB.
        WriteRgbPicture(name);
        EXPECT_EQ(name, tree.Dos("PIC.RGB"));
        EXPECT_TRUE(takeErrors().empty());
        const PictureState& pic = state.picture;
        EXPECT_EQ(pic.minX, c.content.left);
        EXPECT_EQ(pic.minY, c.content.top);
        EXPECT_EQ(pic.maxX, c.content.right);
        EXPECT_EQ(pic.maxY, c.content.bottom);

        const int width = c.content.right - c.content.left + 1;
        const int height = c.content.bottom - c.content.top + 1;
        std::vector<uint8_t> file = HostBytes(Host("PIC.RGB"));
        // Four header bytes, then three per pixel: mode 1's 96 x 54 area gives 15556. It is an
        // ASSERT because the loops below index the file by this size.
        ASSERT_EQ(file.size(), 4u + 3u * static_cast<size_t>(width * height));
        EXPECT_EQ(Le16(file, 0), width);
        EXPECT_EQ(Le16(file, 2), height);
        int wrong = 0;
        for (int y = 0; y < height && wrong < 5; ++y) {
            for (int x = 0; x < width && wrong < 5; ++x) {
                // The screen is indexed by its own full width, with the area's corner added; the
                // file is indexed by the trimmed width.
                int c6 = screen.pixels[static_cast<size_t>(c.content.top + y) * screen.width + c.content.left + x];
                const uint8_t* p = &file[4 + 3 * (static_cast<size_t>(y) * width + x)];
                const pc::Rgb6& shown = screen.palette[c6];
                if (p[0] != shown.red || p[1] != shown.green || p[2] != shown.blue) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") of colour " << c6;
                }
            }
        }
        // Each row was blanked once written.
        for (int y = c.content.top; y <= c.content.bottom; ++y) {
            for (int x = c.content.left; x <= c.content.right; ++x) ASSERT_EQ(pc::pixel(x, y), 0);
        }
    }
}

TEST_F(RgbWriterTest, OurReaderFindsThePictureAndItsComponents) {
    InitialiseState();  // the colour map the reader draws through
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        DrawPicture(c);
        std::string name = tree.Dos("PIC.PCX");
        WriteRgbPicture(name);
        std::vector<uint8_t> file = HostBytes(Host("PIC.RGB"));
        const int width = c.content.right - c.content.left + 1;
        const int height = c.content.bottom - c.content.top + 1;
        // The search skips the four header bytes, which hold the dimensions and could exceed any
        // component.
        int16_t largest = *std::max_element(file.begin() + 4, file.end());

        state.picture.screenMode = -1;  // the reader sets the mode it chose
        // The write above left the name as PIC.RGB, so this opens the new file.
        ShowPicture(name);
        if (state.picture.screenMode == -1) GTEST_SKIP() << "no RGB reader in this build";
        const PictureState& pic = state.picture;
        // The picture is read back at the top left corner, wherever it stood when saved.
        EXPECT_EQ(pic.maxX, width - 1);
        EXPECT_EQ(pic.maxY, height - 1);
        EXPECT_LE(largest, 63);
        EXPECT_EQ(pic.paletteScale, largest);
        const bool large = width > 320 || height > 200;
        ASSERT_EQ(pic.screenMode, large ? 12 : 13);
        // With a largest component of 63 the divisor is 63 / 16 = 3 for mode 12 and 63 / 4 + 1 =
        // 16 for mode 13.
        const int divisor = large ? largest / 16 : largest / 4 + 1;
        int wrong = 0;
        for (int y = 0; y < height && wrong < 5; ++y) {
            for (int x = 0; x < width && wrong < 5; ++x) {
                const uint8_t* p = &file[4 + 3 * (static_cast<size_t>(y) * width + x)];
                int expected;
                if (large) {
                    auto scaled = [&](uint8_t v) { return static_cast<int16_t>(RoundHalfEven(double(v) / divisor)); };
                    // With divisor 3 a component of 63 scales to 21, so the level is capped at 15,
                    // the last colour of mode 12.
                    expected = std::min<int>(15, GreyLevel(scaled(p[0]), scaled(p[1]), scaled(p[2])));
                } else {
                    // Each component becomes a digit from 0 to 3, red lowest. At divisor 16, (2,
                    // 61, 0) gives 0 + 4 x 3 + 0 = entry 12.
                    expected = state.EgaToVgaMap[p[0] / divisor + 4 * (p[1] / divisor) + 16 * (p[2] / divisor)];
                }
                if (pc::pixel(x, y) != expected) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") reads back as " << pc::pixel(x, y);
                }
            }
        }
    }
}

TEST_F(RgbWriterTest, WritingOverALongerFileLeavesExactlyTheNewFile) {
    tree.AddFile("OLD.RGB", std::string(100000, '\x7F'));
    ShowBlankPicture(13);
    pc::drawFilledBox(3, 4, 12, 8, 15);
    std::string name = tree.Dos("OLD.RGB");
    WriteRgbPicture(name);
    EXPECT_TRUE(takeErrors().empty());
    std::vector<uint8_t> file = HostBytes(Host("OLD.RGB"));
    // The box spans columns 3 to 12 and rows 4 to 8, so 154 bytes are expected; any remainder of
    // the old 100000 would show in the size.
    EXPECT_EQ(file.size(), 4u + 3u * 10u * 5u);
    EXPECT_EQ(Le16(file, 0), 10);
    EXPECT_EQ(Le16(file, 2), 5);
    EXPECT_EQ(file.back(), 63);
}

TEST_F(RgbWriterTest, ATextScreenIsSavedAsWhiteCharactersOnBlack) {
    PictureState& pic = state.picture;
    pic.screenMode = 0;
    pic.maxX = 319;
    pic.maxY = 199;
    pic.maxColour = 15;
    // Row and column count from 1 here, hence the 4 x 8 and 16 in the bounds below.
    pc::locate(2, 5);
    pc::print("I");  // one column of lit pixels in an 8 x 16 cell
    std::string name = tree.Dos("TEXT.V00");
    WriteRgbPicture(name);
    EXPECT_EQ(name, tree.Dos("TEXT.RGB"));
    EXPECT_TRUE(takeErrors().empty());
    // Saving text leaves both the machine and the picture state in mode 11, where the characters
    // are pixels that can be trimmed.
    EXPECT_EQ(pc::screenMode(), 11);
    EXPECT_EQ(pic.screenMode, 11);
    // The glyph's lit pixels lie inside the cell of row 2, column 5.
    EXPECT_GE(pic.minX, 4 * 8);
    EXPECT_LE(pic.maxX, 5 * 8 - 1);
    EXPECT_GE(pic.minY, 16);
    EXPECT_LE(pic.maxY, 2 * 16 - 1);

    std::vector<uint8_t> file = HostBytes(Host("TEXT.RGB"));
    const int width = pic.maxX - pic.minX + 1;
    const int height = pic.maxY - pic.minY + 1;
    // The glyph's exact extent depends on the font, so the size is checked against the bounds the
    // writer stored.
    ASSERT_EQ(file.size(), 4u + 3u * static_cast<size_t>(width * height));
    EXPECT_EQ(Le16(file, 0), width);
    EXPECT_EQ(Le16(file, 2), height);
    bool white = false;
    for (size_t i = 4; i < file.size(); i += 3) {
        ASSERT_TRUE(file[i] == file[i + 1] && file[i] == file[i + 2] && (file[i] == 0 || file[i] == 63));
        // Without this, a file of nothing but black pixels would pass.
        white = white || file[i] == 63;
    }
    EXPECT_TRUE(white);
}

}  // namespace
