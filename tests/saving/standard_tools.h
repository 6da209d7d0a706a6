// SPDX-License-Identifier: MIT
// Pictures decoded by the standard tools (ImageMagick, Pillow, netpbm), to check that the files
// the writers make are read by others as they are by us.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/qel_run.h"

namespace saving_test {

enum class Tool { ImageMagick, Pillow, Netpbm };

inline constexpr Tool kAllTools[] = {Tool::ImageMagick, Tool::Pillow, Tool::Netpbm};

inline const char* ToolName(Tool tool) {
    switch (tool) {
        case Tool::ImageMagick: return "ImageMagick";
        case Tool::Pillow: return "Pillow";
        default: return "netpbm";
    }
}

inline bool ToolAvailable(Tool tool) {
    switch (tool) {
        case Tool::ImageMagick: return std::system("convert -version >/dev/null 2>&1") == 0;
        case Tool::Pillow: return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
        default: return std::system("command -v bmptopnm >/dev/null 2>&1 && command -v ppmtoppm >/dev/null 2>&1") == 0;
    }
}

// The picture file as the tool decodes it, through a binary PPM on its standard output;
// nothing when the tool fails.
inline std::optional<testing_support::Image> DecodeWith(Tool tool, const std::string& path) {
    std::string command;
    switch (tool) {
        case Tool::ImageMagick: command = "convert '" + path + "' -depth 8 ppm:- 2>/dev/null"; break;
        case Tool::Pillow:
            command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                      "Image.open(sys.argv[1]).convert('RGB').save(sys.stdout.buffer, 'PPM')\" '" +
                      path + "' 2>/dev/null";
            break;
        default:
            // BMP only; a grey or two-colour picture comes out as PGM or PBM, made PPM here.
            // A failed bmptopnm leaves ppmtoppm an empty input, which fails too.
            command = "bmptopnm '" + path + "' 2>/dev/null | ppmtoppm 2>/dev/null";
            break;
    }
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;

    // P6, width, height, maximum, one blank, then the samples.
    size_t at = 0;
    auto field = [&]() -> long {
        while (at < out.size()) {
            if (out[at] == '#') {
                while (at < out.size() && out[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(out[at]))) {
                ++at;
            } else {
                break;
            }
        }
        long value = 0;
        while (at < out.size() && std::isdigit(static_cast<unsigned char>(out[at]))) {
            value = value * 10 + (out[at++] - '0');
        }
        return value;
    };
    if (out.compare(0, 2, "P6") != 0) return std::nullopt;
    at = 2;
    testing_support::Image image;
    image.width = static_cast<int>(field());
    image.height = static_cast<int>(field());
    if (field() != 255) return std::nullopt;
    ++at;
    size_t size = static_cast<size_t>(image.width) * image.height * 3;
    if (out.size() < at + size) return std::nullopt;
    image.rgb.assign(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + size));
    return image;
}

}  // namespace saving_test
