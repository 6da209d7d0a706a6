// SPDX-License-Identifier: MIT
// The colour ranges of an LBM cycling in a view: headless screenshots a known time apart
// show each range's colours moved by its rate, forward and reverse, the entries outside
// the ranges still; a saved picture keeps the first colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qel_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;

void Be(Bytes& b, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Chunk(const std::string& id, const Bytes& data) {
    Bytes c(id.begin(), id.end());
    Be(c, static_cast<uint32_t>(data.size()), 4);
    c.insert(c.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) c.push_back(0);
    return c;
}

constexpr int kWidth = 640, kHeight = 480;

// The 6-bit colour of CMAP entry i, distinct for each of the 16.
uint32_t Entry(int i) { return uint32_t(i * 4) << 16 | uint32_t(63 - i * 4) << 8 | uint32_t((i * 10) % 64); }

// A FORM PBM of the 16-colour mode's size, pixel x of colour x / 40, with a CRNG range of
// entries 2 to 9 at 60 steps a second forward and a CCRT range of 10 to 13 a step every
// 0.1 s in reverse.
Bytes CyclingPicture() {
    Bytes bmhd;
    Be(bmhd, kWidth, 2), Be(bmhd, kHeight, 2), Be(bmhd, 0, 4);
    bmhd.insert(bmhd.end(), {8, 0, 0, 0x80}), Be(bmhd, 0, 2), bmhd.insert(bmhd.end(), {1, 1});
    Be(bmhd, kWidth, 2), Be(bmhd, kHeight, 2);
    Bytes cmap;
    for (int i = 0; i < 16; ++i) {
        uint32_t c = Entry(i);
        cmap.insert(cmap.end(), {uint8_t((c >> 16) << 2), uint8_t((c >> 8 & 63) << 2), uint8_t((c & 63) << 2)});
    }
    Bytes crng, ccrt, body;
    Be(crng, 0, 2), Be(crng, 16384, 2), Be(crng, 1, 2), crng.insert(crng.end(), {2, 9});
    Be(ccrt, uint32_t(-1), 2), ccrt.insert(ccrt.end(), {10, 13}), Be(ccrt, 0, 4), Be(ccrt, 100000, 4), Be(ccrt, 0, 2);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) body.push_back(uint8_t(x / 40));
    }
    Bytes form = {'P', 'B', 'M', ' '};
    for (const Bytes& c :
         {Chunk("BMHD", bmhd), Chunk("CMAP", cmap), Chunk("CRNG", crng), Chunk("CCRT", ccrt), Chunk("BODY", body)}) {
        form.insert(form.end(), c.begin(), c.end());
    }
    Bytes file = {'F', 'O', 'R', 'M'};
    Be(file, static_cast<uint32_t>(form.size()), 4);
    file.insert(file.end(), form.begin(), form.end());
    return file;
}

// The colour entry e shows after `forward` steps of the first range and `back` of the
// second.
uint32_t Expected(int e, int forward, int back) {
    if (e >= 2 && e <= 9) return Entry(2 + ((e - 2 - forward) % 8 + 8) % 8);
    if (e >= 10 && e <= 13) return Entry(10 + (e - 10 + back) % 4);
    return Entry(e);
}

// The 6-bit colours of the 16 bands of a screenshot.
std::vector<uint32_t> Bands(const std::string& png) {
    testing_support::Image shot = ReadPng(png);
    std::vector<uint32_t> bands;
    for (int i = 0; i < 16; ++i) {
        uint32_t c = shot.at(40 * i + 20, 10);
        bands.push_back((c >> 18 & 63) << 16 | (c >> 10 & 63) << 8 | (c >> 2 & 63));
    }
    return bands;
}

TEST(ColourCycling, ScreenshotsAKnownTimeApartShowTheRangesMovedByTheirRates) {
    TempDir dir;
    testing_support::WriteHostFile(dir / "WATER.LBM", CyclingPicture());
    // The first state after the first is drawn at 1/60 s; the script's second wait of
    // 0.51 s then ends at the state of 32/60 s, the first drawn after 1/60 + 0.51 s.
    auto run =
        RunQel({"--frontend", "headless", "--clock", "2027-01-01T10:00:00", "--keys",
                "{Wait:0}{Shot:" + (dir / "a.png") + "}{Wait:0.51}{Shot:" + (dir / "b.png") + "}x", dir / "WATER.LBM"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint32_t> a = Bands(dir / "a.png"), b = Bands(dir / "b.png");
    for (int e = 0; e < 16; ++e) {
        SCOPED_TRACE("entry " + std::to_string(e));
        // 1/60 s: one step of the first range, none of the second.
        EXPECT_EQ(a[size_t(e)], Expected(e, 1, 0));
        // 32/60 s: 32 steps of the first, 5 of the second (0.1 s each).
        EXPECT_EQ(b[size_t(e)], Expected(e, 32, 5));
    }
    // The first colours are what a save keeps.
    auto saved = RunQel({"--save", "png", "--out", dir / "out", dir / "WATER.LBM"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    std::vector<uint32_t> first = Bands(dir / "out/WATER.png");
    for (int e = 0; e < 16; ++e) EXPECT_EQ(first[size_t(e)], Entry(e)) << e;
}

}  // namespace
