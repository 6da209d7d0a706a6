// SPDX-License-Identifier: MIT
// The indexed PNG encoder: the pixel aspect of each screen, and a file that cannot be
// written leaves nothing behind.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/frontends/common/indexed_png.h"
#include "support/qel_run.h"

namespace {

TEST(IndexedPng, PixelAspectOfEachScreen) {
    const struct {
        int width, height;
        uint32_t aspectWidth, aspectHeight;
    } cases[] = {{320, 200, 5, 6}, {640, 200, 5, 12}, {640, 350, 35, 48}, {640, 480, 1, 1}, {640, 400, 5, 6}};
    for (const auto& c : cases) {
        uint32_t w = 0, h = 0;
        pc::pixelAspect(c.width, c.height, w, h);
        EXPECT_EQ(w, c.aspectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.aspectHeight) << c.width << "x" << c.height;
    }
}

// Rows of every width up to a few bytes, at 1, 2 and 4 bits a pixel, read back as the
// colours of their indices: the packing of whole bytes and of the last part byte.
TEST(IndexedPng, PackedRowsReadBackAsTheirColours) {
    testing_support::TempDir dir;
    for (int colours : {2, 4, 16}) {
        for (int width = 1; width <= 21; ++width) {
            SCOPED_TRACE(testing::Message() << colours << " colours, " << width << " wide");
            pc::IndexedImage image;
            image.width = width;
            image.height = 3;
            for (int i = 0; i < colours; ++i)
                image.palette.insert(image.palette.end(), {uint8_t(i * 15), uint8_t(255 - i), uint8_t(i * 7)});
            // Indices past the depth's mask as well: only their low bits are the pixel.
            for (int i = 0; i < width * 3; ++i)
                image.pixels.push_back(static_cast<uint8_t>((i * 7 + i / 3) % colours + (i % 5 == 0 ? colours : 0)));
            const std::string path = dir.path() + "/rows.png";
            ASSERT_EQ(pc::writeIndexedPng(image, path), "");
            testing_support::Image back = testing_support::ReadPng(path);
            ASSERT_EQ(back.width, width);
            ASSERT_EQ(back.height, 3);
            for (size_t p = 0; p < image.pixels.size(); ++p) {
                const size_t index = image.pixels[p] % colours;
                ASSERT_EQ(back.rgb[p * 3], image.palette[index * 3]) << "pixel " << p;
                ASSERT_EQ(back.rgb[p * 3 + 1], image.palette[index * 3 + 1]) << "pixel " << p;
            }
        }
    }
}

TEST(IndexedPng, AFailedWriteLeavesNoFile) {
    testing_support::TempDir dir;
    pc::IndexedImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {0, 1};
    image.palette = {0, 0, 0, 255, 255, 255};
    EXPECT_FALSE(pc::writeIndexedPng(image, dir / "missing/x.png").empty());
    ASSERT_EQ(pc::writeIndexedPng(image, dir / "x.png"), "");
    auto back = testing_support::ReadPng(dir / "x.png");
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.at(1, 0), 0xFFFFFFu);
    // Over a directory the rename fails; the file beside it is taken away.
    mkdir((dir / "taken.png").c_str(), 0755);
    EXPECT_FALSE(pc::writeIndexedPng(image, dir / "taken.png").empty());
    DIR* listing = opendir(dir.path().c_str());
    int entries = 0;
    while (dirent* e = readdir(listing)) entries += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(listing);
    EXPECT_EQ(entries, 2);  // x.png and taken.png; no partial file
    image.palette.clear();
    EXPECT_FALSE(pc::writeIndexedPng(image, dir / "y.png").empty());
}

// A file the DOS writers would not replace is not replaced here either: a read-only one,
// or a link (whose target stays as it was).
TEST(IndexedPng, ReadOnlyFilesAndLinksAreRefused) {
    testing_support::TempDir dir;
    pc::IndexedImage image{1, 1, {0}, {9, 9, 9}};
    testing_support::WriteHostFile(dir / "locked.png", "old");
    chmod((dir / "locked.png").c_str(), 0444);
    testing_support::WriteHostFile(dir / "victim", "precious");
    symlink((dir / "victim").c_str(), (dir / "link.png").c_str());
    EXPECT_EQ(pc::writeIndexedPng(image, dir / "locked.png"), "it is read-only");
    EXPECT_EQ(pc::writeIndexedPng(image, dir / "link.png"), "it is a link");
    EXPECT_EQ(testing_support::ReadHostFile(dir / "locked.png"), "old");
    EXPECT_EQ(testing_support::ReadHostFile(dir / "victim"), "precious");
    // A writable one is replaced and keeps its mode.
    chmod((dir / "locked.png").c_str(), 0640);
    EXPECT_EQ(pc::writeIndexedPng(image, dir / "locked.png"), "");
    struct stat st;
    ASSERT_EQ(stat((dir / "locked.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(testing_support::ReadPng(dir / "locked.png").width, 1);
}

}  // namespace
