// SPDX-License-Identifier: MIT
// The reduction of an opaque RGBA picture of more than 256 colours to a palette of at most
// 256, dithered: the one step of the modern readers that a build may provide its own way.
#pragma once

#include <vector>

#include "loading/indexed_picture_type.h"

// Pixels and palette of `picture` from rgba (width * height * 4 bytes, alpha 255). False
// when the reduction fails.
bool Quantised(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture);
