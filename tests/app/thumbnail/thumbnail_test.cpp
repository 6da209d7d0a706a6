// SPDX-License-Identifier: MIT
#include "app/thumbnail/thumbnail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::HostFolderNames;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// Tests thumbnails at two levels: the shrinking function on pictures made in memory, then the
// whole program run with --thumbnail, judged by its exit status, its error text and the PNG it
// leaves. Runs write into a temporary folder of their own test, and samples are read from the
// folder beside the program. A last test reads what --version prints.
pc::RgbImage Flat(int width, int height, uint8_t value) {
    return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, value)};
}

TEST(ShrinkToFit, KeepsProportionsAndNeverEnlarges) {
    // The longer side comes down to the size and the other follows: 240 x 320 at 128 gives 240 *
    // 128 / 320 = 96. A picture already within the size keeps its own, and 2000 x 1 at 100 keeps a
    // height of 1 where the proportion alone would round to 0.
    struct Case {
        int width, height, size, wantWidth, wantHeight;
    } cases[] = {
        {320, 240, 128, 128, 96}, {640, 480, 256, 256, 192}, {640, 480, 640, 640, 480},
        {100, 50, 256, 100, 50},  {240, 320, 128, 96, 128},  {2000, 1, 100, 100, 1},
    };
    for (const Case& c : cases) {
        pc::RgbImage out = thumbnail::shrinkToFit(Flat(c.width, c.height, 7), c.size);
        EXPECT_EQ(out.width, c.wantWidth) << c.width << "x" << c.height << " to " << c.size;
        EXPECT_EQ(out.height, c.wantHeight) << c.width << "x" << c.height << " to " << c.size;
        EXPECT_EQ(out.rgb.size(), static_cast<size_t>(out.width) * out.height * 3);
    }
}

TEST(ShrinkToFit, EachPixelIsTheMeanOfWhatItCovers) {
    // Stripes of black and white, one pixel wide, halved: an even grey, not one stripe.
    pc::RgbImage stripes = Flat(4, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 1; x < 4; x += 2)
            for (int c = 0; c < 3; ++c) stripes.rgb[(y * 4 + x) * 3 + c] = 255;
    // Each result pixel covers a block of 2 x 2, two black and two white: 510 / 4 = 127.5, which
    // rounds up to 128. Taking one source pixel for each would give 0 or 255.
    pc::RgbImage out = thumbnail::shrinkToFit(stripes, 2);
    ASSERT_EQ(out.width, 2);
    ASSERT_EQ(out.height, 1);
    for (uint8_t v : out.rgb) EXPECT_EQ(v, 128);
}

std::string Samples() {
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    // With no slash in the path, or the variable unset, rfind gives npos and adding 1 wraps to 0,
    // so the folder is "samples/" under the current one.
    return binary.substr(0, binary.rfind('/') + 1) + "samples/";
}

TEST(ThumbnailRun, EverySampleGivesAFourThirdsPngNoLargerThanTheSize) {
    std::vector<std::string> names = HostFolderNames(Samples());
    // Without this an empty folder would pass, as the loop would check nothing.
    ASSERT_FALSE(names.empty());
    TempDir dir;
    for (const std::string& name : names) {
        // A palette file is no picture of its own.
        if (name.ends_with(".PLT")) continue;
        // The whole name stays in front of .png, so samples that differ only in extension get
        // separate results.
        std::string out = dir / (name + ".png");
        auto started = std::chrono::steady_clock::now();
        auto run = RunQel({"--thumbnail", "128", Samples() + name, out});
        auto took = std::chrono::steady_clock::now() - started;
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        auto png = ReadPng(out);
        EXPECT_EQ(std::max(png.width, png.height), 128) << name;
        // A full screen is 4:3 on the monitor, whatever its mode.
        if (name.ends_with(".V13") || name.ends_with(".V01") || name.ends_with(".V00")) {
            // 128 * 3 / 4 = 96. Taken with square pixels, a screen of 320 x 200 would come out 80
            // high.
            EXPECT_EQ(png.height, 96) << name;
        }
        // Generous, for a loaded machine: a thumbnail that waited for a key takes seconds.
        EXPECT_LT(took, std::chrono::seconds(20)) << name;
    }
}

// A picture named for another type is shown as its content says, as a view shows it.
TEST(ThumbnailRun, APictureNamedForAnotherTypeIsShownByItsContent) {
    TempDir dir;
    // PNG bytes under a BMP name: a reader chosen by the extension would fail on them.
    WriteHostFile(dir / "CARD.BMP", testing_support::ReadHostFile(Samples() + "CARD16.PNG"));
    auto run = RunQel({"--thumbnail", "64", dir / "CARD.BMP", dir / "out.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadPng(dir / "out.png").width, 64);
}

TEST(ThumbnailRun, ABadFileGivesNoFileAndStatusOne) {
    TempDir dir;
    WriteHostFile(dir / "BROKEN.PCX", std::string("this is a letter, not a picture\n"));
    WriteHostFile(dir / "EMPTY.V13", std::string());
    // Text under a picture's name, a file of no bytes, and a name never written. All three share
    // one result name, so a file left by any of them is caught.
    for (std::string input : {dir / "BROKEN.PCX", dir / "EMPTY.V13", dir / "MISSING.PCX"}) {
        auto run = RunQel({"--thumbnail", "128", input, dir / "out.png"});
        EXPECT_EQ(run.status, 1) << input << ": " << run.err;
        EXPECT_FALSE(HostFileExists(dir / "out.png")) << input;
        EXPECT_NE(run.err, "") << input;
    }
    // The listing also catches a partial or temporary file left under another name.
    std::vector<std::string> left = HostFolderNames(dir.path());
    EXPECT_EQ(left, (std::vector<std::string>{"BROKEN.PCX", "EMPTY.V13"}));
}

TEST(ThumbnailRun, ABadCommandLineIsStatusTwo) {
    TempDir dir;
    // A.PCX does not exist in the folder, yet the status is 2 and not the 1 of a missing picture:
    // the command line is refused before the input counts. The last case is well formed but for
    // the option placed ahead of --thumbnail.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--thumbnail"},
                                               {"--thumbnail", "128", "A.PCX"},
                                               {"--thumbnail", "0", "A.PCX", "a.png"},
                                               {"--thumbnail", "12x", "A.PCX", "a.png"},
                                               {"--thumbnail", "128", "A.PCX", "a.png", "b"},
                                               {"--frontend", "headless", "--thumbnail", "128", "A.PCX", "a.png"}}) {
        // Run inside the temporary folder, so the relative names resolve there and not in the
        // folder the tests were started from.
        auto run = RunQel(args, dir.path());
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_NE(run.err.find("Usage: qel --thumbnail"), std::string::npos) << run.err;
    }
}

TEST(VersionRun, NamesTheVersionTheLicenceAndTheLibraries) {
    auto run = RunQel({"--version"});
    EXPECT_EQ(run.status, 0);
    // A search from the end limited to position 0 matches only at the start, so this line must
    // come first in the output.
    EXPECT_EQ(run.out.rfind("qel 1.0\n", 0), 0u) << run.out;
    for (const char* word : {"MIT", "libpng", "zlib", "libjpeg", "giflib", "libimagequant", "SDL2"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
