// SPDX-License-Identifier: MIT
// The browser while other programs change its folder between two keys: a name picked
// from the list opens or deletes the file it was shown for, or nothing. The program runs
// in-process behind a front-end that hands one key at a time and lets the test change
// the folder before each.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "browser/startup.h"
#include "state/state.h"
#include "base/text.h"
#include "support/fresh_machine.h"
#include "support/keys.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::ScreenImageFile;
using testing_support::TempDir;
using testing_support::WriteHostFile;

using namespace testing_support::keys;
const pc::Key kY{'Y', 0}, kN{'N', 0}, kM{'M', 0};

// Hands a key whenever the program waits for one, asking the test for it first; the
// test may change the host folder then. Without a key the run ends as a script's does.
class StepFrontend : public pc::QuietFrontend {
public:
    // The next key, or none to let the run end.
    std::function<std::optional<pc::Key>()> next;

    void poll(pc::PollKind kind) override {
        if (kind == pc::PollKind::Busy || pc::keyWaiting()) return;
        if (std::optional<pc::Key> key = next()) {
            pc::pushKey(*key);
            return;
        }
        QuietFrontend::poll(kind);
    }
};

// A V13 screen image; the bytes after it make its size tell which host name it was
// made under, so that a listing says which file a short name stands for.
std::vector<uint8_t> Picture(size_t tag) {
    return ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(64000 + tag, 1));
}
constexpr long kPictureSize = 7 + 64000;

class OutsideChanges : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((dir / "root").c_str(), 0755);
        mkdir((dir / "root/PICS").c_str(), 0755);
        mkdir((dir / "tmp").c_str(), 0700);
        front.next = [this]() -> std::optional<pc::Key> {
            if (step >= keys.size()) return std::nullopt;
            if (auto change = changes.find(step); change != changes.end()) change->second();
            return keys[step++];
        };
    }
    void TearDown() override {
        pc::setErrorHandler(nullptr);
        ResetState();
    }

    // One run of the browser on D:\PICS: its exit status and message.
    pc::ProgramEnd Run() {
        machine.reset();
        machine = std::make_unique<testing_support::FreshMachine>();
        ResetState();
        EXPECT_TRUE(pc::mountDrive('D', dir / "root"));
        pc::setTempFolder(dir / "tmp");
        pc::setCommandTail("D:\\PICS\\");
        pc::setFrontend(&front);
        pc::ProgramEnd end{0, {}};
        try {
            ProgramMain();
        } catch (const pc::ProgramEnd& e) {
            end = e;
        }
        pc::setFrontend(nullptr);
        return end;
    }
    std::string Pics(const std::string& name) { return dir / ("root/PICS/" + name); }

    TempDir dir;
    std::unique_ptr<testing_support::FreshMachine> machine;
    StepFrontend front;
    std::vector<pc::Key> keys;
    std::map<size_t, std::function<void()>> changes;  // before the key of that number
    size_t step = 0;
};

// The list: "..", CAT.V13 (Cat.v13), CAT~1.V13 (cat.v13), DOG.V13; Home and Down put the
// bar on CAT.V13.
TEST_F(OutsideChanges, ANameWhoseFileVanishedDeletesNothing) {
    WriteHostFile(Pics("Cat.v13"), Picture(0));
    WriteHostFile(Pics("cat.v13"), Picture(1));
    WriteHostFile(Pics("dog.v13"), Picture(2));
    keys = {kHome, kDown, kDel, kY, kEnter, kEscape};
    changes[2] = [&] { unlink(Pics("Cat.v13").c_str()); };
    pc::ProgramEnd end = Run();
    EXPECT_EQ(end.status, 0) << end.message;
    EXPECT_EQ(state.statusText, "CAT.V13: not deleted (file not found)");
    EXPECT_EQ(TrimRight(state.fileList.entryName[1]), "CAT.V13");  // the entry stays
    EXPECT_TRUE(HostFileExists(Pics("cat.v13")));
    EXPECT_TRUE(HostFileExists(Pics("dog.v13")));
}

TEST_F(OutsideChanges, AMadeUpNameIsNotHandedToTheFileThatReplacedItsOwn) {
    WriteHostFile(Pics("longname1.v13"), Picture(0));
    keys = {kHome, kDown, kDel, kY, kEnter, kEscape};
    changes[2] = [&] { rename(Pics("longname1.v13").c_str(), Pics("longname2.v13").c_str()); };
    pc::ProgramEnd end = Run();
    EXPECT_EQ(end.status, 0) << end.message;
    EXPECT_EQ(state.statusText, "LONGNA~1.V13: not deleted (file not found)");
    EXPECT_TRUE(HostFileExists(Pics("longname2.v13")));
}

TEST_F(OutsideChanges, AShownNameStillViewsItsFileAfterANamesakeIsDeleted) {
    WriteHostFile(Pics("Cat.v13"), Picture(0));
    WriteHostFile(Pics("cat.v13"), Picture(1));
    keys = {kHome, kDown, kDel, kY, kEnter, kDown, kEnter, kSpace, kEscape};
    pc::ProgramEnd end = Run();
    EXPECT_EQ(end.status, 0) << end.message;
    EXPECT_FALSE(HostFileExists(Pics("Cat.v13")));
    EXPECT_TRUE(HostFileExists(Pics("cat.v13")));
    EXPECT_EQ(state.pictureName, "CAT~1.V13");
}

// Thousands of random keys over colliding names, with files appearing, vanishing and
// being renamed between keys: every deletion removes the file whose name was on the bar,
// and a view or a deletion says "file not found" only when that file is gone. QEL_SOAK_KEYS sets the length.
TEST_F(OutsideChanges, SoakOverCollidingNames) {
    const std::vector<std::string> pool = {
        "Cat.v13",       "cat.v13",       "CAT.V13",   "cAt.v13",   "dog.v13",  "longname1.v13", "longname2.v13",
        "LongName1.v13", "long name.v13", "cat~1.v13", "CAT~2.V13", ".cat.v13", "longna~1.v13",
    };
    size_t total = 5000;
    if (const char* text = std::getenv("QEL_SOAK_KEYS")) total = std::strtoul(text, nullptr, 10);
    std::mt19937 random(20261222);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };

    std::set<size_t> present;  // pool names on the host
    auto exists = [&](size_t k) { return HostFileExists(Pics(pool[k])); };
    auto scan = [&] {
        present.clear();
        for (size_t k = 0; k < pool.size(); ++k) {
            if (exists(k)) present.insert(k);
        }
    };
    for (size_t k = 0; k < pool.size(); k += 2) WriteHostFile(Pics(pool[k]), Picture(k));

    // What each short name was shown for in this run, read from the listings.
    std::map<std::string, size_t> shownFor;
    std::string listingSeen;
    auto readListing = [&] {
        std::string text = testing_support::ReadHostFile(dir / "tmp/QEL-TMP.$$$");
        if (text == listingSeen) return;
        listingSeen = text;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            std::string line = text.substr(start, end - start);
            start = end == std::string::npos ? text.size() : end + 2;
            if (line.size() < 26 || line[0] == ' ' || line.find("<DIR>") != std::string::npos) continue;
            std::string base = line.substr(0, 8), ext = line.substr(9, 3);
            while (!base.empty() && base.back() == ' ') base.pop_back();
            while (!ext.empty() && ext.back() == ' ') ext.pop_back();
            std::string size = line.substr(12, 14);
            std::string digits;
            for (char c : size) {
                if (c >= '0' && c <= '9') digits += c;
            }
            size_t k = std::stoul(digits) - kPictureSize;
            std::string name = base + (ext.empty() ? "" : "." + ext);
            auto [it, fresh] = shownFor.emplace(name, k);
            EXPECT_EQ(it->second, k) << name << " was shown for " << pool[it->second] << ", now for " << pool[k];
        }
    };
    auto barName = [&] {
        const FileList& list = state.fileList;
        int s = (list.highlightRow + list.listOffset) & list.slotMask;
        std::string name = list.entryName[s];
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return name;
    };

    std::string deleting;  // the bar's name while a deletion waits for its answer
    std::string statusSeen;
    size_t deletions = 0, runs = 0, vanished = 0;
    front.next = [&]() -> std::optional<pc::Key> {
        if (step >= total) return std::nullopt;
        readListing();
        // A name whose file is gone is said on the status line, by view or by Del, and
        // the browser goes on.
        if (state.statusText != statusSeen) {
            statusSeen = state.statusText;
            const std::string gone = "(file not found)";
            if (statusSeen.ends_with(gone)) {
                std::string name = statusSeen.substr(0, statusSeen.find(':'));
                EXPECT_TRUE(shownFor.count(name)) << statusSeen;
                if (shownFor.count(name)) {
                    EXPECT_FALSE(exists(shownFor[name])) << name << " is " << pool[shownFor[name]];
                }
                ++vanished;
            }
        }
        // Only the program changed the folder since the last key.
        std::set<size_t> before = present;
        scan();
        std::set<size_t> removed;
        for (size_t k : before) {
            if (!present.count(k)) removed.insert(k);
        }
        if (!removed.empty()) {
            EXPECT_EQ(removed.size(), 1u);
            EXPECT_TRUE(shownFor.count(deleting)) << "Del on " << deleting;
            EXPECT_EQ(pool[*removed.begin()], pool[shownFor[deleting]]) << "Del on " << deleting;
            ++deletions;
        }
        for (size_t k : present) EXPECT_TRUE(before.count(k)) << pool[k];  // nothing made
        if (keys.empty()) deleting.clear();                                // a deletion is over once its answer is in
        // The outside world.
        if (chance(20)) {
            size_t k = random() % pool.size();
            if (present.count(k)) {
                if (chance(50)) {
                    unlink(Pics(pool[k]).c_str());
                } else {
                    size_t to = random() % pool.size();
                    if (!exists(to)) rename(Pics(pool[k]).c_str(), Pics(pool[to]).c_str());
                }
            } else {
                WriteHostFile(Pics(pool[k]), Picture(k));
            }
            // A renamed file keeps its size: the name it shows under must say so.
            for (size_t j = 0; j < pool.size(); ++j) {
                struct stat st;
                if (stat(Pics(pool[j]).c_str(), &st) == 0 && st.st_size != kPictureSize + long(j)) {
                    WriteHostFile(Pics(pool[j]), Picture(j));
                }
            }
            scan();
        }
        ++step;
        if (!keys.empty()) {  // the rest of a sequence
            pc::Key key = keys.front();
            keys.erase(keys.begin());
            return key;
        }
        int pick = static_cast<int>(random() % 100);
        if (pick < 25) return kDown;
        if (pick < 40) return kUp;
        if (pick < 45) return kHome;
        if (pick < 50) return kEnd;
        if (pick < 52) return kM;
        if (pick < 53) return kEscape;
        if (pick < 73) {
            keys = {kSpace};  // ends the view, or the box of a refused name
            return kEnter;
        }
        deleting = barName();
        keys = {chance(90) ? kY : kN, kEnter};
        return kDel;
    };

    while (step < total) {
        shownFor.clear();
        listingSeen.clear();
        keys.clear();
        scan();
        pc::ProgramEnd end = Run();
        if (end.status == 3) break;               // the keys ran out
        ASSERT_EQ(end.status, 0) << end.message;  // only ESC ends a run
        ++runs;
    }
    EXPECT_GT(deletions, 10u);
    EXPECT_GT(vanished, 0u);
    std::cout << total << " keys, " << runs << " runs, " << deletions << " deletions, " << vanished
              << " keys met a vanished file\n";
}

}  // namespace
