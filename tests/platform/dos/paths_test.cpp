// SPDX-License-Identifier: MIT
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "dos_fixture.h"
#include "platform/dos/dos.h"
#include "platform/dos/paths.h"
#include "platform/pc/machine_state.h"

namespace {

// Checks how DOS paths are resolved to host files and how host paths are turned back into DOS
// names. SetUp fills the folder behind D: with blanks, dot names and a pair differing only in
// case, so that most lookups must go through a made-up short name. One way runs through readDos
// and hostPath, the other through dosNameOfHostPath, dosCommandTail and dosPathFromHere. Raised
// errors pile up until takeErrors hands them over and clears them, so each expected list covers
// everything since the last call.
class DosPaths : public dostest::DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        makeDir("d/My Pictures");
        makeFile("d/My Pictures/Long File Name.jpeg", "long");
        // Both fold to CAT.PCX. In byte order "Cat.PCX" comes before "cat.pcx", so the first is
        // CAT.PCX and the second CAT~1.PCX; the tests below rely on that, and on a host file
        // system that tells case apart.
        makeFile("d/My Pictures/Cat.PCX", "cat");
        makeFile("d/My Pictures/cat.pcx", "small cat");
        makeFile("d/.hidden", "secret");
        makeDir("d/.config");
        makeFile("d/.config/x.txt", "x");
    }
};

TEST_F(DosPaths, NamesAreFoundWhateverTheirCase) {
    EXPECT_EQ(readDos("D:\\MYPICT~1\\CAT.PCX"), "cat");
    EXPECT_EQ(readDos("d:\\mypict~1\\cat.pcx"), "cat");
    EXPECT_EQ(readDos("D:/MyPict~1/Cat~1.Pcx"), "small cat");
    EXPECT_EQ(readDos("D:\\MYPICT~1\\LONGFI~1.JPE"), "long");
    EXPECT_EQ(readDos("D:\\MYPICT~1\\LONGFILENAME.JPEG"), "<not opened>");  // blanks in it
    EXPECT_EQ(takeErrors(), std::vector<int>{53});
}

TEST_F(DosPaths, LongNamesWithoutBlanksOpenToo) {
    makeFile("d/longfilename.jpeg", "plain long");
    EXPECT_EQ(readDos("D:\\LONGFI~1.JPE"), "plain long");
    // The whole long name is compared with the host names, whatever the case, before any cutting:
    // cut first, it would be LONGFILE.JPE, which is not there.
    EXPECT_EQ(readDos("D:\\LongFileName.JPEG"), "plain long");
    // Cut to 8.3 as DOS did when it is no host name: a new file gets the short name.
    pc::closeFile(pc::openOutput("D:\\ANOTHERLONGNAME.TEXT"));
    EXPECT_TRUE(hostExists("d/ANOTHERL.TEX"));
}

TEST_F(DosPaths, NeverAboveTheRoot) {
    makeFile("d/top.txt", "top");
    EXPECT_EQ(readDos("D:\\..\\..\\TOP.TXT"), "top");
    // Without a backslash after the colon the path starts at the drive's current directory, here
    // the root, so the leading ".." has nowhere to go and is dropped.
    EXPECT_EQ(readDos("D:..\\MYPICT~1\\..\\.\\TOP.TXT"), "top");
    makeDir("d/My Pictures/sub");
    EXPECT_EQ(readDos("D:\\MYPICT~1\\SUB\\..\\CAT.PCX"), "cat");
    EXPECT_EQ(pc::hostPath("D:\\..\\.."), host("d"));
    EXPECT_EQ(pc::hostPath("D:"), host("d"));
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(DosPaths, DotNamesAreHiddenButReachedByName) {
    EXPECT_EQ(readDos("D:\\.HIDDEN"), "<not opened>");  // no DOS name starts with a dot
    EXPECT_EQ(readDos("D:\\HIDDEN~1"), "secret");
    EXPECT_EQ(readDos("D:\\CONFIG~1\\X.TXT"), "x");
    // Only the first read fails, and with 64 rather than 53: a leading dot makes the name itself
    // invalid, whether or not such a host file exists.
    EXPECT_EQ(takeErrors(), (std::vector<int>{64}));
    std::string dos;
    ASSERT_TRUE(pc::dos::dosNameOfHostPath(host("d/.config/x.txt"), dos));
    EXPECT_EQ(dos, "D:\\CONFIG~1\\X.TXT");
}

// Beside Pics and pics, .pics takes a name of its own, never one a visible folder has.
TEST_F(DosPaths, AHiddenFolderBesideItsVisibleNamesakes) {
    // By bytes ".pics" sorts first, yet the visible folders are served before it: Pics gets PICS,
    // pics gets PICS~1 and .pics is left with PICS~2. The hidden path is asked for first, so the
    // result can't depend on a visible one having been looked up earlier.
    for (const char* dir : {"d/x", "d/x/.pics", "d/x/Pics", "d/x/pics"}) makeDir(dir);
    makeFile("d/x/.pics/a.v13", "hidden");
    makeFile("d/x/Pics/a.v13", "upper");
    makeFile("d/x/pics/a.v13", "lower");
    std::string dos;
    ASSERT_TRUE(pc::dos::dosNameOfHostPath(host("d/x/.pics/a.v13"), dos));
    EXPECT_EQ(dos, "D:\\X\\PICS~2\\A.V13");
    EXPECT_EQ(readDos(dos), "hidden");
    EXPECT_EQ(readDos("D:\\X\\PICS\\A.V13"), "upper");
    EXPECT_EQ(readDos("D:\\X\\PICS~1\\A.V13"), "lower");
}

TEST_F(DosPaths, HostPathsOfDosNames) {
    EXPECT_EQ(pc::hostPath("D:\\MYPICT~1\\LONGFI~1.JPE"), host("d/My Pictures/Long File Name.jpeg"));
    // The last part need not exist and comes back upper-cased, as the file would be created; a
    // missing folder on the way gives an empty path instead.
    EXPECT_EQ(pc::hostPath("d:\\mypict~1\\new.pcx"), host("d/My Pictures/NEW.PCX"));
    EXPECT_EQ(pc::hostPath("D:\\NOPE\\X.PCX"), "");
    EXPECT_EQ(pc::hostPath("A:\\X.PCX"), "");
    EXPECT_EQ(pc::hostPath("C:\\"), "/");
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(pc::hostPath("C:"), cwd);  // C:'s current directory is the host's
    std::string parent(cwd);
    // Keeps at least the slash: "/a/b" is cut to "/a", but for "/a" the last slash is at 0 and the
    // parent must be "/", not an empty string.
    parent.resize(std::max<size_t>(parent.rfind('/'), 1));
    EXPECT_EQ(pc::hostPath("C:.."), parent);
}

TEST_F(DosPaths, MountingNeedsADirectory) {
    EXPECT_FALSE(pc::mountDrive('E', host("nowhere")));
    EXPECT_FALSE(pc::mountDrive('1', host("d")));
    EXPECT_TRUE(pc::mountDrive('e', host("d/My Pictures")));
    EXPECT_EQ(readDos("E:\\CAT.PCX"), "cat");
    // The mounted folder is the root of E:, so ".." stays in it although the host folder has a
    // parent.
    EXPECT_EQ(readDos("E:\\..\\CAT.PCX"), "cat");
}

TEST_F(DosPaths, HostArgumentsBecomeDosNames) {
    ASSERT_EQ(chdir(host("d").c_str()), 0);
    pc::Machine fresh;  // C:'s current directory follows the host's
    pc::MachineScope onFresh(fresh);
    // A new machine has no D: of its own until it is mounted here; without it these paths would
    // come out under C:.
    ASSERT_TRUE(pc::mountDrive('D', host("d")));
    makeFile("d/picture.data", "");
    // Followed to its end, this link would give PICTURE.DAT; the case below expects PIC.V13. A
    // link in the middle of a path is resolved, so album/cat.pcx comes out under MYPICT~1.
    ASSERT_EQ(symlink("picture.data", host("d/pic.v13").c_str()), 0);
    ASSERT_EQ(symlink("My Pictures", host("d/album").c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string tail;
    };
    // A folder gets a closing backslash, a path with slashes is converted even if nothing is
    // there, and DOS paths and plain words pass unchanged. Several arguments are joined by one
    // blank.
    const Case cases[] = {
        // The names the user gave, links not followed to the end; dot names get their own.
        {{"pic.v13"}, "D:\\PIC.V13"},
        {{host("d/album/cat.pcx")}, "D:\\MYPICT~1\\CAT~1.PCX"},
        {{"album"}, "D:\\ALBUM\\"},
        {{".config/"}, "D:\\CONFIG~1\\"},
        {{host("d/.config/x.txt")}, "D:\\CONFIG~1\\X.TXT"},
        {{host("d/My Pictures/Long File Name.jpeg")}, "D:\\MYPICT~1\\LONGFI~1.JPE"},
        {{"My Pictures"}, "D:\\MYPICT~1\\"},
        {{"My Pictures/cat.pcx"}, "D:\\MYPICT~1\\CAT~1.PCX"},
        {{"./My Pictures/../My Pictures/"}, "D:\\MYPICT~1\\"},
        {{"."}, "D:\\"},
        {{"nothing/here.pcx"}, "D:\\NOTHING\\HERE.PCX"},
        {{"/tmp"}, "C:\\TMP\\"},
        {{"C:\\PICS\\"}, "C:\\PICS\\"},
        {{"d:cat.pcx"}, "d:cat.pcx"},
        {{"\\X.PCX"}, "\\X.PCX"},
        {{"word"}, "word"},
        {{"My Pictures", "two words"}, "D:\\MYPICT~1\\ two words"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::dosCommandTail(c.args), c.tail) << c.tail;
}

// A run that opens files by their paths names only what lies below where it started: the
// folders above (this test's own folder in /tmp among them) are never read for names.
TEST_F(DosPaths, PathsFromHereNameNothingAbove) {
    ASSERT_EQ(chdir(host("d/My Pictures").c_str()), 0);
    pc::Machine fresh;
    pc::MachineScope onFresh(fresh);
    makeDir("d/My Pictures/Old Ones");
    makeFile("d/My Pictures/Old Ones/dog.pcx", "dog");
    struct Case {
        std::string arg, dos;
    };
    const Case cases[] = {
        {"cat.pcx", ".\\CAT~1.PCX"},    {"Old Ones/dog.pcx", ".\\OLDONE~1\\DOG.PCX"}, {".", ".\\"},
        {"Old Ones/", ".\\OLDONE~1\\"}, {"Old Ones/new.pcx", ".\\OLDONE~1\\NEW.PCX"}, {"C:\\PICS\\", "C:\\PICS\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::dosPathFromHere(c.arg), c.dos) << c.arg;
    EXPECT_EQ(readDos(".\\OLDONE~1\\DOG.PCX"), "dog");
    EXPECT_EQ(pc::hostPath(".\\CAT~1.PCX"), host("d/My Pictures/cat.pcx"));
    // A result the batch names after its source's host name goes there, and naming it
    // names none of the folders above either; another file of that folder keeps its own.
    pc::writeUnderHostName(".\\OLDONE~1\\DOG.BMP", host("d/My Pictures/Old Ones/dog.bmp"));
    pc::closeFile(pc::openOutput(".\\OLDONE~1\\DOG.BMP"));
    pc::closeFile(pc::openOutput(".\\OLDONE~1\\CAT.BMP"));
    pc::writeUnderHostName({}, {});
    EXPECT_TRUE(hostExists("d/My Pictures/Old Ones/dog.bmp"));
    EXPECT_TRUE(hostExists("d/My Pictures/Old Ones/CAT.BMP"));
    EXPECT_FALSE(hostExists("d/My Pictures/Old Ones/DOG.BMP"));
    const auto& given = pc::machineState().dos.givenNames;
    EXPECT_FALSE(given.contains("/tmp"));
    EXPECT_FALSE(given.contains(host("d")));
    // Above where the run started the path is whole, through the names it needs.
    EXPECT_EQ(pc::dosPathFromHere(host("d/.config/x.txt")).substr(0, 3), "C:\\");
    EXPECT_TRUE(given.contains("/tmp"));
}

TEST_F(DosPaths, TheCommandTailIsUpperCasedWithoutLeadingBlanks) {
    pc::setCommandTail("  c:\\pics\\cat.pcx ");
    EXPECT_EQ(pc::commandTail(), "C:\\PICS\\CAT.PCX ");
    // Only a to z change; bytes above 127 stay as they are.
    pc::setCommandTail("\x82t\xe9 a-z");
    EXPECT_EQ(pc::commandTail(), "\x82T\xe9 A-Z");
    pc::setCommandTail("   ");
    EXPECT_EQ(pc::commandTail(), "");
}

}  // namespace
