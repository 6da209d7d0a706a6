// SPDX-License-Identifier: MIT
// Converting in-process: the saving fixture with the program's initial state, a picture
// drawn on the emulated screen with PictureState describing it as ShowPicture would, and
// the saved screen image read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "saving/saving_fixture.h"
#include "saving/screen_image_writer.h"
#include "browser/startup.h"
#include "state/state.h"
#include "support/qel_run.h"

namespace conversion_test {

// A saved screen image decoded: its header fields and its pixels, row-major.
struct SavedImage {
    int identifier = -1, segment = -1, offset = -1, length = -1;
    size_t fileSize = 0;
    int width = 0, height = 0;
    std::vector<int> pixels;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int count(int colour) const {
        int n = 0;
        for (int p : pixels) n += p == colour;
        return n;
    }
};

inline SavedImage DecodeScreenImage(const std::string& file, int mode) {
    SavedImage image;
    image.fileSize = file.size();
    if (file.size() < 7) return image;
    auto byte = [&](size_t i) { return i < file.size() ? static_cast<uint8_t>(file[i]) : 0; };
    image.identifier = byte(0);
    image.segment = byte(1) | (byte(2) << 8);
    image.offset = byte(3) | (byte(4) << 8);
    image.length = byte(5) | (byte(6) << 8);
    image.width = mode == 1 || mode == 13 ? 320 : 640;
    image.height = mode == 11 ? 480 : 200;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            size_t cga = static_cast<size_t>((y & 1) * 8192 + (y >> 1) * 80);
            int p = 0;
            switch (mode) {
                case 1: p = (byte(7 + cga + x / 4) >> ((3 - x % 4) * 2)) & 3; break;
                case 2: p = (byte(7 + cga + x / 8) >> (7 - x % 8)) & 1; break;
                case 11: p = (byte(7 + static_cast<size_t>(y) * 80 + x / 8) >> (7 - x % 8)) & 1; break;
                case 13: p = byte(7 + static_cast<size_t>(y) * 320 + x); break;
            }
            image.pixels[static_cast<size_t>(y) * image.width + x] = p;
        }
    }
    return image;
}

struct Dot {
    int x, y, colour;
};

class ConversionTest : public saving_test::SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        InitialiseState();
    }

    // The screen of `mode`, cleared, described as ShowPicture describes a screen image of
    // that mode (or, for 9 and 12, a full-screen picture in the default palette).
    static void ShowBlank(int16_t mode) {
        ShowBlankPicture(mode);
        PictureState& pic = state.picture;
        pic.paletteScale = 63;
        pic.monochrome = 0;
        pic.newPalette = 0;
        if (mode == 1) {
            SetEntry(0, 0, 0, 0), SetEntry(1, 15, 15, 15), SetEntry(2, 31, 31, 31), SetEntry(3, 63, 63, 63);
            pic.monochrome = 1;
        } else if (mode == 2 || mode == 11) {
            SetEntry(0, 0, 0, 0), SetEntry(1, 63, 63, 63);
            pic.monochrome = 1;
        }
    }

    static void Draw(const std::vector<Dot>& dots) {
        for (const Dot& d : dots) pc::setPixel(d.x, d.y, d.colour);
    }

    // Text cells of the mode-0 screen, from (row, column), 0-based.
    static void PutText(int row, int column, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            pc::poke(pc::kCgaSegment, static_cast<uint32_t>((row * 80 + column + static_cast<int>(i)) * 2),
                     static_cast<uint8_t>(text[i]));
        }
    }

    // Saves the screen as `name` (on D:) for the target mode; the file written, read back.
    std::string Save(int16_t target, std::string name = "D:\\PIC.PCX") {
        SaveScreenImage(name, target);
        savedName_ = name;
        return HostBytes(ExpectedHostName(name));
    }
    SavedImage SaveAndDecode(int16_t target) { return DecodeScreenImage(Save(target), target); }

    // Host path of a D: file name; only the plain names the tests use.
    std::string ExpectedHostName(const std::string& dosName) const {
        std::string host = tree.hostRoot();
        for (char c : dosName.substr(2)) host += c == '\\' ? '/' : c;
        return host;
    }
    static std::string HostBytes(const std::string& path) {
        return testing_support::HostFileExists(path) ? testing_support::ReadHostFile(path) : std::string();
    }
    bool PixelFileExists() const { return testing_support::HostFileExists(tree.tempFolder() + "/QEL-VPX.$$$"); }
    // Video memory of a segment, the bytes a screen image of it holds.
    static std::string Memory(uint16_t segment, uint32_t length) {
        std::string bytes(length, '\0');
        for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(pc::peek(segment, i));
        return bytes;
    }
    std::string savedName_;
};

// Every pixel of the image is 0 but the listed ones, which have their colour.
inline ::testing::AssertionResult OnlyThese(const SavedImage& image, const std::vector<Dot>& dots) {
    if (image.pixels.empty()) return ::testing::AssertionFailure() << "no image";
    std::map<std::pair<int, int>, int> expected;
    for (const Dot& d : dots) expected[{d.x, d.y}] = d.colour;
    int wrong = 0;
    std::string report;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            auto it = expected.find({x, y});
            int want = it == expected.end() ? 0 : it->second;
            if (image.at(x, y) != want && ++wrong <= 8) {
                report += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(image.at(x, y)) +
                          " not " + std::to_string(want);
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
}

}  // namespace conversion_test
