// SPDX-License-Identifier: MIT
// qel --save as a user of image tools expects it: the options that shape what is told,
// where results and work folders go, and names that a run can or cannot take.
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <sstream>

#include "platform/frontends/common/indexed_png.h"
#include "support/picture_files.h"
#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::HostFolderEntries;
using testing_support::ReadHostFile;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A 16-colour PNG larger than its 640x480 screen: shown scaled, with the reader's note.
void WriteLargePng(const std::string& path) {
    pc::IndexedImage image;
    image.width = 800;
    image.height = 600;
    image.pixels.resize(800 * 600);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t((i / 7 + i / 800) % 16);
    for (int c = 0; c < 16; ++c) image.palette.insert(image.palette.end(), {uint8_t(c * 16), uint8_t(255 - c * 16), 0});
    ASSERT_EQ(pc::writeIndexedPng(image, path), "");
}

// A true-colour PNG of smooth, busy colours: reduced to 256 by the quantiser.
void WriteRgbPng(const std::string& path, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = uint8_t(x * 255 / width);
            row[x * 3 + 1] = uint8_t(y * 255 / height);
            row[x * 3 + 2] = uint8_t((x * 7 + y * 13) ^ (x * y >> 6));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class BatchOptions : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((dir / "pics").c_str(), 0755);
        WriteHostFile(Pic("BLUE.V13"), testing_support::Mode13Image(1));
        WriteLargePng(Pic("large.png"));
        // Cut in its pixels: shown as far as it goes, with a warning.
        std::string whole = ReadHostFile(Pic("large.png"));
        WriteHostFile(Pic("cut.png"), whole.substr(0, whole.size() / 2));
    }
    std::string Pic(const std::string& name) { return dir / ("pics/" + name); }
    TempDir dir;
};

// A note of how a picture was shown leaves it saved and is told only with -v; a
// warning is told unless -q, which keeps standard error to failures.
TEST_F(BatchOptions, NotesWarningsAndFailuresByVerbosity) {
    const struct {
        const char* option;
        bool noteTold, warningTold;
    } cases[] = {{nullptr, false, true}, {"-v", true, true}, {"-q", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option ? c.option : "default");
        std::vector<std::string> args = {"--save", "bmp", "--out", dir / "out", "--report", dir / "r.tsv"};
        if (c.option) args.push_back(c.option);
        args.insert(args.end(), {Pic("large.png"), Pic("cut.png"), Pic("MISSING.V13")});
        auto run = RunQel(args);
        EXPECT_EQ(run.status, 1);
        auto report = Lines(ReadHostFile(dir / "r.tsv"));
        ASSERT_EQ(report.size(), 3u);
        EXPECT_EQ(report[0], "saved\t" + Pic("large.png") + "\t" + dir / "out/large.bmp" +
                                 "\tINFO: Auto scale set to accommodate large picture");
        EXPECT_EQ(report[1].rfind("warning\t" + Pic("cut.png") + "\t" + dir / "out/cut.bmp\tWARNING: ", 0), 0u)
            << report[1];
        EXPECT_EQ(run.err.find("INFO: Auto scale") != std::string::npos, c.noteTold) << run.err;
        EXPECT_EQ(run.err.find(Pic("cut.png") + ": WARNING: ") != std::string::npos, c.warningTold) << run.err;
        EXPECT_NE(run.err.find(Pic("MISSING.V13") + ": not saved: "), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.out).size(), 2u);
    }
    EXPECT_EQ(RunQel({"--save", "png", "-q", "-v", Pic("BLUE.V13")}).status, 2);
}

// --out is made, folders and all, but only for a run that goes ahead.
TEST_F(BatchOptions, OutIsMadeWhenMissing) {
    auto refused = RunQel({"--save", "gif", "--out", dir / "new/deeper", Pic("BLUE.V13")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_FALSE(HostFileExists(dir / "new"));
    for (const char* type : {"png", "v11"}) {
        auto run = RunQel({"--save", type, "--out", dir / "new/deeper/", Pic("BLUE.V13")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Lines(run.out).size(), 1u);
        EXPECT_TRUE(HostFileExists(Lines(run.out)[0])) << run.out;
    }
    WriteHostFile(dir / "file", std::string("x"));
    EXPECT_EQ(RunQel({"--save", "png", "--out", dir / "file", Pic("BLUE.V13")}).status, 2);
    EXPECT_EQ(RunQel({"--save", "png", "--out", dir / "file/sub", Pic("BLUE.V13")}).status, 2);

    // Refused after the folders were made: they go again, the ones already there stay.
    for (const std::string& out : {dir / "made/x\\y/", dir / "made/ok/"}) {
        auto run = RunQel({"--save", "png", "--out", out, "--report", dir / "missing/r.tsv", Pic("BLUE.V13")});
        EXPECT_EQ(run.status, 2) << out;
        EXPECT_FALSE(HostFileExists(dir / "made")) << out;
    }
    EXPECT_TRUE(HostFileExists(dir / "new/deeper"));

    // The report may go into the folder made for the results.
    auto reported =
        RunQel({"--save", "png", "--out", dir / "fresh/", "--report", dir / "fresh/r.tsv", Pic("BLUE.V13")});
    ASSERT_EQ(reported.status, 0) << reported.err;
    EXPECT_EQ(Lines(ReadHostFile(dir / "fresh/r.tsv")).size(), 1u);
}

// The work folders go into --tmp, which must be private as the program's own is, and
// leave nothing there.
TEST_F(BatchOptions, TmpHoldsTheWorkFolders) {
    mkdir((dir / "private").c_str(), 0700);
    auto run = RunQel({"--save", "png", "--tmp", dir / "private", "--out", dir / "out", Pic("BLUE.V13")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HostFileExists(dir / "out/BLUE.png"));
    EXPECT_TRUE(HostFolderEntries(dir / "private").empty());
    mkdir((dir / "shared").c_str(), 0755);
    chmod((dir / "shared").c_str(), 0755);
    for (const std::string& bad : {dir / "shared", dir / "absent"}) {
        auto refused = RunQel({"--save", "png", "--tmp", bad, Pic("BLUE.V13")});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find("qel: --tmp " + bad + ": "), std::string::npos) << refused.err;
    }
}

// A host name DOS cannot name fails alone and says why, in words.
TEST_F(BatchOptions, NamesDosCannotNameSayWhy) {
    mkdir((dir / "pics/a\\b").c_str(), 0755);
    WriteHostFile(Pic("x\\y.V13"), testing_support::Mode13Image(2));
    WriteHostFile(Pic("a\\b/IN.V13"), testing_support::Mode13Image(3));
    for (const char* type : {"png", "v11"}) {
        auto run = RunQel({"--save", type, "--out", dir / "out", Pic("x\\y.V13"), Pic("a\\b/IN.V13"), Pic("BLUE.V13")});
        EXPECT_EQ(run.status, 1);
        auto errors = Lines(run.err);
        ASSERT_EQ(errors.size(), 2u) << run.err;
        for (const char* name : {"x\\y.V13", "a\\b/IN.V13"}) {
            EXPECT_NE(
                run.err.find("qel: " + Pic(name) + ": not saved: the name holds a backslash, which DOS cannot name"),
                std::string::npos)
                << run.err;
        }
        EXPECT_EQ(run.err.find("error "), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.out).size(), 1u);
    }
}

// Results that would share a name: refused by default; with --unique each is named with
// its source's extension, then the first free numbered name in list order where that is
// not enough, never a picture of the list, and a second run names them alike.
TEST_F(BatchOptions, UniqueGivesEveryResultADistinctName) {
    mkdir((dir / "more").c_str(), 0755);
    WriteHostFile(Pic("CAT.V13"), testing_support::Mode13Image(4));
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    WriteHostFile(Pic("CAT.BMP"), ReadHostFile(binary.substr(0, binary.rfind('/') + 1) + "samples/CARD4.BMP"));
    WriteHostFile(dir / "more/CAT.V13", testing_support::Mode13Image(5));
    WriteHostFile(Pic("long name cat.v13"), testing_support::Mode13Image(6));  // LONGNA~1.V13
    WriteHostFile(Pic("long name dog.png"), ReadHostFile(Pic("large.png")));   // LONGNA~1.PNG
    WriteHostFile(Pic("long name owl.bmp"), std::string("mine"));              // LONGNA~1.BMP, untouched
    const std::vector<std::string> sources = {Pic("CAT.V13"), Pic("CAT.BMP"), dir / "more/CAT.V13",
                                              Pic("long name cat.v13"), Pic("long name dog.png")};
    const struct {
        const char* type;
        std::vector<std::string> named;
    } cases[] = {
        // Without --unique the BMP of CAT.V13 would replace CAT.BMP, a picture of the list.
        {"bmp", {"CAT.V13.BMP", "CAT.BMP.BMP", "CAT.V13~1.BMP", "long name cat.v13.bmp", "long name dog.png.bmp"}},
        {"v13", {"CAT.V13.V13", "CAT.BMP.V13", "CAT.V13~1.V13", "long name cat.v13.v13", "long name dog.png.v13"}},
        {"png", {"CAT.V13.png", "CAT.BMP.png", "CAT.V13~1.png", "long name cat.v13.png", "long name dog.png.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::vector<std::string> args = {"--save", c.type, "--out", dir / "pics"};
        args.insert(args.end(), sources.begin(), sources.end());
        EXPECT_EQ(RunQel(args).status, 1) << "refused without --unique";
        args.insert(args.begin() + 2, {"--unique", "--report", dir / "r.tsv"});
        std::vector<std::string> expected;
        for (const std::string& leaf : c.named) expected.push_back(Pic(leaf));
        for (int run = 0; run < 2; ++run) {
            auto result = RunQel(args);
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(Lines(result.out), expected);
            for (const std::string& name : expected) EXPECT_TRUE(HostFileExists(name)) << name;
        }
        auto report = Lines(ReadHostFile(dir / "r.tsv"));
        ASSERT_EQ(report.size(), sources.size());
        EXPECT_NE(report[2].find("\tnamed " + c.named[2] + ", as "), std::string::npos) << report[2];
    }
    EXPECT_EQ(ReadHostFile(Pic("long name owl.bmp")), "mine");
    EXPECT_EQ(ReadHostFile(Pic("CAT.BMP")),
              ReadHostFile(binary.substr(0, binary.rfind('/') + 1) + "samples/CARD4.BMP"));
}

// A worker reduces colours on one thread: -j N takes N cores, not N times the
// quantiser's spinning threads. A load on the machine can only lower the ratio.
TEST_F(BatchOptions, OneWorkerTakesOneCore) {
    WriteRgbPng(Pic("photo.png"), 1600, 1200);
    double cpuBefore = ChildrenCpuSeconds();
    auto started = std::chrono::steady_clock::now();
    auto run = RunQel({"--save", "v13", "-j", "1", "--out", dir / "out", Pic("photo.png")});
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double cpu = ChildrenCpuSeconds() - cpuBefore;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(cpu, wall * 1.3 + 0.05) << "cpu " << cpu << " s in " << wall << " s";
}

}  // namespace
