// SPDX-License-Identifier: MIT
#include <vector>

#include "dos_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class DosTruncate : public dostest::DosTest {};

TEST_F(DosTruncate, CutsAtThePositionIncludingBytesStillHeldBack) {
    makeFile("d/old.bin", "0123456789");
    pc::FileNumber f = pc::openBinary("D:\\OLD.BIN");
    ASSERT_NE(f, 0);
    const Bytes ab = {'a', 'b', 'c'};
    pc::writeBytes(f, ab.data(), 3);  // still in the write buffer
    pc::truncateFile(f);
    EXPECT_EQ(pc::fileLength(f), 3);
    EXPECT_EQ(pc::filePosition(f), 3);

    // A read after the cut finds the end; writing on makes the file grow again.
    pc::seekFile(f, 1);
    Bytes back(4, 0xFF);
    EXPECT_EQ(pc::readBytes(f, back.data(), 4), 2);
    EXPECT_EQ(back, (Bytes{'b', 'c', 0, 0}));
    pc::writeBytes(f, ab.data(), 1);
    pc::closeFile(f);
    EXPECT_EQ(readHost("d/old.bin"), "abca");

    // Cut at the start: the file is empty.
    f = pc::openBinary("D:\\OLD.BIN");
    pc::truncateFile(f);
    pc::closeFile(f);
    EXPECT_EQ(readHost("d/old.bin"), "");
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(DosTruncate, RefusesFilesNotOpenForWriting) {
    makeFile("d/text.txt", "line\r\n");
    pc::FileNumber f = pc::openInput("D:\\TEXT.TXT");
    pc::truncateFile(f);
    EXPECT_EQ(takeErrors(), (std::vector<int>{54}));
    pc::closeFile(f);
    EXPECT_EQ(readHost("d/text.txt"), "line\r\n");

    pc::truncateFile(9);
    EXPECT_EQ(takeErrors(), (std::vector<int>{52}));
}

}  // namespace
