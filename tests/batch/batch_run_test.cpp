// SPDX-License-Identifier: MIT
// qel --save end to end: the list of files, the workers, what is told where, and the
// results against the screen and against the browser's own S.
#include <png.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>

#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::HostFolderEntries;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteHostFile;

std::vector<uint8_t> ScreenImage(uint16_t segment, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file(7 + data.size());
    const uint8_t header[7] = {0xFD, uint8_t(segment & 0xFF),     uint8_t(segment >> 8),    0,
                               0,    uint8_t(data.size() & 0xFF), uint8_t(data.size() >> 8)};
    std::copy(header, header + 7, file.begin());
    std::copy(data.begin(), data.end(), file.begin() + 7);
    return file;
}

// A pattern in every type of screen image: distinct colours along rows and columns.
std::vector<uint8_t> Pattern(size_t size, int step) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t((i * step) ^ (i >> 7));
    return data;
}

struct Fixture {
    const char* name;
    std::vector<uint8_t> bytes;
    int width, height;
    int depth;            // bits a pixel of the PNG
    uint32_t ppuX, ppuY;  // its pHYs
};

std::vector<Fixture> Fixtures() {
    return {
        {"CGA4.V01", ScreenImage(0xB800, Pattern(16192, 3)), 320, 200, 2, 6, 5},
        {"CGA2.V02", ScreenImage(0xB800, Pattern(16192, 5)), 640, 200, 1, 12, 5},
        {"VGA2.V11", ScreenImage(0xA000, Pattern(38400, 7)), 640, 480, 1, 1, 1},
        {"VGA256.V13", ScreenImage(0xA000, Pattern(64000, 1)), 320, 200, 8, 6, 5},
    };
}

// An uncompressed 8-bit Windows BMP, 64x40, a grey ramp palette and a diagonal pattern.
std::vector<uint8_t> Bmp8() {
    const int width = 64, height = 40, offset = 54 + 256 * 4;
    std::vector<uint8_t> file(offset + width * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    file[26] = 1;
    file[28] = 8;
    put32(46, 256);
    for (int i = 0; i < 256; ++i) file[54 + i * 4] = file[55 + i * 4] = file[56 + i * 4] = uint8_t(i);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) file[offset + y * width + x] = uint8_t((x + y) * 3);
    return file;
}

struct PngFacts {
    int width = 0, height = 0, depth = 0, colourType = -1;
    uint32_t ppuX = 0, ppuY = 0;
};

PngFacts ReadFacts(const std::string& path) {
    PngFacts facts;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return facts;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        facts.width = static_cast<int>(png_get_image_width(png, info));
        facts.height = static_cast<int>(png_get_image_height(png, info));
        facts.depth = png_get_bit_depth(png, info);
        facts.colourType = png_get_color_type(png, info);
        int unit = 0;
        png_get_pHYs(png, info, &facts.ppuX, &facts.ppuY, &unit);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return facts;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The binary reading this on standard input.
RunResult RunWithInput(const std::vector<std::string>& args, const std::string& input) {
    testing_support::QelStart start;
    start.input = input;
    return RunQel(args, start);
}

// The binary with TMPDIR set, interrupted (SIGINT, as Ctrl+C sends it to the process
// group) once it has told its first saved name.
RunResult RunInterrupted(const std::vector<std::string>& args, const std::string& tmp) {
    testing_support::QelStart start;
    start.environment = {{"TMPDIR", tmp}};
    bool sent = false;
    start.onLine = [&sent](const std::string&, int group) {
        if (!sent) kill(-group, SIGINT);
        sent = true;
    };
    return RunQel(args, start);
}

class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        mkdir((dir / "pics").c_str(), 0755);
        mkdir((dir / "out").c_str(), 0755);
        for (const Fixture& f : Fixtures()) WriteHostFile(Pic(f.name), f.bytes);
    }
    std::string Pic(const std::string& name) { return dir / ("pics/" + name); }
    TempDir dir;
};

TEST_F(Batch, PngOfEachModeAtItsResolutionWithItsPixelAspect) {
    for (const Fixture& f : Fixtures()) {
        auto run = RunQel({"--save", "png", "--out", dir / "out", Pic(f.name)});
        ASSERT_EQ(run.status, 0) << f.name << run.err;
        std::string stem = std::string(f.name).substr(0, std::string(f.name).find('.'));
        std::string png = dir / ("out/" + stem + ".png");
        EXPECT_EQ(run.out, png + "\n");
        PngFacts facts = ReadFacts(png);
        EXPECT_EQ(facts.width, f.width) << f.name;
        EXPECT_EQ(facts.height, f.height) << f.name;
        EXPECT_EQ(facts.colourType, PNG_COLOR_TYPE_PALETTE) << f.name;
        EXPECT_EQ(facts.depth, f.depth) << f.name;
        EXPECT_EQ(facts.ppuX, f.ppuX) << f.name;
        EXPECT_EQ(facts.ppuY, f.ppuY) << f.name;
    }
}

// The PNG holds the colours the screen showed, pixel for pixel.
TEST_F(Batch, PngShowsWhatTheViewShows) {
    for (const Fixture& f : Fixtures()) {
        auto view = RunQel({"--frontend", "headless", "--tmp", dir.path(), "--keys",
                            "{Shot:" + (dir / "shot.png") + "}x", Pic(f.name)});
        ASSERT_EQ(view.status, 0) << view.err;
        auto run = RunQel({"--save", "png", "--out", dir / "out", Pic(f.name)});
        ASSERT_EQ(run.status, 0) << run.err;
        auto shot = ReadPng(dir / "shot.png");
        auto png = ReadPng(Lines(run.out).at(0));
        EXPECT_EQ(png.width, shot.width) << f.name;
        EXPECT_EQ(png.height, shot.height) << f.name;
        EXPECT_TRUE(png.rgb == shot.rgb) << f.name;
    }
}

TEST_F(Batch, AspectStretchesToFourThirdsWithSquarePixels) {
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"CGA4.V01", 320, 240}, {"CGA2.V02", 640, 480}, {"VGA2.V11", 640, 480}};
    for (const auto& c : cases) {
        auto run = RunQel({"--save", "png", "--aspect", "--out", dir / "out", Pic(c.name)});
        ASSERT_EQ(run.status, 0) << run.err;
        PngFacts facts = ReadFacts(Lines(run.out).at(0));
        EXPECT_EQ(facts.width, c.width) << c.name;
        EXPECT_EQ(facts.height, c.height) << c.name;
        EXPECT_EQ(facts.ppuX, facts.ppuY) << c.name;
    }
    // Rows are repeated, never mixed: each output row is one of the picture's rows.
    auto plain = ReadPng(dir / "out/CGA2.png");
    auto view = RunQel({"--save", "png", "--out", dir / "out", Pic("CGA2.V02")});
    auto source = ReadPng(dir / "out/CGA2.png");
    ASSERT_EQ(plain.height, 480);
    for (int y = 0; y < 480; ++y) {
        int from = (2 * y + 1) * 200 / 960;
        EXPECT_TRUE(std::equal(plain.rgb.begin() + y * 640 * 3, plain.rgb.begin() + (y + 1) * 640 * 3,
                               source.rgb.begin() + from * 640 * 3))
            << y;
    }
}

// Names in list order on standard output, problems on standard error with their file,
// a four-field line a file in the report, status 1 when one file was not saved.
TEST_F(Batch, ToldInListOrderWhateverTheWorkers) {
    WriteHostFile(Pic("NOTES.TXT"), std::string("notes"));
    std::vector<std::string> files = {Pic("CGA4.V01"), Pic("MISSING.V13"), Pic("NOTES.TXT"), Pic("VGA2.V11"),
                                      Pic("VGA256.V13")};
    std::string firstReport, firstPictures;
    for (const char* jobs : {"1", "3"}) {
        std::vector<std::string> args = {"--save", "png", "-j", jobs, "--out", dir / "out", "--report", dir / "r.tsv"};
        args.insert(args.end(), files.begin(), files.end());
        auto run = RunQel(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Lines(run.out),
                  (std::vector<std::string>{dir / "out/CGA4.png", dir / "out/VGA2.png", dir / "out/VGA256.png"}));
        auto errors = Lines(run.err);
        ASSERT_EQ(errors.size(), 2u) << run.err;
        EXPECT_EQ(errors[0], "qel: " + Pic("MISSING.V13") + ": not saved: file not found");
        EXPECT_EQ(errors[1].rfind("qel: " + Pic("NOTES.TXT") + ": not saved: ", 0), 0u) << errors[1];
        auto report = Lines(ReadHostFile(dir / "r.tsv"));
        ASSERT_EQ(report.size(), 5u);
        EXPECT_EQ(report[0], "saved\t" + Pic("CGA4.V01") + "\t" + dir / "out/CGA4.png\t");
        EXPECT_EQ(report[1].rfind("failed\t" + Pic("MISSING.V13") + "\t\t", 0), 0u);
        EXPECT_EQ(report[4], "saved\t" + Pic("VGA256.V13") + "\t" + dir / "out/VGA256.png\t");
        std::string pictures = ReadHostFile(dir / "out/CGA4.png") + ReadHostFile(dir / "out/VGA2.png") +
                               ReadHostFile(dir / "out/VGA256.png");
        if (firstReport.empty()) {
            firstReport = ReadHostFile(dir / "r.tsv");
            firstPictures = pictures;
        } else {
            EXPECT_EQ(ReadHostFile(dir / "r.tsv"), firstReport);
            EXPECT_TRUE(pictures == firstPictures);
        }
    }
}

TEST_F(Batch, ResultsBesideTheSourcesWithoutOut) {
    auto run = RunQel({"--save", "png", Pic("VGA256.V13")}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Pic("VGA256.png") + "\n");
    EXPECT_TRUE(HostFileExists(Pic("VGA256.png")));
    // A relative name gives a relative result.
    run = RunQel({"--save", "png", "pics/CGA4.V01"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "pics/CGA4.png\n");
}

// Options may follow the files as they may precede them; "--" ends them, so a file
// may be named like one.
TEST_F(Batch, OptionsMayFollowTheFiles) {
    WriteHostFile(dir / "--out.V13", ReadHostFile(Pic("VGA256.V13")));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"--save", "png", "pics/VGA256.V13", "--out", "out"}, "out/VGA256.png\n"},
        {{"pics/VGA256.V13", "--save=png", "-j1", "--out=out", "-q"}, "out/VGA256.png\n"},
        {{"--save", "v13", "pics/VGA256.V13", "--out", "out", "pics/CGA4.V01", "--unique"},
         "out/VGA256.V13.V13\nout/CGA4.V01.V13\n"},
        {{"--save", "png", "--out", "out", "--", "--out.V13"}, "out/--out.png\n"},
    };
    for (const Case& c : cases) {
        auto run = RunQel(c.args, dir.path());
        EXPECT_EQ(run.status, 0) << c.args[0] << " " << c.args[2] << ": " << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    EXPECT_FALSE(HostFileExists(Pic("VGA256.png"))) << "nothing beside the source";
}

TEST_F(Batch, ListsFromStandardInputByLineOrByNul) {
    auto lines = RunWithInput({"--save", "png", "--out", dir / "out", "--files-from", "-"},
                              Pic("CGA4.V01") + "\r\n\n" + Pic("VGA2.V11") + "\n");
    ASSERT_EQ(lines.status, 0) << lines.err;
    EXPECT_EQ(Lines(lines.out), (std::vector<std::string>{dir / "out/CGA4.png", dir / "out/VGA2.png"}));
    // A name with a line end in it is still one name.
    WriteHostFile(Pic("TWO\nLINES.V13"), Fixtures()[3].bytes);
    auto nul =
        RunWithInput({"--save", "png", "--out", dir / "out", "-0", "--files-from", "-", "--report", dir / "r.tsv"},
                     Pic("TWO\nLINES.V13") + std::string(1, '\0') + Pic("CGA2.V02") + std::string(1, '\0'));
    ASSERT_EQ(nul.status, 0) << nul.err;
    EXPECT_TRUE(HostFileExists(dir / "out/TWO\nLINES.png"));
    // The saved names NUL-separated too, as they are, for the next program of a pipe.
    EXPECT_EQ(nul.out, dir / "out/TWO\nLINES.png" + std::string(1, '\0') + dir / "out/CGA2.png" + std::string(1, '\0'));
    auto report = Lines(ReadHostFile(dir / "r.tsv"));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], "saved\t" + Pic("TWO\\nLINES.V13") + "\t" + dir / "out/TWO\\nLINES.png\t");
}

// Two files with one result, or a result over a picture of the list, would make the
// outcome depend on which worker is first: refused, all of them.
TEST_F(Batch, RefusesResultsThatClash) {
    WriteHostFile(Pic("CGA4.PCX"), std::string("x"));
    auto run = RunQel({"--save", "png", "--out", dir / "out", Pic("CGA4.V01"), Pic("CGA4.PCX"), Pic("VGA2.V11")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, dir / "out/VGA2.png\n");
    EXPECT_NE(run.err.find(Pic("CGA4.V01") + ": not saved: its result would also be that of " + Pic("CGA4.PCX") +
                           " (--unique names them apart)\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(HostFileExists(dir / "out/CGA4.png"));

    auto itself = RunQel({"--save", "v13", Pic("VGA256.V13")});
    EXPECT_EQ(itself.status, 1);
    EXPECT_NE(itself.err.find("its result would replace the picture itself"), std::string::npos) << itself.err;
}

// Every type names its result after its source's own name, not its DOS name: two long
// names of one short form (HOLIDA~1) keep theirs, whether in one run or in two into one
// folder, and a file of the user's that the DOS name reaches (by its short form, or
// named so) is never written over. The extension follows the case of the source's.
TEST_F(Batch, ResultsTakeTheirSourcesOwnNames) {
    for (const char* sub : {"spain", "italy"}) mkdir((dir / sub).c_str(), 0755);
    WriteHostFile(dir / "spain/holiday_spain.v01", Fixtures()[0].bytes);  // HOLIDA~1.V01
    WriteHostFile(dir / "italy/holiday_italy.V02", Fixtures()[1].bytes);  // HOLIDA~1.V02
    WriteHostFile(dir / "italy/HOLIDAY_ITALY.v02", Fixtures()[1].bytes);  // HOLIDA~2.V02
    const struct {
        const char* type;
        std::vector<std::string> named;  // spain, then the two of italy
    } cases[] = {
        {"bmp", {"holiday_spain.bmp", "holiday_italy.BMP", "HOLIDAY_ITALY.bmp"}},
        {"rgb", {"holiday_spain.rgb", "holiday_italy.RGB", "HOLIDAY_ITALY.rgb"}},
        {"v11", {"holiday_spain.v11", "holiday_italy.V11", "HOLIDAY_ITALY.v11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TempDir out;
        WriteHostFile(out / "holiday owl.bmp", std::string("mine"));  // shows as HOLIDA~1.BMP
        WriteHostFile(out / "HOLIDA~2.BMP", std::string("mine too"));
        auto first = RunQel({"--save", c.type, "--out", out.path(), dir / "spain/holiday_spain.v01"});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, out / c.named[0] + "\n");
        const std::string firstBytes = ReadHostFile(out / c.named[0]);
        auto second = RunQel(
            {"--save", c.type, "--out", out.path(), dir / "italy/holiday_italy.V02", dir / "italy/HOLIDAY_ITALY.v02"});
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.out, out / c.named[1] + "\n" + out / c.named[2] + "\n");
        EXPECT_EQ(ReadHostFile(out / c.named[0]), firstBytes) << "the first run's result is as it was";
        EXPECT_NE(ReadHostFile(out / c.named[1]), firstBytes);
        EXPECT_EQ(ReadHostFile(out / "holiday owl.bmp"), "mine");
        EXPECT_EQ(ReadHostFile(out / "HOLIDA~2.BMP"), "mine too");
        EXPECT_EQ(HostFolderEntries(out.path()).size(), 5u);
    }
    // Beside the sources too. One name from two extensions is one result, refused with
    // what to do; a name in other case is another.
    auto beside = RunQel({"--save", "v13", dir / "spain/holiday_spain.v01"});
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, dir / "spain/holiday_spain.v13\n");
    WriteHostFile(Pic("CGA4.v01"), Fixtures()[0].bytes);
    ASSERT_EQ(std::rename(Pic("VGA2.V11").c_str(), Pic("CGA4.V11").c_str()), 0);
    auto clash = RunQel({"--save", "bmp", "--out", dir / "out", Pic("CGA4.V01"), Pic("CGA4.V11"), Pic("CGA4.v01")});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.out, dir / "out/CGA4.bmp\n");
    EXPECT_NE(clash.err.find(Pic("CGA4.V11") + ": not saved: its result would also be that of " + Pic("CGA4.V01") +
                             " (--unique names them apart)\n"),
              std::string::npos)
        << clash.err;
}

TEST_F(Batch, CommandLineMistakesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--save", "gif", Pic("CGA4.V01")},
        {"--save", "png"},
        {"--save", "png", "-j", "0", Pic("CGA4.V01")},
        {"--save", "png", "--out", Pic("VGA2.V11"), Pic("CGA4.V01")},
        {"--save", "v13", "--aspect", Pic("CGA4.V01")},
        {"--save", "png", "--files-from", dir / "no-list"},
        {"--save", "png", "--frobnicate", Pic("CGA4.V01")},
        // A report that could not take its name at the end is refused before the run.
        {"--save", "png", "--out", dir / "out", "--report", dir / "out", Pic("CGA4.V01")},
        {"--save", "png", "--out", dir / "out", "--report", dir / "linked.tsv", Pic("CGA4.V01")},
    };
    WriteHostFile(dir / "mine.tsv", std::string("mine"));
    ASSERT_EQ(symlink((dir / "mine.tsv").c_str(), (dir / "linked.tsv").c_str()), 0);
    for (const auto& args : cases) {
        auto run = RunQel(args);
        EXPECT_EQ(run.status, 2) << args[1] << " " << args.back();
        EXPECT_EQ(run.err.rfind("qel: ", 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    EXPECT_EQ(ReadHostFile(dir / "mine.tsv"), "mine");
    EXPECT_FALSE(HostFileExists(dir / "out/CGA4.png")) << "a refused run converts nothing";
    // What each fault says, wherever the option stands.
    const std::string pic = Pic("CGA4.V01");
    const std::pair<std::vector<std::string>, std::string> told[] = {
        {{"--save", "gif", pic}, "--save takes bmp, rgb, v13, v11, v02, v01 or png, not \"gif\""},
        {{"--save", "png"}, "--save needs the files to convert"},
        {{"--save", "png", pic, "--frobnicate"}, "unknown option --frobnicate (with --save)"},
        {{"--save", "png", "-x", pic}, "unknown option -x (with --save)"},
        {{"--save", "png", pic, "--outs", "out"}, "unknown option --outs (with --save)"},
        {{"--sa", "gif", pic}, "--save takes bmp, rgb, v13, v11, v02, v01 or png, not \"gif\""},
        {{"--save", "png", pic, "--report"}, "--report needs a value"},
        {{"--save", "png", pic, "--out"}, "--out needs a value"},
        {{"--save", "png", pic, "-j"}, "-j needs a value"},
        {{"--save", "png", "--aspect=yes", pic}, "--aspect takes no value"},
        {{"--save", "png", pic, "--jobs=0"}, "-j takes a number of processes from 1 to 4096, not \"0\""},
        {{"--save", "png", "-q", pic, "-v"}, "-q and -v do not go together"},
        {{"--save", "png", pic, "--report="}, "--report needs a file name"},
        {{pic, "--save"}, "--save needs a value"},
    };
    for (const auto& [args, message] : told) {
        auto run = RunQel(args);
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_EQ(run.err, "qel: " + message + "\nTry 'qel --save --help' for more information.\n");
    }
    auto help = RunQel({"--save", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: qel --save TYPE"), std::string::npos);
}

// The browser's S in a folder holding just `name` (and `companion`, a BLD's palette,
// listed after it): the file it wrote as `saved`, or "" when it wrote none. The blank
// ends the wait after a converter's message; the browser itself ignores it.
std::string BrowserSave(const std::string& name, const std::string& bytes, int type, const std::string& saved,
                        const std::string& companion = "", const std::string& companionBytes = "") {
    TempDir browser;
    mkdir((browser / "PICS").c_str(), 0755);
    mkdir((browser / "tmp").c_str(), 0700);
    WriteHostFile(browser / ("PICS/" + name), bytes);
    if (!companion.empty()) WriteHostFile(browser / ("PICS/" + companion), companionBytes);
    // The file mask lists only the PC's own types; a PNG, GIF or JPEG shows with it off.
    std::string extension = name.substr(name.rfind('.'));
    bool modern = extension == ".PNG" || extension == ".GIF" || extension == ".JPG";
    std::string keys = std::string(modern ? "M" : "") + "{Down}S";
    for (int i = 1; i < type; ++i) keys += "{Down}";
    auto interactive = RunQel({"--frontend", "headless", "--tmp", browser / "tmp", "--drive", "D=" + browser.path(),
                               "--keys", keys + "{Enter} {Esc}", "D:\\PICS\\"});
    EXPECT_EQ(interactive.status, 0) << name << ": " << interactive.err;
    return HostFileExists(browser / ("PICS/" + saved)) ? ReadHostFile(browser / ("PICS/" + saved)) : std::string();
}

// The batch result of `source` as `type`, and the browser's S of the same bytes: the
// same file, byte for byte, for each of the six types.
void ExpectSameBytesAsTheBrowser(const std::string& source, const std::string& companion = "") {
    const char* types[] = {"bmp", "rgb", "v13", "v11", "v02", "v01"};
    std::string name = source.substr(source.rfind('/') + 1);
    std::string stem = name.substr(0, name.find('.'));
    std::string bytes = ReadHostFile(source);
    std::string companionBytes =
        companion.empty() ? "" : ReadHostFile(source.substr(0, source.rfind('/') + 1) + companion);
    for (int type = 1; type <= 6; ++type) {
        std::string saved = stem + ".";
        for (const char* c = types[type - 1]; *c; ++c)
            saved += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        // Saved over itself: the browser replaces its source, the batch refuses to.
        if (name == saved) continue;
        std::string interactive = BrowserSave(name, bytes, type, saved, companion, companionBytes);
        TempDir out;
        auto run = RunQel({"--save", types[type - 1], "--out", out.path(), source});
        if (interactive.empty()) {
            // Nothing written by S (a conversion the picture has not got): nothing by the batch.
            EXPECT_EQ(run.status, 1) << name << " " << types[type - 1] << ": " << run.out;
            EXPECT_FALSE(HostFileExists(out / saved)) << name << " " << types[type - 1];
            continue;
        }
        ASSERT_EQ(run.status, 0) << name << " " << types[type - 1] << ": " << run.err;
        EXPECT_EQ(run.out, out / saved + "\n");
        EXPECT_TRUE(ReadHostFile(out / saved) == interactive) << name << " " << types[type - 1];
    }
}

TEST_F(Batch, SameBytesAsTheBrowsersSave) {
    WriteHostFile(Pic("GREY.BMP"), Bmp8());
    for (const Fixture& f : Fixtures()) ExpectSameBytesAsTheBrowser(Pic(f.name));
    ExpectSameBytesAsTheBrowser(Pic("GREY.BMP"));
}

// The same over a picture of every type the program reads: the samples of the build.
TEST_F(Batch, SameBytesAsTheBrowsersSaveForEveryReader) {
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    std::string samples = binary.substr(0, binary.rfind('/') + 1) + "samples/";
    std::vector<std::string> names = HostFolderEntries(samples);
    std::sort(names.begin(), names.end());
    std::set<std::string> extensions;
    for (const std::string& name : names) {
        std::string extension = name.substr(name.rfind('.'));
        if (extension == ".PLT") continue;  // a BLD's palette, no picture of its own
        extensions.insert(extension);
        SCOPED_TRACE(name);
        ExpectSameBytesAsTheBrowser(samples + name,
                                    extension == ".BLD" ? name.substr(0, name.rfind('.')) + ".PLT" : "");
    }
    EXPECT_EQ(extensions.size(), 17u);  // the fourteen, PNG, GIF and JPG
}

// Nobody is at the keys: a writer's pause or a wait for a key ends at once, and a
// writer that writes nothing is no success.
TEST_F(Batch, NeverWaitsAndNeverClaimsWhatWasNotWritten) {
    std::vector<uint8_t> text(4000, 0x07);
    WriteHostFile(Pic("TEXT.V00"), ScreenImage(0xB800, text));
    auto started = std::chrono::steady_clock::now();
    // Text mode has no mode 1 conversion: the converter says so and pauses 2 seconds.
    auto run = RunQel({"--save", "v01", "--out", dir / "out", Pic("TEXT.V00")});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    if (run.status == 0) {
        EXPECT_TRUE(HostFileExists(dir / "out/TEXT.V01"));
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(HostFileExists(dir / "out/TEXT.V01"));
        EXPECT_NE(run.err.find(Pic("TEXT.V00") + ": not saved: "), std::string::npos) << run.err;
    }
}

}  // namespace

namespace {

// Ctrl+C lets the workers finish the files they are on: every file told is complete and
// in the report, nothing half-written or temporary is left, and the status says so.
TEST_F(Batch, AnInterruptEndsTheRunCleanly) {
    mkdir((dir / "tmp").c_str(), 0700);
    std::vector<std::string> args = {"--save", "png", "-j", "2", "--out", dir / "out", "--report", dir / "r.tsv"};
    for (int i = 0; i < 400; ++i) {
        std::string name = "P" + std::to_string(i) + ".V11";
        WriteHostFile(Pic(name), Fixtures()[2].bytes);
        args.push_back(Pic(name));
    }
    auto run = RunInterrupted(args, dir / "tmp");
    if (run.status == 0) GTEST_SKIP() << "the run ended before the interrupt";
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find("qel: interrupted; "), std::string::npos) << run.err;
    auto told = Lines(run.out);
    EXPECT_LT(told.size(), 400u);
    EXPECT_EQ(Lines(ReadHostFile(dir / "r.tsv")).size(), told.size());
    EXPECT_EQ(HostFolderEntries(dir / "out").size(), told.size());
    for (const std::string& name : told) EXPECT_EQ(ReadFacts(name).width, 640) << name;
    EXPECT_TRUE(HostFolderEntries(dir / "tmp").empty());
}

}  // namespace
