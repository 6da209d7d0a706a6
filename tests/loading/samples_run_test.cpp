// SPDX-License-Identifier: MIT
// The browser opened on the generated sample pictures: every entry of the list is viewed
// in turn, and each view's screen is looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadPng;
using testing_support::ReadTextDump;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::TrimmedColumns;

// The samples the build made, beside the binary.
std::string SamplesFolder() {
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    return binary.substr(0, binary.rfind('/') + 1) + "samples";
}

struct Expected {
    int width, height;  // of the screen the picture is shown in; 0: not looked at here
};

// Each type's screen; a BMP's depends on its depth, so it goes by the sample's name.
const std::map<std::string, Expected> kTypes = {
    {".V00", {720, 400}}, {".V01", {320, 200}}, {".V02", {640, 200}}, {".V11", {640, 480}}, {".V13", {320, 200}},
    {".SCN", {720, 400}}, {".PIX", {720, 400}}, {".PCS", {640, 350}}, {".PCX", {640, 480}}, {".BMP", {0, 0}},
    {".ALB", {640, 480}}, {".BLD", {320, 200}}, {".VID", {640, 480}}, {".RGB", {320, 200}},
};
const std::map<std::string, Expected> kBmpSamples = {
    {"CARD1.BMP", {640, 480}},    {"CARD4.BMP", {640, 480}},    {"PLASMA8.BMP", {320, 200}},
    {"CARDOS2.BMP", {640, 350}},  {"CARDRLE4.BMP", {640, 480}}, {"PLASMARL.BMP", {320, 200}},
    {"SUNSET16.BMP", {320, 200}}, {"SUNSET24.BMP", {320, 200}}, {"SUNSET32.BMP", {320, 200}}};
// The PCX samples of 256 colours and of true colour; the others show in 640 x 480.
const std::map<std::string, Expected> kPcxSamples = {
    {"RAMPS256.PCX", {320, 200}}, {"HUES24.PCX", {320, 200}}, {"HUES32.PCX", {320, 200}}};

int DistinctColours(const Image& shot) {
    std::set<uint32_t> colours;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) colours.insert(shot.at(x, y));
    return static_cast<int>(colours.size());
}

TEST(SamplesRun, EveryTypeIsListedAndViewable) {
    TempDir dir;
    const int kPasses = 40;  // more than there are samples: past the last, the bar is on no name
    std::string keys = "{Home}";
    for (int i = 0; i < kPasses; ++i) {
        std::string n = std::to_string(i);
        keys +=
            "{Text:" + (dir / ("list" + n + ".txt")) + "}{Enter}{Shot:" + (dir / ("view" + n + ".png")) + "}x{Down}";
    }
    keys += "{Esc}";
    auto run = RunQel(
        {"--frontend", "headless", "--tmp", dir.path(), "--drive", "D=" + SamplesFolder(), "--keys", keys, "D:\\"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::set<std::string> viewed, types;
    for (int i = 0; i < kPasses; ++i) {
        std::string n = std::to_string(i);
        auto list = ReadTextDump(dir / ("list" + n + ".txt"));
        ASSERT_GE(list.size(), 14u) << i;
        std::string name = TrimmedColumns(list[13], 6, 64);  // "  D:\NAME.EXT"
        if (name.empty() || !viewed.insert(name).second) continue;
        std::string type = name.substr(name.rfind('.'));
        ASSERT_TRUE(kTypes.count(type)) << name;
        types.insert(type);
        Image shot = ReadPng(dir / ("view" + n + ".png"));
        Expected e = kTypes.at(type);
        if (type == ".BMP") {
            std::string file = name.substr(name.rfind('\\') + 1);
            ASSERT_TRUE(kBmpSamples.count(file)) << name;
            e = kBmpSamples.at(file);
        }
        if (std::string file = name.substr(name.rfind('\\') + 1); kPcxSamples.count(file)) e = kPcxSamples.at(file);
        EXPECT_EQ(shot.width, e.width) << name;
        EXPECT_EQ(shot.height, e.height) << name;
        EXPECT_GE(DistinctColours(shot), 2) << name << " shows one colour";
    }
    EXPECT_EQ(types.size(), kTypes.size());
}

}  // namespace
