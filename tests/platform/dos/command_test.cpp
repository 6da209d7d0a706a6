// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos_fixture.h"

namespace {

// Fills the host folder that is listed as drive D with files of fixed sizes and times, so that the
// tests can compare whole lines of a DIR listing.
class DosDir : public dostest::DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        time_t morning = dostest::localTime(2026, 12, 22, 9, 40);
        makeFile("d/Cat.pcx", std::string(38467, 'x'));
        // Neither part fits a DOS name, so the listing shows it as LONGFI~1 JPE.
        makeFile("d/Long File Name.jpeg", "12345");
        makeFile("d/readme", "r");
        makeDir("d/old");
        // Must appear neither among the listed names nor in the count of files.
        makeFile("d/.hidden", "h");
        makeFile("d/zeta.txt", "");
        // Stretches the empty file to its size without writing the data; the seven digits call for
        // two commas in the listing.
        ASSERT_EQ(truncate(host("d/zeta.txt").c_str(), 1234567), 0);
        stampFile("d/Cat.pcx", morning);
        stampFile("d/Long File Name.jpeg", morning);
        // The times cover the edges of the 12-hour clock: 0:05 is shown as 12:05a, 13:07 as 1:07p
        // and noon as 12:00p.
        stampFile("d/readme", dostest::localTime(1999, 1, 2, 0, 5));
        stampFile("d/zeta.txt", dostest::localTime(2001, 7, 4, 13, 7));
        stampFile("d/old", dostest::localTime(2026, 12, 22, 12, 0));
        // The folder is stamped after its entries are made, because creating an entry sets the
        // folder's own time anew.
        stampFile("d", morning);
    }

    // Runs the command into the program's own listing file and splits what it wrote.
    std::vector<std::string> run(const std::string& command) {
        // The command gives its answer only through the file named after ">", so every command
        // passed here should name that file.
        pc::runCommand(command);
        std::string text = readDos("C:\\TMP\\QEL-TMP.$$$");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                // The mark keeps a last line without its CR LF from matching an expected one.
                lines.push_back(text.substr(start) + "<no CR LF>");
                break;
            }
            lines.push_back(text.substr(start, end - start));
            // Steps over both CR and LF. Text that ends in CR LF adds no empty line at the end,
            // while an empty line in the middle is kept.
            start = end + 2;
        }
        return lines;
    }

    // Checks the two closing lines of a listing: the counts exactly, the free space only by its
    // form.
    void expectSummary(const std::vector<std::string>& lines, const std::string& counts) {
        // With fewer than two lines, the index size() - 2 would wrap round.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], counts);
        // The free bytes vary: right-aligned to column 30, digits and commas.
        const std::string& free = lines.back();
        // The number is right-aligned and ends in column 29, counted from 0.
        ASSERT_EQ(free.find(" bytes free"), 30u) << free;
        std::string number = free.substr(free.find_first_not_of(' '), std::string::npos);
        number.resize(number.size() - std::string(" bytes free").size());
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789,"), std::string::npos) << free;
    }
};

TEST_F(DosDir, TheRootListsInMsDosColumns) {
    std::vector<std::string> lines = run("DIR D:\\*.* > C:\\TMP\\QEL-TMP.$$$");
    // The entries come in order of name, with the folder among the files. The total leaves the
    // folder out: 38467 + 5 + 1 + 1234567 is 1273040.
    std::vector<std::string> expected = {
        " Volume in drive D has no label",
        " Directory of D:\\",
        "",
        "CAT      PCX        38,467 12-22-26  9:40a",
        "LONGFI~1 JPE             5 12-22-26  9:40a",
        "OLD          <DIR>        12-22-26 12:00p",
        "README                   1 01-02-99 12:05a",
        "ZETA     TXT     1,234,567 07-04-01  1:07p",
        "        4 file(s)      1,273,040 bytes",
    };
    // The one line more is the free space, which has no fixed text. The size is asserted so that
    // the loop cannot read past the end.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    expectSummary(lines, expected.back());
}

TEST_F(DosDir, BelowTheRootComeDotAndDotDot) {
    makeFile("d/old/b.bmp", "bb");
    makeFile("d/old/a.pcx", "a");
    makeDir("d/old/sub");
    // The folder itself comes last, since making its entries changed its time, and that time is
    // shown on the "." line. The ".." line shows the time that SetUp gave the drive's root.
    for (const char* name : {"d/old/b.bmp", "d/old/a.pcx", "d/old/sub", "d/old"}) {
        stampFile(name, dostest::localTime(2026, 12, 22, 9, 40));
    }
    const std::vector<std::string> expected = {
        " Volume in drive D has no label",
        " Directory of D:\\OLD",
        "",
        ".            <DIR>        12-22-26  9:40a",
        "..           <DIR>        12-22-26  9:40a",
        "A        PCX             1 12-22-26  9:40a",
        "B        BMP             2 12-22-26  9:40a",
        "SUB          <DIR>        12-22-26  9:40a",
        "        2 file(s)              3 bytes",
    };
    // A mask of *.*, a folder without a mask, and a trailing backslash mean the same, and neither
    // case nor the spaces around the parts matter.
    for (const char* command : {"DIR D:\\OLD\\*.* > C:\\TMP\\QEL-TMP.$$$", "dir d:\\old>c:\\tmp\\qel-tmp.$$$",
                                "  Dir   D:\\OLD\\   >   C:\\TMP\\QEL-TMP.$$$  "}) {
        std::vector<std::string> lines = run(command);
        ASSERT_EQ(lines.size(), expected.size() + 1) << command;
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << command;
        expectSummary(lines, expected.back());
    }
}

TEST_F(DosDir, MasksAndMissingPlaces) {
    std::vector<std::string> lines = run("DIR D:\\*.PCX > C:\\TMP\\QEL-TMP.$$$");
    // Three heading lines, the one match, the counts and the free space.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "CAT      PCX        38,467 12-22-26  9:40a");

    // A missing folder still gets its heading, then the message in place of the closing lines.
    lines = run("DIR D:\\NOPE\\*.* > C:\\TMP\\QEL-TMP.$$$");
    EXPECT_EQ(lines, (std::vector<std::string>{" Volume in drive D has no label", " Directory of D:\\NOPE", "",
                                               "File not found"}));

    // No drive A is mounted, so the listing has not even a heading.
    EXPECT_EQ(run("DIR A:\\*.* > C:\\TMP\\QEL-TMP.$$$"), std::vector<std::string>{"Invalid drive specification"});

    makeDir("empty");
    ASSERT_TRUE(pc::mountDrive('E', host("empty")));
    lines = run("DIR E:\\*.* > C:\\TMP\\QEL-TMP.$$$");
    EXPECT_EQ(lines.back(), "File not found");

    // The root of the current drive, as the listing of an empty path asks for it.
    lines = run("DIR \\*.* > C:\\TMP\\QEL-TMP.$$$");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], " Directory of C:\\");
    // All these failures are told inside the listing; none is raised as an error.
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(DosDir, OtherCommandsAreUnknownAndNoShellRuns) {
    // The text before the ">" is taken as one command and is not split at the semicolon, so touch
    // never runs.
    EXPECT_EQ(run("echo hi; touch " + host("touched") + " > C:\\TMP\\QEL-TMP.$$$"),
              std::vector<std::string>{"Bad command or file name"});
    EXPECT_FALSE(hostExists("touched"));
    // Without a ">" there is nowhere to write the listing, and that is not an error.
    pc::runCommand("DIR D:\\");
    EXPECT_TRUE(takeErrors().empty());
}

// Only the program's own files are written: a ">" inside the path is part of it (a name
// no DOS path holds), and a target outside the temporary folder is refused.
TEST_F(DosDir, NoCommandWritesOutsideTheTemporaryFolder) {
    makeFile("d/old/victim.txt", "safe");
    // The last ">" is the one that names the target, which leaves the first inside the path.
    auto lines = run("DIR D:\\OLD>VICTIM.TXT\\*.* > C:\\TMP\\QEL-TMP.$$$");
    EXPECT_EQ(lines, std::vector<std::string>{"Invalid path or file name"});
    pc::runCommand("DIR D:\\ > D:\\OLD\\VICTIM.TXT");
    pc::runCommand("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$ > D:\\OLD\\VICTIM.TXT");
    EXPECT_EQ(readHost("d/old/victim.txt"), "safe");
    // Error 75, a path or file access error, is raised once for each of the two refused targets.
    // The command before them wrote its refusal into its listing and raised nothing.
    EXPECT_EQ(takeErrors(), (std::vector<int>{75, 75}));
}

TEST_F(DosDir, TheListingReplacesTheTargetFileWhole) {
    ASSERT_EQ(mkdir(host("run/qel").c_str(), 0700), 0);
    // From here C:\TMP is this host folder, which lets the test reach the listing file from
    // outside.
    pc::setTempFolder(host("run/qel"));
    run("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$");
    // Our own file, made read-only by someone: still replaced, never read as this listing.
    ASSERT_EQ(chmod(host("run/qel/QEL-TMP.$$$").c_str(), 0444), 0);
    auto lines = run("DIR D:\\OLD > C:\\TMP\\QEL-TMP.$$$");
    ASSERT_GE(lines.size(), 2u);
    // The first listing was of D:\, so this heading can only come from the second one.
    EXPECT_EQ(lines[1], " Directory of D:\\OLD");
    EXPECT_NE(lines.back().find("bytes free"), std::string::npos);
    EXPECT_TRUE(takeErrors().empty());
}

// A listing that cannot be written leaves no listing at all (never the one before), and
// the failure is raised.
TEST_F(DosDir, AListingThatCannotBeWrittenLeavesNone) {
    ASSERT_EQ(mkdir(host("run/qel").c_str(), 0700), 0);
    pc::setTempFolder(host("run/qel"));
    // Leaves a complete listing in place, which the failing command must remove.
    run("DIR D:\\ > C:\\TMP\\QEL-TMP.$$$");
    // At about 44 bytes a line, 200 files need well over the 4096 bytes allowed below.
    for (int i = 0; i < 200; ++i) makeFile("d/old/picture" + std::to_string(i) + ".pcx", "");
    struct sigaction ignore {
    }, before{};
    // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with
    // an error that the code can handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Starting from the saved values keeps the hard limit, so the soft one can be raised again
    // afterwards.
    limit = saved;
    limit.rlim_cur = 4096;  // the disk is full after 4096 bytes
    setrlimit(RLIMIT_FSIZE, &limit);
    pc::runCommand("DIR D:\\OLD > C:\\TMP\\QEL-TMP.$$$");
    // Put back before the checks, so that whatever the test writes from here on is not cut off
    // too.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &before, nullptr);
    // Error 61 is "Disk full".
    EXPECT_EQ(takeErrors(), std::vector<int>{61});
    EXPECT_FALSE(hostExists("run/qel/QEL-TMP.$$$"));
    std::vector<std::string> left;  // nor a part-written one beside it
    // The whole folder is read because a part-written file could have any name.
    if (DIR* dir = opendir(host("run/qel").c_str())) {
        while (dirent* d = readdir(dir)) {
            std::string name = d->d_name;
            if (name != "." && name != "..") left.push_back(name);
        }
        closedir(dir);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
