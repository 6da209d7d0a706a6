// SPDX-License-Identifier: MIT
// Every input the fuzzers found a fault with, kept in tests/fuzz/regressions/<type>/, shown
// again through ShowPicture (or read again as a listing or as numbers): it must end as the
// table below says (the errors raised, the status line). An input without a row here
// fails, so none is kept unchecked.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "loading/reader_fixture.h"
#include "platform/frontend.h"
#include "ui/directory_loader.h"

namespace {

struct Outcome {
    std::vector<int> raised;
    std::string status;
};

// type/name -> how showing it ends.
const std::map<std::string, Outcome> kOutcomes = {
    // Headers that claim 32767 x 32767 with a few hundred bytes of data: the rows past the
    // end cost a box each, not a pass over 32767 pixels (the fuzzer's timeouts).
    {"bmp/huge-1bit-short.bmp", {{}, "WARNING: File ends early - picture incomplete"}},
    {"bmp/huge-4bit-short.bmp", {{}, "WARNING: File ends early - picture incomplete"}},
    {"bmp/huge-8bit-short.bmp", {{}, "WARNING: File ends early - picture incomplete"}},
    {"bmp/wide-2bit-short.bmp", {{}, "ERROR: Picture size 30208 X 10240 is beyond 16777216 pixels"}},
    // Made by hand: 65535 blocks promised, each of no size; runs of 65535 cut by their
    // block; a clip of 1234h bytes, which begins as a picture would; a row for 4096.
    {"pic/huge-empty-blocks.pic", {{}, "WARNING: File ends early - picture incomplete"}},
    {"pic/long-runs-cut.pic", {{}, "WARNING: File ends early - picture incomplete"}},
    {"clp/length-1234h.clp", {{}, ""}},
    {"cut/huge-one-row.cut", {{}, "WARNING: File ends early - picture incomplete"}},
};

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FuzzRegressions : public reader_test::ReaderTest {};

TEST_F(FuzzRegressions, EachKeptInputEndsAsItShould) {
    const std::string root = std::string(QEL_SOURCE_DIR) + "/tests/fuzz/regressions";
    int shown = 0;
    for (const std::string& type : Entries(root)) {
        for (const std::string& name : Entries(root + "/" + type)) {
            std::string key = type + "/" + name;
            auto outcome = kOutcomes.find(key);
            EXPECT_NE(outcome, kOutcomes.end()) << key << " is kept with no outcome to check";
            if (outcome == kOutcomes.end()) continue;
            std::string extension = type;
            std::transform(extension.begin(), extension.end(), extension.begin(), ::toupper);
            PutText("KEPT." + extension, testing_support::ReadHostFile(root + "/" + key));
            testing_support::RestartedMachine restarted;
            ResetState();
            state.drawScale = 1;
            testing_support::raised.clear();
            try {
                // The two targets that are no picture type: the listing and the numbers.
                if (type == "listing") {
                    std::string path;
                    ReadDirectoryListing("D:\\KEPT." + extension, path);
                } else if (type == "numbers") {
                    pc::FileNumber file = pc::openInput("D:\\KEPT." + extension);
                    while (file != 0 && !pc::endOfFile(file)) pc::readNumber(file);
                    if (file != 0) pc::closeFile(file);
                } else {
                    View("KEPT." + extension);
                }
            } catch (const pc::ProgramEnd&) {
                // A wait for a key the quiet front-end does not have.
            }
            EXPECT_EQ(testing_support::raised, outcome->second.raised) << key;
            EXPECT_EQ(state.statusText, outcome->second.status) << key;
            ++shown;
        }
    }
    EXPECT_EQ(shown, static_cast<int>(kOutcomes.size())) << "every row of the table has its input";
}

}  // namespace
