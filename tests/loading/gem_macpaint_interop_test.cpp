// SPDX-License-Identifier: MIT
// GEM IMG and MacPaint files written by netpbm (pbmtogem, pbmtomacp), converted with
// --save png and compared pixel by pixel with netpbm's own decoding (gemtopnm, macptopbm)
// at the size the picture is shown; a shrunk picture's pixel is its cell's centre.
// Skipped without netpbm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

using testing_support::Sh;

// Rings and a diagonal: edges in every direction, runs of every length.
void WritePbm(const std::string& path, int width, int height) {
    std::string pbm = "P1\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double cx = x / double(width) - 0.45, cy = y / double(height) - 0.55;
            bool ink = std::sin(std::hypot(cx, cy) * 60) > 0.2 || x == y || (x / 16 + y / 16) % 7 == 0;
            pbm += ink ? '1' : '0';
        }
        pbm += '\n';
    }
    WriteHostFile(path, pbm);
}

// The MacBinary header in front of a file, as a Mac's file carries it off its own disk.
std::string WithMacBinary(const std::string& file) {
    std::string header(128, '\0');
    header[1] = 5;
    header.replace(2, 5, "Rings");
    header.replace(65, 8, "PNTGMPNT");
    for (int i = 0; i < 4; ++i) header[size_t(83 + i)] = char(file.size() >> (24 - 8 * i) & 0xFF);
    return header + file;
}

struct Case {
    std::string what;
    std::string make;    // from source.pbm to the picture, in the test's folder
    std::string name;    // the picture's
    std::string decode;  // netpbm's decoding of it to want.png
    int width, height;   // of the source, for pbmtogem; 0: as the tool makes it
    int shownWidth, shownHeight;
};

TEST(GemMacPaintInterop, NetpbmsFilesShowAsNetpbmDecodesThem) {
    if (Sh("command -v pbmtogem && command -v gemtopnm && command -v pbmtomacp && command -v macptopbm && "
           "command -v pnmtopng") != 0) {
        GTEST_SKIP() << "needs netpbm";
    }
    const Case cases[] = {
        {"pbmtogem, odd width", "pbmtogem source.pbm > PIC.IMG", "PIC.IMG", "gemtopnm PIC.IMG", 333, 217, 333, 217},
        {"pbmtogem, the whole screen", "pbmtogem source.pbm > PIC.IMG", "PIC.IMG", "gemtopnm PIC.IMG", 640, 480, 640,
         480},
        {"pbmtogem, larger than the screen", "pbmtogem source.pbm > PIC.IMG", "PIC.IMG", "gemtopnm PIC.IMG", 801, 601,
         640, 480},
        {"pbmtomacp", "pbmtomacp source.pbm > PIC.MAC", "PIC.MAC", "macptopbm PIC.MAC", 500, 650, 384, 480},
        {"pbmtomacp, the whole page", "pbmtomacp source.pbm > PIC.MAC", "PIC.MAC", "macptopbm PIC.MAC", 576, 720, 384,
         480},
        {"pbmtomacp with a MacBinary header", "pbmtomacp source.pbm > PLAIN.MAC", "PIC.MAC", "macptopbm PIC.MAC", 576,
         720, 384, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WritePbm(dir / "source.pbm", c.width, c.height);
        ASSERT_EQ(Sh("cd " + dir.path() + " && " + c.make), 0);
        if (c.what.find("MacBinary") != std::string::npos) {
            WriteHostFile(dir / "PIC.MAC", WithMacBinary(ReadHostFile(dir / "PLAIN.MAC")));
        }
        ASSERT_EQ(Sh("cd " + dir.path() + " && " + c.decode + " | pnmtopng > want.png"), 0);
        Image want = ReadPng(dir / "want.png");
        ASSERT_GT(want.width, 0);

        auto run = RunQel({"--save", "png", "--out", dir.path(), dir / c.name});
        ASSERT_EQ(run.status, 0) << run.err;
        Image shown = ReadPng(dir / "PIC.png");
        ASSERT_EQ(shown.width, c.shownWidth);
        ASSERT_EQ(shown.height, c.shownHeight);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                int sx = int(int64_t(2 * x + 1) * want.width / (2 * shown.width));
                int sy = int(int64_t(2 * y + 1) * want.height / (2 * shown.height));
                ASSERT_EQ(shown.at(x, y), want.at(sx, sy)) << x << "," << y;
            }
    }
}

// Everywhere else a picture goes: a thumbnail of each, none of a disk image named .IMG.
TEST(GemMacPaintInterop, ThumbnailsOfBothAndNoneOfADiskImage) {
    if (Sh("command -v pbmtogem && command -v pbmtomacp") != 0) GTEST_SKIP() << "needs netpbm";
    TempDir dir;
    WritePbm(dir / "source.pbm", 400, 300);
    ASSERT_EQ(Sh("cd " + dir.path() + " && pbmtogem source.pbm > PIC.IMG && pbmtomacp source.pbm > PIC.MAC"), 0);
    for (const char* name : {"PIC.IMG", "PIC.MAC"}) {
        SCOPED_TRACE(name);
        auto run = RunQel({"--thumbnail", "128", dir / name, dir / "thumb.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        Image thumb = ReadPng(dir / "thumb.png");
        EXPECT_EQ(std::max(thumb.width, thumb.height), 128);
        std::remove((dir / "thumb.png").c_str());
    }
    std::string disk(64 * 1024, '\0');
    disk.replace(0, 3, "\xEB\x3C\x90");
    WriteHostFile(dir / "disk.img", disk);
    auto run = RunQel({"--thumbnail", "128", dir / "disk.img", dir / "thumb.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a GEM IMG file"), std::string::npos) << run.err;
    EXPECT_FALSE(std::ifstream(dir / "thumb.png").good());
}

}  // namespace
