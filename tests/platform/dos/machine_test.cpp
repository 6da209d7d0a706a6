// SPDX-License-Identifier: MIT
#include "platform/pc/machine.h"

#include <filesystem>

#include "dos_fixture.h"

namespace {

using dostest::DosTest;

// A machine thrown away with files open for writing leaves every target as it was and
// no temporary file behind.
TEST_F(DosTest, AMachineThrownAwayDropsWhatItWasWriting) {
    makeFile("d/OLD.TXT", "old");
    {
        pc::Machine other(pc::DisksOf{pc::currentMachine()});
        pc::MachineScope onOther(other);
        pc::writeText(pc::openOutput("D:\\OLD.TXT"), "new");
        pc::FileNumber added = pc::openBinary("D:\\NEW.TXT");
        const uint8_t byte = 1;
        pc::writeBytes(added, &byte, 1);
    }
    EXPECT_EQ(readHost("d/OLD.TXT"), "old");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(host("d"))) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), "OLD.TXT");
    }
    EXPECT_EQ(entries, 1u);
    EXPECT_TRUE(takeErrors().empty());
}

// A machine on the disks of another finds each file under the short name the other gave
// it, though the folder has changed since; a machine of its own names the folder as it
// is now. Neither changes the first.
TEST_F(DosTest, AMachineOnTheDisksOfAnotherKeepsTheShortNamesItGave) {
    makeFile("d/long name one.txt", "one");
    ASSERT_EQ(readDos("D:\\LONGNA~1.TXT"), "one");
    makeFile("d/long name a.txt", "a");
    pc::Machine sameDisks(pc::DisksOf{pc::currentMachine()});
    pc::Machine ownDisks;
    {
        pc::MachineScope onSameDisks(sameDisks);
        EXPECT_EQ(readDos("D:\\LONGNA~1.TXT"), "one");
        EXPECT_EQ(readDos("D:\\LONGNA~2.TXT"), "a");
    }
    {
        pc::MachineScope onOwnDisks(ownDisks);
        ASSERT_TRUE(pc::mountDrive('D', host("d")));
        EXPECT_EQ(readDos("D:\\LONGNA~1.TXT"), "a");
        {
            pc::MachineScope backOnSameDisks(sameDisks);
            EXPECT_EQ(&pc::currentMachine(), &sameDisks);
        }
        EXPECT_EQ(&pc::currentMachine(), &ownDisks);
    }
    EXPECT_EQ(readDos("D:\\LONGNA~1.TXT"), "one");
    EXPECT_TRUE(takeErrors().empty());
}

}  // namespace
