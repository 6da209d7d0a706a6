// SPDX-License-Identifier: MIT
// What a view ends with: status 1 and a line naming each picture it was given and did
// not show; a picture shown in part with a warning was shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/drive_run.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::Mode13Image;
using testing_support::RunQel;
using testing_support::WriteHostFile;

std::string Le(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
}

// A plain 8-bit BMP of 8 x 8 whose last rows are cut off.
std::string CutBmp() {
    std::string header = "BM" + Le(0, 4) + Le(0, 4) + Le(54 + 1024, 4) + Le(40, 4) + Le(8, 4) + Le(8, 4) + Le(1, 2) +
                         Le(8, 2) + std::string(24, '\0');
    return header + std::string(1024, '\x20') + std::string(8 * 5, '\x01');
}

// A PNG of 60000 x 60000 pixels: its header, a few bytes of pixels, its end.
std::string HugePng() {
    const std::string be("\x00\x00\xEA\x60", 4);  // 60000, most significant byte first
    return std::string("\x89PNG\r\n\x1A\n", 8) + std::string("\0\0\0\x0DIHDR", 8) + be + be +
           std::string("\x08\x02\0\0\0", 5) + "\x0F\xB0\xE2\x15" +
           std::string("\x00\x00\x00\x0B\x49\x44\x41\x54\x78\x9C\x63\x60\x80\x00\x00\x00\x08\x00\x01\xB7\x58\x73\x95",
                       23) +
           std::string("\0\0\0\0IEND", 8) + "\xAE\x42\x60\x82";
}

class ViewOutcomes : public testing_support::DriveRun {};

TEST_F(ViewOutcomes, EachPictureNotShownIsNamedAndFailsTheRun) {
    std::string junk;
    for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 7919 + 13) % 251);
    WriteHostFile(dir / "JUNK.BMP", junk);
    WriteHostFile(dir / "HUGE.PNG", HugePng());
    WriteHostFile(dir / "NONE.RGB", Le(0, 2) + Le(0, 2) + "abc");
    WriteHostFile(dir / "CUT.BMP", CutBmp());
    WriteHostFile(dir / "GOOD.V13", Mode13Image(4));
    struct Case {
        std::vector<std::string> names;
        int status;
        std::string err;
    } cases[] = {
        {{"JUNK.BMP"}, 1, "qel: JUNK.BMP: not a BMP file\n"},
        {{"NOSUCH.PCX"}, 1, "qel: NOSUCH.PCX: cannot be read (file not found)\n"},
        {{"HUGE.PNG"}, 1, "qel: HUGE.PNG: picture size 60000 X 60000 is beyond 268435456 pixels\n"},
        {{"NONE.RGB"}, 1, "qel: NONE.RGB: picture size 0 X 0 holds no pixels\n"},
        {{"CUT.BMP"}, 0, ""},  // a WARNING: shown as far as the file allowed
        {{"GOOD.V13"}, 0, ""},
        {{"GOOD.V13", "JUNK.BMP", "CUT.BMP", "NOSUCH.BMP"},
         1,
         "qel: JUNK.BMP: not a BMP file\nqel: NOSUCH.BMP: cannot be read (file not found)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0] + (c.names.size() > 1 ? " and more" : ""));
        std::vector<std::string> args = {"--frontend", "headless", "--tmp", dir / "tmp", "--keys", "    "};
        args.insert(args.end(), c.names.begin(), c.names.end());
        auto run = RunQel(args, dir.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

// --type reads every picture as that type whatever its name, in a view, a batch and a
// thumbnail; a type that is none is a bad command line.
TEST_F(ViewOutcomes, ATypeGivenReadsEveryPictureAsIt) {
    WriteHostFile(dir / "PICTURE.DAT", Mode13Image(4));
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--frontend", "headless", "--tmp", dir / "tmp", "--keys", " ", "PICTURE.DAT"}, 1},
        {{"--frontend", "headless", "--tmp", dir / "tmp", "--keys", " ", "--type", "v13", "PICTURE.DAT"}, 0},
        {{"--frontend", "headless", "--tmp", dir / "tmp", "--keys", " ", "--type=.V13", "PICTURE.DAT"}, 0},
        {{"--save", "png", "--type", "v13", "--out", dir / "out", "PICTURE.DAT"}, 0},
        {{"--thumbnail", "64", "--type", "v13", "PICTURE.DAT", dir / "thumb.png"}, 0},
        {{"--frontend", "headless", "--type", "xyz", "PICTURE.DAT"}, 2},
        {{"--save", "png", "--type", "xyz", "PICTURE.DAT"}, 2},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        auto run = RunQel(c.args, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 2) {
            EXPECT_NE(run.err.find("--type takes a picture type (v00, v01"), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(testing_support::ReadPng(dir / "out/PICTURE.png").width, 320);
    EXPECT_EQ(testing_support::ReadPng(dir / "thumb.png").width, 64);
}

}  // namespace
