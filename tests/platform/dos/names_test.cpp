// SPDX-License-Identifier: MIT
#include "platform/dos/names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "dos_fixture.h"

namespace {

using pc::dos::Component;
using pc::dos::parseComponent;

TEST(DosNames, ComponentsAreCheckedAndCutAsDosDid) {
    struct Case {
        const char* text;
        bool valid;
        const char* name;
    };
    const Case cases[] = {
        {"cat.pcx", true, "CAT.PCX"},
        {"README", true, "README"},
        {"LONGFILENAME.JPEG", true, "LONGFILE.JPE"},
        {"A-B_C~1.$$$", true, "A-B_C~1.$$$"},
        {"{X}!#%&'()@^`.A", true, "{X}!#%&'.A"},
        {"NAME.", true, "NAME"},
        {"", false, ""},
        {".PCX", false, ""},
        {"A.B.C", false, ""},
        {"A B.TXT", false, ""},
        {"A*B.TXT", false, ""},
        {"A?.TXT", false, ""},
        {"A<B", false, ""},
        {"A|B", false, ""},
        {"\"A\"", false, ""},
        {"A+B", false, ""},
        {"A:B", false, ""},
        {"caf\xc3\xa9", false, ""},
    };
    for (const Case& c : cases) {
        Component out;
        EXPECT_EQ(parseComponent(c.text, false, out), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(out.name, c.name) << c.text;
        }
    }
    Component nul;
    EXPECT_FALSE(parseComponent(std::string_view("A\0B", 3), false, nul));
    Component wild;
    EXPECT_TRUE(parseComponent("*.?CX", true, wild));
    EXPECT_EQ(wild.name, "*.?CX");
}

TEST(DosNames, MasksMatchAsDirDoes) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        {"CAT.PCX", "*.*", true},    {"README", "*.*", true},     {"CAT.PCX", "*.PCX", true},
        {"CAT.BMP", "*.PCX", false}, {"CAT.PCX", "C?T.*", true},  {"COAT.PCX", "C?T.*", false},
        {"README", "*.", true},      {"CAT.PCX", "*.", false},    {"CAT.PCX", "CAT", true},
        {"CATS.PCX", "CAT", false},  {"CAT.PCX", "CA*.P*", true}, {"CAT.PCX", "CAT.PCX", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::dos::matchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
    }
    EXPECT_TRUE(pc::dos::matchesEverything("*.*"));
    EXPECT_TRUE(pc::dos::matchesEverything("*"));
    EXPECT_FALSE(pc::dos::matchesEverything("*.PCX"));
}

TEST(DosNames, AHostNameAloneFoldsToAShortName) {
    EXPECT_EQ(pc::dos::dosNameAlone("Cat.pcx"), "CAT.PCX");
    EXPECT_EQ(pc::dos::dosNameAlone("Long File Name.jpeg"), "LONGFI~1.JPE");
    EXPECT_EQ(pc::dos::dosNameAlone("a+b.txt"), "AB~1.TXT");
    EXPECT_EQ(pc::dos::dosNameAlone("archive.tar.gz"), "ARCHIV~1.GZ");
    EXPECT_EQ(pc::dos::dosNameAlone("caf\xc3\xa9.pcx"), "CAF~1.PCX");
}

class DosDirectoryNames : public dostest::DosTest {};

TEST_F(DosDirectoryNames, ShortNamesAreUniqueAndStable) {
    for (const char* name : {"cat.pcx", "CAT.PCX", "Long File Name.jpeg", "longfilename.jpeg", "LONGFI~1.JPE",
                             ".hidden", "photo 1.bmp", "photo 2.bmp"}) {
        makeFile(std::string("d/") + name, name);
    }
    std::vector<pc::dos::Entry> entries;
    ASSERT_TRUE(pc::dos::listDirectory(host("d"), entries));
    std::map<std::string, std::string> dosOf;
    for (const auto& e : entries) dosOf[e.host] = e.dos;
    // A real 8.3 name is never taken by a made-up one; byte order decides the rest.
    std::map<std::string, std::string> expected = {
        {"CAT.PCX", "CAT.PCX"},
        {"LONGFI~1.JPE", "LONGFI~1.JPE"},
        {"Long File Name.jpeg", "LONGFI~2.JPE"},
        {"cat.pcx", "CAT~1.PCX"},
        {"longfilename.jpeg", "LONGFI~3.JPE"},
        {"photo 1.bmp", "PHOTO1~1.BMP"},
        {"photo 2.bmp", "PHOTO2~1.BMP"},
        {".hidden", "HIDDEN~1"},
    };
    EXPECT_EQ(dosOf, expected);
    for (const auto& e : entries) EXPECT_EQ(e.hidden, e.host == ".hidden") << e.host;

    std::vector<pc::dos::Entry> again;
    ASSERT_TRUE(pc::dos::listDirectory(host("d"), again));
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].dos, again[i].dos);
}

TEST_F(DosDirectoryNames, AShownNameKeepsItsFileWhenANewNeighbourSortsFirst) {
    makeFile("d/picture-b.pcx", "b");
    std::vector<pc::dos::Entry> entries;
    ASSERT_TRUE(pc::dos::listDirectory(host("d"), entries));
    ASSERT_EQ(entries.at(0).dos, "PICTUR~1.PCX");
    // A file that would have taken ~1 in a fresh listing: the name shown stays put, so
    // that deleting PICTUR~1.PCX can never hit the newcomer.
    makeFile("d/picture-a.pcx", "a");
    ASSERT_TRUE(pc::dos::listDirectory(host("d"), entries));
    std::map<std::string, std::string> dosOf;
    for (const auto& e : entries) dosOf[e.host] = e.dos;
    EXPECT_EQ(dosOf["picture-b.pcx"], "PICTUR~1.PCX");
    EXPECT_EQ(dosOf["picture-a.pcx"], "PICTUR~2.PCX");
}

// Within a run a name once given names its host file and no other, whatever happens in
// the folder: when the file is gone, the name gives 53.
class DosGivenNames : public dostest::DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        makeFile("d/Cat.v13", "Cat");
        makeFile("d/cat.v13", "cat");
        makeFile("d/dog.v13", "dog");
        makeFile("d/longname1.v13", "long 1");
        list();
    }
    std::map<std::string, std::string> list() {
        std::vector<pc::dos::Entry> entries;
        EXPECT_TRUE(pc::dos::listDirectory(host("d"), entries));
        std::map<std::string, std::string> hostOf;
        for (const auto& e : entries) hostOf[e.dos] = e.host;
        return hostOf;
    }
};

TEST_F(DosGivenNames, TheNameOfADeletedFileIsNeverHandedOn) {
    EXPECT_TRUE(pc::deleteFile("D:\\CAT.V13"));
    EXPECT_FALSE(hostExists("d/Cat.v13"));
    // cat.v13 would be CAT.V13 in a fresh folder; it keeps the name it was shown under.
    EXPECT_EQ(readDos("D:\\CAT~1.V13"), "cat");
    EXPECT_EQ(list().count("CAT.V13"), 0u);
    EXPECT_EQ(list().at("CAT~1.V13"), "cat.v13");
    EXPECT_EQ(readDos("D:\\CAT.V13"), "<not opened>");
    EXPECT_FALSE(pc::deleteFile("D:\\CAT.V13"));
    EXPECT_EQ(takeErrors(), (std::vector<int>{53, 53}));
    EXPECT_EQ(readHost("d/cat.v13"), "cat");
}

TEST_F(DosGivenNames, AnOutsideChangeNeverRedirectsAName) {
    ASSERT_EQ(unlink(host("d/Cat.v13").c_str()), 0);
    ASSERT_EQ(rename(host("d/longname1.v13").c_str(), host("d/longname2.v13").c_str()), 0);
    EXPECT_FALSE(pc::deleteFile("D:\\CAT.V13"));
    EXPECT_FALSE(pc::deleteFile("D:\\LONGNA~1.V13"));
    EXPECT_EQ(readDos("D:\\LONGNA~1.V13"), "<not opened>");
    EXPECT_EQ(takeErrors(), (std::vector<int>{53, 53, 53}));
    EXPECT_EQ(readHost("d/cat.v13"), "cat");
    EXPECT_EQ(readHost("d/longname2.v13"), "long 1");
    auto names = list();
    EXPECT_EQ(names.at("LONGNA~2.V13"), "longname2.v13");  // a name of its own
    EXPECT_EQ(names.count("LONGNA~1.V13"), 0u);
    // The file coming back by its host name is the file the name was shown for.
    ASSERT_EQ(rename(host("d/longname2.v13").c_str(), host("d/longname1.v13").c_str()), 0);
    EXPECT_EQ(readDos("D:\\LONGNA~1.V13"), "long 1");
}

TEST_F(DosGivenNames, AFileTheProgramCreatesTakesTheNameAskedFor) {
    ASSERT_EQ(unlink(host("d/Cat.v13").c_str()), 0);
    pc::FileNumber f = pc::openOutput("D:\\CAT.V13");
    pc::writeText(f, "new");
    pc::closeFile(f);
    EXPECT_EQ(readHost("d/CAT.V13"), "new");
    EXPECT_EQ(readDos("D:\\CAT.V13"), "new");
    EXPECT_EQ(readHost("d/cat.v13"), "cat");
    // The old file, back from elsewhere, is another file now.
    makeFile("d/Cat.v13", "back");
    auto names = list();
    EXPECT_EQ(names.at("CAT.V13"), "CAT.V13");
    EXPECT_EQ(names.at("CAT~2.V13"), "Cat.v13");
    // A host file that holds the name asked for under another short name is not taken.
    ASSERT_EQ(unlink(host("d/dog.v13").c_str()), 0);
    makeFile("d/DOG.V13", "outside");
    EXPECT_EQ(list().at("DOG~1.V13"), "DOG.V13");
    EXPECT_EQ(pc::hostPath("D:\\DOG.V13"), "");
    EXPECT_EQ(pc::openBinary("D:\\DOG.V13"), 0);
    EXPECT_EQ(takeErrors(), std::vector<int>{75});
    EXPECT_EQ(readHost("d/DOG.V13"), "outside");
}

TEST_F(DosDirectoryNames, ManyCollidingNamesCountOn) {
    for (int i = 0; i < 12; ++i) makeFile("d/picture number " + std::to_string(i) + ".pcx", "");
    std::vector<pc::dos::Entry> entries;
    ASSERT_TRUE(pc::dos::listDirectory(host("d"), entries));
    std::set<std::string> names;
    for (const auto& e : entries) {
        EXPECT_LE(e.dos.size(), 12u) << e.dos;
        names.insert(e.dos);
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_TRUE(names.count("PICTUR~9.PCX"));
    EXPECT_TRUE(names.count("PICTU~10.PCX"));
}

// Naming one entry reads only the entries of its extension class: it must give every
// entry the name the whole listing gives it, and leave the rest to be named as before.
TEST_F(DosDirectoryNames, NamingOneEntryGivesTheNameTheWholeListingGives) {
    std::vector<std::string> hosts = {
        "cat.pcx",      "CAT.PCX",      "Cat.Pcx", "cat~1.pcx", "CAT~2.PCX", "x.p c x",  "pcx",
        ".pcx",         ".cat.pcx",     "a.",      "A",         "cat.bmp",   "cat.pcxx", "catalogue.jpeg",
        "pictu~10.pcx", "PICTUR~1.PCX", "b",       "B.",        "dog.bmp",   "Dog.gif",  "dog.GIF"};
    for (int i = 0; i < 12; ++i) hosts.push_back("picture number " + std::to_string(i) + ".pcx");
    for (const std::string& name : hosts) makeFile("d/" + name, name);
    const std::string dir = host("d");
    auto wholeListing = [&] {
        std::vector<pc::dos::Entry> entries;
        EXPECT_TRUE(pc::dos::listDirectory(dir, entries));
        std::map<std::string, std::string> dosOf;
        for (const auto& e : entries) dosOf[e.host] = e.dos;
        return dosOf;
    };
    const std::map<std::string, std::string> expected = wholeListing();
    ASSERT_EQ(expected.size(), hosts.size());
    EXPECT_EQ(expected.at("cat~1.pcx"), "CAT~1.PCX");
    EXPECT_EQ(expected.at("cat.pcx"), "CAT~4.PCX");
    EXPECT_EQ(expected.at("cat.pcxx"), "CAT~5.PCX");
    EXPECT_EQ(expected.at("a."), "A~1");
    EXPECT_EQ(expected.at("x.p c x"), "X~1.PCX");
    EXPECT_EQ(expected.at(".cat.pcx"), "CAT~6.PCX");
    EXPECT_EQ(expected.at("picture number 9.pcx"), "PICTU~14.PCX");
    EXPECT_EQ(expected.at("b"), "B~1");
    EXPECT_EQ(expected.at("dog.GIF"), "DOG~1.GIF");
    for (const std::string& name : hosts) {
        pc::Machine fresh;  // nothing given yet
        pc::MachineScope onFresh(fresh);
        EXPECT_EQ(pc::dos::nameOfHost(dir, name), expected.at(name)) << name;
        EXPECT_EQ(wholeListing(), expected) << "after naming " << name;
    }
}

// A name that is its own DOS name once upper-cased, with nothing in its folder that
// folds to the same name, is named without naming the others of its folder.
// The same in a folder of a few entries, which is read, and in one of hundreds, whose
// few possible rivals are looked up one by one.
TEST_F(DosDirectoryNames, ALowerCaseNameAloneInItsFolderNamesNoOther) {
    for (int crowd : {0, 400}) {
        SCOPED_TRACE(crowd);
        const std::string sub = crowd == 0 ? "d" : "d/crowd";
        if (crowd > 0) {
            ASSERT_EQ(mkdir(host(sub).c_str(), 0700), 0);
        }
        for (const char* name : {"cat.bmp", "dog.bmp", "Dog.BMP", "b", "B.", "pics", "ab.c", "Ab.C", "catalogs"})
            makeFile(sub + "/" + name, name);
        for (int i = 0; i < crowd; ++i) makeFile(sub + "/a picture of the crowd, number " + std::to_string(i), "");
        const std::string dir = host(sub);
        pc::Machine fresh;  // nothing given yet
        pc::MachineScope onFresh(fresh);
        EXPECT_EQ(pc::dos::nameOfHost(dir, "cat.bmp"), "CAT.BMP");
        EXPECT_EQ(pc::dos::nameOfHost(dir, "pics"), "PICS");
        EXPECT_EQ(pc::dos::nameOfHost(dir, "catalogs"), "CATALOGS");
        EXPECT_EQ(pc::dos::hostOfName(dir, "DOG.BMP"), nullptr);
        EXPECT_EQ(pc::dos::hostOfName(dir, "B"), nullptr);
        // A name another entry folds to is given as the listing gives it.
        EXPECT_EQ(pc::dos::nameOfHost(dir, "dog.bmp"), "DOG~1.BMP");
        EXPECT_EQ(pc::dos::nameOfHost(dir, "b"), "B~1");
        EXPECT_EQ(pc::dos::nameOfHost(dir, "ab.c"), "AB~1.C");
    }
}

}  // namespace
