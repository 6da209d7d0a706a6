// SPDX-License-Identifier: MIT
// GEM bit images built here from the format's description: each kind of record, the
// planes and their palettes, XIMG, cut and broken files, and the shape the pixel size gives.
#include "loading/gem_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "loading/reader_fixture.h"

namespace {

using reader_test::ReaderTest;

// The fields of a GEM header with the values that most cases keep: one line of 16 pixels, two
// bytes, in one plane with square pixels. The cases name just what differs, and C++ takes
// designated initializers in the order of declaration, so moving a field here breaks cases such as
// {.height = 3, .planes = 2}.
struct Header {
    int width = 16, height = 1, planes = 1, patternLength = 2;
    int pixelWidth = 85, pixelHeight = 85;
    int version = 1;
    std::vector<int> extra = {};  // header words after the eighth
};

// GEM words are stored high byte first, whatever the host's order: 640 (0x0280) goes out as 0x02,
// 0x80.
void PutWord(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v >> 8 & 0xFF));
    b.push_back(uint8_t(v & 0xFF));
}

// Puts the header in front of the records as they are given. Nothing checks that the data fits the
// width, height or planes, so that the cases can build cut and broken files.
std::vector<uint8_t> Gem(const Header& h, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file;
    // The second word is the header's own length in words, extra words included, which tells where
    // the records begin: 8 for a plain header, 23 for XIMG with four colours (3 for mark and
    // model, 12 for components).
    for (int v : {h.version, 8 + int(h.extra.size()), h.planes, h.patternLength, h.pixelWidth, h.pixelHeight, h.width,
                  h.height})
        PutWord(file, v);
    for (int v : h.extra) PutWord(file, v);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// XIMG's words: the mark, colour model 0 and the colours (0 to 1000 each).
std::vector<int> Ximg(const std::vector<std::array<int, 3>>& colours, int model = 0) {
    // Each pair of letters makes one word, so that PutWord's high byte first leaves X, I, M, G in
    // reading order in the file.
    std::vector<int> words = {'X' << 8 | 'I', 'M' << 8 | 'G', model};
    for (const auto& c : colours) words.insert(words.end(), c.begin(), c.end());
    return words;
}

// A plane's line as one bit string record.
std::vector<uint8_t> BitString(const std::vector<uint8_t>& bytes) {
    // The count is a single byte, so a line may have at most 255 bytes; the widest picture built
    // with this, 640 pixels, needs 80.
    std::vector<uint8_t> record = {0x80, uint8_t(bytes.size())};
    record.insert(record.end(), bytes.begin(), bytes.end());
    return record;
}

// Rows of pixel values as text, '1' for 1 and so on.
std::vector<std::string> Rows(const IndexedPicture& p) {
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        // A digit stands for one value up to 9, which is enough for the one- and two-plane
        // pictures compared this way.
        for (int x = 0; x < p.width; ++x) row += char('0' + p.pixels[size_t(y * p.width + x)]);
        rows.push_back(row);
    }
    return rows;
}

// Decodes a file that must pass as GEM and must end as `want`. The checks are EXPECTs because
// gtest's ASSERTs cannot be used in a function that returns a value; the picture comes back even
// from cut or bad data, so that a caller can look at the lines that were kept.
GemPicture Decoded(const std::vector<uint8_t>& file, GemDecodeResult want = GemDecodeResult::Complete) {
    GemPicture gem;
    EXPECT_TRUE(IsGemImage(file));
    EXPECT_EQ(DecodeGem(file, gem), want);
    return gem;
}

// In the data, a byte with its top bit set is a run of that many FF bytes (0x81 is one) and one
// without it a run of clear bytes. 0x80 and a count begin a bit string, 0x00 and a count a
// repeated pattern, and 0x00 0x00 0xFF and a count repeat the line that follows.
TEST(GemDecoder, EachRecordFillsItsPlanesLineAndStopsAtItsEnd) {
    struct Case {
        const char* what;
        Header header;
        std::vector<uint8_t> data;
        std::vector<std::string> rows;
    } cases[] = {
        {"solid runs of set and clear bytes", {}, {0x81, 0x01}, {"1111111100000000"}},
        {"a bit string", {}, BitString({0xA5, 0x0F}), {"1010010100001111"}},
        {"a pattern run of two bytes", {.width = 32}, {0x00, 0x02, 0xC0, 0x03}, {"11000000000000111100000000000011"}},
        {"a pattern of one byte", {.width = 24, .patternLength = 1}, {0x00, 0x03, 0x81}, {"100000011000000110000001"}},
        {"a run past the line's end is cut there",
         {.height = 2},
         {0x85, 0x02},
         {"1111111111111111", "0000000000000000"}},
        {"a pattern past the line's end too",
         {.height = 2},
         {0x00, 0x05, 0xFF, 0x00, 0x82},
         {"1111111100000000", "1111111111111111"}},
        {"a line used three times, then one of its own",
         {.height = 4},
         {0x00, 0x00, 0xFF, 0x03, 0x80, 0x02, 0x81, 0x18, 0x82},
         {"1000000100011000", "1000000100011000", "1000000100011000", "1111111111111111"}},
        {"a repeat beyond the last line ends there",
         {.height = 2},
         {0x00, 0x00, 0xFF, 0x09, 0x82},
         {"1111111111111111", "1111111111111111"}},
        {"an odd width: the bits after it are padding", {.width = 5}, {0x81}, {"11111"}},
    };
    // In the cases that run past a line's end, the record after the long one must begin the next
    // line: 0x85 fills two bytes of line one and drops three, then 0x02 clears line two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GemPicture gem = Decoded(Gem(c.header, c.data));
        EXPECT_EQ(Rows(gem.picture), c.rows);
    }
}

TEST(GemDecoder, PlanesMakeThePixelValuesAndAFileWithoutAPaletteGetsGemsColours) {
    // Eight pixels a byte: plane p of pixel byte i is set when bit p of i is.
    auto planes = [](int count, int bytes) {
        // One bit string for each plane, lowest bit first. With three planes byte 5 is FF, 00, FF,
        // so pixels 40 to 47 have the value 5.
        std::vector<uint8_t> data;
        for (int p = 0; p < count; ++p) {
            std::vector<uint8_t> line;
            for (int i = 0; i < bytes; ++i) line.push_back((i >> p & 1) ? 0xFF : 0x00);
            auto record = BitString(line);
            data.insert(data.end(), record.begin(), record.end());
        }
        return data;
    };
    // Up to four planes, value 0 is white and the last value black, as on paper; with eight planes
    // the values are greys from black up to white.
    struct Case {
        int planes;
        std::vector<Rgb8> colours;  // the first and the last, then those of 1 and 2
    } cases[] = {
        {1, {{255, 255, 255}, {0, 0, 0}}},
        {2, {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}}},
        {3, {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}}},
        {4, {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}}},
        {8, {{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planes);
        // The cap of 32 keeps eight planes within one bit string, as 256 bytes would overflow its
        // count. That picture then holds the values 0 to 31, while its palette must still have all
        // 256 entries.
        const int values = 1 << c.planes, bytes = std::min(values, 32);
        GemPicture gem = Decoded(Gem({.width = 8 * bytes, .planes = c.planes}, planes(c.planes, bytes)));
        const IndexedPicture& p = gem.picture;
        ASSERT_EQ(p.palette.size(), size_t(values));
        // One pixel from inside each byte's group of eight: pixel 43 for value 5.
        for (int i = 0; i < bytes; ++i) EXPECT_EQ(p.pixels[size_t(8 * i + 3)], i) << i;
        auto same = [](Rgb8 a, Rgb8 b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
        EXPECT_TRUE(same(p.palette.front(), c.colours[0]));
        EXPECT_TRUE(same(p.palette.back(), c.colours[1]));
        // One plane has no value 2, and its row lists no colours beyond the first two.
        if (c.planes > 1) {
            EXPECT_TRUE(same(p.palette[1], c.colours[2]));
            EXPECT_TRUE(same(p.palette[2], c.colours[3]));
        }
    }
    // The sixteen: the bright colours, light and dark grey, the dark colours.
    GemPicture gem = Decoded(Gem({.planes = 4}, {0x02, 0x02, 0x02, 0x02}));
    const std::vector<Rgb8>& palette = gem.picture.palette;
    // Entry 7 is the light grey (170) and 8 the dark (85); 9 is the dark red, so its green is 0,
    // and 14 has a dark blue part.
    EXPECT_EQ((std::vector<int>{palette[7].red, palette[8].red, palette[9].red, palette[9].green, palette[14].blue}),
              (std::vector<int>{170, 85, 170, 0, 170}));
}

// Components go from 0..1000 to 0..255, so 1000 gives 255 and 4 gives 1. The palette has an entry
// for each value of the planes however few the header brings: with two colours for two planes,
// entry 3 is GEM's black.
TEST(GemDecoder, AnXimgPaletteGivesTheColoursOfEachValue) {
    struct Case {
        const char* what;
        int version;
        std::vector<std::array<int, 3>> colours;
        Rgb8 first, last;
    } cases[] = {
        {"four colours of two planes",
         1,
         {{1000, 0, 0}, {0, 500, 0}, {0, 0, 1000}, {1000, 1000, 1000}},
         {255, 0, 0},
         {255, 255, 255}},
        {"version 2, components beyond 1000 as 1000",
         2,
         {{2000, 4, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
         {255, 1, 0},
         {0, 0, 0}},
        {"a header of two colours: the others GEM's", 1, {{0, 0, 1000}, {1000, 0, 0}}, {0, 0, 255}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GemPicture gem = Decoded(Gem({.planes = 2, .version = c.version, .extra = Ximg(c.colours)}, {0x02, 0x02}));
        const std::vector<Rgb8>& p = gem.picture.palette;
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ((std::vector<int>{p[0].red, p[0].green, p[0].blue, p[3].red, p[3].green, p[3].blue}),
                  (std::vector<int>{c.first.red, c.first.green, c.first.blue, c.last.red, c.last.green, c.last.blue}));
    }
    // 500 is exactly halfway, 127.5, and must round up; cutting the fraction off would give 127.
    EXPECT_EQ(
        Decoded(Gem({.planes = 2, .extra = Ximg({{0, 500, 0}, {0, 0, 0}})}, {0x02, 0x02})).picture.palette[0].green,
        128);
}

TEST(GemDecoder, CutAndBrokenDataKeepTheLinesBefore) {
    // Two lines of two planes: the second line ends inside its first plane.
    GemPicture cut = Decoded(Gem({.height = 3, .planes = 2}, {0x82, 0x02, 0x81}), GemDecodeResult::Incomplete);
    // Line two's first plane got one byte of FF before the data ended, so its first eight pixels
    // have the value 1. The line never reached stays 0.
    EXPECT_EQ(Rows(cut.picture),
              (std::vector<std::string>{"1111111111111111", "1111111100000000", "0000000000000000"}));
    // A pattern, a bit string and its count that run out.
    Decoded(Gem({}, {0x00, 0x01, 0xFF}), GemDecodeResult::Incomplete);
    Decoded(Gem({}, {0x80, 0x02, 0xFF}), GemDecodeResult::Incomplete);
    Decoded(Gem({}, {0x80}), GemDecodeResult::Incomplete);
    // A replication inside a line is no writer's.
    GemPicture broken = Decoded(Gem({.height = 2}, {0x82, 0x81, 0x00, 0x00, 0xFF, 0x02}), GemDecodeResult::BadData);
    // The second line had one byte when the repeat record came: that byte is kept, and the end is
    // BadData rather than Incomplete, as the file did not run out.
    EXPECT_EQ(Rows(broken.picture), (std::vector<std::string>{"1111111111111111", "1111111100000000"}));
}

// A file of one line whose header says it has headerWords words.
std::vector<uint8_t> WithHeaderWords(int headerWords) {
    // The file is 17 bytes, header and one record. Byte 3 is the low half of the length word, so
    // up to 255 words can be claimed: 40 words would be 80 bytes, past the end, and 7 are fewer
    // than the fixed eight.
    std::vector<uint8_t> file = Gem({}, {0x82});
    file[3] = uint8_t(headerWords);
    return file;
}

// .IMG is also the name of disk images, so the header's values must tell them apart. Each case
// breaks one limit: versions 1 to 3, 1 to 32 planes, a size that is not zero, and a header length
// of at least eight words that fits in the file.
TEST(GemDecoder, OnlyAGemHeaderIsTakenAsOne) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"shorter than the header", std::vector<uint8_t>{0, 1, 0, 8, 0, 1, 0, 2, 0, 85, 0, 85, 0, 16, 0}},
        {"version 0", Gem({.version = 0}, {0x82})},
        {"version 4", Gem({.version = 4}, {0x82})},
        {"no planes", Gem({.planes = 0}, {0x82})},
        {"33 planes", Gem({.planes = 33}, {0x82})},
        {"no width", Gem({.width = 0}, {0x82})},
        {"no lines", Gem({.height = 0}, {0x82})},
        {"a header longer than the file", WithHeaderWords(40)},
        {"a header of 7 words", WithHeaderWords(7)},
        // A PC disk's boot sector and the zeros a CD image begins with.
        {"a boot sector",
         [] {
             // Read as a word, the jump at the start gives version 0xEB3C, far beyond 3.
             std::vector<uint8_t> b(512, 0);
             b[0] = 0xEB, b[1] = 0x3C, b[2] = 0x90;
             return b;
         }()},
        {"zeros", std::vector<uint8_t>(2048, 0)},
    };
    for (const Case& c : cases) EXPECT_FALSE(IsGemImage(c.bytes)) << c.what;
    // The upper limits themselves pass, and without any records: the test looks at the header
    // alone. Whether the planes can be shown is decided later, with a message of its own.
    EXPECT_TRUE(IsGemImage(Gem({.planes = 32, .version = 3}, {})));
}

class GemReader : public ReaderTest {};

// The number of planes chooses the screen mode, and a file that cannot be shown, or not whole,
// leaves its reason in the status line.
TEST_F(GemReader, APictureIsShownInTheModeOfItsColoursWithEachMessage) {
    // 40 x 30 of one plane, the left half black: mode 11, white paper around it.
    std::vector<uint8_t> data;
    for (int y = 0; y < 30; ++y) data.insert(data.end(), {0x82, 0x81, 0x0F, 0x02});
    Put("HALF.IMG", Gem({.width = 40, .height = 30}, data));
    View("HALF.IMG");
    // A reference, so that it follows the state through each later View.
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 11);
    EXPECT_EQ(state.statusText, "");
    EXPECT_EQ((std::vector<int>{pic.minX, pic.maxX, pic.minY, pic.maxY}), (std::vector<int>{300, 339, 224, 253}));
    const int top = pic.screenHeight - 1 - pic.maxY;
    EXPECT_EQ(Shown(pic.minX, top), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(Shown(pic.minX + 23, top + 29), (pc::Rgb6{0, 0, 0}));
    EXPECT_EQ(Shown(pic.minX + 24, top), (pc::Rgb6{63, 63, 63}));
    EXPECT_EQ(Shown(0, 0), (pc::Rgb6{63, 63, 63}));

    // Sixteen colours: mode 12.
    Put("SIXTEEN.IMG", Gem({.width = 16, .planes = 4}, {0x82, 0x82, 0x82, 0x82}));
    View("SIXTEEN.IMG");
    EXPECT_EQ(pic.screenMode, 12);
    EXPECT_EQ(state.statusText, "");

    // TEXT.IMG is 17 bytes, one more than a plain header, so it is refused for what it says and
    // not for its length. TRUE.IMG and MODEL.IMG do pass as GEM and get messages that name what is
    // not supported.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string status;
    } cases[] = {
        {"DISK.IMG", std::vector<uint8_t>(4096, 0), "ERROR: Not a GEM IMG file"},
        {"TEXT.IMG",
         std::vector<uint8_t>{'G', 'E', 'M', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', ' ', 'n', 'o', 't', 'e', 's'},
         "ERROR: Not a GEM IMG file"},
        {"TRUE.IMG", Gem({.planes = 24}, {0x82}), "IMG ERROR: 24 planes not supported"},
        {"MODEL.IMG", Gem({.planes = 1, .extra = Ximg({{0, 0, 0}, {0, 0, 0}}, 1)}, {0x82}),
         "IMG ERROR: XIMG colour model 1 not supported"},
        {"HUGE.IMG", Gem({.width = 30000, .height = 30000}, {0x82}),
         "ERROR: Picture size 30000 X 30000 is beyond 16777216 pixels"},
        {"CUT.IMG", Gem({.height = 2}, {0x82}), "WARNING: File ends early - picture incomplete"},
        {"BROKEN.IMG", Gem({.height = 2}, {0x81, 0x00, 0x00}), "WARNING: Bad IMG data - picture incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the message of the case before cannot pass for this one's.
        state.statusText.clear();
        Put(c.name, c.bytes);
        View(c.name);
        EXPECT_EQ(state.statusText, c.status);
        // The reader reports through the status line alone; a runtime error raised on the way
        // fails the case even when the text is right.
        EXPECT_TRUE(testing_support::raised.empty());
    }
}

// The side with the longer pixels is stretched, then the whole is fitted to 640 x 480. 400 x 300
// with pixels 200 x 100 becomes 800 x 300, then 640 x 240. A ratio of 9, or a size of 0, counts as
// square. The 640 x 200 picture would come to about 473 lines, but mode 2 has such tall pixels
// itself, so its 200 lines stay.
TEST_F(GemReader, ThePixelSizeGivesTheShape) {
    struct Case {
        const char* what;
        Header header;
        int width, height;  // on the screen
        int mode = 11;
    } cases[] = {
        {"square pixels", {.width = 320, .height = 200, .pixelWidth = 372, .pixelHeight = 372}, 320, 200},
        {"twice as tall as wide", {.width = 320, .height = 200, .pixelWidth = 186, .pixelHeight = 372}, 320, 400},
        {"twice as wide as tall", {.width = 160, .height = 200, .pixelWidth = 372, .pixelHeight = 186}, 320, 200},
        {"wide, then fitted", {.width = 400, .height = 300, .pixelWidth = 200, .pixelHeight = 100}, 640, 240},
        {"tall, then fitted", {.width = 400, .height = 300, .pixelWidth = 100, .pixelHeight = 200}, 320, 480},
        {"a CGA screen's tall pixels: its own mode, pixel for pixel",
         {.width = 640, .height = 200, .pixelWidth = 169, .pixelHeight = 400},
         640,
         200,
         2},
        {"no size given", {.width = 320, .height = 200, .pixelWidth = 0, .pixelHeight = 372}, 320, 200},
        {"beyond 1:8: square", {.width = 100, .height = 100, .pixelWidth = 900, .pixelHeight = 100}, 100, 100},
    };
    const PictureState& pic = state.picture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every line: a black left half, white right half (odd widths round down).
        const int bytes = (c.header.width + 7) / 8;
        std::vector<uint8_t> line(size_t(bytes), 0);
        // The leftmost pixel is the highest bit: pixel 10 is bit 0x20 of byte 1.
        for (int x = 0; x < c.header.width / 2; ++x) line[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        std::vector<uint8_t> data, record = BitString(line);
        for (int y = 0; y < c.header.height; ++y) data.insert(data.end(), record.begin(), record.end());
        Put("SHAPE.IMG", Gem(c.header, data));
        View("SHAPE.IMG");
        EXPECT_EQ(pic.screenMode, c.mode);
        EXPECT_EQ(pic.maxX - pic.minX + 1, c.width);
        EXPECT_EQ(pic.maxY - pic.minY + 1, c.height);
        const int top = pic.screenHeight - 1 - pic.maxY;
        // The two points lie beside the middle, not on it, so that rounding in the scaling cannot
        // move the edge over them: 318 and 321 in a width of 640. One is on the last line and one
        // on the first, so the picture must fill its whole height.
        EXPECT_EQ(Shown(pic.minX + c.width / 2 - 2, top + c.height - 1), (pc::Rgb6{0, 0, 0}));
        EXPECT_EQ(Shown(pic.minX + c.width / 2 + 1, top), (pc::Rgb6{63, 63, 63}));
    }
}

}  // namespace
