// SPDX-License-Identifier: MIT
// qel --print FILE...: each picture as shown, written into the terminal's scroll-back
// at the terminal's width in the proportions of a 4:3 monitor, with the best graphics
// the terminal has; then the program ends. No screen is taken and no key is read.
#pragma once

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/frontends/terminal/screen_writer.h"

namespace print {

// Nothing of the screen applies to printing: no other option goes with it.
inline constexpr pc::KnownOption kOptions[] = {{"print", 0, false, false}};

// Runs the printing its command line asks for; the exit status: 0 with every picture
// written, 1 when one could not be (the others still are), 2 for a bad command line or
// a standard output that is no terminal.
int runPrint(const std::vector<pc::CommandLineItem>& items);

// What the pictures are written for.
struct Terminal {
    int columns = 80;
    int cellWidth = 0, cellHeight = 0;  // pixels; 0 when the terminal does not say
    pc::term::ImageProtocol images = pc::term::ImageProtocol::None;
    pc::term::ColourDepth depth = pc::term::ColourDepth::Palette256;
    int sixelWidth = 0, sixelHeight = 0;  // the largest sixel image it draws; 0 when not told
};

// The picture (at its own pixels, at most 256 colours) as the bytes that draw it on
// its own lines below the cursor, columns wide and 4:3, the cursor left at the start
// of the line below it. `id` names a kitty image.
std::string encodePicture(const pc::RgbImage& picture, const Terminal& terminal, int id);

}  // namespace print
