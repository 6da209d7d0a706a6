// SPDX-License-Identifier: MIT
// PNG, GIF and JPEG files written by standard tools (Pillow, ImageMagick), named on the
// command line and looked at in the screenshot of the headless binary.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <set>

#include "loading/reader_fixture.h"
#include "support/qel_run.h"

namespace {

using reader_test::ShowInBinary;
using testing_support::Image;
using testing_support::TempDir;

// Checks the finished program from outside: a test makes a picture in a temporary directory with
// another tool, has ShowInBinary display it, and examines the exit status, the screen size and the
// pixels of the screenshot. Where the source has to be known, DecodedByLibpng supplies it
// independently of the program's own readers. Pictures of few colours are compared exactly, after
// AsShown has brought the source to the screen's precision; those reduced to 256 colours are
// judged by MeanDifference and a count of colours. A test whose tool is not installed is skipped
// rather than failed.
constexpr const char* kPython = "/usr/bin/python3";

// The import fails with a nonzero exit status when Pillow is absent, and its message is dropped to
// keep the test output readable.
bool HavePillow() { return std::system((std::string(kPython) + " -c 'import PIL' 2>/dev/null").c_str()) == 0; }
bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

// The program is placed between double quotes in a shell command, so it must keep to single-quoted
// Python strings and avoid characters the shell expands there. A failed assertion here leaves this
// function only; the calling test carries on to its own checks.
void RunPython(const std::string& program) {
    std::string command = std::string(kPython) + " -c \"" + program + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << program;
}

// A picture file decoded by libpng itself, as 8-bit RGB.
Image DecodedByLibpng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Image out;
    // A file that cannot be opened or read as PNG gives back the Image as constructed, which the
    // width check of the first test would notice.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    // The format must be set after the header is read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A stride of 0 means rows packed without padding, the layout the buffer was sized for. This
    // call also releases what libpng holds for the image.
    png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr);
    return out;
}

// 8-bit as the PC shows it: the upper six bits, widened again as a screenshot does.
uint32_t AsShown(uint32_t rgb) {
    // The top two bits are repeated at the bottom so that full brightness stays 255. For example
    // 200 becomes 50 in six bits, then 200 with 3 added, 203.
    auto six = [](uint32_t v) { return ((v >> 2) << 2) | (v >> 6); };
    return (six((rgb >> 16) & 0xFF) << 16) | (six((rgb >> 8) & 0xFF) << 8) | six(rgb & 0xFF);
}

// Covers the whole screen, so the border around a centred picture counts as well.
std::set<uint32_t> Colours(const Image& shot) {
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) colours.insert(shot.at(x, y));
    return colours;
}

// The mean difference of a component (0-255) between the screen and the source scaled
// onto it (the source pixel nearest each screen pixel).
double MeanDifference(const Image& shot, const Image& source) {
    double sum = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // Adding half the divisor rounds to the nearest source pixel, and the corners map onto
            // corners. From 640 columns to 320, x = 1 gives (639 + 159) / 319 = 2 and x = 319
            // gives 639. The screenshot must be at least 2 pixels each way.
            int sx = (x * (source.width - 1) + (shot.width - 1) / 2) / (shot.width - 1);
            int sy = (y * (source.height - 1) + (shot.height - 1) / 2) / (shot.height - 1);
            uint32_t a = shot.at(x, y), b = source.at(sx, sy);
            // Components are turned into int before subtracting, as an unsigned difference would
            // wrap round when the source is the brighter one.
            for (int shift : {16, 8, 0}) sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        }
    }
    return sum / (3.0 * shot.width * shot.height);
}

// A photo-like picture: smooth waves of colour with a sun and a block.
const char* kPhoto = "from PIL import Image, ImageDraw\n"
                     "import math, sys\n"
                     "im = Image.new('RGB', (640, 480))\n"
                     "im.putdata([(int(127 + 127 * math.sin(x / 50.0)), int(127 + 127 * math.sin(y / 40.0 + x / 90.0)),"
                     " int(127 + 127 * math.cos((x + y) / 70.0))) for y in range(480) for x in range(640)])\n"
                     "d = ImageDraw.Draw(im)\n"
                     "d.ellipse((200, 120, 440, 360), fill=(250, 220, 40))\n"
                     "d.rectangle((50, 300, 180, 440), fill=(30, 60, 200))\n"
                     "im.save(sys.argv[1])\n"
                     "im.save(sys.argv[2], quality=90)\n";

// Sixteen colours fit the 640 x 480 mode without reduction or scaling, which is why each pixel can
// be compared for equality.
TEST(ModernReadersRun, SixteenColourPngFromPillowShowsExactlyItsPixelsAndPalette) {
    if (!HavePillow()) GTEST_SKIP() << "needs Pillow";
    TempDir dir;
    RunPython("from PIL import Image; im = Image.radial_gradient('L').resize((200, 120)).convert('RGB');"
              "im = Image.merge('RGB', (im.getchannel(0), im.getchannel(0).rotate(90).resize((200, 120)),"
              " im.getchannel(0).transpose(0))); im.quantize(16).save('" +
              (dir / "pal16.png") + "')");
    Image source = DecodedByLibpng(dir / "pal16.png");
    ASSERT_EQ(source.width, 200);
    auto s = ShowInBinary(dir, "pal16.png");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 640);
    ASSERT_EQ(s.shot.height, 480);
    // Centred: columns from CINT(439 / 2) = 220, rows from 479 - (CINT(359 / 2) - 1 + 120) = 180.
    std::set<uint32_t> palette;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            palette.insert(AsShown(source.at(x, y)));
            ASSERT_EQ(s.shot.at(220 + x, 180 + y), AsShown(source.at(x, y))) << x << "," << y;
        }
    }
    // Sixteen here shows that no two palette entries merge when cut to six bits. Sixteen on the
    // whole screen then shows that the border adds no colour of its own.
    EXPECT_EQ(palette.size(), 16u);
    EXPECT_EQ(Colours(s.shot).size(), 16u);
}

TEST(ModernReadersRun, TwoColourPngFromImageMagickIsAVga640Screen) {
    if (!HaveImageMagick()) GTEST_SKIP() << "needs ImageMagick";
    TempDir dir;
    std::string file = dir / "ring.png";
    ASSERT_EQ(std::system(
                  ("convert -size 100x60 xc:white -fill black -draw 'circle 50,30 50,10' -monochrome " + file).c_str()),
              0);
    auto s = ShowInBinary(dir, "ring.png");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.shot.width, 640);
    EXPECT_EQ(s.shot.height, 480);
    EXPECT_EQ(Colours(s.shot), (std::set<uint32_t>{0x000000, 0xFFFFFF}));
    // The centre of the circle, on screen at (270 + 50, 479 - (CINT(419 / 2) - 1 + 60) + 30).
    EXPECT_EQ(s.shot.at(320, 240), 0x000000u);
    // The picture starts at (270, 210), so this is its pixel (1, 1). That lies well outside the
    // circle, whose radius is 20 around (50, 30), and must be background white.
    EXPECT_EQ(s.shot.at(271, 211), 0xFFFFFFu);
}

TEST(ModernReadersRun, TrueColourPngAndJpegLandInMode13LookingLikeTheirSource) {
    if (!HavePillow()) GTEST_SKIP() << "needs Pillow";
    TempDir dir;
    testing_support::WriteHostFile(dir / "photo.py", std::string(kPhoto));
    ASSERT_EQ(std::system((std::string(kPython) + " " + (dir / "photo.py") + " " + (dir / "photo.png") + " " +
                           (dir / "photo.jpeg"))
                              .c_str()),
              0);
    // The script writes the same image to both paths. PNG loses nothing, so its decoded pixels are
    // the reference for the JPEG too.
    Image source = DecodedByLibpng(dir / "photo.png");
    for (std::string name : {"photo.png", "photo.jpeg"}) {
        auto s = ShowInBinary(dir, name);
        ASSERT_EQ(s.status, 0) << name << s.err;
        ASSERT_EQ(s.shot.width, 320) << name;
        ASSERT_EQ(s.shot.height, 200) << name;
        // The lower bound catches a reduction that leaves much of the palette unused; the upper
        // one is what a 256-colour mode can show at once.
        size_t colours = Colours(s.shot).size();
        EXPECT_GT(colours, 200u) << name;
        EXPECT_LE(colours, 256u) << name;
        // Scaled onto the whole screen, dithered: close to the source on average.
        EXPECT_LT(MeanDifference(s.shot, source), 12.0) << name;
    }
}

TEST(ModernReadersRun, GifFromPillowShowsItsTransparentColourBlack) {
    if (!HavePillow()) GTEST_SKIP() << "needs Pillow";
    TempDir dir;
    RunPython("from PIL import Image, ImageDraw; g = Image.new('P', (64, 48), 0);"
              "g.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]);"
              "d = ImageDraw.Draw(g); d.rectangle((0, 0, 31, 47), fill=1); d.rectangle((32, 0, 63, 23), fill=2);"
              "d.rectangle((32, 24, 63, 47), fill=3); g.save('" +
              (dir / "flag.gif") + "', transparency=3)");
    auto s = ShowInBinary(dir, "flag.gif");
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.shot.width, 640);
    // Columns from CINT(575 / 2) = 288, rows from 479 - (CINT(431 / 2) - 1 + 48) = 216.
    EXPECT_EQ(s.shot.at(288, 216), 0x00FF00u);
    // Forty columns in is past the split at 32: row 5 falls in the blue block of rows 0 to 23, row
    // 40 in the one drawn with index 3.
    EXPECT_EQ(s.shot.at(288 + 40, 216 + 5), 0x0000FFu);
    EXPECT_EQ(s.shot.at(288 + 40, 216 + 40), 0x000000u);  // the white made transparent
}

TEST(ModernReadersRun, SavedAsBmpOrAsACgaScreenItReadsBack) {
    if (!HavePillow()) GTEST_SKIP() << "needs Pillow";
    TempDir dir;
    RunPython("from PIL import Image; im = Image.radial_gradient('L').resize((200, 120)).convert('RGB');"
              "im = Image.merge('RGB', (im.getchannel(0), im.getchannel(0).transpose(0), im.getchannel(0)));"
              " im.quantize(16).save('" +
              (dir / "pal16.png") + "')");
    testing_support::WriteHostFile(dir / "photo.py", std::string(kPhoto));
    ASSERT_EQ(std::system((std::string(kPython) + " " + (dir / "photo.py") + " " + (dir / "photo.png") + " " +
                           (dir / "photo.jpeg"))
                              .c_str()),
              0);
    auto shown = ShowInBinary(dir, "pal16.png");
    ASSERT_EQ(shown.status, 0) << shown.err;

    // As BMP: our BMP reader shows the very same screen.
    auto saved = testing_support::RunQel({"--save", "bmp", dir / "pal16.png"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    auto back = ShowInBinary(dir, "pal16.bmp");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.shot.width, shown.shot.width);
    EXPECT_TRUE(back.shot.rgb == shown.shot.rgb);

    // As a CGA screen (photo.jpeg, whose DOS name is PHOTO~1.JPE, named after its own
    // name): a 16199-byte screen image that shows in the four CGA colours.
    saved = testing_support::RunQel({"--save", "v01", dir / "photo.jpeg"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::string cga = testing_support::ReadHostFile(dir / "photo.v01");
    ASSERT_EQ(cga.size(), 16199u);
    back = ShowInBinary(dir, "photo.v01");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.shot.width, 320);
    EXPECT_EQ(Colours(back.shot), (std::set<uint32_t>{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}));
}

}  // namespace
