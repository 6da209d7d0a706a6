// SPDX-License-Identifier: MIT
#include "loading/msp_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading/reader_fixture.h"
#include "state/state.h"

namespace {

using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;

// Builds small MSP files in memory and checks what the decoder and the reader make of them.
// Header, Version1 and Version2 assemble a file through this helper, which appends the low 16 bits
// of a value, low byte first, so 640 (0x0280) becomes 80 02. One test hands the bytes straight to
// DecodeMsp and compares pixels and outcome; the fixture tests store them with Put, call
// ReadMspPicture and look at the global state's status text and screen mode.
void Le(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }

// The 32-byte header of either version, its checksum making the words XOR to zero.
std::vector<uint8_t> Header(int version, int width, int height, bool rightSum = true) {
    std::vector<uint8_t> b;
    for (char c : std::string(version == 1 ? "DanM" : "LinS")) b.push_back(uint8_t(c));
    Le(b, width), Le(b, height);
    // Width and height are now in the header twice and 1 four times, so they cancel in the XOR and
    // the sum depends on the mark alone: 0x6144 ^ 0x4D6E = 0x2C2A for version 1.
    for (int v : {1, 1, 1, 1, width, height, 0, 0}) Le(b, v);
    uint16_t sum = 0;
    for (size_t i = 0; i < b.size(); i += 2) sum ^= uint16_t(b[i] | (b[i + 1] << 8));
    // Flipping one bit makes the XOR of the whole header 1 instead of 0. The zero padding added
    // next changes neither result.
    Le(b, rightSum ? sum : sum ^ 1);
    b.resize(32, 0);
    return b;
}

// Rows go in uncoded, (width + 7) / 8 bytes each, so a width of 10 takes 2. Passing fewer bytes
// than the height needs makes a cut file.
std::vector<uint8_t> Version1(int width, int height, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> b = Header(1, width, height);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Version 2 from each row's code; the map gives their lengths.
std::vector<uint8_t> Version2(int width, const std::vector<std::vector<uint8_t>>& codes) {
    std::vector<uint8_t> b = Header(2, width, static_cast<int>(codes.size()));
    // The map holds a 16-bit length for every row and must be complete before the first code,
    // hence two loops.
    for (const auto& code : codes) Le(b, static_cast<uint32_t>(code.size()));
    for (const auto& code : codes) b.insert(b.end(), code.begin(), code.end());
    return b;
}

// The pixels as a string of '#' (black, 0) and '.' (white, 1), a row at a time.
std::string Pixels(const MspDecoded& d) {
    std::string out;
    for (int y = 0; y < d.picture.height; ++y) {
        for (int x = 0; x < d.picture.width; ++x) out += d.picture.pixels[size_t(y) * d.picture.width + x] ? '.' : '#';
        out += '/';
    }
    return out;
}

// A row whose code is bad stays white, even where some literal bytes are present, while whatever
// the file is too short to hold comes out black.
TEST(MspDecoder, BothVersionsGiveTheirRows) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string want;
        MspOutcome outcome = MspOutcome::Whole;
    } cases[] = {
        {"version 1, rows of whole bytes", Version1(10, 2, {0xF0, 0x3F, 0x0F, 0xC0}), "....######/####....../"},
        // A run of 2 bytes, then 1 literal byte; a row of no code is white.
        {"version 2, runs and literals", Version2(20, {{0, 2, 0x0F, 1, 0xAA}, {}}),
         "####....####.....#.#/..................../"},
        {"version 2, a code longer than its row is cut to it", Version2(8, {{0, 9, 0x00, 3, 1, 2, 3}}), "########/"},
        {"version 2, a code shorter than its row leaves white", Version2(16, {{1, 0x00}}), "########......../"},
        {"version 2, a run that needs more bytes than the row's code holds", Version2(8, {{0, 1}}), "......../",
         MspOutcome::BadCode},
        {"version 2, a literal longer than the row's code", Version2(8, {{5, 0}}), "......../", MspOutcome::BadCode},
        {"version 1 cut in its second row", Version1(16, 3, {0x00, 0xFF, 0x0F}),
         "########......../####....########/"
         "################/",
         MspOutcome::Incomplete},
        {"version 2 cut in its second row's code",
         [] {
             auto f = Version2(8, {{1, 0x0F}, {0, 8, 0xF0}});
             // Without its last byte the run has a count but no value. The map still promises 3
             // bytes, so this is Incomplete and not BadCode.
             f.pop_back();
             return f;
         }(),
         "####..../########/", MspOutcome::Incomplete},
        {"version 2 cut in its row map",
         [] {
             auto f = Version2(8, {{1, 0x0F}, {1, 0xF0}});
             // 33 bytes are the header and one of the map's four, so no row can be found.
             f.resize(33);
             return f;
         }(),
         "########/########/", MspOutcome::Incomplete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MspDecoded d = DecodeMsp(c.file);
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(Pixels(d), c.want);
        EXPECT_TRUE(d.checksumRight);
    }
}

class MspReader : public ReaderTest {};

TEST_F(MspReader, WhatIsWrongIsSaid) {
    std::vector<uint8_t> pcx = Version1(8, 1, {0});
    // The header's checksum no longer matches either, but the mark is what gets reported.
    pcx[0] = 0x0A;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string status;
    } cases[] = {
        {"another mark", pcx, "ERROR: Not an MSP file"},
        {"cut in the header", std::vector<uint8_t>{'L', 'i', 'n', 'S', 8, 0},
         "ERROR: File ends early - no picture in it"},
        {"a side of 0", Version1(0, 4, {}), "ERROR: Picture size 0 X 4 is beyond 16777216 pixels"},
        {"cut in the rows", Version1(8, 4, {0, 0}), "WARNING: File ends early - picture incomplete"},
        {"a bad code", Version2(8, {{0, 1}}), "WARNING: Bad MSP row code - picture incomplete"},
        {"a wrong checksum",
         [] {
             auto f = Header(1, 8, 1, false);
             f.push_back(0x55);
             return f;
         }(),
         "WARNING: Bad MSP header checksum"},
        {"whole", Version1(8, 1, {0x55}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Status text left by one case would spoil the next, above all the last, which expects
        // none.
        ResetState();
        Told(ReadMspPicture(Put("BAD.MSP", c.file)));
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(MspReader, ShownInATwoColourModeWhiteForSetBits) {
    struct Case {
        int width, height, mode;
    } cases[] = {{640, 200, 2}, {320, 200, 11}, {800, 600, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<uint8_t> rows(size_t(c.width / 8) * c.height, 0x0F);
        Told(ReadMspPicture(Put("PAINT.MSP", Version1(c.width, c.height, rows))));
        EXPECT_EQ(state.picture.screenMode, c.mode);
    }
    // 640 x 200: the whole screen, its first row's first pixels black then white.
    Told(ReadMspPicture(Put("PAINT.MSP", Version1(640, 200, std::vector<uint8_t>(80 * 200, 0x0F)))));
    // 0x0F has its four high bits clear, so x = 0 to 3 are black and x = 4 is the first white
    // pixel. 63 is the top of the 6-bit range.
    pc::Rgb6 black = Shown(0, 0), white = Shown(4, 0);
    EXPECT_EQ((std::vector<int>{black.red, black.green, black.blue}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ((std::vector<int>{white.red, white.green, white.blue}), (std::vector<int>{63, 63, 63}));
}

}  // namespace
