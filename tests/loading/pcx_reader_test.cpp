// SPDX-License-Identifier: MIT
#include "loading/pcx_reader.h"

#include <gtest/gtest.h>

#include "loading/reader_fixture.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

using reader_test::Put16;
using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;

// A PCX header of this plane count and bytes per line, then the coded data as given.
std::vector<uint8_t> Pcx(int planes, int bytesPerLine, const std::vector<uint8_t>& data, int bits = 1) {
    std::vector<uint8_t> file(128 + data.size(), 0);
    file[0] = 10, file[1] = 5, file[2] = 1, file[3] = uint8_t(bits);
    file[65] = uint8_t(planes);
    Put16(file, 66, bytesPerLine);
    for (size_t i = 0; i < data.size(); ++i) file[128 + i] = data[i];
    return file;
}

// Rows coded as runs where bytes repeat, single bytes where they may.
std::vector<uint8_t> Encode(const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size();) {
            size_t n = 1;
            while (i + n < row.size() && row[i + n] == row[i] && n < 63) ++n;
            if (n > 1 || row[i] > 191) {
                out.push_back(uint8_t(0xC0 | n));
            }
            out.push_back(row[i]);
            i += n;
        }
    }
    return out;
}

std::vector<std::vector<uint8_t>> Rows(int count, int bytes) {
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(count),
                                           std::vector<uint8_t>(static_cast<size_t>(bytes)));
    for (int y = 0; y < count; ++y)
        for (int x = 0; x < bytes; ++x) rows[y][x] = uint8_t((x * 7 + y * 13) % 256);
    return rows;
}

uint8_t Memory(uint32_t offset) { return pc::peek(pc::kVgaSegment, offset); }

class PcxReader : public ReaderTest {};

TEST_F(PcxReader, AFullScreenOnePlaneFileFillsModeElevenMemory) {
    auto rows = Rows(480, 80);
    state.picture.minX = 5;  // left as it is
    Told(ReadPcxPicture(Put("FULL.PCX", Pcx(1, 80, Encode(rows)))));
    const PictureState& pic = state.picture;
    EXPECT_EQ(pic.screenMode, 11);
    EXPECT_EQ(pc::screenMode(), 11);
    EXPECT_EQ(pic.maxX, 639);
    EXPECT_EQ(pic.maxY, 479);
    EXPECT_EQ(pic.maxColour, 1);
    EXPECT_EQ(pic.minX, 5);
    EXPECT_EQ(state.statusText, "");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(Memory(uint32_t(y * 80 + x)), rows[y][x]) << x << "," << y;
    pc::Frame f = Screen();
    EXPECT_EQ(At(f, 0, 0), rows[0][0] >> 7);
    EXPECT_TRUE(raised.empty());
}

TEST_F(PcxReader, MoreThanOnePlaneOfAnUnknownDepthIsRefusedOnABlankScreen) {
    Told(ReadPcxPicture(Put("FOUR.PCX", Pcx(4, 80, Encode(Rows(10, 80)), 2))));
    EXPECT_EQ(state.statusText, "PCX ERROR: Only 2 colours allowed, Current picture has 16");
    EXPECT_EQ(state.picture.maxColour, 15);
    EXPECT_EQ(pc::screenMode(), 11);
    EXPECT_EQ(frontend.beeps, 1);
    EXPECT_EQ(Memory(1), 0);

    Told(ReadPcxPicture(Put("MANY.PCX", Pcx(16, 80, {}))));
    EXPECT_EQ(raised, std::vector<int>{6});
}

TEST_F(PcxReader, ThePictureEndsAtTheRowStartBeyond64000) {
    // The end of the data is met by the row after the last: 800 rows give an 801st,
    // whose next row start, 64080, is too deep.
    struct Case {
        int rows;
        std::string status;
    } cases[] = {{799, ""}, {800, "PCX ERROR: Picture too deep/big"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        state.statusText.clear();
        frontend.beeps = 0;
        auto rows = Rows(c.rows, 80);
        Told(ReadPcxPicture(Put("DEEP.PCX", Pcx(1, 80, Encode(rows)))));
        EXPECT_EQ(state.statusText, c.status);
        EXPECT_EQ(frontend.beeps, c.status.empty() ? 0 : 1);
        EXPECT_EQ(Memory(uint32_t((c.rows - 1) * 80 + 3)), rows[c.rows - 1][3]);
        EXPECT_EQ(Memory(479 * 80 + 3), rows[479][3]);
    }
}

TEST_F(PcxReader, AFileEndingInsideARowFinishesItWithZeros) {
    // 160 bytes a line: each row's excess lies over the next screen row until that
    // row's own data overwrite it. Row 1 ends after 10 bytes: zeros write the rest.
    std::vector<uint8_t> data = {0xC0 | 63, 0xFF, 0xC0 | 63, 0xFF, 0xC0 | 34, 0xFF, 0xC0 | 10, 0x0F};
    Told(ReadPcxPicture(Put("CUT.PCX", Pcx(1, 160, data))));
    EXPECT_EQ(Memory(0), 0xFF);
    EXPECT_EQ(Memory(79), 0xFF);
    EXPECT_EQ(Memory(80), 0x0F);
    EXPECT_EQ(Memory(89), 0x0F);
    EXPECT_EQ(Memory(90), 0x00);  // was FFh from row 0's excess
    EXPECT_EQ(Memory(159), 0x00);
    EXPECT_EQ(state.statusText, "");
}

TEST_F(PcxReader, CodesAreDecodedWhatTheHeaderSays) {
    // Plane count 0 decodes as one plane; a run may pass the row end unclipped; a count
    // of 0 consumes its value; bytes per line of 0 decode one code a row.
    Told(ReadPcxPicture(Put("ZERO.PCX", Pcx(0, 2, {0xC3, 0x81, 0xC0, 0x55, 0x42, 0x24}))));
    EXPECT_EQ(state.picture.maxColour, 0);
    EXPECT_EQ((std::vector<uint8_t>{Memory(0), Memory(1), Memory(2), Memory(3)}),
              (std::vector<uint8_t>{0x81, 0x81, 0x81, 0}));
    // Row 1: C0h 55h writes nothing, so 42h starts it and 24h ends it.
    EXPECT_EQ((std::vector<uint8_t>{Memory(80), Memory(81), Memory(82)}), (std::vector<uint8_t>{0x42, 0x24, 0}));

    Told(ReadPcxPicture(Put("NONE.PCX", Pcx(1, 0, {0x11, 0xC2, 0x22, 0x33}))));
    EXPECT_EQ((std::vector<uint8_t>{Memory(0), Memory(1), Memory(80), Memory(81), Memory(160)}),
              (std::vector<uint8_t>{0x11, 0, 0x22, 0x22, 0x33}));
}

TEST_F(PcxReader, AWritePositionBeyondTheSegmentOverflows) {
    // 32767 bytes a line, written by runs of 63: the row starting at 80 * 410 passes
    // 65535.
    std::vector<uint8_t> row;
    for (int i = 0; i < 32767 / 63 + 1; ++i) row.insert(row.end(), {0xFF, 0xAA});
    std::vector<uint8_t> data;
    for (int y = 0; y < 420; ++y) data.insert(data.end(), row.begin(), row.end());
    Told(ReadPcxPicture(Put("WIDE.PCX", Pcx(1, 32767, data))));
    EXPECT_EQ(raised, std::vector<int>{6});
    EXPECT_EQ(Memory(65535), 0xAA);
}

TEST_F(PcxReader, AMissingOrEmptyFileHoldsNoPixelsAndCreatesNothing) {
    tree->AddFile("EMPTY.PCX");
    for (const char* name : {"GONE.PCX", "EMPTY.PCX"}) {
        SCOPED_TRACE(name);
        ResetState();
        Told(ReadPcxPicture(tree->Dos(name)));
        EXPECT_EQ(pc::screenMode(), 11);
        EXPECT_EQ(state.statusText, "ERROR: File is zero bytes long ?");
        EXPECT_LT(state.picture.maxX, state.picture.minX);  // nothing for a writer to save
        EXPECT_TRUE(raised.empty());
    }
    EXPECT_FALSE(testing_support::HostFileExists(tree->hostRoot() + "/GONE.PCX"));
}

}  // namespace
