// SPDX-License-Identifier: MIT
// Targa files written by netpbm's pamtotga and MSP files written by Pillow (and version-2
// ones built here from the format's description), converted with --save png and compared
// with the tools' own decoding: exact up to the 6-bit DAC where the picture has at most
// 256 colours, close on the mean where they were reduced. Skipped without the tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "saving/output_types.h"
#include "saving/standard_tools.h"
#include "support/qel_run.h"

namespace {

using saving_test::DecodeWith;
using saving_test::Tool;
using saving_test::ToolAvailable;
using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

constexpr int kWidth = 37, kHeight = 23;  // odd: rows padded, a crop a row off shows

// "mono" a PGM of black and white, "grey" a PGM of 200 levels, "few" a PPM of 12
// colours, "photo" a PPM of smooth gradients (more than 256 colours).
void WriteSource(const std::string& path, const std::string& kind) {
    const bool grey = kind == "mono" || kind == "grey";
    std::string pnm =
        std::string(grey ? "P5" : "P6") + "\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (kind == "mono") {
                pnm += char(((x / 3 + y / 2) % 2) ? 255 : 0);
            } else if (kind == "grey") {
                pnm += char((x * kHeight + y) % 200);
            } else if (kind == "few") {
                int i = (x / 4 + y / 3 * 3) % 12;
                pnm += char(i * 21), pnm += char(255 - i * 17), pnm += char((i * 97) % 256);
            } else {
                pnm += char(x * 7), pnm += char(y * 11), pnm += char((x + y) * 4);
            }
        }
    }
    WriteHostFile(path, pnm);
}

// The file as tgatoppm decodes it, made PPM of 8-bit samples (it gives 5-bit ones as they are).
std::optional<Image> DecodedByTgatoppm(const TempDir& dir, const std::string& path) {
    std::string ppm = dir / "tgatoppm.ppm";
    if (std::system(
            ("tgatoppm '" + path + "' 2>/dev/null | pamdepth 255 | ppmtoppm > '" + ppm + "' 2>/dev/null").c_str()) != 0)
        return std::nullopt;
    std::string bytes = ReadHostFile(ppm);
    Image image;
    int maxval = 0, used = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maxval, &used) != 3 || maxval != 255)
        return std::nullopt;
    image.rgb.assign(bytes.begin() + used + 1, bytes.end());
    if (image.rgb.size() != size_t(image.width) * image.height * 3) return std::nullopt;
    return image;
}

// What --save png made of the file against a tool's decoding of it.
void ExpectSame(const Image& ours, const Image& theirs, bool reduced) {
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    long differ = 0, total = 0;
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
        differ += (ours.rgb[i] >> 2) != (theirs.rgb[i] >> 2);
        total += std::abs(int(ours.rgb[i]) - int(theirs.rgb[i]));
    }
    if (reduced) {
        EXPECT_LE(double(total) / double(ours.rgb.size()), 8.0);
    } else {
        EXPECT_EQ(differ, 0);
    }
}

Image Converted(const TempDir& dir, const std::string& file) {
    auto run = RunQel({"--save", "png", "--out", dir.path(), file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return ReadPng(file.substr(0, file.rfind('.')) + ".png");
}

TEST(TgaInterop, PamtotgaFilesConvertToTgatoppmsAndPillowsColours) {
    if (!ToolAvailable(Tool::Netpbm) || std::system("command -v pamtotga tgatoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs netpbm";
    const bool pillow = ToolAvailable(Tool::Pillow);
    struct Case {
        const char* what;
        const char* source;
        const char* options;
        bool pillowReads;  // Pillow takes no grey colour map nor one of 15 bits
        bool reduced;
    } cases[] = {
        {"colour map, run-length", "few", "-cmap", true, false},
        {"colour map, raw", "few", "-cmap -norle", true, false},
        {"colour map of 15 bits", "few", "-cmap16", false, false},
        {"grey colour map", "mono", "-cmap", false, false},
        {"grey colour map, raw", "mono", "-cmap -norle", false, false},
        {"black and white, run-length", "mono", "-mono", true, false},
        {"grey, raw", "grey", "-mono -norle", true, false},
        {"grey of a colour picture", "photo", "-mono", true, false},
        {"true colour, run-length", "photo", "-rgb", true, true},
        {"true colour, raw", "photo", "-rgb -norle", true, true},
        {"true colour of few colours", "few", "-rgb -norle", true, false},
    };
    TempDir dir;
    for (const char* kind : {"mono", "grey", "few", "photo"}) WriteSource(dir / kind, kind);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tga = dir / ("pic" + std::to_string(n++) + ".tga");
        ASSERT_EQ(std::system(
                      ("pamtotga " + std::string(c.options) + " '" + (dir / c.source) + "' > '" + tga + "' 2>/dev/null")
                          .c_str()),
                  0);
        Image ours = Converted(dir, tga);
        auto netpbm = DecodedByTgatoppm(dir, tga);
        ASSERT_TRUE(netpbm.has_value());
        ExpectSame(ours, *netpbm, c.reduced);
        if (pillow && c.pillowReads) {
            auto theirs = DecodeWith(Tool::Pillow, tga);
            ASSERT_TRUE(theirs.has_value());
            ExpectSame(ours, *theirs, c.reduced);
        }
    }
}

// A version-2 file of a 1-bit picture (rows of bytes, a set bit white): each row's code
// repeats a byte seen three times or more and copies the rest; a white row has no code.
std::vector<uint8_t> MspVersion2(int width, int height, const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> file = {'L', 'i', 'n', 'S'};
    auto word = [&](uint32_t v) { file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)); };
    for (int v : {width, height, 1, 1, 1, 1, width, height, 0, 0}) word(uint32_t(v));
    uint16_t sum = 0;
    for (size_t i = 0; i < file.size(); i += 2) sum ^= uint16_t(file[i] | (file[i + 1] << 8));
    word(sum);
    file.resize(32, 0);
    std::vector<std::vector<uint8_t>> codes;
    for (const auto& row : rows) {
        std::vector<uint8_t> code;
        bool white = true;
        for (uint8_t b : row) white = white && b == 0xFF;
        for (size_t at = 0; !white && at < row.size();) {
            size_t same = 1;
            while (at + same < row.size() && row[at + same] == row[at] && same < 255) ++same;
            if (same >= 3) {
                code.insert(code.end(), {0, uint8_t(same), row[at]});
                at += same;
                continue;
            }
            size_t literal = 1;
            while (at + literal < row.size() && literal < 255 &&
                   !(at + literal + 2 < row.size() && row[at + literal] == row[at + literal + 1] &&
                     row[at + literal] == row[at + literal + 2]))
                ++literal;
            code.push_back(uint8_t(literal));
            code.insert(code.end(), row.begin() + long(at), row.begin() + long(at + literal));
            at += literal;
        }
        codes.push_back(code);
    }
    for (const auto& code : codes) word(uint32_t(code.size()));
    for (const auto& code : codes) file.insert(file.end(), code.begin(), code.end());
    return file;
}

TEST(MspInterop, PillowsFilesAndVersionTwoFilesConvertToPillowsPixels) {
    if (!ToolAvailable(Tool::Pillow)) GTEST_SKIP() << "needs Pillow";
    TempDir dir;
    WriteSource(dir / "mono.pgm", "mono");
    // Version 1, written by Pillow.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                           "Image.open(sys.argv[1]).convert('1').save(sys.argv[2], 'MSP')\" '" +
                           (dir / "mono.pgm") + "' '" + (dir / "v1.msp") + "'")
                              .c_str()),
              0);
    ASSERT_EQ(ReadHostFile(dir / "v1.msp").substr(0, 4), "DanM");
    // Version 2: long runs, short ones, literals and white rows.
    const int w = 61, h = 9;
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>((w + 7) / 8, 0xFF));
    for (int y = 0; y < h; ++y) {
        if (y % 4 == 3) continue;  // white
        for (size_t i = 0; i < rows[y].size(); ++i) rows[y][i] = i < size_t(y) ? 0x00 : uint8_t(i * 37 + y * 11);
    }
    WriteHostFile(dir / "v2.msp", MspVersion2(w, h, rows));
    for (const char* name : {"v1.msp", "v2.msp"}) {
        SCOPED_TRACE(name);
        Image ours = Converted(dir, dir / name);
        auto theirs = DecodeWith(Tool::Pillow, dir / name);
        ASSERT_TRUE(theirs.has_value());
        ExpectSame(ours, *theirs, false);
    }
}

// Each converts to every output type, and its listing's panel and a thumbnail are made.
TEST(TgaMspInterop, EveryOutputTypeIsWrittenFromEither) {
    TempDir dir;
    // A 2 x 2 colour-mapped Targa and an 8 x 2 MSP, both whole.
    std::vector<uint8_t> tga = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x20};
    tga.insert(tga.end(), {0, 0, 255, 255, 255, 255, 0, 1, 1, 0});
    WriteHostFile(dir / "pic.tga", tga);
    WriteHostFile(dir / "pic.msp", MspVersion2(8, 2, {{0x0F}, {0xFF}}));
    for (const char* picture : {"pic.tga", "pic.msp"}) {
        for (const OutputTypeRow& type : kOutputTypes) {
            SCOPED_TRACE(std::string(picture) + " as " + type.name);
            TempDir out;
            auto run = RunQel({"--save", type.name, "--out", out.path(), dir / picture});
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(testing_support::HostFolderNames(out.path()).size(), 1u);
        }
        auto thumbnail = RunQel({"--thumbnail", "64", dir / picture, dir / "thumb.png"});
        EXPECT_EQ(thumbnail.status, 0) << thumbnail.err;
        EXPECT_GT(ReadPng(dir / "thumb.png").width, 0);
    }
}

}  // namespace
