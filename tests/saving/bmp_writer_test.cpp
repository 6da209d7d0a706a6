// SPDX-License-Identifier: MIT
#include "saving/bmp_writer.h"

#include <string>
#include <vector>

#include "loading/show_picture.h"
#include "saving_fixture.h"
#include "standard_tools.h"

namespace {

using saving_test::HostBytes;
using saving_test::Le16;
using saving_test::Le32;
using saving_test::RgbImage;
using saving_test::SavingTest;
using saving_test::Tool;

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
    int left, top, right, bottom;
};

class BmpWriterTest : public SavingTest {
protected:
    std::string Host(const std::string& name) const { return tree.hostRoot() + "/" + name; }

    // Every colour of the mode, on every edge of the area, on black.
    static void DrawColours(const Area& a, int colours) {
        for (int y = a.top; y <= a.bottom; ++y) {
            for (int x = a.left; x <= a.right; ++x) pc::setPixel(x, y, (x + 3 * y) % colours);
        }
    }

    // The working palette made the colours the screen shows, as a reader leaves them.
    static void WorkingPaletteFromScreen(int colours) {
        pc::Frame frame = Screen();
        for (int i = 0; i < colours; ++i) {
            state.picture.paletteRed[i] = frame.palette[i].red;
            state.picture.paletteGreen[i] = frame.palette[i].green;
            state.picture.paletteBlue[i] = frame.palette[i].blue;
        }
    }

    testing_support::DosTree tree;
};

// The colour a BMP component of a 6-bit value holds.
uint32_t Written(const pc::Rgb6& c) {
    return uint32_t(c.red * 4) << 16 | uint32_t(c.green * 4) << 8 | uint32_t(c.blue * 4);
}

// The decoded picture shows the screen's area, pixel by pixel, in the screen's colours.
void ExpectShows(const RgbImage& image, const pc::Frame& screen, const Area& a) {
    ASSERT_EQ(image.width, a.right - a.left + 1);
    ASSERT_EQ(image.height, a.bottom - a.top + 1);
    int wrong = 0;
    for (int y = 0; y < image.height && wrong < 5; ++y) {
        for (int x = 0; x < image.width && wrong < 5; ++x) {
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
    ASSERT_EQ(pic.maxX - pic.minX, a.right - a.left);
    ASSERT_EQ(pic.maxY - pic.minY, a.bottom - a.top);
    for (int i = 0; i <= before.maxColour; ++i) {
        EXPECT_EQ(pic.paletteRed[i], before.paletteRed[i]) << i;
        EXPECT_EQ(pic.paletteGreen[i], before.paletteGreen[i]) << i;
        EXPECT_EQ(pic.paletteBlue[i], before.paletteBlue[i]) << i;
    }
    int wrong = 0;
    for (int y = a.top; y <= a.bottom && wrong < 5; ++y) {
        for (int x = a.left; x <= a.right && wrong < 5; ++x) {
            int expected = screen.pixels[static_cast<size_t>(y) * screen.width + x];
            int shown = pc::pixel(pic.minX + x - a.left, pic.minY + y - a.top);
            if (shown != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << "," << y << ") reads back as " << shown;
            }
        }
    }
}

struct ModeCase {
    int16_t mode;
    int colours;
    Area content;
    Area saved;  // widened to whole multiples of 32 pixels
    int bits;
};

const ModeCase kModeCases[] = {
    {1, 4, {37, 11, 250, 190}, {32, 11, 255, 190}, 8},
    {2, 2, {70, 3, 600, 199}, {64, 3, 607, 199}, 1},
    {9, 16, {1, 0, 639, 349}, {0, 0, 639, 349}, 4},
    {11, 2, {100, 100, 130, 101}, {96, 100, 159, 101}, 1},
    {12, 16, {300, 200, 300, 479}, {288, 200, 319, 479}, 4},
    {13, 256, {10, 20, 309, 179}, {0, 20, 319, 179}, 8},
};

// A picture of the case's mode as it was on the screen, saved as D:\PIC.BMP.
struct Saved {
    pc::Frame screen;
    PictureState before;
    std::string name;
};

class BmpModes : public BmpWriterTest {
protected:
    Saved Save(const ModeCase& c) {
        ShowBlankPicture(c.mode);
        DrawColours(c.content, c.colours);
        if (c.mode == 13) {
            SetColour(7, 1, 33, 62);
            SetColour(200, 63, 0, 17);
        }
        WorkingPaletteFromScreen(c.colours);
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
        EXPECT_EQ(pic.minX, c.saved.left);
        EXPECT_EQ(pic.maxX, c.saved.right);
        EXPECT_EQ(pic.minY, c.saved.top);
        EXPECT_EQ(pic.maxY, c.saved.bottom);

        std::vector<uint8_t> file = HostBytes(Host("PIC.BMP"));
        ASSERT_GE(file.size(), 54u);
        const int width = c.saved.right - c.saved.left + 1;
        const int height = c.saved.bottom - c.saved.top + 1;
        const uint32_t dataSize = static_cast<uint32_t>(width * height * c.bits / 8);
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
            EXPECT_EQ(file[at], saved.before.paletteBlue[i] * 4) << i;
            EXPECT_EQ(file[at + 1], saved.before.paletteGreen[i] * 4) << i;
            EXPECT_EQ(file[at + 2], saved.before.paletteRed[i] * 4) << i;
            EXPECT_EQ(file[at + 3], 0) << i;
        }

        // The bottom row first, the leftmost pixel in the highest bits.
        const size_t rowBytes = static_cast<size_t>(width * c.bits / 8);
        int wrong = 0;
        for (int y = 0; y < height && wrong < 5; ++y) {
            const uint8_t* row = &file[dataOffset + rowBytes * static_cast<size_t>(height - 1 - y)];
            for (int x = 0; x < width && wrong < 5; ++x) {
                int bitOffset = x * c.bits;
                int value = (row[bitOffset / 8] >> (8 - c.bits - bitOffset % 8)) & ((1 << c.bits) - 1);
                int shown = saved.screen.pixels[static_cast<size_t>(c.saved.top + y) * saved.screen.width +
                                                c.saved.left + x];
                if (value != shown) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << value << ", not " << shown;
                }
            }
        }

        // Each row was blanked once written.
        for (int y = c.saved.top; y <= c.saved.bottom; ++y) {
            for (int x = c.saved.left; x <= c.saved.right; ++x) ASSERT_EQ(pc::pixel(x, y), 0);
        }
    }
}

TEST_F(BmpModes, StandardToolsSeeTheScreensPixelsAndColours) {
    const Tool tools[] = {Tool::ImageMagick, Tool::Pillow};
    for (Tool tool : tools) {
        if (!saving_test::ToolAvailable(tool)) GTEST_SKIP() << saving_test::ToolName(tool) << " is not installed";
    }
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Saved saved = Save(c);
        for (Tool tool : tools) {
            SCOPED_TRACE(saving_test::ToolName(tool));
            std::optional<RgbImage> image = saving_test::DecodeWith(tool, Host("PIC.BMP"));
            ASSERT_TRUE(image.has_value());
            ExpectShows(*image, saved.screen, c.saved);
        }
    }
}

TEST_F(BmpModes, OurReaderShowsTheSamePicture) {
    for (const ModeCase& c : kModeCases) {
        // Our reader reads 256 palette entries for every 8-bit file: a mode 1 picture,
        // with 4, comes back shifted by the missing ones, as the reader describes.
        if (c.mode == 1) continue;
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Saved saved = Save(c);
        state.picture.screenMode = -1;  // the reader sets the mode it chose
        ShowPicture(saved.name);
        if (state.picture.screenMode == -1) GTEST_SKIP() << "no BMP reader in this build";
        ExpectReadBack(saved.screen, c.saved, saved.before);
    }
}

}  // namespace
