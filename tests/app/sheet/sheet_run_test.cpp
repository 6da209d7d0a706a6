// SPDX-License-Identifier: MIT
// qel --sheet and --gallery run as a user runs them: the tiles where the report says,
// each the picture's thumbnail pixel for pixel, pages, failures, whole writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::HostFolderEntries;
using testing_support::HostFolderNames;
using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

std::string Samples() {
    std::string binary = std::getenv("QEL_BINARY") ? std::getenv("QEL_BINARY") : "";
    return binary.substr(0, binary.rfind('/') + 1) + "samples/";
}

struct ReportLine {
    std::string status, source, output, message;
};

std::vector<ReportLine> ReadReport(const std::string& path) {
    std::vector<ReportLine> lines;
    std::istringstream in(ReadHostFile(path));
    for (std::string line; std::getline(in, line);) {
        ReportLine r;
        std::istringstream fields(line);
        std::getline(fields, r.status, '\t');
        std::getline(fields, r.source, '\t');
        std::getline(fields, r.output, '\t');
        std::getline(fields, r.message, '\t');
        lines.push_back(r);
    }
    return lines;
}

struct Place {
    std::string page;
    int x = 0, y = 0, width = 0, height = 0;
};

Place PlaceIn(const std::string& output) {
    std::smatch m;
    Place p;
    if (std::regex_match(output, m, std::regex(R"((.*) at (\d+),(\d+) (\d+)x(\d+))"))) {
        p = {m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
    }
    return p;
}

// The sheet of the samples and two files that show nothing: in every tile the report
// places is the picture's thumbnail, pixel for pixel, and each failure has a tile of its
// own saying so.
TEST(SheetRun, EachTileIsThePicturesThumbnailWhereTheReportSays) {
    TempDir dir;
    WriteHostFile(dir / "JUNK.BMP", std::string("a letter, not a picture\n"));
    ASSERT_EQ(mkdir((dir / "work").c_str(), 0700), 0);
    auto run = RunQel({"--sheet", dir / "sheet.png", "--label", "name,mode", "--report", dir / "report.txt", "-j3",
                       "--tmp", dir / "work", Samples(), dir / "JUNK.BMP", dir / "MISSING.PCX"});
    EXPECT_EQ(run.status, 1) << run.err;
    // Nothing but the sheet and the report is left beside them, nor in the work folder.
    EXPECT_EQ(HostFolderEntries(dir.path()), (std::vector<std::string>{"JUNK.BMP", "report.txt", "sheet.png", "work"}));
    EXPECT_EQ(HostFolderEntries(dir / "work"), std::vector<std::string>{});
    EXPECT_EQ(run.out, dir / "sheet.png\n");
    EXPECT_NE(run.err.find("JUNK.BMP"), std::string::npos) << run.err;
    Image sheet = ReadPng(dir / "sheet.png");
    std::vector<ReportLine> report = ReadReport(dir / "report.txt");
    ASSERT_GT(report.size(), 20u);
    EXPECT_EQ(report.back().source, dir / "MISSING.PCX");
    size_t failed = 0;
    for (const ReportLine& line : report) {
        Place place = PlaceIn(line.output);
        ASSERT_EQ(place.page, dir / "sheet.png") << line.source << ": " << line.output;
        ASSERT_LE(place.x + place.width, sheet.width) << line.source;
        ASSERT_LE(place.y + place.height, sheet.height) << line.source;
        if (line.status == "failed") {
            ++failed;
            EXPECT_EQ(sheet.at(place.x + 1, place.y + 1), 0x400000u) << line.source;
            continue;
        }
        // The thumbnail that fits the box (a shape other than the box's meets its edge on
        // the other side), centred in it.
        Image want;
        for (int size = std::max(place.width, place.height); size > 0; --size) {
            ASSERT_EQ(RunQel({"--thumbnail", std::to_string(size), line.source, dir / "thumb.png"}).status, 0);
            want = ReadPng(dir / "thumb.png");
            if (want.width <= place.width && want.height <= place.height) break;
        }
        ASSERT_TRUE(want.width == place.width || want.height == place.height) << line.source;
        const int left = place.x + (place.width - want.width) / 2, top = place.y + (place.height - want.height) / 2;
        int differing = 0;
        for (int y = 0; y < want.height; ++y) {
            for (int x = 0; x < want.width; ++x) differing += want.at(x, y) != sheet.at(left + x, top + y);
        }
        // The box around a picture of another shape is black, as the monitor was.
        if (left > place.x) {
            EXPECT_EQ(sheet.at(place.x, top), 0u) << line.source;
        }
        if (top > place.y) {
            EXPECT_EQ(sheet.at(left, place.y), 0u) << line.source;
        }
        EXPECT_EQ(differing, 0) << line.source;
    }
    EXPECT_EQ(failed, 2u);
}

// Past --max-size the tiles go on numbered pages, each a whole grid of --across.
TEST(SheetRun, PagesPastTheLargestSize) {
    TempDir dir;
    std::vector<std::string> args = {"--sheet", "contact.png", "--across", "2",    "--max-size", "400x160",
                                     "--tile",  "80",          "--label",  "none", "--report",   "r.txt"};
    for (const char* name : {"RINGS.V13", "RINGS.V01", "CARD.PCX", "SUNSET.PNG", "TEXT.V00", "CARD.GIF"}) {
        args.push_back(Samples() + name);
    }
    auto run = RunQel(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "contact-1.png\ncontact-2.png\n");
    EXPECT_FALSE(HostFileExists(dir / "contact.png"));
    // 80 x 60 tiles in cells of 88 x 72 with an 8-pixel edge: 2 rows fit in 160.
    Image first = ReadPng(dir / "contact-1.png"), second = ReadPng(dir / "contact-2.png");
    EXPECT_EQ(first.width, 8 + 2 * 88);
    EXPECT_EQ(first.height, 8 + 2 * 72);
    EXPECT_EQ(second.width, 8 + 2 * 88);
    EXPECT_EQ(second.height, 8 + 72);
    std::vector<ReportLine> report = ReadReport(dir / "r.txt");
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[5].output, "contact-2.png at 96,8 80x60");
}

// What cannot be written, or replaced, leaves everything as it was.
TEST(SheetRun, RefusedOutputsLeaveNothing) {
    TempDir dir;
    WriteHostFile(dir / "elsewhere.png", std::string("mine"));
    ASSERT_EQ(symlink((dir / "elsewhere.png").c_str(), (dir / "link.png").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "notes").c_str(), 0700), 0);
    WriteHostFile(dir / "notes/letter.txt", std::string("mine"));
    const std::string picture = Samples() + "RINGS.V13";
    struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--sheet", "link.png", picture}, "link"},
        {{"--gallery", "notes", picture}, "other files"},
        {{"--sheet", "s.png", "--tile", "8", picture}, "--tile"},
        {{"--sheet", "s.png", "--across", "0", picture}, "--across"},
        {{"--sheet", "s.png", "--label", "size", picture}, "--label"},
        {{"--sheet", "s.png", "--max-size", "100", picture}, "--max-size"},
        {{"--sheet", "s.png", "--max-size", "100x100", picture}, "smaller than one tile"},
        {{"--sheet", "s.png", "--background", "#12345", picture}, "--background"},
        {{"--sheet", "s.png", "--save", "bmp", picture}, "unknown option --sheet"},
        {{"--gallery", "g", dir / "empty"}, "no pictures"},
        {{"--sheet", "s.png", "--type", "nope", picture}, "--type takes a picture type"},
    };
    ASSERT_EQ(mkdir((dir / "empty").c_str(), 0700), 0);
    for (const auto& c : cases) {
        auto run = RunQel(c.args, dir.path());
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadHostFile(dir / "elsewhere.png"), "mine");
    EXPECT_EQ(HostFolderEntries(dir.path()), (std::vector<std::string>{"elsewhere.png", "empty", "link.png", "notes"}));
    EXPECT_EQ(HostFolderEntries(dir / "notes"), (std::vector<std::string>{"letter.txt"}));
}

// The gallery's folder: the page, its own script and style, the list, a full picture
// (its pixel shape recorded) and a thumbnail of each picture shown; a second run
// replaces it whole.
TEST(GalleryRun, WritesThePageTheListAndThePictures) {
    TempDir dir;
    WriteHostFile(dir / "JUNK.PCX", std::string("not a picture"));
    auto run = RunQel({"--gallery", "pics", "--sheet", "sheet.png", Samples() + "RINGS.V13", Samples() + "CARD.PCX",
                       dir / "JUNK.PCX"},
                      dir.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "sheet.png\npics/index.html\n");
    EXPECT_EQ(HostFolderEntries(dir / "pics"),
              (std::vector<std::string>{"gallery.css", "gallery.js", "index.html", "p0001.png", "p0002.png",
                                        "pictures.json", "t0001.png", "t0002.png"}));
    std::string json = ReadHostFile(dir / "pics/pictures.json");
    EXPECT_NE(json.find(R"("type": "V13", "status": "shown", "mode": 13, "width": 320, "height": 200, )"
                        R"("colours": 256, "pixelAspect": [5, 6], "picture": "p0001.png")"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("type": "PCX", "status": "failed", "message": )"), std::string::npos) << json;
    // The full picture at its own pixels; its thumbnail the thumbnail's.
    EXPECT_EQ(ReadPng(dir / "pics/p0001.png").width, 320);
    EXPECT_EQ(ReadPng(dir / "pics/p0001.png").height, 200);
    ASSERT_EQ(RunQel({"--thumbnail", "160", Samples() + "RINGS.V13", dir / "thumb.png"}).status, 0);
    EXPECT_EQ(ReadPng(dir / "pics/t0001.png").rgb, ReadPng(dir / "thumb.png").rgb);
    std::string page = ReadHostFile(dir / "pics/index.html");
    EXPECT_EQ(page.find("http"), std::string::npos) << "nothing from outside the folder";
    EXPECT_NE(page.find(R"(data-shape="1600 / 1200")"), std::string::npos) << page;

    auto again = RunQel({"--gallery", "pics", Samples() + "SUNSET.PNG"}, dir.path());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(HostFolderEntries(dir / "pics"), (std::vector<std::string>{"gallery.css", "gallery.js", "index.html",
                                                                         "p0001.png", "pictures.json", "t0001.png"}));
    // No staging folder is left beside it.
    EXPECT_EQ(HostFolderEntries(dir.path()), (std::vector<std::string>{"JUNK.PCX", "pics", "sheet.png", "thumb.png"}));
}

}  // namespace
