// SPDX-License-Identifier: MIT
// Folders a user did not make for us: names no DOS name can hold, names that reach for a
// shell, hundreds of entries, links that loop, files that cannot be written or read, and
// files that vanish between the listing and the key that acts on them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "loading/picture_types.h"
#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "state/state.h"
#include "support/dos_tree.h"
#include "support/fresh_machine.h"
#include "support/qel_run.h"
#include "ui/directory_loader.h"

namespace {

using testing_support::HostFileExists;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::TrimmedColumns;
using testing_support::WriteHostFile;

// A mode-13 screen image of one colour.
std::vector<uint8_t> Mode13Image(uint8_t colour) {
    std::vector<uint8_t> file = {0xFD, 0x00, 0xA0, 0, 0, 0x00, 0xFA};
    file.resize(7 + 64000, colour);
    return file;
}

// D: on dir/root, the temporary files in dir/tmp.
class HostileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((dir / "root").c_str(), 0755);
        mkdir((dir / "tmp").c_str(), 0700);
    }
    testing_support::RunResult Run(const std::string& keys, const std::string& start = "D:\\") {
        return RunQel({"--frontend", "headless", "--clock", "2026-12-22T09:40:00", "--tmp", dir / "tmp", "--drive",
                       "D=" + (dir / "root"), "--keys", keys, start},
                      dir.path());
    }
    std::string Text(const std::string& name) { return "{Text:" + (dir / name) + "}"; }
    std::string Shot(const std::string& name) { return "{Shot:" + (dir / name) + "}"; }
    // The names of the file list panel of a dump, top to bottom, blank rows left out.
    std::vector<std::string> Listed(const std::string& name) {
        std::vector<std::string> names;
        std::vector<std::string> dump = ReadTextDump(dir / name);
        for (size_t row = 3; row < dump.size() && row < 25; ++row) {
            std::string entry = TrimmedColumns(dump[row], 62, 80);
            entry.erase(0, std::min(entry.find_first_not_of(' '), entry.size()));
            if (!entry.empty()) names.push_back(entry);
        }
        return names;
    }

    TempDir dir;
};

// Host names with blanks, quotes, shell syntax, a line end, bytes that are no UTF-8, and
// two long names that shorten alike. Each picture has a colour of its own.
const std::vector<std::string> kStrangeNames = {
    "a b.v13",       "it's.v13",     "\"q\".v13", "x;y.v13", "$(touch PWNED).v13", "`touch PWNED`.v13",
    "new\nline.v13", "\xff\xfe.v13", "a>b.v13",   "a|b.v13", "longfilename1.v13",  "longfilename2.v13",
};

TEST_F(HostileFolder, StrangeNamesAreListedViewedAndDeletedAsThemselves) {
    for (size_t i = 0; i < kStrangeNames.size(); ++i) {
        WriteHostFile(dir / ("root/" + kStrangeNames[i]), Mode13Image(static_cast<uint8_t>(i + 1)));
    }
    // View every entry from the top, then delete the first.
    std::string keys = Text("list.txt") + "{Home}";
    for (size_t i = 0; i < kStrangeNames.size(); ++i)
        keys += "{Enter}" + Shot("view" + std::to_string(i) + ".png") + " {Down}";
    keys += "{Home}{Del}y{Enter}" + Text("after.txt") + "{Esc}";
    auto run = Run(keys);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::string> listed = Listed("list.txt");
    ASSERT_EQ(listed.size(), kStrangeNames.size());
    // The DOS palette's first colours, as the default palette of mode 13 shows them.
    const std::vector<uint32_t> shown = {0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                                         0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555};
    std::map<std::string, size_t> fileOf;  // listed name -> index of the host file shown
    for (size_t i = 0; i < listed.size(); ++i) {
        uint32_t colour = ReadPng(dir / ("view" + std::to_string(i) + ".png")).at(10, 10);
        auto found = std::find(shown.begin(), shown.end(), colour);
        ASSERT_NE(found, shown.end()) << listed[i];
        fileOf[listed[i]] = static_cast<size_t>(found - shown.begin());
    }
    std::set<size_t> distinct;
    for (auto& [name, index] : fileOf) distinct.insert(index);
    EXPECT_EQ(distinct.size(), kStrangeNames.size()) << "every entry opens a file of its own";
    EXPECT_EQ(kStrangeNames[fileOf["IT'S.V13"]], "it's.v13");
    EXPECT_EQ(kStrangeNames[fileOf["LONGFI~1.V13"]], "longfilename1.v13");
    EXPECT_EQ(kStrangeNames[fileOf["LONGFI~2.V13"]], "longfilename2.v13");

    // The first entry, and only its file, is gone; no name reached a shell.
    std::vector<std::string> after = Listed("after.txt");
    EXPECT_EQ(std::count(after.begin(), after.end(), "- DELETED -"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), listed[0]), 0);
    for (size_t i = 0; i < kStrangeNames.size(); ++i) {
        EXPECT_EQ(HostFileExists(dir / ("root/" + kStrangeNames[i])), i != fileOf[listed[0]]) << kStrangeNames[i];
    }
    for (const char* place : {"PWNED", "root/PWNED", "tmp/PWNED"}) EXPECT_FALSE(HostFileExists(dir / place)) << place;
}

TEST_F(HostileFolder, ThreeHundredEntriesListTheFirstTwoHundredAndFiftySix) {
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "root/F%03d.V13", i);
        WriteHostFile(dir / name, Mode13Image(1));
    }
    auto run =
        Run("{End}" + Text("end.txt") + "{Down}" + Text("wrapped.txt") + "{Enter}" + Shot("f000.png") + " {Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> end = Listed("end.txt");
    EXPECT_NE(std::find(end.begin(), end.end(), "F255.V13"), end.end());
    EXPECT_EQ(std::find(end.begin(), end.end(), "F256.V13"), end.end());
    EXPECT_EQ(ReadPng(dir / "f000.png").width, 320);
}

// A link to the folder above, entered again and again and climbed back out of; links that
// point at themselves or at each other are no entry at all.
TEST_F(HostileFolder, LinkLoopsAreWalkedAndClimbedOutOf) {
    mkdir((dir / "root/loop").c_str(), 0755);
    ASSERT_EQ(symlink("..", (dir / "root/loop/again").c_str()), 0);
    ASSERT_EQ(symlink("self", (dir / "root/self").c_str()), 0);
    ASSERT_EQ(symlink("b", (dir / "root/a").c_str()), 0);
    ASSERT_EQ(symlink("a", (dir / "root/b").c_str()), 0);
    WriteHostFile(dir / "root/pic.v13", Mode13Image(2));
    // Root: LOOP, PIC.V13. LOOP: .., AGAIN; every AGAIN below it: .., LOOP, PIC.V13.
    // Past the host's limit of links in one path, AGAIN no longer leads anywhere and is
    // left out like the other loops, so the walk down ends there.
    std::string down = "{Home}{Enter}";
    for (int i = 0; i < 30; ++i) down += "{Home}{Down}{Enter}{Home}{Down}{Enter}";
    // The listing file holds the last directory listed (a long path is the screen's
    // matter, so the screen is not looked at here).
    auto lastListing = [&] { return testing_support::ReadHostFile(dir / "tmp/QEL-TMP.$$$"); };
    auto run = Run(Text("root.txt") + down + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Listed("root.txt"), (std::vector<std::string>{"LOOP", "PIC.V13"}));
    std::string deep = lastListing();
    size_t from = deep.find(" Directory of D:\\LOOP\\AGAIN\\LOOP\\AGAIN");
    ASSERT_NE(from, std::string::npos) << deep;
    size_t to = deep.find("\r\n", from);
    int levels = static_cast<int>(std::count(deep.begin() + from, deep.begin() + to, '\\'));
    EXPECT_GE(levels, 20);
    EXPECT_NE(deep.find("\r\n..           <DIR>"), std::string::npos) << deep;

    std::string up;
    for (int i = 0; i < levels; ++i) up += "{Home}{Enter}";
    run = Run(down + up + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string back = lastListing();
    EXPECT_NE(back.find(" Directory of D:\\\r\n"), std::string::npos) << back;
    EXPECT_NE(back.find("\r\nPIC      V13"), std::string::npos) << back;
}

TEST_F(HostileFolder, AReadOnlyFileIsKeptWithTheAccessBox) {
    WriteHostFile(dir / "root/keep.v13", Mode13Image(2));
    chmod((dir / "root/keep.v13").c_str(), 0444);
    auto run = Run("{Home}{Del}y{Enter}" + Text("box.txt") + "x" + Text("after.txt") + "{Esc}");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> box = ReadTextDump(dir / "box.txt");
    bool shown = std::any_of(box.begin(), box.end(),
                             [](const std::string& row) { return row.find("Error number 75") != std::string::npos; });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(HostFileExists(dir / "root/keep.v13"));
    EXPECT_EQ(Listed("after.txt"), (std::vector<std::string>{"KEEP.V13"}));
}

// Permissions do not stop root, so this runs only for an ordinary user.
TEST_F(HostileFolder, AnUnreadableFolderListsAsEmpty) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    mkdir((dir / "root/locked").c_str(), 0755);
    WriteHostFile(dir / "root/locked/pic.v13", Mode13Image(2));
    chmod((dir / "root/locked").c_str(), 0);
    auto run = Run("{Home}{Enter}" + Text("locked.txt") + "{Esc}");
    chmod((dir / "root/locked").c_str(), 0755);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Listed("locked.txt").empty());
    std::string listing = testing_support::ReadHostFile(dir / "tmp/QEL-TMP.$$$");
    EXPECT_NE(listing.find(" Directory of D:\\LOCKED\r\n\r\nFile not found\r\n"), std::string::npos) << listing;
}

// Files taken away by another program after the listing: the names shown give "file not
// found", never another file.
class VanishingFile : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        state.fileMaskOn = 1;
        state.fileMask = MaskedExtensions();
        raised().clear();
        pc::setErrorHandler([](int code) { raised().push_back(code); });
    }
    void TearDown() override { pc::setErrorHandler(nullptr); }
    static std::vector<int>& raised() {
        static std::vector<int> codes;
        return codes;
    }
    testing_support::FreshMachine machine;
};

TEST_F(VanishingFile, ViewAndDeleteOfAGoneFileGiveFileNotFound) {
    testing_support::DosTree tree;
    auto image = [](uint8_t colour) {
        std::vector<uint8_t> bytes = Mode13Image(colour);
        return std::string(bytes.begin(), bytes.end());
    };
    tree.AddFile("plain.v13", image(1));
    tree.AddFile("longfilename1.v13", image(2));
    tree.AddFile("longfilename2.v13", image(3));
    std::string path = tree.Dos();
    LoadDirectory(path);
    ASSERT_EQ(state.fileList.lastIndex, 2);
    for (const char* gone : {"plain.v13", "longfilename1.v13"}) {
        ASSERT_EQ(std::remove((tree.hostRoot() + "/" + gone).c_str()), 0);
    }
    struct Case {
        const char* name;
        bool view;
    } cases[] = {{"PLAIN.V13", true}, {"LONGFI~1.V13", true}, {"PLAIN.V13", false}, {"LONGFI~1.V13", false}};
    for (const Case& c : cases) {
        raised().clear();
        testing_support::RestartedMachine restarted;
        std::string name = "D:\\" + std::string(c.name);
        if (c.view) {
            ShowPicture(name);
            // Not found before any screen is drawn: no other long name's picture either.
            EXPECT_EQ(pc::screenMode(), 0) << c.name;
        } else {
            EXPECT_FALSE(pc::deleteFile(name)) << c.name;
        }
        EXPECT_EQ(raised(), std::vector<int>{53}) << c.name << (c.view ? " viewed" : " deleted");
    }
    EXPECT_TRUE(HostFileExists(tree.hostRoot() + "/longfilename2.v13"));
}

}  // namespace
