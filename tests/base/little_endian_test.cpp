// SPDX-License-Identifier: MIT
#include "base/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The number in braces is the offset of the field's first byte. The signed and unsigned fields
// share offsets 1 and 3, so the same bytes are read both ways.
constexpr LeField<uint8_t> kByte{0};
constexpr LeField<uint16_t> kWord{1};
constexpr LeField<int16_t> kSignedWord{1};
constexpr LeField<uint32_t> kLong{3};
constexpr LeField<int32_t> kSignedLong{3};

TEST(LittleEndianBytes, FieldsReadLowByteFirstWithTheirSign) {
    // Bytes 1 and 2, 34 F2, make 0xF234: 62004 unsigned, -3532 signed. Bytes 3 to 6, FE FF FF FF,
    // make 0xFFFFFFFE, which is -2 when signed.
    const std::array<uint8_t, 7> bytes = {0x7F, 0x34, 0xF2, 0xFE, 0xFF, 0xFF, 0xFF};
    LittleEndianBytes le(bytes);
    EXPECT_EQ(le[kByte], 0x7F);
    EXPECT_EQ(le[kWord], 0xF234);
    EXPECT_EQ(le[kSignedWord], int16_t(0xF234));
    EXPECT_EQ(le[kLong], 0xFFFFFFFEu);
    EXPECT_EQ(le[kSignedLong], -2);
    EXPECT_EQ(le.at<uint16_t>(5), 0xFFFF);
}

TEST(LittleEndianBytes, AFieldPastTheEndReadsAsZero) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    LittleEndianBytes le(bytes);
    EXPECT_EQ(le[kLong], 0u);  // bytes 3-6: one past the end
    EXPECT_EQ(le.at<uint16_t>(4), 0x0605);
    EXPECT_EQ(le.at<uint16_t>(5), 0);
    EXPECT_EQ(le.at<uint8_t>(6), 0);
    EXPECT_EQ(le.at<uint32_t>(SIZE_MAX - 1), 0u);  // no wrap of offset + size
    // An empty range right at the end still counts as held. In the next check SIZE_MAX + 2 would
    // wrap to 1 and seem to fit.
    EXPECT_TRUE(le.holds(6, 0));
    EXPECT_FALSE(le.holds(SIZE_MAX, 2));
    EXPECT_EQ(LittleEndianBytes({})[kByte], 0);
}

TEST(LittleEndianBytes, PutStoresLowByteFirstAndNothingThatWouldNotFit) {
    std::array<uint8_t, 6> bytes{};
    PutLittleEndian(bytes, 0, 0x11223344, 4);
    PutLittleEndian(bytes, 4, 0xABCD, 2);
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0x44, 0x33, 0x22, 0x11, 0xCD, 0xAB}));
    PutLittleEndian(bytes, 3, 0xFFFFFFFF, 4);  // one byte too many: all of it left out
    // Here too offset plus size would wrap to 1, so a check on the plain sum would let the write
    // through.
    PutLittleEndian(bytes, SIZE_MAX, 1, 2);
    EXPECT_EQ(bytes, (std::array<uint8_t, 6>{0x44, 0x33, 0x22, 0x11, 0xCD, 0xAB}));
    EXPECT_EQ(LittleEndianBytes(bytes).at<uint16_t>(4), 0xABCD);
}

}  // namespace
