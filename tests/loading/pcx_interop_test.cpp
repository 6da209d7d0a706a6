// SPDX-License-Identifier: MIT
// PCX files of every depth the standard tools write (ImageMagick, netpbm, Pillow), shown
// headless and compared with the writing tool's own decoding: pixel by pixel (as the
// 6-bit palette shows them) where the picture has at most 256 colours, on average where
// its colours were reduced. Skipped when a tool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

using testing_support::Sh;

bool Have(const std::string& check) { return Sh(check) == 0; }

// Smooth areas of many colours, as in a photo, and rings of sharp edges.
void WriteSource(const std::string& path, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double cx = x / double(width) - 0.4, cy = y / double(height) - 0.6;
            // Rings around a point 0.4 across and 0.6 down. The sine is scaled to 0 to 254, so it
            // fits a byte.
            out.put(char(127 + 127 * std::sin(std::hypot(cx, cy) * 9)));
            // A ramp from 0 at the left edge to 255 at the right. The width must be at least 2, or
            // this divides by zero.
            out.put(char(255 * x / (width - 1)));
            out.put(char(127 + 127 * std::cos((x + y) / 70.0)));
        }
}

// Gives a colour as the 6-bit palette can show it. Each channel loses its low two bits and is
// widened again by repeating its top two, so 100 becomes 25 and then 100 | 1 = 101, while 0 and
// 255 stay as they are.
uint32_t Shown(uint32_t rgb) {
    auto e = [](uint32_t c) {
        uint32_t v = c >> 2;
        return (v << 2) | (v >> 4);
    };
    // The shifts bind tighter than the &, so each channel is moved down before it is masked.
    return (e(rgb >> 16 & 0xFF) << 16) | (e(rgb >> 8 & 0xFF) << 8) | e(rgb & 0xFF);
}

enum class Writer { ImageMagick, Netpbm, Pillow };

struct Case {
    std::string what;
    Writer writer;
    std::string make;   // from source.ppm (and its reductions) to PIC.PCX, in the test's folder
    int width, height;  // the source's, the screen of the mode the picture lands in
    int bits, planes;   // what the tool writes
    bool reduced;       // more than 256 colours
};

std::string Decoder(Writer writer, const std::string& pcx, const std::string& png) {
    switch (writer) {
        case Writer::ImageMagick: return "convert " + pcx + " -depth 8 PNG24:" + png;
        case Writer::Netpbm: return "pcxtoppm " + pcx + " | pnmtopng > " + png;
        // Pillow takes the default label so that each path returns a command. The file names go in
        // as arguments and need no quoting inside the Python code.
        default:
            return "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                   "Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])\" " +
                   pcx + " " + png;
    }
}

TEST(PcxInterop, FilesOfTheStandardToolsShowAsTheToolsDecodeThem) {
    if (!Have("convert -version") || !Have("command -v ppmtopcx") || !Have("command -v pnmtopng") ||
        !Have("/usr/bin/python3 -c 'import PIL'")) {
        GTEST_SKIP() << "needs ImageMagick, netpbm and Pillow";
    }
    // The double quote opened here is left open; each Pillow case adds its own save call and
    // closes it.
    const std::string pil = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('source.ppm'); ";
    // The sizes match the screen the picture lands in, so shot and source pair up pixel by pixel:
    // 320 by 200 for the 256-colour and true colour cases, 640 by 480 for those of 16 colours or
    // fewer.
    const Case cases[] = {
        {"ImageMagick, palette", Writer::ImageMagick, "convert source.ppm -colors 256 PCX:PIC.PCX", 320, 200, 8, 1,
         false},
        {"ImageMagick, 16 colours", Writer::ImageMagick, "convert source.ppm -colors 16 PCX:PIC.PCX", 640, 480, 8, 1,
         false},
        {"ImageMagick, true colour", Writer::ImageMagick, "convert source.ppm PCX:PIC.PCX", 320, 200, 8, 3, true},
        {"netpbm -8bit", Writer::Netpbm, "convert source.ppm -colors 256 q.ppm && ppmtopcx -8bit q.ppm > PIC.PCX", 320,
         200, 8, 1, false},
        {"netpbm -24bit", Writer::Netpbm, "ppmtopcx -24bit source.ppm > PIC.PCX", 320, 200, 8, 3, true},
        {"netpbm -planes 4", Writer::Netpbm,
         "convert source.ppm -colors 16 q.ppm && ppmtopcx -planes 4 q.ppm > PIC.PCX", 640, 480, 1, 4, false},
        {"netpbm -planes 3", Writer::Netpbm, "convert source.ppm -colors 8 q.ppm && ppmtopcx -planes 3 q.ppm > PIC.PCX",
         640, 480, 1, 3, false},
        {"netpbm -planes 2", Writer::Netpbm, "convert source.ppm -colors 4 q.ppm && ppmtopcx -planes 2 q.ppm > PIC.PCX",
         640, 480, 1, 2, false},
        {"netpbm -packed, 2 bits", Writer::Netpbm,
         "convert source.ppm -colors 4 q.ppm && ppmtopcx -packed q.ppm > PIC.PCX", 640, 480, 2, 1, false},
        {"Pillow 1", Writer::Pillow, pil + "im.convert('1').save('PIC.PCX')\"", 640, 480, 1, 1, false},
        {"Pillow L", Writer::Pillow, pil + "im.convert('L').save('PIC.PCX')\"", 320, 200, 8, 1, false},
        {"Pillow P", Writer::Pillow, pil + "im.quantize(200).save('PIC.PCX')\"", 320, 200, 8, 1, false},
        {"Pillow RGB", Writer::Pillow, pil + "im.save('PIC.PCX')\"", 320, 200, 8, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteSource(dir / "source.ppm", c.width, c.height);
        // The commands name their files without a folder, so the shell has to change into the
        // test's own folder first.
        ASSERT_EQ(Sh("cd " + dir.path() + " && " + c.make), 0);
        std::string file = ReadHostFile(dir / "PIC.PCX");
        // Bytes 3 and 65 are read next, so a file shorter than the header must stop the test here.
        ASSERT_GE(file.size(), 128u);
        // If a tool picks another layout, the case would no longer test what its name says, so it
        // fails here and not in the pixels.
        ASSERT_EQ(uint8_t(file[3]), c.bits) << "the tool chose another depth";
        ASSERT_EQ(uint8_t(file[65]), c.planes) << "the tool chose other planes";
        ASSERT_EQ(Sh(Decoder(c.writer, dir / "PIC.PCX", dir / "want.png")), 0);
        Image want = ReadPng(dir / "want.png");
        ASSERT_EQ(want.width, c.width);
        ASSERT_EQ(want.height, c.height);

        auto run = RunQel({"--frontend", "headless", "--tmp", dir.path(), "--keys",
                           "{Shot:" + (dir / "shot.png") + "}x", dir / "PIC.PCX"});
        ASSERT_EQ(run.status, 0) << run.err;
        Image shot = ReadPng(dir / "shot.png");
        ASSERT_EQ(shot.width, c.width);
        ASSERT_EQ(shot.height, c.height);
        double difference = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint32_t s = shot.at(x, y), w = Shown(want.at(x, y));
                if (!c.reduced) {
                    // ASSERT stops at the first wrong pixel; EXPECT could print one failure for
                    // each of 307200 pixels.
                    ASSERT_EQ(s, w) << x << "," << y;
                    continue;
                }
                // The channels are unsigned, so without the casts to int a shot darker than the
                // wanted colour would wrap round to a huge difference.
                for (int shift : {16, 8, 0}) difference += std::abs(int(s >> shift & 0xFF) - int(w >> shift & 0xFF));
            }
        if (c.reduced) {
            // The mean is taken over channels, not pixels: for 320 by 200 the sum is divided by
            // 192000, so it may reach 1536000.
            EXPECT_LE(difference / (3.0 * c.width * c.height), 8.0);
        }
    }
}

// What batch conversion reports of each: a picture shown whole is saved, one cut short a
// warning, one that is no PCX failed.
TEST(PcxBatch, EachFileIsReportedForWhatCameOfIt) {
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    std::string sample = ReadHostFile(binary.substr(0, binary.rfind('/') + 1) + "samples/EGA16.PCX");
    ASSERT_GT(sample.size(), 1000u);
    TempDir dir;
    WriteHostFile(dir / "WHOLE.PCX", sample);
    WriteHostFile(dir / "CUT.PCX", sample.substr(0, sample.size() / 2));
    // Four planes by byte 65 of a file of no PCX kind: the plain reader refuses it.
    WriteHostFile(dir / "OTHER.PCX", "OTHER!" + std::string(200, '\x04'));
    // A picture of one plane whose manufacturer byte is 00h is still the plain reader's.
    std::string card = ReadHostFile(binary.substr(0, binary.rfind('/') + 1) + "samples/CARD.PCX");
    ASSERT_GT(card.size(), 128u);
    card[0] = '\0';
    WriteHostFile(dir / "ZERO.PCX", card);
    WriteHostFile(dir / "EMPTY.PCX", std::string());
    ASSERT_EQ(Sh("mkdir " + dir / "out"), 0);
    auto run = RunQel({"--save", "png", "--out", dir / "out", "--report", dir / "r.tsv", dir / "WHOLE.PCX",
                       dir / "CUT.PCX", dir / "OTHER.PCX", dir / "EMPTY.PCX", dir / "ZERO.PCX"});
    std::string report = ReadHostFile(dir / "r.tsv");
    auto line = [&](const std::string& name) {
        size_t at = report.find("\t" + dir / name + "\t");
        if (at == std::string::npos) return std::string();
        size_t start = report.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        return report.substr(start, report.find('\n', at) - start);
    };
    EXPECT_EQ(line("WHOLE.PCX").rfind("saved\t", 0), 0u) << report;
    EXPECT_EQ(line("CUT.PCX").rfind("warning\t", 0), 0u) << report;
    EXPECT_NE(line("CUT.PCX").find("WARNING: File ends early - picture incomplete"), std::string::npos) << report;
    EXPECT_EQ(line("OTHER.PCX").rfind("failed\t", 0), 0u) << report;
    EXPECT_NE(line("OTHER.PCX").find("OTHER.PCX: only 2 colours allowed, Current picture has 16"), std::string::npos)
        << report;
    EXPECT_EQ(line("ZERO.PCX").rfind("saved\t", 0), 0u) << report;
    EXPECT_EQ(line("EMPTY.PCX").rfind("failed\t", 0), 0u) << report;
    EXPECT_NE(line("EMPTY.PCX").find("zero bytes"), std::string::npos) << report;
}

}  // namespace
