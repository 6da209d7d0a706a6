// SPDX-License-Identifier: MIT
// DCX pages: ImageMagick's, each compared with the tools' decoding of it; the page asked
// for in a view, a batch and a thumbnail; every page's result named; cut and bad files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "loading/dcx_reader.h"
#include "loading/icon_fixture.h"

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

// ImageMagick's pages, each converted and compared with ImageMagick's reading of that
// page: a palette page, a true-colour one and a two-colour one (which ImageMagick writes
// with its bits the other way round from netpbm, Pillow and the PCX reader: that page
// is compared with pcxtoppm's reading of it).
TEST(DcxInterop, EveryPageOfImageMagicksDcxAsTheToolsDecodeIt) {
    if (!HaveTools()) GTEST_SKIP() << "needs ImageMagick and netpbm";
    TempDir dir;
    WritePam(dir / "a.pam", "many", 64, 40);
    WritePam(dir / "b.pam", "photo", 100, 70);
    WritePam(dir / "c.pam", "mono", 30, 21);
    ASSERT_EQ(Sh("cd " + dir.path() +
                 " && convert pam:a.pam -alpha off -type Palette a.png && convert pam:b.pam -alpha off b.png && "
                 "convert pam:c.pam -alpha off -monochrome c.png && convert a.png b.png c.png DCX:scan.dcx"),
              0);
    std::string file = ReadHostFile(dir / "scan.dcx");
    std::vector<uint32_t> offsets =
        DcxPageOffsets(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    ASSERT_EQ(offsets.size(), 3u);
    WriteHostFile(dir / "page3.pcx", file.substr(offsets[2]));
    ASSERT_EQ(Sh("cd " + dir.path() + " && convert 'scan.dcx[0]' PNG24:want-1.png && convert 'scan.dcx[1]' " +
                 "PNG24:want-2.png && pcxtoppm page3.pcx | pnmtopng > want-3.png"),
              0);
    auto run = RunQel({"--save", "png", "--all-pages", "--out", dir / "out", dir / "scan.dcx"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, dir / "out/scan-1.png\n" + dir / "out/scan-2.png\n" + dir / "out/scan-3.png\n");
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        Image shown = ReadPng(dir / ("out/scan-" + std::to_string(page) + ".png"));
        Image theirs = ReadPng(dir / ("want-" + std::to_string(page) + ".png"));
        ASSERT_EQ(shown.width, theirs.width);
        ASSERT_EQ(shown.height, theirs.height);
        long differ = 0, total = 0;
        for (size_t i = 0; i < shown.rgb.size(); ++i) {
            differ += (shown.rgb[i] >> 2) != (theirs.rgb[i] >> 2);
            total += std::abs(int(shown.rgb[i]) - int(theirs.rgb[i]));
        }
        if (page == 2) {
            EXPECT_LE(double(total) / double(shown.rgb.size()), 8.0);
        } else {
            EXPECT_EQ(differ, 0);
        }
    }
}

// Three pages of 64 x 40 written by hand, each of one colour: colours 10 and 200 of a
// palette of red to blue, then a plain page of one plane of one bit, white.
std::vector<std::string> Pages() {
    auto page = [](uint8_t bits, uint8_t fill) {
        const int lineBytes = bits == 8 ? 64 : 8;
        std::string pcx(128, '\0');
        pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = char(bits);
        pcx[8] = 63, pcx[10] = 39;
        pcx[65] = 1;
        pcx[66] = char(lineBytes);
        pcx[16 + 3] = pcx[16 + 4] = pcx[16 + 5] = char(0xFF);  // colour 1 white
        for (int row = 0; row < 40; ++row) {
            for (int left = lineBytes; left > 0; left -= std::min(left, 63)) {
                pcx += char(0xC0 | std::min(left, 63)), pcx += char(fill);
            }
        }
        if (bits == 8) {
            pcx += char(0x0C);
            for (int i = 0; i < 256; ++i) pcx += char(i), pcx += char(0), pcx += char(255 - i);
        }
        return pcx;
    };
    return {page(8, 10), page(8, 200), page(1, 0xFF)};
}

// The pages in a DCX file, the second first in the file: the table need not be in order.
std::string PagedFile() {
    std::vector<std::string> pages = Pages();
    std::string table(4 + 4 * 4, '\0');
    const uint32_t mark = 0x3ADE68B1, first = uint32_t(table.size());
    const uint32_t at[3] = {first + uint32_t(pages[1].size()), first,
                            first + uint32_t(pages[1].size() + pages[0].size())};
    for (int k = 0; k < 4; ++k) table[k] = char(mark >> (8 * k));
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 4; ++k) table[4 + 4 * p + k] = char(at[p] >> (8 * k));
    return table + pages[1] + pages[0] + pages[2];
}

TEST(DcxReader, ThePageAskedForInAViewABatchAndAThumbnail) {
    TempDir dir;
    WriteHostFile(dir / "PAGES.DCX", PagedFile());
    // The colour of the page: 10 and 200 of a red-to-blue ramp, and the white of one bit.
    struct Case {
        int page;
        uint32_t colour;
    } cases[] = {{1, 0x0A00F5}, {2, 0xC80037}, {3, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string n = std::to_string(c.page);
        auto view = RunQel(
            {"--frontend", "headless", "--page", n, "--keys", "{Shot:" + (dir / "shot.png") + "}x", dir / "PAGES.DCX"});
        ASSERT_EQ(view.status, 0) << view.err;
        Image shot = ReadPng(dir / "shot.png");
        EXPECT_EQ(shot.at(shot.width / 2, shot.height / 2) & 0xFCFCFC, c.colour & 0xFCFCFC);
        auto batch = RunQel({"--save", "png", "--page", n, "--out", dir / n, dir / "PAGES.DCX"});
        ASSERT_EQ(batch.status, 0) << batch.err;
        Image saved = ReadPng(dir / (n + "/PAGES.png"));
        EXPECT_EQ(saved.width, 64);
        EXPECT_EQ(saved.at(3, 2) & 0xFCFCFC, c.colour & 0xFCFCFC);
        auto thumbnail = RunQel({"--thumbnail", "64", "--page", n, dir / "PAGES.DCX", dir / "thumb.png"});
        ASSERT_EQ(thumbnail.status, 0) << thumbnail.err;
        Image thumb = ReadPng(dir / "thumb.png");
        EXPECT_EQ(thumb.at(thumb.width / 2, thumb.height / 2) & 0xFCFCFC, c.colour & 0xFCFCFC);
    }
    // A page beyond the table is refused by name in a view and a batch.
    auto view = RunQel({"--frontend", "headless", "--page", "4", "--keys", "x", dir / "PAGES.DCX"});
    EXPECT_EQ(view.status, 1);
    EXPECT_NE(view.err.find("PAGES.DCX: no page 4 - the file has 3 pages"), std::string::npos) << view.err;
    auto batch = RunQel({"--save", "png", "--page", "4", "--out", dir / "none", dir / "PAGES.DCX"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.err.find("no page 4"), std::string::npos) << batch.err;
    for (const char* bad : {"0", "1024", "x", "-1"}) {
        auto refused = RunQel({"--frontend", "headless", "--page", bad, "--keys", "x", dir / "PAGES.DCX"});
        EXPECT_EQ(refused.status, 2) << bad;
    }
}

// --all-pages names every page's result for every output type; other files keep their
// names; --page does not go with it.
TEST(DcxReader, AllPagesNameEachPagesResult) {
    TempDir dir;
    WriteHostFile(dir / "pages.dcx", PagedFile());
    WriteHostFile(dir / "longname.dcx", PagedFile());
    WriteHostFile(dir / "plain.pcx", Pages()[2]);
    auto png = RunQel({"--save", "png", "--all-pages", "--out", dir / "png", dir / "pages.dcx", dir / "plain.pcx"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(testing_support::HostFolderNames(dir / "png"),
              (std::vector<std::string>{"pages-1.png", "pages-2.png", "pages-3.png", "plain.png"}));
    auto bmp = RunQel({"--save", "bmp", "--all-pages", "--out", dir / "bmp", dir / "pages.dcx", dir / "longname.dcx"});
    ASSERT_EQ(bmp.status, 0) << bmp.err;
    EXPECT_EQ(testing_support::HostFolderNames(dir / "bmp"),
              (std::vector<std::string>{"longname-1.bmp", "longname-2.bmp", "longname-3.bmp", "pages-1.bmp",
                                        "pages-2.bmp", "pages-3.bmp"}));
    auto both = RunQel({"--save", "png", "--all-pages", "--page", "2", dir / "pages.dcx"});
    EXPECT_EQ(both.status, 2);
}

// A file cut short shows what it holds with the warning; one cut before its picture, or
// hostile, says why and shows nothing (status 1), in a view and in batch.
TEST(DcxReader, CutAndBadFilesSayWhy) {
    TempDir dir;
    std::string dcx = PagedFile();
    WriteHostFile(dir / "CUT.DCX", dcx.substr(0, 20 + Pages()[1].size() + 128 + 10));  // in page 1's rows
    WriteHostFile(dir / "EMPTY.DCX", std::string("\xb1\x68\xde\x3a\0\0\0\0", 8));
    WriteHostFile(dir / "NOTPCX.DCX", std::string("\xb1\x68\xde\x3a\x0c\0\0\0\0\0\0\0", 12) + std::string(200, 'x'));
    struct Case {
        const char* file;
        int status;
        const char* says;
    } cases[] = {
        {"CUT.DCX", 0, ""},
        {"EMPTY.DCX", 1, "EMPTY.DCX: no pages in the file"},
        {"NOTPCX.DCX", 1, "NOTPCX.DCX: page 1 is not a PCX picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto view = RunQel({"--frontend", "headless", "--keys", "{Text:" + (dir / "text.txt") + "}x", dir / c.file});
        EXPECT_EQ(view.status, c.status) << view.err;
        EXPECT_NE(view.err.find(c.says), std::string::npos) << view.err;
        auto batch = RunQel({"--save", "png", "--out", dir / "out", dir / c.file});
        EXPECT_EQ(batch.status, c.status) << batch.err;
        if (c.status == 0) {
            EXPECT_NE(batch.err.find("File ends early - picture incomplete"), std::string::npos) << batch.err;
        }
    }
}

}  // namespace
