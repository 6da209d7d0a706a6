// SPDX-License-Identifier: MIT
// Palette files of the Dr. Halo kind (.PAL): the palette of a CUT picture beside it, and
// the palette --palette names for any picture that holds none of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "loading/indexed_picture_type.h"

// The entries of the palette file, each scaled from the header's largest values to 8
// bits. A file that is missing, is no such palette, holds a value beyond its largest or
// ends before its last entry ends the picture: FileFailure with the file's name.
std::vector<Rgb8> ReadHaloPalette(const std::string& dosName);

// The palette the command line named for pictures without one (state.paletteFile), or
// none; its file read as above.
std::optional<std::vector<Rgb8>> NamedPalette();
