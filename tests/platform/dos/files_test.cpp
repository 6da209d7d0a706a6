// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <set>

#include "dos_fixture.h"
#include "platform/dos/paths.h"
#include "platform/frontend.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Exercises the pc file calls on real files under the temporary D: and checks the results against
// the host. A typical test makes a file, opens it in one of the modes, works through the returned
// number and then looks at the raised codes. An open that fails returns 0 and raises a code.
// takeErrors also empties the list, so each check covers just the calls since the one before.
// Byte, number and line reads on one file share a single position, so they can follow one another.
class DosFiles : public dostest::DosTest {};

TEST_F(DosFiles, ByteAccessReadsZerosPastTheEndAndMarksIt) {
    makeFile("d/data.bin", "abc");
    pc::FileNumber f = pc::openBinary("D:\\DATA.BIN");
    ASSERT_NE(f, 0);
    EXPECT_EQ(pc::fileLength(f), 3);

    // The 0xFF filler shows that the zeros found later were written by the read and were not there
    // before.
    Bytes buffer(5, 0xFF);
    EXPECT_EQ(pc::readBytes(f, buffer.data(), 2), 2);
    EXPECT_FALSE(pc::endOfFile(f));
    // One byte is left of the five asked for. The count tells how many are real, and the rest of
    // the buffer is cleared.
    EXPECT_EQ(pc::readBytes(f, buffer.data(), 5), 1);
    EXPECT_EQ(buffer, (Bytes{'c', 0, 0, 0, 0}));
    EXPECT_TRUE(pc::endOfFile(f));
    // The position moves by the one byte that was there, not by the five requested.
    EXPECT_EQ(pc::filePosition(f), 3);

    pc::seekFile(f, 0);
    // Seeking clears the mark that the short read left.
    EXPECT_FALSE(pc::endOfFile(f));
    EXPECT_EQ(pc::readBytes(f, buffer.data(), 3), 3);
    EXPECT_FALSE(pc::endOfFile(f));  // a read that got all it asked for is not short

    pc::seekFile(f, 100);
    EXPECT_EQ(pc::readBytes(f, buffer.data(), 4), 0);
    EXPECT_EQ(buffer, (Bytes{0, 0, 0, 0, 0}));
    EXPECT_TRUE(pc::endOfFile(f));
    pc::closeFile(f);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(DosFiles, ByteAccessCreatesAndNeverShortens) {
    pc::FileNumber f = pc::openBinary("d:\\new.bin");
    ASSERT_NE(f, 0);
    EXPECT_EQ(pc::fileLength(f), 0);
    pc::closeFile(f);
    EXPECT_TRUE(hostExists("d/NEW.BIN"));  // made with its DOS name

    makeFile("d/keep.bin", "abcdef");
    f = pc::openBinary("D:\\KEEP.BIN");
    const uint8_t x = 'X';
    pc::seekFile(f, 1);
    pc::writeBytes(f, &x, 1);
    // The file has six bytes, so writing at 8 leaves a gap at 6 and 7, which reads back as zeros.
    pc::seekFile(f, 8);
    pc::writeBytes(f, &x, 1);
    EXPECT_EQ(pc::fileLength(f), 9);
    pc::closeFile(f);
    // The length is given because the text holds NUL bytes, at which a plain literal would end.
    EXPECT_EQ(readHost("d/keep.bin"), std::string("aXcdef\0\0X", 9));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(DosFiles, ReadOnlyAccessCreatesNothingAndWritesNothing) {
    // A missing file reads as an empty one, and is not made.
    pc::FileNumber f = pc::openRead("D:\\ABSENT.BMP");
    // openInput returns 0 for a missing file; this open gives a usable number.
    ASSERT_NE(f, 0);
    EXPECT_EQ(pc::fileLength(f), 0);
    uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(pc::readBytes(f, buffer, 4), 0);
    EXPECT_TRUE(pc::endOfFile(f));
    pc::closeFile(f);
    EXPECT_FALSE(hostExists("d/ABSENT.BMP"));
    EXPECT_TRUE(takeErrors().empty());

    // A read-only file can be read, and not written.
    makeFile("d/locked.bin", "abc");
    chmod(host("d/locked.bin").c_str(), 0444);
    f = pc::openRead("D:\\LOCKED.BIN");
    ASSERT_NE(f, 0);
    EXPECT_EQ(pc::readBytes(f, buffer, 4), 3);
    EXPECT_EQ(buffer[0], 'a');
    pc::writeBytes(f, buffer, 1);
    // The code is 54, for an operation the open mode does not allow, and not the 75 that opening a
    // locked file for writing raises.
    EXPECT_EQ(takeErrors(), std::vector<int>{54});
    pc::closeFile(f);

    // The program's temporary files read the same way.
    f = pc::openRead("C:\\TMP\\QEL-VEC.$$$");
    ASSERT_NE(f, 0);
    EXPECT_EQ(pc::fileLength(f), 0);
    pc::closeFile(f);
    EXPECT_TRUE(takeErrors().empty());

    // A missing directory is still an error.
    EXPECT_EQ(pc::openRead("D:\\NOWHERE\\A.BMP"), 0);
    // Only the file itself may be missing. A missing folder on the way to it still fails.
    EXPECT_EQ(takeErrors(), std::vector<int>{76});
}

TEST_F(DosFiles, SmallWritesAndReadsInterleaveCorrectly) {
    // Buffered writes and cached reads must agree with the host at every step.
    pc::FileNumber f = pc::openBinary("D:\\RECORDS.BIN");
    const int total = 100000;
    for (int i = 0; i < total; i += 3) {
        // Each record holds its own offset, low byte first: 300 is stored as 2C 01 00.
        uint8_t record[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
        // 100000 is not a multiple of 3, so the last record, at 99999, is cut to one byte.
        pc::writeBytes(f, record, std::min(3, total - i));
    }
    // The length must include what is still buffered and not yet on the host.
    EXPECT_EQ(pc::fileLength(f), total);
    pc::seekFile(f, 5);
    const uint8_t patch[2] = {0xAA, 0xBB};
    // The patch crosses a record boundary: byte 5 ends the record at 3, and byte 6 begins the
    // record at 6.
    pc::writeBytes(f, patch, 2);  // overwrites bytes 5 and 6
    pc::seekFile(f, 0);
    // The last read starts at 100009 and clears its seven bytes up to index 100015, exactly the
    // end of this buffer.
    Bytes back(total + 16);  // room for the last read of 7
    int32_t got = 0;
    // Steps of 7 do not line up with the records of 3. The read at 99995 gets five bytes and the
    // two after it get none, so the sum is still the file size.
    for (int i = 0; i < total + 10; i += 7) got += pc::readBytes(f, back.data() + i, 7);
    EXPECT_EQ(got, total);
    for (int i = 0; i < total; ++i) {
        int record = i - i % 3;
        // Rebuilds the expected byte from its offset. For i = 301 the record is 300, and shifting
        // by 8 gives 1.
        auto want = static_cast<uint8_t>(i == 5 ? 0xAA : i == 6 ? 0xBB : record >> (8 * (i % 3)));
        ASSERT_EQ(back[static_cast<size_t>(i)], want) << i;
    }
    Bytes big(total);
    pc::seekFile(f, 0);
    // One read of the whole file must agree with the many small ones.
    EXPECT_EQ(pc::readBytes(f, big.data(), total), total);
    EXPECT_TRUE(std::equal(big.begin(), big.end(), back.begin()));
    pc::closeFile(f);
    EXPECT_EQ(readHost("d/RECORDS.BIN").size(), size_t(total));
}

TEST_F(DosFiles, TextLinesEndAtLfOrCrLf) {
    makeFile("d/lines.txt", "one\r\ntwo\n\r\na\rb\nlast");
    pc::FileNumber f = pc::openInput("D:\\LINES.TXT");
    std::vector<std::string> lines;
    while (!pc::endOfFile(f)) lines.push_back(pc::readTextLine(f));
    // A CR without an LF after it stays in the line, and the last line needs no line end.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "a\rb", "last"}));
    EXPECT_TRUE(takeErrors().empty());
    // Reading on after the end gives an empty string and raises 62.
    EXPECT_EQ(pc::readTextLine(f), "");
    EXPECT_EQ(takeErrors(), std::vector<int>{62});
    pc::closeFile(f);
}

TEST_F(DosFiles, NumbersReadInFreeFormat) {
    makeFile("d/numbers.txt", " 0 , 184\r\n1,2\n\t-3.5e2  abc,7,,8\r\n1.5D1,+.25 12x\n");
    pc::FileNumber f = pc::openInput("D:\\NUMBERS.TXT");
    std::vector<double> values;
    for (int i = 0; i < 12; ++i) values.push_back(pc::readNumber(f));
    // Blanks, commas and line ends separate fields. Blanks around a comma add no field, but two
    // commas enclose an empty one, which reads as 0. D works as an exponent letter, so 1.5D1 is
    // 15. A field that is not a number as a whole gives 0, so "12x" is not 12.
    EXPECT_EQ(values, (std::vector<double>{0, 184, 1, 2, -350, 0, 7, 0, 8, 15, 0.25, 0}));
    EXPECT_TRUE(takeErrors().empty());
    // The last number took the line end with it, so nothing is left to read.
    EXPECT_TRUE(pc::endOfFile(f));
    EXPECT_EQ(pc::readNumber(f), 0);
    EXPECT_EQ(takeErrors(), std::vector<int>{62});
    pc::closeFile(f);

    // Any byte is part of a field, so every read moves on.
    makeFile("d/nul.txt", std::string("\0\0,5", 4));
    f = pc::openInput("D:\\NUL.TXT");
    // The two NUL bytes form one field that is not a number. Were they left unread, the next read
    // would meet them again.
    EXPECT_EQ(pc::readNumber(f), 0);
    EXPECT_EQ(pc::readNumber(f), 5);
    EXPECT_TRUE(pc::endOfFile(f));
    pc::closeFile(f);

    makeFile("d/mixed.txt", "3, 4\nrest of line\n1e999\n");
    f = pc::openInput("D:\\MIXED.TXT");
    EXPECT_EQ(pc::readNumber(f), 3);
    EXPECT_EQ(pc::readNumber(f), 4);
    EXPECT_EQ(pc::readTextLine(f), "rest of line");  // the number took its line end
    // A value too large for a double gives 0 and raises 6.
    EXPECT_EQ(pc::readNumber(f), 0);
    EXPECT_EQ(takeErrors(), std::vector<int>{6});
    pc::closeFile(f);
}

// DOS editors end a text file with Ctrl+Z: text reads stop there, byte reads do not.
TEST_F(DosFiles, TextEndsAtCtrlZ) {
    makeFile("d/numbers.txt", "1,2\r\n3\r\n\x1a");
    pc::FileNumber f = pc::openInput("D:\\NUMBERS.TXT");
    for (double v : {1, 2, 3}) EXPECT_EQ(pc::readNumber(f), v);
    // Reading 3 also took its CR LF, so the next byte is the mark, and that already counts as the
    // end.
    EXPECT_TRUE(pc::endOfFile(f));
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(pc::readNumber(f), 0);
    EXPECT_EQ(takeErrors(), std::vector<int>{62});
    pc::closeFile(f);

    // The mark ends a field, and what follows it is not read.
    makeFile("d/cut.txt", "4,5\x1a,6\r\n");
    f = pc::openInput("D:\\CUT.TXT");
    EXPECT_EQ(pc::readNumber(f), 4);
    EXPECT_EQ(pc::readNumber(f), 5);
    EXPECT_TRUE(pc::endOfFile(f));
    EXPECT_TRUE(takeErrors().empty());
    pc::closeFile(f);

    makeFile("d/lines.txt", "one\r\ntwo\r\x1a\r\nthree\r\n");
    f = pc::openInput("D:\\LINES.TXT");
    std::vector<std::string> lines;
    while (!pc::endOfFile(f)) lines.push_back(pc::readTextLine(f));
    // The CR just before the mark is dropped with it, so the line is "two" and not "two\r".
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(pc::readTextLine(f), "");
    EXPECT_EQ(takeErrors(), std::vector<int>{62});
    pc::closeFile(f);

    // A screen image is read in bytes through the same kind of open.
    f = pc::openInput("D:\\CUT.TXT");
    Bytes all(8, 0);
    // All eight bytes arrive, including the mark at index 3 and those after it.
    EXPECT_EQ(pc::readBytes(f, all.data(), 8), 8);
    EXPECT_EQ(all[3], 0x1A);
    pc::closeFile(f);
}

TEST_F(DosFiles, TextOutputEmptiesAndInputAllowsByteReads) {
    makeFile("d/out.txt", "old content");
    pc::FileNumber f = pc::openOutput("D:\\OUT.TXT");
    pc::writeText(f, "new\r\n");
    pc::closeFile(f);
    // The old content was longer, so any of it left behind would show here.
    EXPECT_EQ(readHost("d/out.txt"), "new\r\n");

    f = pc::openInput("D:\\OUT.TXT");
    uint8_t b[2];
    EXPECT_EQ(pc::readBytes(f, b, 2), 2);
    // The line read goes on where the byte read stopped, after "ne".
    EXPECT_EQ(pc::readTextLine(f), "w");
    EXPECT_TRUE(pc::endOfFile(f));
    pc::closeFile(f);
}

TEST_F(DosFiles, EveryReadCountsAsFileActivity) {
    makeFile("d/a.txt", "1\n");
    pc::FileNumber f = pc::openInput("D:\\A.TXT");
    uint8_t b;
    // The result is dropped on purpose: the call closes the interval before the first read, so
    // opening the file does not count.
    pc::fileReadSincePoll();
    pc::readBytes(f, &b, 1);
    EXPECT_TRUE(pc::fileReadSincePoll());
    pc::seekFile(f, 0);
    pc::readNumber(f);
    EXPECT_TRUE(pc::fileReadSincePoll());
    pc::seekFile(f, 0);
    pc::readTextLine(f);
    EXPECT_TRUE(pc::fileReadSincePoll());
    // The line read has used up the file, so this gets no bytes, yet it must count as activity
    // too.
    pc::readBytes(f, &b, 1);  // past the end
    EXPECT_TRUE(pc::fileReadSincePoll());
    pc::closeFile(f);
}

TEST_F(DosFiles, FileExistsNamesFilesAndLinksButNotFolders) {
    makeFile("d/cat.pcx", "x");
    makeDir("d/sub");
    // The link's target does not exist, which separates a check of the name from a check of what
    // it leads to.
    ASSERT_EQ(symlink("nowhere", host("d/gone.bmp").c_str()), 0);
    EXPECT_TRUE(pc::fileExists("D:\\CAT.PCX"));
    EXPECT_TRUE(pc::fileExists("d:\\cat.pcx"));
    EXPECT_TRUE(pc::fileExists("D:\\GONE.BMP"));  // a name taken, though it leads nowhere
    EXPECT_FALSE(pc::fileExists("D:\\SUB"));
    EXPECT_FALSE(pc::fileExists("D:\\DOG.PCX"));
    EXPECT_FALSE(pc::fileExists("D:\\NO\\CAT.PCX"));
    EXPECT_FALSE(pc::fileExists("Q:\\CAT.PCX"));
    // Asking is not an error, even with a missing folder or a drive that is not mounted.
    EXPECT_TRUE(dostest::raised().empty());
}

TEST_F(DosFiles, FailuresRaiseTheirDosCodes) {
    makeFile("d/file.txt", "x");
    makeFile("d/locked.txt", "keep");
    ASSERT_EQ(chmod(host("d/locked.txt").c_str(), 0444), 0);
    makeDir("d/sub");

    struct Case {
        const char* what;
        std::function<void()> action;
        int code;
    };
    // The NUL case passes a length of 6, because a view made from the bare literal would end at
    // the A.
    const Case cases[] = {
        {"missing file", [] { pc::openInput("D:\\MISSING.TXT"); }, 53},
        {"missing directory", [] { pc::openInput("D:\\NOPE\\FILE.TXT"); }, 76},
        {"create in missing directory", [] { pc::openOutput("D:\\NOPE\\FILE.TXT"); }, 76},
        {"file used as directory", [] { pc::openBinary("D:\\FILE.TXT\\X"); }, 76},
        {"read-only for bytes", [] { pc::openBinary("D:\\LOCKED.TXT"); }, 75},
        {"read-only for output", [] { pc::openOutput("D:\\LOCKED.TXT"); }, 75},
        {"directory for bytes", [] { pc::openBinary("D:\\SUB"); }, 75},
        {"directory for input", [] { pc::openInput("D:\\SUB\\"); }, 75},
        {"wildcard", [] { pc::openOutput("D:\\A*B.TXT"); }, 64},
        {"question mark", [] { pc::openBinary("D:\\A?.TXT"); }, 64},
        {"angle bracket", [] { pc::openOutput("D:\\A<B"); }, 64},
        {"bar", [] { pc::openOutput("D:\\A|B"); }, 64},
        {"quote", [] { pc::openOutput("D:\\\"A\""); }, 64},
        {"two dots", [] { pc::openOutput("D:\\A.B.C"); }, 64},
        {"empty name", [] { pc::openOutput(""); }, 64},
        {"NUL in name", [] { pc::openOutput(std::string_view("D:\\A\0B", 6)); }, 64},
        {"absent drive", [] { pc::openInput("A:\\FILE.TXT"); }, 71},
        {"not open", [] { pc::closeFile(7); }, 52},
        {"never valid", [] { pc::readTextLine(0); }, 52},
        {"out of range", [] { pc::fileLength(99); }, 52},
    };
    for (const Case& c : cases) {
        c.action();
        // Comparing the whole list also catches a failure that raises a second code.
        EXPECT_EQ(takeErrors(), std::vector<int>{c.code}) << c.what;
    }
    // The refused openOutput must not have emptied the file first.
    EXPECT_EQ(readHost("d/locked.txt"), "keep");
}

TEST(DosErrno, HostFailuresMapToDosCodes) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 75}, {EPERM, 75},  {EROFS, 75}, {EISDIR, 75},
        {ENOSPC, 61}, {EDQUOT, 61},  {EMFILE, 67}, {ENFILE, 67}, {EIO, 57},
    };
    for (auto [err, code] : cases) EXPECT_EQ(pc::dos::codeOfErrno(err), code) << err;
}

TEST_F(DosFiles, FileModesRefuseOtherOperations) {
    makeFile("d/in.txt", "x\n");
    pc::FileNumber in = pc::openInput("D:\\IN.TXT");
    pc::FileNumber bin = pc::openBinary("D:\\BIN.DAT");
    pc::FileNumber out = pc::openOutput("D:\\OUT.TXT");
    uint8_t b = 0;
    // From here on each call asks for something its file's mode does not allow: writing to input,
    // text lines from a binary file, and any read from output.
    pc::writeText(in, "y");
    pc::writeBytes(in, &b, 1);
    pc::readTextLine(bin);
    pc::readNumber(out);
    pc::readBytes(out, &b, 1);
    EXPECT_EQ(takeErrors(), (std::vector<int>{54, 54, 54, 54, 54}));
    EXPECT_EQ(readHost("d/in.txt"), "x\n");
    pc::closeAllFiles();
    pc::closeFile(in);
    // closeAllFiles has released the number, so closing it again raises 52.
    EXPECT_EQ(takeErrors(), std::vector<int>{52});
}

TEST_F(DosFiles, FifteenFilesAtOnce) {
    std::vector<pc::FileNumber> open;
    // Opening for bytes creates F0 to F14, so the opens below cannot fail for want of a file.
    for (int i = 0; i < 15; ++i) open.push_back(pc::openBinary("D:\\F" + std::to_string(i)));
    EXPECT_EQ(std::set<pc::FileNumber>(open.begin(), open.end()).size(), 15u);
    EXPECT_EQ(std::count(open.begin(), open.end(), 0), 0);
    EXPECT_EQ(pc::openInput("D:\\F0"), 0);
    // F0 exists, so the code is 67 for too many open files and not 53.
    EXPECT_EQ(takeErrors(), std::vector<int>{67});
    pc::closeFile(open[3]);
    // Just one number is free, so the new open must get it back.
    EXPECT_EQ(pc::openInput("D:\\F3"), open[3]);
    pc::closeAllFiles();
    EXPECT_NE(pc::openInput("D:\\F1"), 0);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(DosFiles, DeleteRemovesOnlyWhatDosWould) {
    makeFile("d/gone.txt", "x");
    makeFile("d/locked.txt", "x");
    ASSERT_EQ(chmod(host("d/locked.txt").c_str(), 0444), 0);
    makeDir("d/sub");

    EXPECT_TRUE(pc::deleteFile("d:\\GONE.TXT"));
    EXPECT_FALSE(hostExists("d/gone.txt"));
    EXPECT_TRUE(takeErrors().empty());

    EXPECT_FALSE(pc::deleteFile("D:\\GONE.TXT"));
    EXPECT_FALSE(pc::deleteFile("D:\\NOPE\\X.TXT"));
    EXPECT_FALSE(pc::deleteFile("D:\\LOCKED.TXT"));
    EXPECT_FALSE(pc::deleteFile("D:\\SUB"));
    EXPECT_FALSE(pc::deleteFile("D:\\*.*"));
    // In the order of the calls: missing file, missing folder, read-only file, folder, wildcard. A
    // mask is refused as a name and is not expanded.
    EXPECT_EQ(takeErrors(), (std::vector<int>{53, 76, 75, 75, 64}));
    EXPECT_TRUE(hostExists("d/locked.txt"));
    EXPECT_TRUE(hostExists("d/sub"));

    // A link is deleted as the link it is: its target's attribute is not its own.
    ASSERT_EQ(symlink("locked.txt", host("d/link.txt").c_str()), 0);
    EXPECT_TRUE(pc::deleteFile("D:\\LINK.TXT"));
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_FALSE(hostExists("d/link.txt"));
    EXPECT_EQ(readHost("d/locked.txt"), "x");
}

TEST_F(DosFiles, AResumedErrorLeavesNothingOpen) {
    // The handler returned: the failed open has no effect and gives no file number.
    EXPECT_EQ(pc::openInput("D:\\MISSING.TXT"), 0);
    EXPECT_EQ(takeErrors(), std::vector<int>{53});
    pc::FileNumber f = pc::openOutput("D:\\A.TXT");
    // The failed open did not use up a number, so the first one is still free.
    EXPECT_EQ(f, 1);
    pc::closeFile(f);
}

}  // namespace
