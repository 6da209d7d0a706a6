// SPDX-License-Identifier: MIT
// BMP variants written by ImageMagick, netpbm and Pillow, decoded here and by the tool that
// wrote them: the same colours (as the 6-bit DAC holds them). Skipped without the tools.
#include <gtest/gtest.h>

#include <cstdlib>

#include "loading/bmp_variants.h"
#include "saving/standard_tools.h"
#include "support/qel_run.h"

namespace {

using saving_test::DecodeWith;
using saving_test::Tool;
using saving_test::ToolAvailable;
using testing_support::ReadHostFile;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// A P6 picture: "mono" of black and white, "few" of 12 colours, "photo" of smooth
// gradients (more than 256 colours).
void WriteSource(const std::string& path, const std::string& kind) {
    // A width of 37 needs row padding at each depth below 32 bits: 5 bytes grow to 8 at 1 bit, 19
    // to 20 at 4 bits, 37 to 40 at 8 bits and 111 to 112 at 24 bits.
    const int w = 37, h = 23;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t r, g, b;
            if (kind == "mono") {
                // Blocks of 3 by 2 pixels, so that edges fall inside bytes as well as between
                // them.
                r = g = b = ((x / 3 + y / 2) % 2) ? 255 : 0;
            } else if (kind == "few") {
                // y / 3 * 3 rounds y down to a multiple of 3, so the colour index moves on by 3
                // every three rows: y = 4 and x = 9 give 2 + 3 = 5.
                int i = (x / 4 + y / 3 * 3) % 12;
                r = uint8_t(i * 21), g = uint8_t(255 - i * 17), b = uint8_t((i * 97) % 256);
            } else {
                // The largest values are 252, 242 and 232, so no component wraps. Red fixes x and
                // green fixes y, which makes all 37 * 23 = 851 pixels different in colour.
                r = uint8_t(x * 7), g = uint8_t(y * 11), b = uint8_t((x + y) * 4);
            }
            ppm += char(r), ppm += char(g), ppm += char(b);
        }
    }
    WriteHostFile(path, ppm);
}

TEST(BmpVariantsInterop, EachToolsVariantDecodesToTheToolsOwnColours) {
    struct Case {
        const char* name;
        Tool tool;
        const char* source;
        // A command starting with "PIL " is shorthand: the rest is the Pillow mode, and the loop
        // below expands it into a Python call.
        std::string command;  // SRC and OUT are replaced
    } cases[] = {
        {"ImageMagick BMP3 RLE8", Tool::ImageMagick, "few", "convert SRC -type Palette -compress RLE BMP3:OUT"},
        {"ImageMagick BMP2", Tool::ImageMagick, "few", "convert SRC -type Palette BMP2:OUT"},
        {"ImageMagick BMP 1 bit", Tool::ImageMagick, "mono", "convert SRC -monochrome BMP:OUT"},
        {"ImageMagick BMP 4 bits", Tool::ImageMagick, "few", "convert SRC -type Palette BMP:OUT"},
        {"ImageMagick BMP 8 bits", Tool::ImageMagick, "photo", "convert SRC -colors 200 -type Palette BMP:OUT"},
        {"ImageMagick BMP 16 bits", Tool::ImageMagick, "photo", "convert SRC -define bmp:subtype=RGB565 BMP:OUT"},
        {"ImageMagick BMP 24 bits", Tool::ImageMagick, "photo", "convert SRC -type TrueColor BMP:OUT"},
        {"ImageMagick BMP3 24 bits", Tool::ImageMagick, "photo", "convert SRC -type TrueColor BMP3:OUT"},
        {"ImageMagick BMP 32 bits", Tool::ImageMagick, "photo", "convert SRC -type TrueColorAlpha BMP:OUT"},
        {"netpbm 1 bit", Tool::Netpbm, "mono", "ppmtobmp -bpp 1 SRC > OUT"},
        {"netpbm 4 bits", Tool::Netpbm, "few", "ppmtobmp -bpp 4 SRC > OUT"},
        {"netpbm 8 bits", Tool::Netpbm, "few", "ppmtobmp -bpp 8 SRC > OUT"},
        {"netpbm 24 bits", Tool::Netpbm, "photo", "ppmtobmp -bpp 24 SRC > OUT"},
        {"netpbm OS/2 8 bits", Tool::Netpbm, "few", "ppmtobmp -os2 -bpp 8 SRC > OUT"},
        {"netpbm OS/2 24 bits", Tool::Netpbm, "photo", "ppmtobmp -os2 -bpp 24 SRC > OUT"},
        {"Pillow 1", Tool::Pillow, "mono", "PIL 1"},
        {"Pillow L", Tool::Pillow, "photo", "PIL L"},
        {"Pillow P", Tool::Pillow, "few", "PIL P"},
        {"Pillow RGB", Tool::Pillow, "photo", "PIL RGB"},
        {"Pillow RGBA", Tool::Pillow, "photo", "PIL RGBA"},
    };
    TempDir dir;
    for (const char* kind : {"mono", "few", "photo"}) WriteSource(dir / (std::string(kind) + ".ppm"), kind);
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing tool skips its own cases. The count kept in compared tells whether the whole
        // test has to be skipped at the end.
        if (!ToolAvailable(c.tool)) continue;
        std::string src = dir / (std::string(c.source) + ".ppm"), out = dir / "out.bmp";
        std::string command = c.command;
        if (command.rfind("PIL ", 0) == 0) {
            command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                      "Image.open(sys.argv[1]).convert(sys.argv[2]).save(sys.argv[3], 'BMP')\" SRC " +
                      command.substr(4) + " OUT";
        }
        // Replaces the first match of each word by a quoted path. Each command must therefore
        // contain both words, with no earlier text that matches them.
        for (auto [key, value] : {std::pair<std::string, std::string>{"SRC", src}, {"OUT", out}}) {
            command.replace(command.find(key), key.size(), "'" + value + "'");
        }
        ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
        std::string bytes = ReadHostFile(out);
        BmpDecoded d = DecodeBmpVariant(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // The tool that wrote the file also decodes it, so what is compared is the reading of one
        // file, including colours the tool changed while writing.
        auto theirs = DecodeWith(c.tool, out);
        ASSERT_TRUE(theirs.has_value());
        EXPECT_EQ(d.outcome, BmpOutcome::Whole);
        ASSERT_EQ(d.width, theirs->width);
        ASSERT_EQ(d.height, theirs->height);
        int differ = 0;
        for (int i = 0; i < d.width * d.height; ++i) {
            uint8_t ours[3];
            if (d.indexed) {
                // Indexed pictures hold one byte a pixel. An index beyond the palette gives Rgb8{}
                // instead of reading past its end.
                Rgb8 p = d.pixels[i] < d.palette.size() ? d.palette[d.pixels[i]] : Rgb8{};
                ours[0] = p.red, ours[1] = p.green, ours[2] = p.blue;
            } else {
                // Pictures without a palette hold 4 bytes a pixel; the fourth is left out of the
                // comparison.
                for (int k = 0; k < 3; ++k) ours[k] = d.pixels[4 * i + k];
            }
            // Counts components, not pixels, after dropping the two bits the DAC cannot hold: 255
            // and 252 both become 63 and agree.
            for (int k = 0; k < 3; ++k) differ += (ours[k] >> 2) != (theirs->rgb[3 * i + k] >> 2);
        }
        EXPECT_EQ(differ, 0);
        ++compared;
    }
    if (compared == 0) GTEST_SKIP() << "needs ImageMagick, netpbm or Pillow";
}

// What is saved from the screen: the tool's colours as 6-bit ones where the picture has at
// most 256, within 8 of 255 on the mean where they were reduced. The pictures are of odd
// height, so that a crop a row off shows.
TEST(BmpVariantsInterop, TheSavedScreenIsTheToolsPicture) {
    if (!ToolAvailable(Tool::ImageMagick)) GTEST_SKIP() << "needs ImageMagick";
    struct Case {
        const char* name;
        const char* source;
        std::string command;
        // Set for the "photo" source, whose 851 colours do not fit the 256 of a palette, so an
        // exact match cannot be asked for.
        bool reduced;
    } cases[] = {
        {"RLE8", "few", "convert SRC -type Palette -compress RLE BMP3:OUT", false},
        {"OS/2", "few", "convert SRC -type Palette BMP2:OUT", false},
        {"16 bits", "photo", "convert SRC -define bmp:subtype=RGB565 BMP:OUT", true},
        {"32 bits", "photo", "convert SRC -type TrueColorAlpha BMP:OUT", true},
    };
    TempDir dir;
    for (const char* kind : {"few", "photo"}) WriteSource(dir / (std::string(kind) + ".ppm"), kind);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = c.command, out = dir / "out.bmp";
        // The / of TempDir binds tighter than +, so the path is joined first and then put between
        // the quotes.
        command.replace(command.find("SRC"), 3, "'" + dir / (std::string(c.source) + ".ppm") + "'");
        command.replace(command.find("OUT"), 3, "'" + out + "'");
        ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command;
        // Runs the program on the BMP and has it write a PNG to the same directory; out.bmp
        // becomes out.png, which is read back below.
        auto run = testing_support::RunQel({"--save", "png", "--out", dir.path(), out});
        ASSERT_EQ(run.status, 0) << run.err;
        testing_support::Image shown = testing_support::ReadPng(dir / "out.png");
        auto theirs = DecodeWith(Tool::ImageMagick, out);
        ASSERT_TRUE(theirs.has_value());
        // Equal sizes show that the saved picture was cropped from the screen to 37 x 23. They
        // also let the loop below index both buffers with one counter.
        ASSERT_EQ(shown.width, theirs->width);
        ASSERT_EQ(shown.height, theirs->height);
        long differ = 0, total = 0;
        for (size_t i = 0; i < shown.rgb.size(); ++i) {
            differ += (shown.rgb[i] >> 2) != (theirs->rgb[i] >> 2);
            // Sums the distance of the 8-bit components, so the mean taken below is per component,
            // not per pixel.
            total += std::abs(int(shown.rgb[i]) - int(theirs->rgb[i]));
        }
        if (c.reduced) {
            EXPECT_LE(double(total) / double(shown.rgb.size()), 8.0);
        } else {
            // Without reduction a single component that differs in its upper six bits is a
            // failure.
            EXPECT_EQ(differ, 0);
        }
    }
}

}  // namespace
