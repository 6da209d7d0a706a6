// SPDX-License-Identifier: MIT
#include "platform/dos/names.h"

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
        {"CAT.PCX", "*.*", true},     {"README", "*.*", true},
        {"CAT.PCX", "*.PCX", true},   {"CAT.BMP", "*.PCX", false},
        {"CAT.PCX", "C?T.*", true},   {"COAT.PCX", "C?T.*", false},
        {"README", "*.", true},       {"CAT.PCX", "*.", false},
        {"CAT.PCX", "CAT", true},     {"CATS.PCX", "CAT", false},
        {"CAT.PCX", "CA*.P*", true},  {"CAT.PCX", "CAT.PCX", true},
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
    for (const char* name : {"cat.pcx", "CAT.PCX", "Long File Name.jpeg", "longfilename.jpeg",
                             "LONGFI~1.JPE", ".hidden", "photo 1.bmp", "photo 2.bmp"}) {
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
    };
    EXPECT_EQ(dosOf, expected);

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

}  // namespace
