// SPDX-License-Identifier: MIT
// A dithering quantiser of qel's own, for builds without the native library (the web
// page): median cut, refined by a few rounds of k-means, then Floyd-Steinberg error
// diffusion against the colours the VGA's 6-bit DAC will really show.
#pragma once

#include <cstdint>
#include <vector>

#include "loading/indexed_picture_type.h"

// An opaque RGBA picture reduced to at most 256 colours; false for no pixels.
bool DitheredRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture);
