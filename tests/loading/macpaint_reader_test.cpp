// SPDX-License-Identifier: MIT
// MacPaint pictures built here from the format's description, with and without the
// MacBinary header, whole, cut and of other kinds.
#include "loading/macpaint_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loading/reader_fixture.h"

namespace {

using reader_test::ReaderTest;

constexpr size_t kRow = 72;

// A picture: the top left quarter black, a black frame round the whole.
std::vector<uint8_t> Bitmap() {
    std::vector<uint8_t> bits(kRow * 720, 0);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 576; ++x) {
            bool frame = x < 8 || x >= 568 || y < 8 || y >= 712;
            if (frame || (x < 288 && y < 360)) bits[size_t(y) * kRow + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    return bits;
}

// Each row packed on its own: runs of equal bytes, the rest in literal groups.
std::vector<uint8_t> PackBits(const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> out;
    for (size_t row = 0; row < bits.size(); row += kRow) {
        size_t i = row, end = row + kRow;
        while (i < end) {
            size_t run = 1;
            while (i + run < end && run < 128 && bits[i + run] == bits[i]) ++run;
            if (run >= 3) {
                out.push_back(uint8_t(257 - run));
                out.push_back(bits[i]);
                i += run;
                continue;
            }
            size_t n = 1;
            while (i + n < end && n < 128 &&
                   !(i + n + 2 < end && bits[i + n] == bits[i + n + 1] && bits[i + n] == bits[i + n + 2]))
                ++n;
            out.push_back(uint8_t(n - 1));
            out.insert(out.end(), bits.begin() + std::ptrdiff_t(i), bits.begin() + std::ptrdiff_t(i + n));
            i += n;
        }
    }
    return out;
}

std::vector<uint8_t> MacPaint(const std::vector<uint8_t>& data, uint8_t version = 2) {
    std::vector<uint8_t> file(512, 0);
    file[3] = version;
    for (size_t i = 4; i < 4 + 38 * 8; ++i) file[i] = uint8_t(i * 7);  // the patterns
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// The 128-byte MacBinary header of a file of that type, its data fork that long.
std::vector<uint8_t> MacBinary(const std::vector<uint8_t>& file, const char* type = "PNTG", size_t dataLength = 0) {
    std::vector<uint8_t> header(128, 0);
    const std::string name = "Garden";
    header[1] = uint8_t(name.size());
    std::memcpy(header.data() + 2, name.data(), name.size());
    std::memcpy(header.data() + 65, type, 4);
    std::memcpy(header.data() + 69, "MPNT", 4);
    uint32_t length = uint32_t(dataLength ? dataLength : file.size());
    for (int i = 0; i < 4; ++i) header[size_t(83 + i)] = uint8_t(length >> (24 - 8 * i));
    header.insert(header.end(), file.begin(), file.end());
    return header;
}

bool Black(const IndexedPicture& p, int x, int y) { return p.pixels[size_t(y) * 576 + size_t(x)] == 1; }

TEST(MacPaintDecoder, RowsOfBothKindsOfFileAndRunsAcrossRows) {
    const std::vector<uint8_t> bits = Bitmap();
    const std::vector<uint8_t> plain = MacPaint(PackBits(bits));
    // One run of 128 bytes over two rows, then the rest as 127 literal bytes at a time,
    // with the no-op byte between.
    std::vector<uint8_t> stream = {uint8_t(257 - 128), 0xFF};
    for (size_t i = 128; i < bits.size(); i += 100) {
        size_t n = std::min<size_t>(100, bits.size() - i);
        stream.push_back(uint8_t(n - 1));
        stream.insert(stream.end(), bits.begin() + std::ptrdiff_t(i), bits.begin() + std::ptrdiff_t(i + n));
        stream.push_back(0x80);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int firstRowBlackTo;  // the first row is black up to this column
    } cases[] = {
        {"without a header", plain, 576},
        {"after MacBinary", MacBinary(plain), 576},
        {"version 0", MacPaint(PackBits(bits), 0), 576},
        {"a run across rows", MacPaint(stream), 576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(IsMacPaint(c.file));
        IndexedPicture p;
        EXPECT_TRUE(DecodeMacPaint(c.file, p));
        ASSERT_EQ(p.pixels.size(), 576u * 720u);
        EXPECT_TRUE(Black(p, 0, 0));
        EXPECT_TRUE(Black(p, 287, 359));
        EXPECT_FALSE(Black(p, 288, 359));
        EXPECT_FALSE(Black(p, 287, 360));
        EXPECT_TRUE(Black(p, 575, 719));
        EXPECT_FALSE(Black(p, 300, 400));
    }
    EXPECT_EQ(MacPaintStart(plain), 0u);
    EXPECT_EQ(MacPaintStart(MacBinary(plain)), 128u);
    // Another type in MacBinary is no MacPaint file, nor are other bytes.
    EXPECT_FALSE(IsMacPaint(MacBinary(plain, "TEXT")));
    EXPECT_FALSE(IsMacPaint(std::vector<uint8_t>(plain.begin(), plain.begin() + 512)));
    std::vector<uint8_t> text(2000, 'a');
    EXPECT_FALSE(IsMacPaint(text));
    EXPECT_FALSE(IsMacPaint(MacPaint(PackBits(bits), 4)));
}

TEST(MacPaintDecoder, ACutFileKeepsItsRowsAndMacBinaryEndsTheDataAtItsFork) {
    const std::vector<uint8_t> data = PackBits(Bitmap());
    std::vector<uint8_t> cut =
        MacPaint(std::vector<uint8_t>(data.begin(), data.begin() + std::ptrdiff_t(data.size() / 2)));
    IndexedPicture p;
    EXPECT_FALSE(DecodeMacPaint(cut, p));
    EXPECT_TRUE(Black(p, 0, 0));
    EXPECT_FALSE(Black(p, 575, 719));  // white where the data did not reach
    // A data fork of half the picture, a resource fork after it: the rows end with the fork.
    std::vector<uint8_t> whole = MacPaint(data);
    std::vector<uint8_t> forked = MacBinary(whole, "PNTG", whole.size() / 2);
    EXPECT_FALSE(DecodeMacPaint(forked, p));
    EXPECT_FALSE(Black(p, 575, 719));
}

class MacPaintReader : public ReaderTest {};

TEST_F(MacPaintReader, IsShrunkToFitInTheTwoColourModeKeepingItsShape) {
    const PictureState& pic = state.picture;
    for (const char* name : {"GARDEN.MAC", "GARDEN.PNT"}) {
        SCOPED_TRACE(name);
        Put(name, MacBinary(MacPaint(PackBits(Bitmap()))));
        View(name);
        EXPECT_EQ(pic.screenMode, 11);
        EXPECT_EQ(state.statusText, "INFO: Auto scale set to accommodate large picture");
        // 576 x 720 at two thirds: 384 x 480, centred.
        EXPECT_EQ((std::vector<int>{pic.minX, pic.maxX, pic.minY, pic.maxY}), (std::vector<int>{128, 511, 0, 479}));
        EXPECT_EQ(Shown(128, 0), (pc::Rgb6{0, 0, 0}));
        EXPECT_EQ(Shown(128 + 190, 238), (pc::Rgb6{0, 0, 0}));
        EXPECT_EQ(Shown(128 + 194, 242), (pc::Rgb6{63, 63, 63}));
        EXPECT_EQ(Shown(511, 479), (pc::Rgb6{0, 0, 0}));
        EXPECT_EQ(Shown(0, 0), (pc::Rgb6{63, 63, 63}));  // white beside it
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string status;
    } cases[] = {
        {"NOTES.MAC", std::vector<uint8_t>(3000, 'x'), "ERROR: Not a MacPaint file"},
        {"SHORT.MAC", MacPaint({}), "ERROR: Not a MacPaint file"},
        {"CUT.MAC", MacPaint({0x00, 0xFF}), "WARNING: File ends early - picture incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.statusText.clear();
        Put(c.name, c.bytes);
        View(c.name);
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_TRUE(testing_support::raised.empty());
    }
}

}  // namespace
