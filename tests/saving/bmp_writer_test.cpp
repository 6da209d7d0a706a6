// SPDX-License-Identifier: MIT
#include "saving/bmp_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/outline.h"
#include "loading/show_picture.h"
#include "saving/save_picture.h"
#include "saving_fixture.h"
#include "standard_tools.h"
#include "support/picture_files.h"

namespace {

using saving_test::HostBytes;
using saving_test::Le16;
using saving_test::Le32;
using saving_test::SavingTest;
using saving_test::Tool;
using testing_support::Image;

// Saves known screens through the BMP writer and checks the file byte by byte, by decoding it with
// other tools and by reading it back with ShowPicture. A test sets up the emulated screen and the
// shared picture state, captures a frame, writes, then compares the file with that frame. The
// capture must come before the write, because writing may blank the rows it has saved and changes
// the picture's bounds in the shared state. Later tests feed in generated picture files and run
// them through showing, optional outlining and saving. The frontend here stands in for a real one,
// so that beeps can be counted.
class CountingFrontend : public pc::Frontend {
public:
    void poll(pc::PollKind) override {}
    void beep() override { ++beeps; }
    void pause(double) override {}
    double localSeconds() override { return 0; }
    void finish(int) override {}
    int beeps = 0;
};

// Where a picture lies on the screen, both ends included.
struct Area {
    // Both ends count, so a width is right - left + 1: columns 96 to 159 make 64 pixels.
    int left, top, right, bottom;
};

class BmpWriterTest : public SavingTest {
protected:
    // Every colour of the mode, on every edge of the area, on black.
    static void DrawColours(const Area& a, int colours) {
        // Along a row the colour steps by 1 and down a column by 3. As 3 shares no factor with 2,
        // 4, 16 or 256, both directions run through all the colours when the edge is long enough.
        // In the one-column mode 12 case the end pixels are (300 + 600) % 16 = 4 and (300 + 1437)
        // % 16 = 9, neither of them black, so the full height is still found.
        for (int y = a.top; y <= a.bottom; ++y) {
            for (int x = a.left; x <= a.right; ++x) pc::setPixel(x, y, (x + 3 * y) % colours);
        }
    }

    // The working palette made the colours the screen shows, as a reader leaves them.
    static void WorkingPaletteFromScreen(int colours) {
        // The palette is taken from a captured frame, so any SetColour call has to come before
        // this one; a later change would be on the screen but not in the working palette.
        pc::Frame frame = Screen();
        for (int i = 0; i < colours; ++i) {
            state.picture.paletteRed[i] = frame.palette[i].red;
            state.picture.paletteGreen[i] = frame.palette[i].green;
            state.picture.paletteBlue[i] = frame.palette[i].blue;
        }
    }
};

// The colour a BMP component of a 6-bit value holds.
uint32_t Written(const pc::Rgb6& c) {
    // Packed as 0xRRGGBB to compare with a decoded pixel. Full intensity 63 becomes 252, not 255,
    // so the comparison is exact only against a writer that multiplies by 4.
    return uint32_t(c.red * 4) << 16 | uint32_t(c.green * 4) << 8 | uint32_t(c.blue * 4);
}

// The decoded picture shows the screen's area, pixel by pixel, in the screen's colours.
void ExpectShows(const Image& image, const pc::Frame& screen, const Area& a) {
    // A failed ASSERT leaves only this helper, and the caller goes on. The size check keeps the
    // loops below within the area.
    ASSERT_EQ(image.width, a.right - a.left + 1);
    ASSERT_EQ(image.height, a.bottom - a.top + 1);
    // Both loops stop after five wrong pixels, so a picture that is wrong throughout does not
    // flood the log.
    int wrong = 0;
    for (int y = 0; y < image.height && wrong < 5; ++y) {
        for (int x = 0; x < image.width && wrong < 5; ++x) {
            // The decoded image starts at its own (0,0), while the frame holds the whole screen;
            // the area's corner is added to get from one to the other.
            uint8_t index = screen.pixels[static_cast<size_t>(a.top + y) * screen.width + a.left + x];
            uint32_t expected = Written(screen.palette[index]);
            if (image.at(x, y) != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << image.at(x, y)
                              << ", the screen shows " << expected;
            }
        }
    }
}

// Read back by ShowPicture, the picture shows the same colour indices in the same colours.
void ExpectReadBack(const pc::Frame& screen, const Area& a, const PictureState& before) {
    const PictureState& pic = state.picture;
    // Only the extents are compared, since the reader may put the picture at another place on the
    // screen than the one it was saved from.
    ASSERT_EQ(pic.maxX - pic.minX, a.right - a.left);
    ASSERT_EQ(pic.maxY - pic.minY, a.bottom - a.top);
    // The limit comes from the state before the save, so only the entries of the original mode are
    // compared: 0 to 3 for a mode 1 picture.
    for (int i = 0; i <= before.maxColour; ++i) {
        EXPECT_EQ(pic.paletteRed[i], before.paletteRed[i]) << i;
        EXPECT_EQ(pic.paletteGreen[i], before.paletteGreen[i]) << i;
        EXPECT_EQ(pic.paletteBlue[i], before.paletteBlue[i]) << i;
    }
    // The reader draws through a window with the y axis pointing up: the top row, the
    // file's last, lies at logical row maxY, which is screen row screenHeight - 1 - maxY.
    const int top = pic.screenHeight - 1 - pic.maxY;
    // Source and shown picture are walked together, each from its own top left corner, so a shift
    // of the whole picture is no error but a shift within it is.
    int wrong = 0;
    for (int y = a.top; y <= a.bottom && wrong < 5; ++y) {
        for (int x = a.left; x <= a.right && wrong < 5; ++x) {
            int expected = screen.pixels[static_cast<size_t>(y) * screen.width + x];
            int shown = pc::pixel(pic.minX + x - a.left, top + y - a.top);
            if (shown != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << "," << y << ") reads back as " << shown;
            }
        }
    }
}

// The colour count and the depth are separate because they need not match: mode 1 has 4 colours
// but is written with 8 bits a pixel.
struct ModeCase {
    int16_t mode;
    int colours;
    Area content;
    Area saved;  // widened to whole multiples of 32 pixels
    int bits;
};

// The left edge is rounded down to a multiple of 32 and the right edge up to one less than a
// multiple: 37 to 250 becomes 32 to 255. Rows are not widened. The cases include a picture one
// column wide and one that already reaches the right edge.
const ModeCase kModeCases[] = {
    {1, 4, {37, 11, 250, 190}, {32, 11, 255, 190}, 8},       {2, 2, {70, 3, 600, 199}, {64, 3, 607, 199}, 1},
    {9, 16, {1, 0, 639, 349}, {0, 0, 639, 349}, 4},          {11, 2, {100, 100, 130, 101}, {96, 100, 159, 101}, 1},
    {12, 16, {300, 200, 300, 479}, {288, 200, 319, 479}, 4}, {13, 256, {10, 20, 309, 179}, {0, 20, 319, 179}, 8},
};

// A picture of the case's mode as it was on the screen, saved as D:\PIC.BMP.
struct Saved {
    // The frame and the state are copies from before the write, the reference for every later
    // comparison. The name starts as PIC.X and is changed by the writer to the file it really
    // wrote.
    pc::Frame screen;
    PictureState before;
    std::string name;
};

class BmpModes : public BmpWriterTest {
protected:
    // The order matters: the mode first, as setting it up gives a blank screen, then the pixels
    // and colours, then the working palette, then the copies, and the write last. When this
    // returns, the file is on disk and the live state holds the widened bounds.
    Saved Save(const ModeCase& c) {
        ShowBlankPicture(c.mode);
        DrawColours(c.content, c.colours);
        // These two entries have three different components each, so swapped red, green or blue
        // bytes in the file cannot go unnoticed.
        if (c.mode == 13) {
            SetColour(7, 1, 33, 62);
            SetColour(200, 63, 0, 17);
        }
        WorkingPaletteFromScreen(c.colours);
        // Copied before the write, which blanks the rows on a visible screen and alters the
        // picture state.
        Saved saved{Screen(), state.picture, tree.Dos("PIC.X")};
        WriteBmpPicture(saved.name);
        EXPECT_TRUE(takeErrors().empty());
        return saved;
    }
};

TEST_F(BmpModes, HeaderPaletteAndRowsByMode) {
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Saved saved = Save(c);
        EXPECT_EQ(saved.name, tree.Dos("PIC.BMP"));
        const PictureState& pic = state.picture;
        // The writer leaves the widened bounds in the state, and other tests rely on them to find
        // the saved area on the screen.
        EXPECT_EQ(pic.minX, c.saved.left);
        EXPECT_EQ(pic.maxX, c.saved.right);
        EXPECT_EQ(pic.minY, c.saved.top);
        EXPECT_EQ(pic.maxY, c.saved.bottom);

        std::vector<uint8_t> file = HostBytes(Host("PIC.BMP"));
        // The fixed header is 54 bytes, 14 and then 40; a shorter file has to stop the test before
        // the reads below run past its end.
        ASSERT_GE(file.size(), 54u);
        const int width = c.saved.right - c.saved.left + 1;
        const int height = c.saved.bottom - c.saved.top + 1;
        // No row padding is needed: a width that is a multiple of 32 gives whole groups of 4 bytes
        // even at 1 bit a pixel. For mode 11, 64 x 2 pixels at 1 bit make 16 bytes.
        const uint32_t dataSize = static_cast<uint32_t>(width * height * c.bits / 8);
        // The palette has an entry for each colour of the mode, not for each value the depth
        // allows, so mode 1 pixels start at 54 + 16 = 70.
        const uint32_t dataOffset = 54u + 4u * c.colours;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(Le32(file, 6), 0u);
        EXPECT_EQ(Le32(file, 10), dataOffset);
        EXPECT_EQ(Le32(file, 14), 40u);
        EXPECT_EQ(Le32(file, 18), static_cast<uint32_t>(width));
        EXPECT_EQ(Le32(file, 22), static_cast<uint32_t>(height));
        EXPECT_EQ(Le16(file, 26), 1);
        EXPECT_EQ(Le16(file, 28), c.bits);
        EXPECT_EQ(Le32(file, 30), 0u);
        EXPECT_EQ(Le32(file, 34), dataSize);
        EXPECT_EQ(Le32(file, 38), 0u);
        EXPECT_EQ(Le32(file, 42), 0u);
        EXPECT_EQ(Le32(file, 46), static_cast<uint32_t>(c.colours));  // the entries written
        EXPECT_EQ(Le32(file, 50), 0u);
        ASSERT_EQ(file.size(), dataOffset + dataSize);
        for (int i = 0; i < c.colours; ++i) {
            const size_t at = 54 + 4 * static_cast<size_t>(i);
            // An entry is stored as blue, green, red and a zero byte, with the 6-bit components
            // multiplied by 4.
            EXPECT_EQ(file[at], saved.before.paletteBlue[i] * 4) << i;
            EXPECT_EQ(file[at + 1], saved.before.paletteGreen[i] * 4) << i;
            EXPECT_EQ(file[at + 2], saved.before.paletteRed[i] * 4) << i;
            EXPECT_EQ(file[at + 3], 0) << i;
        }

        // The bottom row first, the leftmost pixel in the highest bits.
        const size_t rowBytes = static_cast<size_t>(width * c.bits / 8);
        int wrong = 0;
        for (int y = 0; y < height && wrong < 5; ++y) {
            // Row y from the top lies height - 1 - y rows into the data, so the top row is the
            // last one in the file.
            const uint8_t* row = &file[dataOffset + rowBytes * static_cast<size_t>(height - 1 - y)];
            for (int x = 0; x < width && wrong < 5; ++x) {
                int bitOffset = x * c.bits;
                // The shift brings the pixel's bits to the bottom of the byte. With 4 bits, x = 1
                // gives bit offset 4 and shift 0, the low half of byte 0; with 1 bit, x = 10 gives
                // byte 1 and shift 5. With 8 bits the shift is 0 and the mask 255.
                int value = (row[bitOffset / 8] >> (8 - c.bits - bitOffset % 8)) & ((1 << c.bits) - 1);
                int shown =
                    saved.screen.pixels[static_cast<size_t>(c.saved.top + y) * saved.screen.width + c.saved.left + x];
                if (value != shown) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << value << ", not " << shown;
                }
            }
        }

        // Each row was blanked once written.
        for (int y = c.saved.top; y <= c.saved.bottom; ++y) {
            // Covers the whole widened area, and needs a frontend whose screen counts as seen.
            for (int x = c.saved.left; x <= c.saved.right; ++x) ASSERT_EQ(pc::pixel(x, y), 0);
        }
    }
}

// Where nobody sees the screen (a batch conversion), the rows are not blanked, and the
// file is the same to the byte.
TEST_F(BmpModes, AScreenNobodySeesIsNotBlankedAndWritesTheSameFile) {
    // Differs from its base only in reporting the screen as unseen, so a changed result can come
    // only from that answer.
    class UnseenFrontend : public CountingFrontend {
        bool screenSeen() const override { return false; }
    } unseen;
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Save(c);
        // Read before the second save, which writes to the same PIC.BMP.
        const std::vector<uint8_t> seenFile = HostBytes(Host("PIC.BMP"));
        pc::setFrontend(&unseen);
        Saved saved = Save(c);
        // Put back within the loop, so the next case's first save again runs with a seen screen,
        // and no pointer to the local frontend is left behind when the test ends.
        pc::setFrontend(nullptr);
        EXPECT_EQ(HostBytes(Host("PIC.BMP")), seenFile);
        // The frame captured before the write still equals the screen after it, so not a single
        // pixel was blanked.
        EXPECT_EQ(Screen().pixels, saved.screen.pixels);
    }
}

TEST_F(BmpModes, StandardToolsSeeTheScreensPixelsAndColours) {
    // One absent tool skips the whole test before anything is saved.
    for (Tool tool : saving_test::kAllTools) {
        if (!saving_test::ToolAvailable(tool)) GTEST_SKIP() << saving_test::ToolName(tool) << " is not installed";
    }
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Saved saved = Save(c);
        for (Tool tool : saving_test::kAllTools) {
            SCOPED_TRACE(saving_test::ToolName(tool));
            std::optional<Image> image = saving_test::DecodeWith(tool, Host("PIC.BMP"));
            ASSERT_TRUE(image.has_value());
            ExpectShows(*image, saved.screen, c.saved);
        }
    }
}

TEST_F(BmpModes, OurReaderShowsTheSamePicture) {
    for (const ModeCase& c : kModeCases) {
        // A mode 1 picture has 8 bits a pixel and 4 palette entries: the reader takes
        // the 4 from "colours used" and finds the pixels right after them.
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Saved saved = Save(c);
        // -1 is no screen mode, so finding it unchanged after ShowPicture means that no reader
        // took the file, and the test is skipped rather than failed.
        state.picture.screenMode = -1;  // the reader sets the mode it chose
        state.statusText.clear();
        ShowPicture(saved.name);
        if (state.picture.screenMode == -1) GTEST_SKIP() << "no BMP reader in this build";
        EXPECT_EQ(state.statusText, "");
        ExpectReadBack(saved.screen, c.saved, saved.before);
    }
}

}  // namespace

namespace {

// Bit x of a 1-bit row.
int BitAt(const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// A text screen image as ShowPicture leaves it, with two control codes in it; the text
// of its cells.
std::string ShowTextScreen() {
    // Only the state and the character bytes are set here; the writer has to take the text from
    // screen memory.
    PictureState& pic = state.picture;
    pic.screenMode = 0;
    pic.maxX = 319;
    pic.maxY = 199;
    pic.maxColour = 15;
    std::string cells(80 * 25, ' ');
    // The eleven characters go to row 3, column 10, with the control code between the two words.
    // The second code opens row 7, so removing it pulls text across a row boundary.
    cells.replace(3 * 80 + 10, 11, "HELLO\x07WORLD");
    cells.replace(7 * 80, 3, "\x01#%");
    cells[24 * 80 + 79] = 'Z';
    for (size_t i = 0; i < cells.size(); ++i) {
        // A cell is two bytes, the character first, so cell i lies at 2 * i: row 3, column 10 is
        // cell 250 at offset 500. The attribute bytes are left as they are.
        pc::poke(pc::kCgaSegment, static_cast<uint32_t>(2 * i), static_cast<uint8_t>(cells[i]));
    }
    return cells;
}

// The mode 11 screen that shows the cells' characters without the control codes, each
// later one a place further left.
pc::Frame RedrawnByHand(const std::string& cells) {
    // Two of the 2000 cells are dropped, so 1998 characters are printed and wrap at 80 columns.
    // The cast keeps character values from 128 up from counting as negative and being dropped too.
    std::string shown;
    for (char c : cells) {
        if (static_cast<uint8_t>(c) > 31) shown += c;
    }
    // Setting the mode clears the screen, so nothing of the earlier content or of a save shows in
    // the captured frame.
    pc::setScreenMode(11);
    pc::print(shown);
    pc::Frame frame;
    pc::captureFrame(frame);
    return frame;
}

TEST_F(BmpWriterTest, ATextScreenIsSavedAsItsCharactersInModeEleven) {
    const std::string cells = ShowTextScreen();
    PictureState& pic = state.picture;
    std::string name = tree.Dos("TEXT.V00");
    WriteBmpPicture(name);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(pic.screenMode, 11);
    EXPECT_EQ(pc::screenMode(), 11);
    EXPECT_EQ(pic.maxColour, 1);
    EXPECT_EQ(pic.screenWidth, 640);
    EXPECT_EQ(pic.paletteRed[1], 63);
    EXPECT_EQ(pic.paletteBlue[1], 63);
    // Each control code pulls what follows one place left.
    std::vector<std::string> grid = pc::textGrid();
    EXPECT_EQ(grid[3].substr(10, 11), "HELLOWORLD ");
    // Both codes lie before "#", so it moves from cell 561 to 559, the last column of row 6, and
    // "%" from 562 to 560, the start of row 7. "Z" goes from 1999 to 1997, which is row 24, column
    // 77.
    EXPECT_EQ(grid[6].substr(77, 3), "  #");
    EXPECT_EQ(grid[7].substr(0, 3), "%  ");
    EXPECT_EQ(grid[24].substr(76, 4), " Z  ");

    // Drawn only after the mode and text grid checks, because it sets the mode and prints afresh.
    // It leaves the picture state alone, so the bounds the writer stored can still be compared.
    const pc::Frame screen = RedrawnByHand(cells);
    // The lit pixels lie in text rows 4 to 25, columns 1 to 80: from "HELLO" (column 11,
    // row 4) to "Z", which moved two places left.
    int top = screen.height, bottom = -1;
    // Finds the first and last lit rows independently of the writer; its rows must match these
    // exactly, as only columns are widened.
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (screen.pixels[static_cast<size_t>(y) * screen.width + x] != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // A character cell is 16 pixels high in this mode, so text row 3 starts at pixel row 48 and
    // row 24 ends before 400.
    ASSERT_GE(top, 3 * 16);
    ASSERT_LT(bottom, 25 * 16);

    std::vector<uint8_t> file = HostBytes(Host("TEXT.BMP"));
    // 54 header bytes and two palette entries of 4 bytes make 62.
    ASSERT_GE(file.size(), 62u);
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 62u);
    EXPECT_EQ(Le16(file, 28), 1);
    EXPECT_EQ(Le32(file, 46), 2u);
    // Black, then white as 63 * 4 = 252 in each component, with the fourth byte zero.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 62),
              (std::vector<uint8_t>{0, 0, 0, 0, 252, 252, 252, 0}));
    const int width = static_cast<int>(Le32(file, 18));
    const int height = static_cast<int>(Le32(file, 22));
    EXPECT_EQ(pic.minY, top);
    EXPECT_EQ(pic.maxY, bottom);
    ASSERT_EQ(height, bottom - top + 1);
    ASSERT_EQ(width, pic.maxX - pic.minX + 1);
    ASSERT_EQ(file.size(), 62u + static_cast<size_t>(width / 8 * height));
    int wrong = 0;
    for (int y = 0; y < height && wrong < 5; ++y) {
        // The width is a multiple of 32, so width / 8 is the full row length, and the bottom row
        // comes first.
        const uint8_t* row = &file[62 + static_cast<size_t>(width / 8) * (height - 1 - y)];
        for (int x = 0; x < width && wrong < 5; ++x) {
            int expected = screen.pixels[static_cast<size_t>(top + y) * screen.width + pic.minX + x];
            if (BitAt(row, x) != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << "," << y << ")";
            }
        }
    }

    for (Tool tool : saving_test::kAllTools) {
        // An absent tool is only passed over here, since the byte checks above have already tested
        // the file.
        if (!saving_test::ToolAvailable(tool)) continue;
        SCOPED_TRACE(saving_test::ToolName(tool));
        std::optional<Image> image = saving_test::DecodeWith(tool, Host("TEXT.BMP"));
        ASSERT_TRUE(image.has_value());
        ExpectShows(*image, screen, {pic.minX, pic.minY, pic.maxX, pic.maxY});
    }
}

TEST_F(BmpWriterTest, ATextScreenReadsBackAsItWasRedrawn) {
    const std::string cells = ShowTextScreen();
    std::string name = tree.Dos("TEXT.V00");
    WriteBmpPicture(name);
    // A copy, because ShowPicture replaces the bounds and palette that the comparison needs.
    const PictureState saved = state.picture;
    // The redrawn screen is the reference, as the screen from before the save was in text mode and
    // has no pixels to compare.
    const pc::Frame screen = RedrawnByHand(cells);
    state.picture.screenMode = -1;
    ShowPicture(name);
    if (state.picture.screenMode == -1) GTEST_SKIP() << "no BMP reader in this build";
    ExpectReadBack(screen, {saved.minX, saved.minY, saved.maxX, saved.maxY}, saved);
}

TEST_F(BmpWriterTest, AModeWithoutARowFormatGivesABeepAndHeaderAndPaletteOnly) {
    // The counter is local, so the frontend is set back to null at the end, before the object goes
    // away.
    CountingFrontend counter;
    pc::setFrontend(&counter);
    ShowBlankPicture(7);
    pc::drawFilledBox(40, 30, 99, 59, 14);
    std::string name = tree.Dos("EGA.PCX");
    WriteBmpPicture(name);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(counter.beeps, 1);
    std::vector<uint8_t> file = HostBytes(Host("EGA.BMP"));
    // The header is followed by 16 palette entries of 4 bytes and no pixel data, which is also why
    // the depth and data size fields are 0.
    ASSERT_EQ(file.size(), 54u + 64u);
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(Le32(file, 10), 118u);
    // The box spans columns 40 to 99, widened to 32 and 127; the header keeps the picture's size
    // although no rows follow.
    EXPECT_EQ(Le32(file, 18), 96u);  // columns 32 to 127
    EXPECT_EQ(Le32(file, 22), 30u);
    EXPECT_EQ(Le16(file, 28), 0);
    EXPECT_EQ(Le32(file, 34), 0u);
    EXPECT_EQ(file[54 + 4 * 14], 21 * 4);  // yellow: blue 21, green 63, red 63
    EXPECT_EQ(file[54 + 4 * 14 + 1], 252);
    EXPECT_EQ(pc::pixel(50, 40), 14);  // nothing written, nothing blanked
    pc::setFrontend(nullptr);
}

TEST_F(BmpWriterTest, AStateNamingADeeperModeThanTheScreenWritesBlackForTheMissingEntries) {
    ShowBlankPicture(12);
    pc::drawFilledBox(0, 0, 31, 3, 9);
    // The writer takes the format from the state and the pixels from the screen, so 16-colour
    // pixels are written as one byte each with a 256-entry palette.
    state.picture.screenMode = 13;  // the screen has 16 colours, the state names 256
    std::string name = tree.Dos("ODD.BMP");
    WriteBmpPicture(name);
    EXPECT_TRUE(takeErrors().empty());
    std::vector<uint8_t> file = HostBytes(Host("ODD.BMP"));
    // 54 for the header, 1024 for the palette and 32 x 4 pixels of one byte: 1206 bytes.
    ASSERT_EQ(file.size(), 54u + 1024u + 32u * 4u);
    EXPECT_EQ(file[54 + 4 * 9], 63 * 4);  // light blue, as mode 12 shows it
    // Entries 16 to 255, which the screen cannot supply, fill the bytes from 118 up to 1078.
    EXPECT_TRUE(std::all_of(file.begin() + 54 + 64, file.begin() + 54 + 1024, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(file.back(), 9);
}

TEST_F(BmpWriterTest, WritingOverALongerFileLeavesExactlyTheNewFile) {
    // Far longer than the new file's 54 + 1024 + 640 = 1718 bytes, so a write that did not cut the
    // old file short would leave its tail of 0xEE bytes.
    tree.AddFile("PICS/OLD.BMP", std::string(300000, '\xEE'));
    ShowBlankPicture(13);
    pc::drawFilledBox(0, 0, 63, 9, 40);
    std::string name = tree.Dos("PICS/OLD.BMP");
    WriteBmpPicture(name);
    EXPECT_TRUE(takeErrors().empty());
    std::vector<uint8_t> file = HostBytes(Host("PICS/OLD.BMP"));
    EXPECT_EQ(file.size(), 54u + 1024u + 64u * 10u);
    EXPECT_EQ(Le32(file, 2), file.size());
    EXPECT_EQ(file.back(), 40);
}

TEST_F(BmpWriterTest, TheDotOfADirectoryIsNotTheExtension) {
    tree.AddDirectory("PICS.OLD");
    ShowBlankPicture(13);
    pc::setPixel(5, 5, 1);
    // The last part of the path has no dot, so the extension must be added. A search over the
    // whole path would find the directory's dot and cut the name to PICS.BMP.
    std::string name = tree.Dos("PICS.OLD/CAT");
    WriteBmpPicture(name);
    EXPECT_EQ(name, tree.Dos("PICS.OLD/CAT.BMP"));
    EXPECT_TRUE(testing_support::HostFileExists(Host("PICS.OLD/CAT.BMP")));
}

TEST_F(BmpWriterTest, AFileThatCannotBeOpenedIsReportedOnceAndLeftAlone) {
    tree.AddFile("LOCKED.BMP", "old");
    // The name to be saved ends in PCX, so the writer first turns it into this read-only file's
    // name and then fails to open it.
    ASSERT_EQ(chmod(Host("LOCKED.BMP").c_str(), 0444), 0);
    ShowBlankPicture(12);
    pc::setPixel(5, 5, 1);
    std::string name = tree.Dos("LOCKED.PCX");
    WriteBmpPicture(name);
    EXPECT_EQ(takeErrors(), (std::vector<int>{75}));
    EXPECT_EQ(testing_support::ReadHostFile(Host("LOCKED.BMP")), "old");
    // The pixel is still lit: a failed open must not blank the picture, which would then exist
    // nowhere.
    EXPECT_EQ(pc::pixel(5, 5), 1);
}

TEST_F(BmpWriterTest, AScreenImageShownAndSavedAsBmpOpensInTheStandardToolsAsShown) {
    struct Case {
        const char* file;
        uint16_t segment;
        std::vector<uint8_t> memory;
    };
    // 64000 is 320 x 200 at a byte a pixel. 16192 is 8192 for the first bank plus 8000 for the
    // second, which needs no bytes past its 100 rows of 80.
    std::vector<uint8_t> v13(64000, 0), v02(16192, 0);
    for (int y = 40; y < 150; ++y) {
        for (int x = 33; x < 290; ++x) v13[y * 320 + x] = static_cast<uint8_t>(x ^ y);
    }
    // Both banks get the same bytes, so even and odd rows are alike in pairs. Offsets 800 to 6999
    // are bank rows 10 to 87, screen rows 20 to 175, leaving black above and below.
    for (int i = 800; i < 7000; ++i) v02[i] = v02[8192 + i] = static_cast<uint8_t>(i * 37);
    const Case cases[] = {{"PICS/SHOWN.V13", pc::kVgaSegment, v13}, {"PICS/SHOWN.V02", pc::kCgaSegment, v02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> bytes =
            testing_support::ScreenImageFile(c.segment, static_cast<uint16_t>(c.memory.size()), c.memory);
        tree.AddFile(c.file, std::string(bytes.begin(), bytes.end()));
        std::string name = tree.Dos(c.file);
        ShowPicture(name);
        // Captured between showing and saving, as the save blanks the rows.
        const pc::Frame screen = Screen();
        SavePicture(name, OutputType::Bmp);
        EXPECT_TRUE(takeErrors().empty());
        EXPECT_EQ(state.statusText, "Last file was saved as " + tree.Dos("PICS/SHOWN.BMP"));
        const PictureState& pic = state.picture;
        for (Tool tool : saving_test::kAllTools) {
            if (!saving_test::ToolAvailable(tool)) GTEST_SKIP() << saving_test::ToolName(tool) << " is not installed";
            SCOPED_TRACE(saving_test::ToolName(tool));
            std::optional<Image> image = saving_test::DecodeWith(tool, Host("PICS/SHOWN.BMP"));
            ASSERT_TRUE(image.has_value());
            ExpectShows(*image, screen, {pic.minX, pic.minY, pic.maxX, pic.maxY});
        }
    }
}

// Picture files of every mode a reader shows, each with a picture on black that has
// all the mode's colours, built the way their readers take them.
namespace sources {

// Low byte first. The two bytes must already exist in the vector; nothing is appended.
void Le16At(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Le32At(std::vector<uint8_t>& b, size_t at, int v) {
    Le16At(b, at, v);
    Le16At(b, at + 2, v >> 16);
}

// CGA memory: even rows from 0, odd rows from 8192, 80 bytes a row.
std::vector<uint8_t> CgaImage(int bitsPerPixel) {
    std::vector<uint8_t> memory(0x3F40, 0);
    for (int y = 30; y < 170; ++y) {
        for (int b = 8; b < 70; ++b) {
            // Row 31, byte 8 goes to 8192 + 15 * 80 + 8 = 9400. Bytes 0 to 7 and 70 to 79 stay
            // black, columns 0 to 31 and 280 to 319 in mode 1, so the saved area is smaller than
            // the screen. The depth changes only the fill pattern.
            memory[(y % 2) * 8192 + (y / 2) * 80 + b] = static_cast<uint8_t>(bitsPerPixel == 2 ? b * 7 + y : b ^ y);
        }
    }
    return testing_support::ScreenImageFile(pc::kCgaSegment, 0x3F40, memory);
}

std::vector<uint8_t> Mode13Image() {
    // The sum is cut to 8 bits, so the picture runs through all 256 values, with a black border
    // all round.
    std::vector<uint8_t> memory(64000, 0);
    for (int y = 40; y < 150; ++y) {
        for (int x = 33; x < 290; ++x) memory[y * 320 + x] = static_cast<uint8_t>(x + 7 * y);
    }
    return testing_support::ScreenImageFile(pc::kVgaSegment, 64000, memory);
}

// Four planes of 640 x 350, colour values 8, 4, 2, 1 in file order.
std::vector<uint8_t> Pcs() {
    // A plane is 350 rows of 80 bytes, 28000 in all, and the file has no header. Each plane gets a
    // different pattern, so their bits combine into different colours.
    std::vector<uint8_t> file(4 * 28000, 0);
    for (int plane = 0; plane < 4; ++plane) {
        for (int y = 20; y < 300; ++y) {
            for (int b = 5; b < 60; ++b)
                file[plane * 28000 + y * 80 + b] = static_cast<uint8_t>((b * (plane + 3)) ^ (y >> plane));
        }
    }
    return file;
}

// One plane of 640 x 480, every byte a run of one.
std::vector<uint8_t> Pcx() {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 1;
    file[65] = 1;
    Le16At(file, 66, 80);
    for (int y = 0; y < 480; ++y) {
        for (int b = 0; b < 80; ++b) {
            bool inside = y >= 100 && y < 400 && b >= 10 && b < 70;
            // 0xC1 announces a run of one. Data bytes from 0xC0 up need such a prefix, or they
            // would be taken for run counts; using it throughout makes each row 160 bytes.
            file.insert(file.end(), {0xC1, static_cast<uint8_t>(inside ? (b * 13) ^ y : 0)});
        }
    }
    return file;
}

// An uncompressed BMP of its own palette, the picture in the middle of a black frame.
std::vector<uint8_t> Bmp(int bits, int width, int height) {
    const int entries = 1 << bits;
    // Rows are padded to 4 bytes: 300 pixels of 4 bits are 1200 bits or 150 bytes, stored as 152.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    std::vector<uint8_t> file(54 + 4 * entries + static_cast<size_t>(rowBytes) * height, 0);
    file[0] = 'B', file[1] = 'M';
    Le32At(file, 2, static_cast<int>(file.size()));
    Le32At(file, 10, 54 + 4 * entries);
    Le32At(file, 14, 40);
    Le32At(file, 18, width);
    Le32At(file, 22, height);
    Le16At(file, 26, 1);
    Le16At(file, 28, bits);
    // Entry 0 is skipped and stays black, so the frame of zero pixels is black. The casts wrap the
    // products, giving entry 1 blue 37, green 244 and red 91.
    for (int i = 1; i < entries; ++i) {
        file[54 + 4 * i] = static_cast<uint8_t>(i * 37);
        file[54 + 4 * i + 1] = static_cast<uint8_t>(255 - i * 11);
        file[54 + 4 * i + 2] = static_cast<uint8_t>(i * 91);
    }
    uint8_t* data = file.data() + 54 + 4 * entries;
    for (int y = 10; y < height - 10; ++y) {
        for (int x = 10; x < width - 10; ++x) {
            int v = (x / 3 + y) % entries;
            int bit = x * bits;
            // OR is needed because two 4-bit pixels share a byte, which starts as zero. At x = 11
            // the bit offset is 44, so the value goes to the low half of byte 5.
            data[y * rowBytes + bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
        }
    }
    return file;
}

}  // namespace sources

enum class Path { Shown, OutlineSameScreen, OutlineToMode11 };

const char* PathName(Path path) {
    switch (path) {
        case Path::Shown: return "as shown";
        case Path::OutlineSameScreen: return "outline, same screen";
        default: return "outline to mode 11";
    }
}

TEST_F(BmpWriterTest, EverySourceModeAndBothOutlinesOpenInTheStandardToolsAsShown) {
    for (Tool tool : saving_test::kAllTools) {
        if (!saving_test::ToolAvailable(tool)) GTEST_SKIP() << saving_test::ToolName(tool) << " is not installed";
    }
    tree.AddDirectory("TMP");
    // The mode is the one ShowPicture is expected to choose for the file, checked before any
    // outline can change it.
    struct Source {
        const char* file;
        int16_t mode;
        std::vector<uint8_t> bytes;
    };
    const Source sourcesByMode[] = {
        {"CGA4.V01", 1, sources::CgaImage(2)},
        {"CGA2.V02", 2, sources::CgaImage(1)},
        {"EGA.PCS", 9, sources::Pcs()},
        {"MONO.PCX", 11, sources::Pcx()},
        {"OWN16.BMP", 12, sources::Bmp(4, 300, 200)},
        {"SHOWN.V13", 13, sources::Mode13Image()},
        {"OWN256.BMP", 13, sources::Bmp(8, 200, 150)},
    };
    for (const Source& source : sourcesByMode) {
        tree.AddFile(source.file, std::string(source.bytes.begin(), source.bytes.end()));
        for (Path path : {Path::Shown, Path::OutlineSameScreen, Path::OutlineToMode11}) {
            SCOPED_TRACE(std::string(source.file) + ", " + PathName(path));
            // The previous pass left its bounds, palette and mode in the state, so each path
            // starts afresh and shows the source again.
            ResetState();
            ShowPicture(tree.Dos(source.file));
            ASSERT_EQ(pc::screenMode(), source.mode);
            // At most one outline runs; the plain path goes straight to the save.
            if (path == Path::OutlineSameScreen) OutlineSameScreen();
            if (path == Path::OutlineToMode11) OutlineToMode11();
            // Taken after the outline and before the save, so it is the outlined picture that the
            // tools must show.
            const pc::Frame screen = Screen();
            std::string name = tree.Dos("OUT.X");
            SavePicture(name, OutputType::Bmp);
            ASSERT_TRUE(takeErrors().empty());
            const PictureState& pic = state.picture;
            std::vector<uint8_t> file = HostBytes(Host("OUT.BMP"));
            ASSERT_GE(file.size(), 54u);
            // Every entry a pixel can name is in the file, and no more than the depth holds.
            const uint32_t bits = Le16(file, 28), entries = Le32(file, 46);
            EXPECT_EQ(Le32(file, 10), 54 + 4 * entries);
            EXPECT_LE(entries, 1u << bits);
            // Chosen by the screen's mode after any outline, not by the source's. A mode 1 file
            // has 4 entries at 8 bits, well below the 256 the depth allows; modes 9 and 12 fall
            // through to 16.
            const uint32_t colours = screen.mode == 1                        ? 4
                                     : screen.mode == 13                     ? 256
                                     : screen.mode == 11 || screen.mode == 2 ? 2
                                                                             : 16;
            EXPECT_EQ(entries, colours);
            for (Tool tool : saving_test::kAllTools) {
                SCOPED_TRACE(saving_test::ToolName(tool));
                std::optional<Image> image = saving_test::DecodeWith(tool, Host("OUT.BMP"));
                ASSERT_TRUE(image.has_value());
                ExpectShows(*image, screen, {pic.minX, pic.minY, pic.maxX, pic.maxY});
            }
        }
    }
}

}  // namespace
