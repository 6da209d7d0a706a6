// SPDX-License-Identifier: MIT
// FLI and FLC files built here, a case for each chunk type (no tool here writes them),
// converted with --save png --frames and compared frame by frame with ffmpeg's decoding
// of the same file: every pixel equal at the 6 bits the VGA shows. Skipped without
// ffmpeg.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "loading/fli_fixture.h"
#include "support/qel_run.h"

namespace {

using namespace fli_test;
using testing_support::Image;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

using testing_support::Sh;

struct Case {
    const char* name;
    bool flc;
    int width, height;
    int frames;  // without the ring frame
    std::vector<Bytes> chunks;
    // SS2's last byte of an odd-width line: ffmpeg writes it past the line, into its
    // buffer's padding, so that the column keeps what it had; ours is compared with the
    // picture the file was made from.
    bool lastColumnOurs = false;
};

// Frames 0.. of the moving picture, each frame's chunks made by `chunk` from the frame
// before and the frame; frame 0 in byte runs with its palette.
template <typename Make>
std::vector<Bytes> Frames(int width, int height, int count, bool sixBits, Make chunk, bool ring) {
    std::vector<Bytes> frames;
    Bytes before(size_t(width * height), 0);
    for (int k = 0; k <= count - (ring ? 0 : 1); ++k) {
        Bytes now = Picture(width, height, k % count);
        if (k == 0) {
            frames.push_back(Frame({Colours(Palette(sixBits), 0, 256, sixBits), ByteRun(now, width, height)}));
        } else {
            frames.push_back(Frame(chunk(before, now, k)));
        }
        before = now;
    }
    return frames;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    auto lc = [](const Bytes& a, const Bytes& b, int) { return std::vector<Bytes>{DeltaBytes(a, b, 320, 200)}; };
    cases.push_back({"FLI, COLOR64 and BRUN then LC deltas, with the ring frame", false, 320, 200, 4,
                     Frames(320, 200, 4, true, lc, true)});
    auto ss2 = [](const Bytes& a, const Bytes& b, int) { return std::vector<Bytes>{DeltaWords(a, b, 33, 21)}; };
    cases.push_back({"FLC of an odd width, COLOR256 and BRUN then SS2 deltas", true, 33, 21, 5,
                     Frames(33, 21, 5, false, ss2, false), true});
    // Part of the palette changed in a frame of its own, a frame with no chunks.
    auto colours = [](const Bytes& a, const Bytes& b, int k) {
        return k == 2 ? std::vector<Bytes>{Colours(Palette(false, 40), 10, 30, false)}
                      : std::vector<Bytes>{DeltaWords(a, b, 40, 30)};
    };
    cases.push_back(
        {"FLC, COLOR256 packets of part of the palette", true, 40, 30, 4, Frames(40, 30, 4, false, colours, false)});
    auto copy = [](const Bytes&, const Bytes& b, int k) {
        return k == 2 ? std::vector<Bytes>{Black()} : std::vector<Bytes>{Copy(b)};
    };
    // ffmpeg reads COPY's rows padded to four bytes: a width of a multiple of four.
    cases.push_back({"FLC, COPY and BLACK frames", true, 48, 20, 4, Frames(48, 20, 4, false, copy, false)});
    return cases;
}

TEST(FliInterop, EveryFrameIsFfmpegsAtSixBits) {
    if (Sh("command -v ffmpeg") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir / (c.flc ? "anim.flc" : "anim.fli");
        WriteHostFile(file, File(c.flc, c.width, c.height, c.frames, c.flc ? 50 : 4, c.chunks));
        auto run = RunQel({"--save", "png", "--frames", "--out", dir / "ours", file});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(Sh("mkdir " + (dir / "theirs") + " && ffmpeg -nostdin -i " + file +
                     " -fps_mode passthrough -pix_fmt rgb24 " + (dir / "theirs/%04d.png")),
                  0);
        Sh("rm -rf /tmp/anim/k" + std::to_string(c.width) + " && cp -r " + dir.path() + " /tmp/anim/k" +
           std::to_string(c.width));
        for (int k = 1; k <= c.frames; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            char number[16];
            std::snprintf(number, sizeof number, "%04d", k);
            Image ours = ReadPng(dir / ("ours/anim-" + std::string(number) + ".png"));
            Image theirs = ReadPng(dir / ("theirs/" + std::string(number) + ".png"));
            ASSERT_EQ(ours.width, c.width);
            ASSERT_EQ(ours.height, c.height);
            ASSERT_EQ(theirs.width, c.width);
            size_t differ = 0;
            const int compared = c.lastColumnOurs ? c.width - 1 : c.width;
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < compared; ++x) differ += (ours.at(x, y) & 0xFCFCFC) != (theirs.at(x, y) & 0xFCFCFC);
            }
            EXPECT_EQ(differ, 0u);
            if (c.lastColumnOurs) {
                const Bytes made = Picture(c.width, c.height, k - 1);
                const std::vector<Colour> palette = Palette(false);
                for (int y = 0; y < c.height; ++y) {
                    const Colour& e = palette[made[size_t(y * c.width + c.width - 1)]];
                    EXPECT_EQ(ours.at(c.width - 1, y) & 0xFCFCFC, (uint32_t(e.r) << 16 | e.g << 8 | e.b) & 0xFCFCFC);
                }
            }
        }
        // No frame beyond the header's count: the ring frame is the first again.
        EXPECT_FALSE(testing_support::HostFileExists(dir / ("ours/anim-000" + std::to_string(c.frames + 1) + ".png")));
    }
}

}  // namespace
