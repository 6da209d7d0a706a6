// SPDX-License-Identifier: MIT
// What the icon and DCX tests share: pictures made as PAM files, the standard tools that
// write and decode them, and a conversion compared with a tool's decoding.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/qel_run.h"

namespace icon_test {

using testing_support::Image;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

using testing_support::Sh;

inline bool HaveTools() {
    return Sh("convert -version") == 0 && Sh("command -v pamtowinicon && command -v winicontopam") == 0 &&
           Sh("command -v pcxtoppm && command -v ppmtobmp") == 0;
}

// A RGB_ALPHA PAM of w x h: "mono" of black and white, "few" of 16 colours, "many" of 200,
// "photo" of smooth ramps (over 256), "alpha" of a soft disc, "mask" of 4 colours inside
// a disc and transparent around it.
inline void WritePam(const std::string& path, const std::string& kind, int w, int h) {
    std::string pam = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r = 0, g = 0, b = 0, a = 255;
            double d = std::hypot(x - w / 2.0, y - h / 2.0);
            if (kind == "mono") {
                r = g = b = (x / 3 + y / 2) % 2 ? 255 : 0;
            } else if (kind == "few") {
                int i = (x / 4 + y / 3 * 3) % 16;
                r = i * 16, g = 255 - i * 15, b = (i * 97) % 256;
            } else if (kind == "many") {
                int i = (x * 7 + y * 13) % 200;
                r = i, g = (i * 3) % 256, b = 255 - i;
            } else if (kind == "photo") {
                r = x * 255 / (w - 1), g = y * 255 / (h - 1), b = (x + y) * 127 / (w + h);
            } else if (kind == "alpha") {
                r = x * 255 / (w - 1), g = 200, b = y * 255 / (h - 1);
                a = std::clamp(int(255 - d * 255 / (w / 2.0)), 0, 255);
            } else {
                const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
                const int* c = colours[(x / 4 + y / 4) % 4];
                r = c[0], g = c[1], b = c[2], a = d < w / 3.0 ? 255 : 0;
            }
            pam += char(r), pam += char(g), pam += char(b), pam += char(a);
        }
    }
    WriteHostFile(path, pam);
}

// Converted with --save png: the same size as the tool's picture, the same colours as
// the 6-bit DAC holds them, or (reduced) within 8 of 255 on the mean.
inline void ExpectSavedAsDecoded(const TempDir& dir, const std::string& picture, const std::string& want,
                                 bool reduced) {
    auto run = RunQel({"--save", "png", "--out", dir / "out", picture});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string leaf = picture.substr(picture.rfind('/') + 1);
    Image shown = ReadPng(dir / ("out/" + leaf.substr(0, leaf.rfind('.')) + ".png"));
    Image theirs = ReadPng(want);
    ASSERT_EQ(shown.width, theirs.width);
    ASSERT_EQ(shown.height, theirs.height);
    long differ = 0, total = 0;
    for (size_t i = 0; i < shown.rgb.size(); ++i) {
        differ += (shown.rgb[i] >> 2) != (theirs.rgb[i] >> 2);
        total += std::abs(int(shown.rgb[i]) - int(theirs.rgb[i]));
    }
    if (reduced) {
        EXPECT_LE(double(total) / double(shown.rgb.size()), 8.0);
    } else {
        EXPECT_EQ(differ, 0);
    }
}

}  // namespace icon_test
