// SPDX-License-Identifier: MIT
// Pictures too large to hold whole, shrunk as they are decoded: a camera photo and a
// 100-megapixel PNG, and the largest PNG decoded whole, through the binary in a view,
// both conversions and a thumbnail, each run's own high-water mark of memory under its
// bound; and the pictures just large enough
// to be shrunk on load shown exactly as the same pixels are shown from a BMP, which the
// readers take whole.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "loading/modern_fixture.h"
#include "support/qel_run.h"

namespace {

using testing_support::ExecQel;
using testing_support::ReadPng;
using testing_support::TempDir;

// The RGB pixels of one row, written into row (3 bytes a pixel).
using RowMaker = std::function<void(int y, uint8_t* row)>;

void WriteJpegFile(const std::string& path, int width, int height, const RowMaker& make) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        make(static_cast<int>(cinfo.next_scanline), row.data());
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&cinfo, &rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

// RGB, or with a palette the rows' first bytes as indices into it.
void WritePngFile(const std::string& path, int width, int height, const RowMaker& make,
                  const std::vector<png_color>& palette = {}, bool interlaced = false) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    int passes = png_set_interlace_handling(png);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3), indices(static_cast<size_t>(width));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            make(y, rgb.data());
            if (palette.empty()) {
                png_write_row(png, rgb.data());
            } else {
                for (size_t x = 0; x < indices.size(); ++x) indices[x] = rgb[3 * x];
                png_write_row(png, indices.data());
            }
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// 16-bit RGBA noise, stored: the largest file of the largest picture decoded whole.
void WriteNoisePng16(const std::string& path, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_compression_level(png, 0);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 8);
    uint32_t state = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (uint8_t& b : row) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            b = static_cast<uint8_t>(state >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A 24-bit BMP of the same rows, bottom row first.
void WriteBmpFile(const std::string& path, int width, int height, const RowMaker& make) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t size = 54 + rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> header(54, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (size_t k = 0; k < 4; ++k) header[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    header[0] = 'B', header[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1, header[28] = 24;
    put32(34, rowBytes * static_cast<uint32_t>(height));
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(header.data(), 1, header.size(), file);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3), bgr(rowBytes, 0);
    for (int y = height - 1; y >= 0; --y) {
        make(y, rgb.data());
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            bgr[3 * x] = rgb[3 * x + 2], bgr[3 * x + 1] = rgb[3 * x + 1], bgr[3 * x + 2] = rgb[3 * x];
        }
        std::fwrite(bgr.data(), 1, bgr.size(), file);
    }
    std::fclose(file);
}

// Smooth colour everywhere, so that every cell of a shrink differs: far more than 256
// colours.
void Photo(int width, int height, int y, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(x * 255 / width);
        row[3 * x + 1] = static_cast<uint8_t>(y * 255 / height);
        row[3 * x + 2] = static_cast<uint8_t>(((x / 7) ^ (y / 5)) & 0xFF);
    }
}

// Blocks of few colours: the red component is also the index into a palette of grey-red.
void Blocks(int colours, int y, int width, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        const auto c = static_cast<uint8_t>((x / 97 + y / 89) % colours);
        row[3 * x] = c, row[3 * x + 1] = static_cast<uint8_t>(c * 255 / colours), row[3 * x + 2] = 40;
    }
}

struct Measured {
    int status = -1;
    long peakKilobytes = 0;
};

// The run's exit status and its own peak resident memory. The child is forked from this
// small test process and exec'ed at once, so the figure bounds the binary's from above.
Measured RunMeasured(const std::vector<std::string>& args) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stdout);
        ExecQel(args);
    }
    Measured m;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m.peakKilobytes = usage.ru_maxrss;
    }
    return m;
}

constexpr long kPeakKilobytes = 64 * 1024;

// A view (its screen taken), both conversions and a thumbnail of the picture, each within
// the bound; the thumbnail keeps the picture's shape and more than one colour.
void ShownConvertedAndThumbnailed(const TempDir& dir, const std::string& name, int width, int height) {
    const std::string picture = dir / name;
    struct Run {
        std::string what;
        std::vector<std::string> args;
    };
    const std::vector<Run> runs = {
        {"view", {"--frontend", "headless", "--keys", "{Shot:" + (dir / "shot.png") + "}x", picture}},
        {"png", {"--save", "png", "-j", "1", "--out", dir / "out", picture}},
        {"bmp", {"--save", "bmp", "-j", "1", "--out", dir / "out", picture}},
        {"thumbnail", {"--thumbnail", "256", picture, dir / "thumb.png"}},
    };
    for (const Run& run : runs) {
        const Measured m = RunMeasured(run.args);
        EXPECT_EQ(m.status, 0) << name << " " << run.what;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers' shadow memory is no measure
        EXPECT_LT(m.peakKilobytes, kPeakKilobytes) << name << " " << run.what;
#endif
        std::printf("%s %s: %ld KB at most\n", name.c_str(), run.what.c_str(), m.peakKilobytes);
    }
    const std::string stem = name.substr(0, name.rfind('.'));
    EXPECT_TRUE(testing_support::HostFileExists(dir / ("out/" + stem + ".png"))) << name;
    EXPECT_TRUE(testing_support::HostFileExists(dir / ("out/" + stem + ".bmp"))) << name;
    const testing_support::Image shot = ReadPng(dir / "shot.png"), thumb = ReadPng(dir / "thumb.png");
    ASSERT_GT(shot.width, 0) << name;
    // At most the size asked, and no more than the screen shows.
    ASSERT_LE(std::max(thumb.width, thumb.height), 256) << name;
    ASSERT_GE(std::max(thumb.width, thumb.height), 200) << name;
    EXPECT_NEAR(double(thumb.width) / thumb.height, double(width) / height, 0.1) << name;
    EXPECT_NE(thumb.at(5, thumb.height / 2), thumb.at(thumb.width - 5, thumb.height / 2)) << name;
}

TEST(LargePictureRun, CameraPhotoIsShownConvertedAndThumbnailedInBoundedMemory) {
    TempDir dir;
    WriteJpegFile(dir / "photo.jpg", 6000, 4000, [](int y, uint8_t* row) { Photo(6000, 4000, y, row); });
    ShownConvertedAndThumbnailed(dir, "photo.jpg", 6000, 4000);
}

TEST(LargePictureRun, HundredMegapixelPngIsShownConvertedAndThumbnailedInBoundedMemory) {
    TempDir dir;
    WritePngFile(dir / "large.png", 10000, 10000, [](int y, uint8_t* row) { Photo(10000, 10000, y, row); });
    ShownConvertedAndThumbnailed(dir, "large.png", 10000, 10000);
}

// Decoded whole, a picture is not held beside its file (32 MB here) once decoded.
TEST(LargePictureRun, TheLargestPngDecodedWholeIsShownConvertedAndThumbnailedInBoundedMemory) {
    TempDir dir;
    WriteNoisePng16(dir / "noise.png", 2048, 2048);
    ShownConvertedAndThumbnailed(dir, "noise.png", 2048, 2048);
}

TEST(LargePictureRun, BeyondTheBoundsIsRefusedByItsSize) {
    TempDir dir;
    // 16384 x 16385: one row more than 256 megapixels; only the header is read.
    testing_support::WriteHostFile(dir / "huge.png", modern_test::PngHeaderOnly(16384, 16385, true));
    const auto run = testing_support::RunQel({"--thumbnail", "64", dir / "huge.png", dir / "t.png"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("16384 X 16385 is beyond 268435456 pixels"), std::string::npos) << run.err;
}

// Shrunk on load, a picture is shown exactly as the whole-picture path of the BMP reader
// shows the same pixels: the cells' means reduced, or its few colours sampled.
TEST(LargePictureRun, ShrunkOnLoadShowsWhatTheWholePictureShows) {
    std::vector<png_color> palette;
    for (int c = 0; c < 16; ++c) palette.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(c * 255 / 16), 40});
    struct Case {
        std::string what;
        int width, height;
        RowMaker make;
        std::vector<png_color> palette;
        bool interlaced;
    };
    const std::vector<Case> cases = {
        {"many colours", 2100, 2100, [](int y, uint8_t* row) { Photo(2100, 2100, y, row); }, {}, false},
        {"many colours, interlaced", 2301, 1999, [](int y, uint8_t* row) { Photo(2301, 1999, y, row); }, {}, true},
        {"16 colours", 3000, 1500, [](int y, uint8_t* row) { Blocks(16, y, 3000, row); }, {}, false},
        {"2 colours", 1500, 3000, [](int y, uint8_t* row) { Blocks(2, y, 1500, row); }, {}, false},
        {"palette, interlaced", 2200, 2200, [](int y, uint8_t* row) { Blocks(16, y, 2200, row); }, palette, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WritePngFile(dir / "shrunk.png", c.width, c.height, c.make, c.palette, c.interlaced);
        WriteBmpFile(dir / "whole.bmp", c.width, c.height, c.make);
        for (const std::string name : {"shrunk.png", "whole.bmp"}) {
            const auto run = testing_support::RunQel(
                {"--frontend", "headless", "--keys", "{Shot:" + (dir / (name + ".shot.png")) + "}x", dir / name});
            EXPECT_EQ(run.status, 0) << c.what << " " << name << run.err;
        }
        const testing_support::Image shrunk = ReadPng(dir / "shrunk.png.shot.png");
        const testing_support::Image whole = ReadPng(dir / "whole.bmp.shot.png");
        EXPECT_GT(shrunk.width, 0) << c.what;
        EXPECT_EQ(shrunk.width, whole.width) << c.what;
        EXPECT_TRUE(shrunk.rgb == whole.rgb) << c.what;
    }
}

}  // namespace
