// SPDX-License-Identifier: MIT
// The JPEG and GIF readers and the quantiser come from a module that only the pictures
// needing them load: the dynamic loader's list of what it loaded, per picture type, and
// the message when the module is not there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/qel_run.h"

namespace {

using testing_support::RunQel;
using testing_support::TempDir;

// The build's samples, beside the binary's link in the build folder.
std::string Sample(const std::string& name) {
    const std::string binary = std::getenv("QEL_BINARY");
    return binary.substr(0, binary.rfind('/') + 1) + "samples/" + name;
}

// The run's standard error with the loader's report of each library it loaded.
testing_support::RunResult RunListingLibraries(const std::vector<std::string>& args) {
    setenv("LD_DEBUG", "libs", 1);
    testing_support::RunResult run = RunQel(args);
    unsetenv("LD_DEBUG");
    return run;
}

TEST(PictureModule, OnlyThePicturesThatNeedItLoadItsLibraries) {
    const struct {
        const char* picture;
        bool loaded;
    } cases[] = {{"CARD1.BMP", false}, {"EGA16.PCX", false}, {"CARD16.PNG", false}, {"RINGS.V13", false},
                 {"MOSAIC.JPG", true}, {"CARD.GIF", true},   {"SUNSET.PNG", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        TempDir out;
        auto run = RunListingLibraries({"--save", "png", "-j1", "--out", out.path(), Sample(c.picture)});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("qel-pictures.so") != std::string::npos, c.loaded);
        if (!c.loaded) {
            for (const char* library : {"libjpeg", "libgif", "libimagequant", "libgomp"}) {
                EXPECT_EQ(run.err.find(library), std::string::npos) << library;
            }
        }
        // What the module read is converted as ever.
        std::string name = c.picture;
        auto picture = testing_support::ReadPng(out / (name.substr(0, name.find('.')) + ".png"));
        EXPECT_GT(picture.width, 0);
    }
}

TEST(PictureModule, WithoutTheModuleOnlyItsPicturesFailAndSayWhy) {
    TempDir prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::copy_file(std::getenv("QEL_BINARY"), prefix / "bin/qel");
    // The PNG module stays: the pictures are written as PNG.
    const std::string modules =
        std::filesystem::canonical(std::getenv("QEL_BINARY")).parent_path().string() + "/../lib/qel";
    std::filesystem::create_directories(prefix / "lib/qel");
    std::filesystem::copy_file(modules + "/qel-png.so", prefix / "lib/qel/qel-png.so");
    const std::string binary = std::getenv("QEL_BINARY"), jpegFile = Sample("MOSAIC.JPG"),
                      bmpFile = Sample("CARD1.BMP");
    setenv("QEL_BINARY", (prefix / "bin/qel").c_str(), 1);
    TempDir out;
    auto jpeg = RunQel({"--save", "png", "-j1", "--out", out.path(), jpegFile});
    auto bmp = RunQel({"--save", "png", "-j1", "--out", out.path(), bmpFile});
    setenv("QEL_BINARY", binary.c_str(), 1);
    EXPECT_NE(jpeg.status, 0);
    EXPECT_NE(jpeg.err.find("not saved: MOSAIC.JPG: there is no picture module " + prefix.path() +
                            "/bin/../lib/qel/qel-pictures.so"),
              std::string::npos)
        << jpeg.err;
    EXPECT_EQ(bmp.status, 0) << bmp.err;
}

}  // namespace
