// SPDX-License-Identifier: MIT
// Host names that are DOS names already are taken as they are, without reading their
// directory; the names around them come out as a listing gives them.
#include "platform/dos/dos_fixture.h"

namespace {

class HostNames : public dostest::DosTest {};

TEST_F(HostNames, ADosNameKeepsItAndItsTwinsAreMadeUpAsListed) {
    makeDir("d/PICS");
    for (const char* name : {"CAT.PCX", "cat.pcx", "Cat.Pcx", "DOG.BMP", "a long name.bmp"}) {
        makeFile(std::string("d/PICS/") + name, "x");
    }
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"CAT.PCX", "D:\\PICS\\CAT.PCX"},
        {"Cat.Pcx", "D:\\PICS\\CAT~1.PCX"},
        {"cat.pcx", "D:\\PICS\\CAT~2.PCX"},
        {"DOG.BMP", "D:\\PICS\\DOG.BMP"},
        {"a long name.bmp", "D:\\PICS\\ALONGN~1.BMP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc::dosCommandTail({host(std::string("d/PICS/") + c.host)}), c.dos) << c.host;
    }
    // The same names open the files they name.
    for (const auto& c : cases) {
        pc::FileNumber f = pc::openRead(c.dos);
        EXPECT_EQ(pc::fileLength(f), 1) << c.dos;
        pc::closeFile(f);
    }
    EXPECT_TRUE(dostest::raised().empty());
}

// A DOS name given to one file stays its own: a file of that very host name that comes
// later is named as a twin, whichever way it is looked up.
TEST_F(HostNames, ANameGivenBeforeIsNotTakenByAFileThatSpellsIt) {
    makeDir("d/PICS");
    makeFile("d/PICS/cat.pcx", "old");
    EXPECT_EQ(pc::dosCommandTail({host("d/PICS/cat.pcx")}), "D:\\PICS\\CAT.PCX");
    makeFile("d/PICS/CAT.PCX", "newer");
    makeFile("d/PICS/DOG.PCX", "dog");
    EXPECT_EQ(pc::dosCommandTail({host("d/PICS/CAT.PCX")}), "D:\\PICS\\CAT~1.PCX");
    EXPECT_EQ(pc::dosCommandTail({host("d/PICS/DOG.PCX")}), "D:\\PICS\\DOG.PCX");
    pc::FileNumber f = pc::openRead("D:\\PICS\\CAT.PCX");
    EXPECT_EQ(pc::fileLength(f), 3);
    pc::closeFile(f);
    f = pc::openRead("D:\\PICS\\CAT~1.PCX");
    EXPECT_EQ(pc::fileLength(f), 5);
    pc::closeFile(f);
    EXPECT_TRUE(dostest::raised().empty());
}

}  // namespace
