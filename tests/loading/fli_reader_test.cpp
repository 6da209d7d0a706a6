// SPDX-License-Identifier: MIT
// FLI and FLC files built here from the format's description: the frames found, the first
// shown, the rest played round through the ring frame or from the start, a frame's own
// delay, and what ends the playing or refuses the file.
#include "loading/fli_reader.h"

#include <gtest/gtest.h>

#include "loading/animation.h"
#include "loading/fli_fixture.h"
#include "loading/reader_fixture.h"
#include "support/qel_run.h"

namespace {

using namespace fli_test;
using reader_test::ReaderTest;

// A 16 x 8 FLC whose frame k is all colour k + 1, each frame a COPY, palette entry i the
// grey 60 i (the VGA's 15 i).
Bytes Solid(int frames, bool ring, int headerFrames = -1) {
    std::vector<Colour> greys(256);
    for (int i = 0; i < 5; ++i) greys[size_t(i)] = {uint8_t(60 * i), uint8_t(60 * i), uint8_t(60 * i)};
    std::vector<Bytes> chunks;
    for (int k = 0; k < frames; ++k) {
        std::vector<Bytes> parts;
        if (k == 0) parts.push_back(Colours(greys, 0, 256, false));
        parts.push_back(Copy(Bytes(16 * 8, uint8_t(k + 1))));
        chunks.push_back(Frame(parts, k == 1 ? 250 : 0));
    }
    if (ring) chunks.push_back(Frame({Copy(Bytes(16 * 8, 1))}));
    return File(true, 16, 8, headerFrames < 0 ? frames : headerFrames, 100, chunks);
}

class FliReader : public ReaderTest {
protected:
    // The colour index at the picture's centre, where the screen of mode 13 shows it.
    static int Centre() { return At(Screen(), 160, 100); }
};

TEST_F(FliReader, TheFirstFrameIsShownAndTheRestPlayRoundAtTheirTimes) {
    for (bool ring : {true, false}) {
        SCOPED_TRACE(ring ? "through the ring frame" : "from the start again");
        ShowOutcome shown = ShowPicture(Put(ring ? "RING.FLC" : "NORING.FLC", Solid(3, ring)));
        EXPECT_EQ(shown.how, Shown::Picture);
        EXPECT_EQ(state.picture.screenMode, 13);
        EXPECT_EQ(state.picture.maxX - state.picture.minX + 1, 16);
        ASSERT_TRUE(shown.animation);
        EXPECT_EQ(Centre(), 1);
        EXPECT_DOUBLE_EQ(shown.animation->wait(), 0.1);  // the file's 100 ms
        std::vector<int> seen;
        std::vector<double> waits;
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(shown.animation->step());
            seen.push_back(Centre());
            waits.push_back(shown.animation->wait());
        }
        EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2, 3}));
        // The second frame's own 250 ms.
        EXPECT_EQ(waits, (std::vector<double>{0.25, 0.1, 0.1, 0.25, 0.1}));
    }
}

TEST_F(FliReader, AFileThatEndsEarlyPlaysTheFramesItHoldsThenStops) {
    Bytes file = Solid(3, false, 5);
    ShowOutcome shown = ShowPicture(Put("CUT.FLC", file));
    EXPECT_EQ(shown.how, Shown::WithWarning);
    EXPECT_EQ(*shown.message, "WARNING: File ends early - picture incomplete");
    ASSERT_TRUE(shown.animation);
    EXPECT_TRUE(shown.animation->step());
    EXPECT_TRUE(shown.animation->step());
    EXPECT_EQ(Centre(), 3);
    EXPECT_FALSE(shown.animation->step());
    EXPECT_EQ(Centre(), 3);
    EXPECT_EQ(*shown.animation->ended().message, "WARNING: File ends early - picture incomplete");
    // A frame cut in the middle is not one.
    file.resize(file.size() - 20);
    FliFile scanned = ScanFli(Bytes(file.begin(), file.end()));
    EXPECT_EQ(scanned.frameAt.size(), 2u);
    EXPECT_EQ(scanned.outcome, FliOutcome::Cut);
}

// A chunk that reaches past the picture, its frame or its data ends the playing at that
// frame, the frame before staying on the screen.
TEST_F(FliReader, AChunkOutOfBoundsEndsThePlayingWithAWarning) {
    const Bytes good = Copy(Bytes(16 * 8, 2));
    Bytes longChunk = good;
    longChunk[0] = 0xFF;  // past its frame
    Bytes lineBelow, runPast, wordsPast, shortCopy = Chunk(16, Bytes(100, 2));
    Le(lineBelow, 8, 2), Le(lineBelow, 1, 2), lineBelow.insert(lineBelow.end(), {1, 0, 1, 5});
    Le(runPast, 0, 2), Le(runPast, 1, 2), runPast.insert(runPast.end(), {1, 14, 3, 5, 5, 5});
    Le(wordsPast, 1, 2), Le(wordsPast, 1, 2), wordsPast.insert(wordsPast.end(), {12, uint8_t(-3), 5, 5});
    const std::pair<const char*, Bytes> cases[] = {
        {"a chunk longer than its frame", longChunk},    {"an LC line below the picture", Chunk(12, lineBelow)},
        {"an LC run past the line", Chunk(12, runPast)}, {"an SS2 run past the line", Chunk(7, wordsPast)},
        {"a COPY of too few bytes", shortCopy},          {"a BRUN of too few bytes", Chunk(15, {0, 16, 1})},
    };
    for (const auto& [what, chunk] : cases) {
        SCOPED_TRACE(what);
        std::vector<Colour> greys(256, {9, 9, 9});
        Bytes file =
            File(true, 16, 8, 2, 100, {Frame({Colours(greys, 0, 256, false), Copy(Bytes(16 * 8, 1))}), Frame({chunk})});
        ShowOutcome shown = ShowPicture(Put("BAD.FLC", file));
        ASSERT_TRUE(shown.animation);
        EXPECT_FALSE(shown.animation->step());
        EXPECT_EQ(Centre(), 1);
        EXPECT_EQ(*shown.animation->ended().message, "FLC WARNING: Frame 2 is damaged - the playing ends there");
    }
}

TEST_F(FliReader, WhatIsNoFliOrNotTakenIsRefusedByName) {
    Bytes deep = Solid(1, false);
    deep[12] = 16;
    Bytes noFrames = File(false, 320, 200, 4, 5, {});
    Bytes wrongMagic = Solid(1, false);
    wrongMagic[4] = 0x44, wrongMagic[5] = 0xAF;
    const std::pair<Bytes, const char*> cases[] = {
        {Bytes(200, 7), "ERROR: Not an FLI or FLC file"},
        {deep, "FLC ERROR: 16-bit colour not supported"},
        {wrongMagic, "FLC ERROR: compressed or deep-colour FLC not supported"},
        {noFrames, "ERROR: File ends early - no picture in it"},
        {File(true, 0, 10, 1, 5, {Frame({})}), "ERROR: Picture size 0 X 10 holds no pixels"},
    };
    for (const auto& [bytes, message] : cases) {
        ShowOutcome shown = ShowPicture(Put("NO.FLC", bytes));
        EXPECT_EQ(shown.how, Shown::Refused) << message;
        EXPECT_EQ(shown.message.value_or(""), message);
        EXPECT_FALSE(shown.animation);
    }
    // A single frame does not move.
    EXPECT_FALSE(ShowPicture(Put("ONE.FLC", Solid(1, false))).animation);
}

// The view plays it: headless screenshots a known time apart show the frames of their
// times, and the saved picture the first frame.
TEST(FliView, ScreenshotsAtTimesShowTheFramesOfThoseTimes) {
    testing_support::TempDir dir;
    testing_support::WriteHostFile(dir / "WALK.FLC", Solid(3, true));
    // Frames: 1 at 0 s, 2 at 0.1 s, 3 at 0.35 s (the second frame's 250 ms), 1 again at
    // 0.45 s through the ring frame. A wait goes on to the first state drawn at or after
    // its end: the first at the first state drawn (0.1 s), then 0.3 s (0.35) and 0.4 s
    // (0.45).
    auto run = testing_support::RunQel({"--frontend", "headless", "--clock", "2027-01-01T10:00:00", "--keys",
                                        "{Wait:0}{Shot:" + (dir / "a.png") + "}{Wait:0.2}{Shot:" + (dir / "b.png") +
                                            "}{Wait:0.05}{Shot:" + (dir / "c.png") + "}x",
                                        "--screenshot", dir / "end.png", dir / "WALK.FLC"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The grey of colour k: 15 k at 6 bits.
    auto colour = [&](const std::string& name) {
        uint32_t grey = testing_support::ReadPng(dir / name).at(160, 100) & 0xFF;
        return int(grey >> 2) / 15;
    };
    EXPECT_EQ(colour("a.png"), 2);
    EXPECT_EQ(colour("b.png"), 3);
    EXPECT_EQ(colour("c.png"), 1);
    // What is saved is the first frame, whenever.
    auto saved = testing_support::RunQel({"--save", "png", "--out", dir / "out", dir / "WALK.FLC"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(testing_support::ReadPng(dir / "out/WALK.png").at(8, 4) & 0xFF, 60u);
}

}  // namespace
