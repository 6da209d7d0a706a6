// SPDX-License-Identifier: MIT
// Icons and cursors: the files netpbm and ImageMagick write, converted with --save png
// and compared with winicontopam's decoding composed over black; the picture chosen of
// several; a 24-bit one made from the format's description; cut files and the hostile
// icons of gdk-pixbuf's tests.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "loading/icon_fixture.h"
#include "loading/ico_reader.h"

namespace {

using icon_test::ExpectSavedAsDecoded;
using icon_test::HaveTools;
using icon_test::Sh;
using icon_test::WritePam;
using testing_support::HostFileExists;
using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

TEST(IcoInterop, IconsOfTheStandardToolsShowAsWinicontopamDecodesThemOverBlack) {
    if (!HaveTools()) GTEST_SKIP() << "needs ImageMagick and netpbm";
    struct Case {
        const char* what;
        const char* kind;
        std::string make;  // SRC.pam to PIC.ICO
        int bits;          // of the picture inside, as the tool wrote it; 0: PNG inside
        bool reduced;
    } cases[] = {
        {"pamtowinicon 1 bit", "mono", "pamtowinicon SRC.pam > PIC.ICO", 1, false},
        {"pamtowinicon 4 bits", "few", "pamtowinicon SRC.pam > PIC.ICO", 4, false},
        {"pamtowinicon 4 bits, masked", "mask", "pamtowinicon SRC.pam > PIC.ICO", 4, false},
        {"pamtowinicon 8 bits", "many", "pamtowinicon SRC.pam > PIC.ICO", 8, false},
        {"pamtowinicon 32 bits", "photo", "pamtowinicon SRC.pam > PIC.ICO", 32, true},
        {"pamtowinicon 32 bits, alpha", "alpha", "pamtowinicon SRC.pam > PIC.ICO", 32, true},
        {"pamtowinicon PNG", "alpha", "pamtowinicon -pngthreshold 1 SRC.pam > PIC.ICO", 0, true},
        {"pamtowinicon PNG, masked", "mask", "pamtowinicon -pngthreshold 1 SRC.pam > PIC.ICO", 0, false},
        {"ImageMagick 32 bits, masked", "mask", "convert pam:SRC.pam ICO:PIC.ICO", 32, false},
        {"ImageMagick 1 bit", "mono", "convert pam:SRC.pam -alpha off -type Palette ICO:PIC.ICO", 1, false},
        {"ImageMagick 8 bits", "many", "convert pam:SRC.pam -alpha off -type Palette ICO:PIC.ICO", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WritePam(dir / "SRC.pam", c.kind, 32, 32);
        ASSERT_EQ(Sh("cd " + dir.path() + " && " + c.make), 0);
        std::string file = ReadHostFile(dir / "PIC.ICO");
        std::vector<IconPicture> pictures =
            IconPictures(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0].png, c.bits == 0);
        if (c.bits != 0) {
            EXPECT_EQ(pictures[0].bits, c.bits) << "the tool chose another depth";
        }
        ASSERT_EQ(Sh("winicontopam " + dir / "PIC.ICO" +
                     " | convert pam:- -background black -flatten PNG24:" + dir / "want.png"),
                  0);
        ExpectSavedAsDecoded(dir, dir / "PIC.ICO", dir / "want.png", c.reduced);
    }
}

// A masked icon of a palette lies on black: the screen around it too, whatever its
// palette's first colour.
TEST(IcoReader, AMaskedIconLiesOnBlack) {
    if (!HaveTools()) GTEST_SKIP() << "needs ImageMagick and netpbm";
    TempDir dir;
    WritePam(dir / "SRC.pam", "mask", 32, 32);
    ASSERT_EQ(Sh("cd " + dir.path() + " && pamtowinicon SRC.pam > PIC.ICO"), 0);
    auto run = RunQel({"--frontend", "headless", "--keys", "{Shot:" + (dir / "shot.png") + "}x", dir / "PIC.ICO"});
    ASSERT_EQ(run.status, 0) << run.err;
    Image shot = ReadPng(dir / "shot.png");
    EXPECT_EQ(shot.at(0, 0), 0u);
    EXPECT_EQ(shot.at(shot.width / 2 - 15, shot.height / 2 - 15), 0u);  // hidden by the mask
    EXPECT_NE(shot.at(shot.width / 2, shot.height / 2), 0u);
}

// No tool writes 24 bits: an icon made from a BMP's own information header and rows,
// with the height doubled and an AND mask after the rows; a cursor of it has the same
// picture, and the pixels the mask hides are black.
TEST(IcoInterop, ATwentyFourBitIconAndCursorFromTheFormatsDescription) {
    if (!HaveTools()) GTEST_SKIP() << "needs ImageMagick and netpbm";
    TempDir dir;
    WritePam(dir / "SRC.pam", "mask", 20, 12);
    ASSERT_EQ(Sh("cd " + dir.path() + " && pamtopnm SRC.pam | ppmtobmp -bpp 24 > SRC.bmp"), 0);
    std::string bmp = ReadHostFile(dir / "SRC.bmp");
    std::string dib = bmp.substr(14);
    ASSERT_EQ(uint8_t(dib[14]), 24);
    dib[8] = char(24);  // the height of the rows and the mask
    // The mask: rows of 32 bits, bottom row first; the pixels outside the disc hidden.
    for (int y = 11; y >= 0; --y) {
        uint32_t bits = 0;
        for (int x = 0; x < 20; ++x) {
            if (std::hypot(x - 10.0, y - 6.0) >= 20 / 3.0) bits |= 0x80000000u >> x;
        }
        for (int k = 3; k >= 0; --k) dib += char(bits >> (8 * k));
    }
    for (int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "icon" : "cursor");
        std::string icon = {0, 0, char(type), 0, 1, 0};
        std::string entry(16, '\0');
        entry[0] = 20, entry[1] = 12;
        for (int k = 0; k < 4; ++k) entry[8 + k] = char(dib.size() >> (8 * k)), entry[12 + k] = char(22 >> (8 * k));
        std::string name = type == 1 ? "PIC.ICO" : "PIC.CUR";
        WriteHostFile(dir / name, icon + entry + dib);
        ASSERT_EQ(Sh("convert pam:" + dir / "SRC.pam" + " -background black -flatten PNG24:" + dir / "want.png"), 0);
        ExpectSavedAsDecoded(dir, dir / name, dir / "want.png", false);
        EXPECT_EQ(ReadPng(dir / "out/PIC.png").at(0, 0), 0u);
    }
}

// The picture shown is the one of the most colours, of those the largest, whatever the
// directory's order; batch converts that one.
TEST(IcoReader, ShowsTheLargestOfTheMostColours) {
    if (!HaveTools()) GTEST_SKIP() << "needs ImageMagick and netpbm";
    TempDir dir;
    WritePam(dir / "a.pam", "few", 48, 48);    // 4 bits, the largest
    WritePam(dir / "b.pam", "photo", 16, 16);  // 32 bits
    WritePam(dir / "c.pam", "photo", 24, 24);  // 32 bits, larger: this one
    WritePam(dir / "d.pam", "mono", 32, 32);
    ASSERT_EQ(Sh("cd " + dir.path() + " && cat a.pam b.pam c.pam d.pam | pamtowinicon > PIC.ICO"), 0);
    std::string file = ReadHostFile(dir / "PIC.ICO");
    std::vector<IconPicture> pictures =
        IconPictures(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    ASSERT_EQ(pictures.size(), 4u);
    const int bits[4] = {4, 32, 32, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pictures[i].bits, bits[i]) << i;
    EXPECT_EQ(ChosenIconPicture(pictures), 2u);
    ASSERT_EQ(Sh("winicontopam -image=2 " + dir / "PIC.ICO" +
                 " | convert pam:- -background black -flatten PNG24:" + dir / "want.png"),
              0);
    ExpectSavedAsDecoded(dir, dir / "PIC.ICO", dir / "want.png", true);
}

// A cut icon shows the rows it holds, with the warning; gdk-pixbuf's icons that broke
// its loader each say why and show nothing (status 1), in a view, in batch and in the
// browser.
TEST(IcoReader, CutAndHostileIconsSayWhy) {
    TempDir dir;
    if (HaveTools()) {
        WritePam(dir / "SRC.pam", "few", 32, 32);
        ASSERT_EQ(Sh("cd " + dir.path() + " && pamtowinicon SRC.pam > WHOLE.ICO"), 0);
        std::string whole = ReadHostFile(dir / "WHOLE.ICO");
        WriteHostFile(dir / "CUT.ICO", whole.substr(0, whole.size() - 300));
        auto view = RunQel({"--frontend", "headless", "--keys", "x", dir / "CUT.ICO"});
        EXPECT_EQ(view.status, 0) << view.err;
        auto batch = RunQel({"--save", "png", "--out", dir / "out", dir / "CUT.ICO"});
        EXPECT_EQ(batch.status, 0) << batch.err;
        EXPECT_NE(batch.err.find("File ends early - picture incomplete"), std::string::npos) << batch.err;
    }

    // gdk-pixbuf's icons that broke its loader, and two it shows.
    const std::string images = "/usr/libexec/installed-tests/gdk-pixbuf/test-images/";
    if (!HostFileExists(images + "fail/invalid.1.ico")) GTEST_SKIP() << "needs gdk-pixbuf-tests";
    struct Hostile {
        const char* file;
        int status;
        const char* says;
    } hostile[] = {
        {"fail/bug778204.ico", 1, "file ends early - no picture in it"},
        {"fail/bug779012.ico", 1, "file ends early - no picture in it"},
        {"fail/invalid.1.ico", 1, "compression 56832 not supported"},
        {"fail/invalid.3.ico", 1, "not an ICO file"},
        {"randomly-modified/bad-header.ico", 1, "file ends early - no picture in it"},
        {"randomly-modified/bug776040.ico", 1, "file ends early - no picture in it"},
        {"randomly-modified/crash.ico", 1, "picture size 2 X 268435457 is beyond"},
        {"randomly-modified/invalid.2.ico", 1, "picture size 233 X 4587536 is beyond"},
        {"reftests/squares.ico", 0, ""},
        {"reftests/bug785447.ico", 0, ""},
    };
    mkdir((dir / "hostile").c_str(), 0755);
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.file);
        std::string name = std::string(h.file).substr(std::string(h.file).find('/') + 1);
        WriteHostFile(dir / ("hostile/" + name), ReadHostFile(images + h.file));
        auto view = RunQel({"--frontend", "headless", "--keys", "x", dir / ("hostile/" + name)});
        EXPECT_EQ(view.status, h.status) << view.err;
        EXPECT_NE(view.err.find(h.says), std::string::npos) << view.err;
        auto batch = RunQel({"--save", "png", "--out", dir / "out", dir / ("hostile/" + name)});
        EXPECT_EQ(batch.status, h.status) << batch.err;
        EXPECT_NE(batch.err.find(h.says), std::string::npos) << batch.err;
    }
    // The browser opens each in turn, and goes on.
    std::string keys = "{Home}";
    for (size_t i = 0; i < std::size(hostile); ++i) keys += "{Enter}{Text:" + (dir / "list.txt") + "} {Down}";
    auto browse = RunQel({"--frontend", "headless", "--keys", keys + "{Esc}", dir / "hostile/"});
    EXPECT_EQ(browse.status, 0) << browse.err;
}

}  // namespace
