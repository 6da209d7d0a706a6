// SPDX-License-Identifier: MIT
// The PNG export's arithmetic: the rectangle clipped to the screen, the stretch to 4:3;
// and the report's fields.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/png_export.h"
#include "batch/report.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "support/qel_run.h"

namespace {

pc::Frame Mode13Frame() {
    pc::Frame frame;
    frame.mode = 13;
    frame.text = false;
    frame.width = 320;
    frame.height = 200;
    frame.pixels.resize(320 * 200);
    for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>(i % 251);
    return frame;
}

TEST(PngExport, RectangleIsClippedToTheScreen) {
    pc::Frame frame = Mode13Frame();
    batch::IndexedImage image;
    ASSERT_TRUE(batch::pictureImage(frame, 300, -5, 400, 9, image));
    EXPECT_EQ(image.width, 20);
    EXPECT_EQ(image.height, 10);
    EXPECT_EQ(image.pixels[0], frame.pixels[300]);
    EXPECT_EQ(image.pixels[9 * 20 + 19], frame.pixels[9 * 320 + 319]);
    EXPECT_EQ(image.palette.size(), 256u * 3);
    // The aspect is the screen's, whatever part of it the picture covers.
    EXPECT_EQ(image.aspectWidth, 5u);
    EXPECT_EQ(image.aspectHeight, 6u);
    EXPECT_FALSE(batch::pictureImage(frame, 320, 0, 400, 10, image));
    EXPECT_FALSE(batch::pictureImage(frame, 10, 10, 5, 20, image));
}

// The palette has the mode's colours, or as many as the highest pixel needs beyond them.
TEST(PngExport, PaletteCoversTheHighestPixel) {
    const struct {
        int mode;
        std::vector<uint8_t> pixels;
        size_t entries;
    } cases[] = {{11, {0, 1, 1, 0}, 2},   {11, {0, 1, 3, 0}, 4},     {11, {0, 1, 2, 0}, 3},
                 {12, {15, 0, 7, 8}, 16}, {12, {15, 16, 0, 17}, 18}, {1, {3, 0, 0, 6}, 7}};
    for (const auto& c : cases) {
        pc::Frame frame;
        frame.mode = c.mode;
        frame.text = false;
        frame.width = 2;
        frame.height = 2;
        frame.pixels = c.pixels;
        batch::IndexedImage image;
        ASSERT_TRUE(batch::pictureImage(frame, 0, 0, 1, 1, image));
        EXPECT_EQ(image.palette.size(), c.entries * 3) << "mode " << c.mode << ", highest " << int(c.pixels[2]);
    }
}

// A text screen is its cells as the screenshots draw them, each pixel the first of the
// 16 colours that looks as it does (here 9 and 12 look as 1 and 4 do).
TEST(PngExport, TextIsTheRenderedCellsInTheFirstColourOfEachLook) {
    pc::Frame frame;
    frame.text = true;
    frame.width = 4;
    frame.height = 2;
    frame.characters = {'A', 0xDB, 0xC4, ' ', 'g', 0xB1, 'W', 0x01};
    frame.attributes = {0x1F, 0x9C, 0x4E, 0x70, 0xC9, 0x21, 0x0C, 0xF1};
    for (size_t i = 0; i < 16; ++i) {
        frame.palette[i] = {static_cast<uint8_t>(i * 4), static_cast<uint8_t>(63 - i), static_cast<uint8_t>(i % 3)};
    }
    frame.palette[9] = frame.palette[1];
    frame.palette[12] = frame.palette[4];
    for (bool blink : {true, false}) {
        frame.blinkEnabled = blink;
        batch::IndexedImage image;
        ASSERT_TRUE(batch::pictureImage(frame, 0, 0, 0, 0, image));
        pc::RgbImage rgb = pc::renderFrame(frame);
        ASSERT_EQ(image.width, rgb.width);
        ASSERT_EQ(image.height, rgb.height);
        ASSERT_EQ(image.palette.size(), 16u * 3);
        bool seenOne = false;
        for (size_t p = 0; p < image.pixels.size(); ++p) {
            uint8_t c = image.pixels[p];
            ASSERT_LT(c, 16) << p;
            EXPECT_NE(c, 9);
            EXPECT_NE(c, 12);
            seenOne = seenOne || c == 1;
            ASSERT_EQ(std::memcmp(image.palette.data() + c * 3, rgb.rgb.data() + p * 3, 3), 0) << "pixel " << p;
        }
        EXPECT_TRUE(seenOne);
    }
}

// The screen's rows read packed make the same PNG as its frame's pixels cropped and
// packed, in every graphics mode, for rectangles of any width from a whole byte; other
// rectangles, and text, are left to the pixels.
TEST(PngExport, RowsReadFromTheScreenAreItsPixelsPacked) {
    testing_support::TempDir dir;
    std::mt19937 random(5);
    for (int mode : {1, 2, 7, 9, 11, 12, 13}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        pc::Machine machine;
        pc::MachineScope onMachine(machine);
        pc::setScreenMode(mode);
        pc::Frame frame, facts;
        pc::captureFrame(facts, false);
        for (int y = 0; y < facts.height; ++y) {
            for (int x = 0; x < facts.width; ++x) pc::setPixel(x, y, static_cast<int>(random() % 256));
        }
        pc::captureFrame(frame);
        EXPECT_TRUE(facts.pixels.empty());
        const int right = facts.width - 1, bottom = facts.height - 1;
        const struct {
            int x0, y0, x1, y1;
        } crops[] = {
            {0, 0, right, bottom}, {8, 3, right - 5, bottom - 7}, {16, 9, 16, 9}, {-4, -2, 12, 4}, {0, 5, 20, 5}};
        for (const auto& c : crops) {
            SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
            batch::IndexedImage pixels, packed;
            std::vector<std::vector<uint8_t>> rows;
            ASSERT_TRUE(batch::pictureImage(frame, c.x0, c.y0, c.x1, c.y1, pixels));
            ASSERT_TRUE(batch::packedPicture(facts, c.x0, c.y0, c.x1, c.y1, packed, rows));
            EXPECT_EQ(pc::writeIndexedPng(pixels, dir / "pixels.png"), "");
            EXPECT_EQ(pc::writePackedPng(packed, rows, dir / "rows.png"), "");
            EXPECT_EQ(testing_support::ReadHostFile(dir / "rows.png"),
                      testing_support::ReadHostFile(dir / "pixels.png"));
        }
        batch::IndexedImage image;
        std::vector<std::vector<uint8_t>> rows;
        EXPECT_FALSE(batch::packedPicture(facts, 3, 0, right, bottom, image, rows));
        EXPECT_FALSE(batch::packedPicture(facts, right + 8, 0, right + 16, 0, image, rows));
    }
    pc::Machine machine;
    pc::MachineScope onMachine(machine);
    pc::Frame facts;
    pc::captureFrame(facts, false);
    batch::IndexedImage image;
    std::vector<std::vector<uint8_t>> rows;
    EXPECT_FALSE(batch::packedPicture(facts, 0, 0, 639, 399, image, rows));
}

TEST(PngExport, StretchRepeatsRowsInProportion) {
    batch::IndexedImage image;
    image.width = 1;
    image.height = 200;
    for (int y = 0; y < 200; ++y) image.pixels.push_back(static_cast<uint8_t>(y));
    image.palette.assign(256 * 3, 0);
    batch::IndexedImage tall = batch::stretchToFourThirds(image, 320, 200);
    ASSERT_EQ(tall.height, 240);
    EXPECT_EQ(tall.aspectWidth, tall.aspectHeight);
    // Every row of the picture is there, in order, one in five twice.
    int previous = -1, doubled = 0;
    for (uint8_t row : tall.pixels) {
        EXPECT_TRUE(row == previous || row == previous + 1);
        doubled += row == previous;
        previous = row;
    }
    EXPECT_EQ(previous, 199);
    EXPECT_EQ(doubled, 40);
}

TEST(Report, FieldsKeepTheirLineAndColumns) {
    batch::Result result{batch::Status::Warned, "out/A\tB.png", "INFO: note"};
    EXPECT_EQ(batch::reportLine("pics/A\tB\\C\nD\x1b\r.BMP", result),
              "warning\tpics/A\\tB\\\\C\\nD\\033\\r.BMP\tout/A\\tB.png\tINFO: note\n");
}

// Results are told in list order as they come; those behind a file that never came (a
// stopped run) are told when the run finishes, still in order.
TEST(Report, ResultsBehindAMissingOneAreToldAtTheEnd) {
    std::vector<batch::Job> jobs(4);
    for (size_t i = 0; i < jobs.size(); ++i) jobs[i].source = "P" + std::to_string(i);
    FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    batch::Reporter reporter(jobs, report, false, batch::Verbosity::Quiet);
    auto failed = [](const char* why) { return batch::Result{batch::Status::Failed, {}, why}; };
    reporter.add(3, failed("three"));
    reporter.add(0, failed("zero"));
    reporter.add(2, failed("two"));
    std::fflush(report);
    EXPECT_EQ(std::ftell(report), static_cast<long>(batch::reportLine("P0", failed("zero")).size()));
    EXPECT_FALSE(reporter.finish());
    EXPECT_EQ(reporter.told(), 3u);
    std::string written(static_cast<size_t>(std::ftell(report)), '\0');
    std::rewind(report);
    ASSERT_EQ(std::fread(written.data(), 1, written.size(), report), written.size());
    std::fclose(report);
    EXPECT_EQ(written, batch::reportLine("P0", failed("zero")) + batch::reportLine("P2", failed("two")) +
                           batch::reportLine("P3", failed("three")));
}

// A report on a full disk keeps the reason of its first failed write, which its stream
// alone would lose, and a full disk is told in the words of a result's.
TEST(BatchReport, KeepsTheReasonOfAFailedWrite) {
    std::vector<batch::Job> jobs(200);
    for (size_t i = 0; i < jobs.size(); ++i) jobs[i].source = "P" + std::to_string(i);
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    batch::Reporter reporter(jobs, full, false, batch::Verbosity::Quiet);
    EXPECT_EQ(reporter.reportError(), 0);
    for (size_t i = 0; i < jobs.size(); ++i) reporter.add(i, batch::Result{batch::Status::Failed, {}, "a reason"});
    reporter.finish();
    EXPECT_EQ(reporter.reportError(), ENOSPC);
    std::fclose(full);
    EXPECT_EQ(batch::writeErrorText(ENOSPC), "disk full");
    EXPECT_EQ(batch::writeErrorText(EFBIG), std::strerror(EFBIG));
}

}  // namespace
