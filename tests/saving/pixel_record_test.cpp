// SPDX-License-Identifier: MIT
// The record file read back in blocks: every whole record once, in order, across block
// boundaries, and a part record at the end left out.
#include "saving/pixel_record.h"

#include <gtest/gtest.h>

#include "saving/conversion_fixture.h"

namespace {

class PixelRecords : public conversion_test::SavingTest {};

TEST_F(PixelRecords, EveryWholeRecordIsReadOnceInOrder) {
    for (int count : {0, 1, 2047, 2048, 2049, 4096, 5000}) {
        for (int extra : {0, 5}) {
            pc::FileNumber file = pc::openOutput("D:\\RECORDS.$$$");
            for (int i = 0; i < count; ++i) {
                WritePixelRecord(file, {int16_t(i - 1000), int16_t(-i), int16_t(i % 300 - 1)});
            }
            const uint8_t tail[5] = {1, 2, 3, 4, 5};
            pc::writeBytes(file, tail, extra);
            pc::closeFile(file);

            int seen = 0;
            bool inOrder = true;
            ForEachPixelRecord("D:\\RECORDS.$$$", [&](const PixelRecord& r) {
                inOrder &= r.x == seen - 1000 && r.y == -seen && r.value == seen % 300 - 1;
                ++seen;
            });
            EXPECT_EQ(seen, count) << count << " + " << extra;
            EXPECT_TRUE(inOrder) << count << " + " << extra;
        }
    }
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
