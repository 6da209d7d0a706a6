// SPDX-License-Identifier: MIT
// The browser over a folder of every sample, driven by random keys: views, saves to every
// type, effects, the mask and deletions, for as many keys as QEL_SOAK_KEYS says (5000 by
// default; 100000 for a long run). The run must end on its ESCs, its memory must not grow
// with the number of keys, and nothing but the listing and the point file may be left in
// the temporary folder.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/qel_run.h"

namespace {

using testing_support::ReadHostFile;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

std::string SamplesFolder() {
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    return binary.substr(0, binary.rfind('/') + 1) + "samples";
}

// Keys of the browser and of what it opens. No ESC: wherever it lands between two waits
// it would end the browser early, and Enter leaves every menu too. Del is answered by the
// keys that follow it.
std::string RandomKeys(size_t count, uint32_t seed) {
    static const std::vector<std::string> keys = {
        "{Up}",    "{Down}",  "{Down}",  "{Home}",  "{End}", "{PgUp}", "{PgDn}",      "{Left}",
        "{Right}", "{Enter}", "{Enter}", "{Enter}", " ",     "S",      "S",           "E",
        "E",       "M",       "{Del}",   "y",       "n",     "1",      "2",           "3",
        "4",       "5",       "6",       "x",       "{F1}",  "{Tab}",  "{Backspace}",
    };
    std::mt19937 random(seed);
    std::string script;
    for (size_t i = 0; i < count; ++i) script += keys[random() % keys.size()];
    return script;
}

// Enough to end any wait and leave any menu, an enlargement's frame (Enter only) and an
// edited line, then the browser.
const std::string kEnding = "{Enter}{Enter}{Esc}{Esc}{Esc}{Enter}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}{Esc}";

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((dir / "pics").c_str(), 0755);
        mkdir((dir / "tmp").c_str(), 0700);
        for (const std::string& name : NamesIn(SamplesFolder())) {
            WriteHostFile(dir / ("pics/" + name), ReadHostFile(SamplesFolder() + "/" + name));
        }
    }
    // C: is the picture folder itself, so no key can reach a folder of the host's.
    // The script goes through a file: a long one is more than a command line holds.
    testing_support::RunResult Run(const std::string& keys) {
        WriteHostFile(dir / "keys.txt", keys);
        return RunQel({"--frontend", "headless", "--clock", "2026-12-22T09:40:00", "--tmp", dir / "tmp", "--drive",
                       "C=" + (dir / "pics"), "--keys-file", dir / "keys.txt", "C:\\"},
                      dir.path());
    }
    // The largest resident size of a run of the binary so far, in KiB.
    static long MaxChildRss() {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_maxrss;
    }
    void ExpectNothingLeftBehind() {
        std::set<std::string> left;
        for (const std::string& name : NamesIn(dir / "tmp")) left.insert(name);
        left.erase("QEL-TMP.$$$");
        left.erase("QEL-VEC.$$$");
        EXPECT_TRUE(left.empty()) << "left in the temporary folder: " << *left.begin();
        for (const std::string& name : NamesIn(dir / "pics")) {
            EXPECT_EQ(name.find("$$$"), std::string::npos) << name;
        }
    }

    TempDir dir;
};

TEST_F(Soak, RandomKeysOverTheSamplesEndCleanlyInFlatMemory) {
    ASSERT_FALSE(NamesIn(SamplesFolder()).empty()) << SamplesFolder();
    size_t total = 5000;
    if (const char* text = std::getenv("QEL_SOAK_KEYS")) total = std::strtoul(text, nullptr, 10);
    size_t first = std::max<size_t>(total / 10, 1);

    // A dump before the ending shows that the whole script was typed.
    const std::string done = "{Text:" + (dir / "done.txt") + "}";
    // The first run types the first tenth of the second one's keys. The script is held
    // whole from the start, so the first one carries as many more keys past its end,
    // which the browser has quit before: both runs hold scripts of one size.
    auto run = Run(RandomKeys(first, 2) + done + kEnding + RandomKeys(total - first, 3));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(testing_support::HostFileExists(dir / "done.txt"));
    ExpectNothingLeftBehind();
    long early = MaxChildRss();

    std::remove((dir / "done.txt").c_str());
    run = Run(RandomKeys(total, 2) + done + kEnding);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(testing_support::HostFileExists(dir / "done.txt"));
    ExpectNothingLeftBehind();
    long late = MaxChildRss();
    // Ten times the keys may not take more memory than a tenth of them did, but for the
    // picture module's libraries (about 1.5 MB resident), which a run maps the first time
    // it shows a JPEG, a GIF or a PNG of many colours, as the longer run does and the
    // shorter may not. Under AddressSanitizer freed memory is held back in quarantine, so
    // the resident size says nothing there; its leak check at the end of each run stands
    // in for this.
#if !defined(__SANITIZE_ADDRESS__)
    const long moduleKib = 2048;
    EXPECT_LT(late, early + early / 10 + 1024 + moduleKib)
        << first << " keys: " << early << " KiB; " << total << " keys: " << late << " KiB";
#endif
    RecordProperty("rss_kib_early", std::to_string(early));
    RecordProperty("rss_kib_late", std::to_string(late));
    RecordProperty("pictures_at_end", std::to_string(NamesIn(dir / "pics").size()));
}

}  // namespace
