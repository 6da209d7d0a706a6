// SPDX-License-Identifier: MIT
// libpng and zlib come from the PNG module, which only a run that reads or writes PNG
// (or compresses for a terminal) opens: the dynamic loader's list of what it loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/qel_run.h"

namespace {

using testing_support::RunQel;
using testing_support::TempDir;

std::string Sample(const std::string& name) {
    const std::string binary = std::getenv("QEL_BINARY");
    return binary.substr(0, binary.rfind('/') + 1) + "samples/" + name;
}

TEST(PngModule, OnlyARunThatReadsOrWritesPngLoadsLibpngAndZlib) {
    TempDir out;
    const struct {
        std::vector<std::string> args;
        int status;
        bool loaded;
    } cases[] = {
        {{"--help"}, 0, false},
        {{"--save", "bmp", "-j1", "--out", out.path(), "NOSUCH.PCX"}, 1, false},
        {{"--save", "bmp", "-j1", "--out", out.path(), Sample("CARD1.BMP")}, 0, false},
        {{"--save", "v13", "-j1", "--out", out.path(), Sample("RINGS.V13")}, 0, false},
        {{"--save", "png", "-j1", "--out", out.path(), Sample("CARD1.BMP")}, 0, true},
        {{"--save", "bmp", "-j1", "--unique", "--out", out.path(), Sample("CARD16.PNG")}, 0, true},
        {{"--thumbnail", "64", Sample("CARD.PCX"), out / "thumb.png"}, 0, true},
        {{"--version"}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        setenv("LD_DEBUG", "libs", 1);
        auto run = RunQel(c.args);
        unsetenv("LD_DEBUG");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.find("qel-png.so") != std::string::npos, c.loaded) << run.err;
        if (!c.loaded) {
            for (const char* library : {"libpng16", "libz.so"})
                EXPECT_EQ(run.err.find(library), std::string::npos) << library;
        }
    }
}

}  // namespace
