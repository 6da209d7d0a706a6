// SPDX-License-Identifier: MIT
// PC Paint and Dr. Halo pictures through the binary: --palette in a view, a batch and a
// thumbnail, and the pictures against the standard tools' decoding of the same files
// (ImageMagick reads CUT with its PAL, ffmpeg reads PIC), pixel by pixel as the 6-bit
// palette shows them. Skipped when a tool is missing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "loading/pic_cut_files.h"
#include "loading/reader_fixture.h"
#include "support/picture_files.h"

namespace {

using namespace pic_cut_files;
using testing_support::Image;
using testing_support::ReadPng;
using testing_support::Rgb;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

bool Have(const std::string& check) { return std::system(("(" + check + ") >/dev/null 2>&1").c_str()) == 0; }

// Rings of colours over the whole picture, and a band of each index.
std::vector<uint8_t> Rings(int width, int height, int colours) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int d = (x - width / 2) * (x - width / 2) + (y - height / 3) * (y - height / 3);
            pixels[size_t(y) * width + x] = uint8_t(y < 16 ? x * colours / width : (d / 97) % colours);
        }
    return pixels;
}

// Pixels whose components differ as the 6-bit palette shows them by more than `steps`.
size_t Differences(const Image& a, const Image& b, int steps = 0) {
    if (a.width != b.width || a.height != b.height) return size_t(-1);
    size_t different = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        bool off = false;
        for (size_t c = 0; c < 3; ++c) off = off || std::abs(a.rgb[i + c] / 4 - b.rgb[i + c] / 4) > steps;
        different += off;
    }
    return different;
}

TEST(PaletteOption, NamesTheColoursInAViewABatchAndAThumbnail) {
    TempDir dir;
    // Indices 0 and 1: mode 11, black and white of its own.
    std::vector<uint8_t> pixels(640 * 480, 1);
    WriteHostFile(dir / "TWO.CUT", CutFile(640, 480, pixels));
    WriteHostFile(dir / "RED.PAL", HaloPalette({{0, 0, 0}, {63, 0, 0}}));
    const uint32_t red = Rgb(63, 0, 0), white = Rgb(63, 63, 63);

    reader_test::ShownRun plain = reader_test::ShowInBinary(dir, "TWO.CUT");
    EXPECT_EQ(plain.shot.at(320, 240), white);
    auto view = RunQel({"--frontend", "headless", "--palette", dir / "RED.PAL", "--keys",
                        "{Shot:" + (dir / "view.png") + "}x", dir / "TWO.CUT"});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_EQ(ReadPng(dir / "view.png").at(320, 240), red);

    auto batch = RunQel({"--save", "png", "--palette", dir / "RED.PAL", "--out", dir / "out", dir / "TWO.CUT"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(ReadPng(dir / "out/TWO.png").at(5, 5), red);

    auto thumb = RunQel({"--thumbnail", "64", "--palette", dir / "RED.PAL", dir / "TWO.CUT", dir / "thumb.png"});
    ASSERT_EQ(thumb.status, 0) << thumb.err;
    EXPECT_EQ(ReadPng(dir / "thumb.png").at(32, 24), 0xFF0000u);

    // A file that cannot be read is the command line's fault, before anything is shown.
    for (std::vector<std::string> args : {std::vector<std::string>{"--frontend", "headless", "--keys", "x"},
                                          std::vector<std::string>{"--save", "png", "--out", dir / "out"},
                                          std::vector<std::string>{"--thumbnail", "64"}}) {
        args.insert(args.end(), {"--palette", dir / "GONE.PAL", dir / "TWO.CUT"});
        if (args[0] == "--thumbnail") args.push_back(dir / "t.png");
        auto run = RunQel(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err.find("--palette: cannot read \"" + (dir / "GONE.PAL") + "\""), std::string::npos) << run.err;
    }
}

TEST(PicCutInterop, ACutWithItsPalShowsAsImageMagickDecodesIt) {
    if (!Have("convert -version")) GTEST_SKIP() << "needs ImageMagick";
    TempDir dir;
    std::vector<HaloColour> colours;
    for (int i = 0; i < 200; ++i) colours.push_back({(i * 37) % 256, (i * 11) % 256, 255 - i});
    // Of 255, the 8-bit values themselves; of another largest value, each the tool's
    // rounding of it or one 6-bit step from it.
    for (int top : {255, 252, 1000}) {
        SCOPED_TRACE(top);
        std::vector<HaloColour> scaled = colours;
        for (HaloColour& c : scaled) c = {c.red * top / 255, c.green * top / 255, c.blue * top / 255};
        WriteHostFile(dir / "RINGS.CUT", CutFile(320, 200, Rings(320, 200, 200)));
        WriteHostFile(dir / "RINGS.PAL", HaloPalette(scaled, top, top, top));
        ASSERT_EQ(RunQel({"--save", "png", "--out", dir / "out", dir / "RINGS.CUT"}).status, 0);
        ASSERT_TRUE(Have("cd " + dir.path() + " && convert RINGS.CUT -depth 8 PNG24:magick.png"));
        EXPECT_EQ(Differences(ReadPng(dir / "out/RINGS.png"), ReadPng(dir / "magick.png"), top == 255 ? 0 : 1), 0u);
    }
}

// Where ffmpeg's decoding is the format's: palettes of EGA colour numbers and of VGA
// triples, widths of whole bytes (ffmpeg runs the rows of planes together).
TEST(PicCutInterop, PicturesWithTheirPalettesShowAsFfmpegDecodesThem) {
    if (!Have("ffmpeg -version")) GTEST_SKIP() << "needs ffmpeg";
    TempDir dir;
    std::vector<uint8_t> vga;
    for (int i = 0; i < 256; ++i) vga.insert(vga.end(), {uint8_t(i % 64), uint8_t((i * 5) % 64), uint8_t(63 - i / 4)});
    const struct {
        const char* what;
        PicHeader header;
    } cases[] = {
        {"VGA, 256 colours", PicHeader(320, 200, 0x08, 'L', 4, vga)},
        {"EGA planes", PicHeader(640, 350, 0x31, 'G', 3, {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63})},
        {"EGA planes, other numbers",
         PicHeader(640, 200, 0x31, 'D', 3, {9, 18, 27, 36, 45, 54, 63, 1, 2, 3, 4, 5, 6, 7, 8, 10})},
        {"VGA, 16 colours packed",
         PicHeader(640, 480, 0x04, 'M', 4, std::vector<uint8_t>(vga.begin(), vga.begin() + 48))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PicHeader& h = c.header;
        const int bits = h.planeInfo & 15, planes = (h.planeInfo >> 4) + 1;
        const std::vector<uint8_t> stored =
            StoredRows(Rings(h.width, h.height, 1 << (bits * planes)), h.width, h.height, bits, planes);
        WriteHostFile(dir / "RINGS.PIC", PicFile(h, stored, 8000));
        ASSERT_EQ(RunQel({"--save", "png", "--out", dir / "out", dir / "RINGS.PIC"}).status, 0);
        ASSERT_TRUE(Have("ffmpeg -v error -y -i " + (dir / "RINGS.PIC") + " -frames:v 1 -pix_fmt rgb24 " +
                         (dir / "ffmpeg.png")));
        EXPECT_EQ(Differences(ReadPng(dir / "out/RINGS.png"), ReadPng(dir / "ffmpeg.png")), 0u);
    }
}

}  // namespace
