// SPDX-License-Identifier: MIT
#include "loading/show_picture.h"

#include <gtest/gtest.h>

#include "loading/reader_fixture.h"
#include "shell/state.h"
#include "support/picture_files.h"

namespace {

using reader_test::Put16;
using reader_test::ReaderTest;

// An 8-bit BMP of w x h pixels of colour 1 and a grey palette: small, so it is centred.
std::vector<uint8_t> SmallBmp(int w, int h) {
    int row = (w + 3) / 4 * 4;
    std::vector<uint8_t> file(54 + 1024 + row * h, 0);
    file[0] = 'B', file[1] = 'M';
    Put16(file, 10, 54 + 1024);
    Put16(file, 14, 40);
    Put16(file, 18, w);
    Put16(file, 22, h);
    Put16(file, 26, 1);
    Put16(file, 28, 8);
    for (int i = 0; i < 256; ++i) file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = uint8_t(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) file[54 + 1024 + y * row + x] = 1;
    return file;
}

class ShowPictureTest : public ReaderTest {};

// A centred picture's margins belong to it alone: a full-screen picture shown after it
// is described from the top left, so that saving it takes the whole picture.
TEST_F(ShowPictureTest, EveryPictureStartsFromTheTopLeft) {
    Put("SMALL.BMP", SmallBmp(100, 50));
    Put("FULL.V13", testing_support::Mode13Image(4));
    for (const char* next : {"FULL.V13", "CARD.PCX", "DRAWING.ALB", "DUMP.PCS", "PLANES.VID"}) {
        SCOPED_TRACE(next);
        View("SMALL.BMP");
        ASSERT_GT(state.picture.minX, 0);
        ASSERT_GT(state.picture.minY, 0);
        View(next);
        EXPECT_EQ(state.picture.minX, 0);
        EXPECT_EQ(state.picture.minY, 0);
    }
}

}  // namespace
