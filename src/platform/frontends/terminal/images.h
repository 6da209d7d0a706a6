// SPDX-License-Identifier: MIT
// Graphics-mode frames turned into what a terminal can show: averaged half-block
// cells, sixel images, kitty graphics commands. Pure: bytes in, strings out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/terminal/colour.h"

namespace pc::term {

// A rectangle of terminal cells, 0-based.
struct CellRect {
    int column = 0, row = 0, columns = 0, rows = 0;
    bool operator==(const CellRect&) const = default;
};

// The largest 4:3 rectangle of cells (the PC screen's shape) centred in an area of
// columns x rows cells whose cells are cellAspect times as high as wide.
CellRect fitScreen(int columns, int rows, double cellAspect);

// The frame's palette in 8-bit colour.
std::array<Rgb8, 256> framePalette(const Frame& frame);

// The frame's pixels as a full width x height array of colour indices, whatever the
// frame holds (missing pixels are 0), so that the encoders need no bounds checks.
std::vector<uint8_t> framePixels(const Frame& frame);

// The picture averaged onto width x height points (each the mean colour of the
// pixels it covers, or the nearest pixel when enlarging).
std::vector<Rgb8> averageScale(const std::vector<uint8_t>& pixels, int sourceWidth, int sourceHeight,
                               const std::array<Rgb8, 256>& palette, int width, int height);

// The picture scaled to width x height by taking the nearest pixel (keeps indices).
std::vector<uint8_t> nearestScale(const std::vector<uint8_t>& pixels, int sourceWidth, int sourceHeight, int width,
                                  int height);

// Rows [top, bottom) of an indexed picture as one sixel image, drawn where the cursor
// is. Only the colours used are defined, as registers 0, 1, ... so that a terminal
// with few registers still gets a 16-colour picture right.
void appendSixel(std::string& out, const std::vector<uint8_t>& pixels, int width, int top, int bottom,
                 const std::array<Rgb8, 256>& palette);

// An RGB picture sent as kitty image `id` and shown over columns x rows cells at the
// cursor (the terminal scales it), without moving the cursor or answering.
void appendKittyImage(std::string& out, const std::vector<uint8_t>& pixels, int width, int height,
                      const std::array<Rgb8, 256>& palette, int id, int columns, int rows);
void appendKittyDelete(std::string& out, int id);  // id 0: every image

}  // namespace pc::term
