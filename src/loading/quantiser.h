// SPDX-License-Identifier: MIT
// The dithering quantiser that brings a picture of more than 256 colours down to 256: the
// one step of the modern readers that a build may provide its own way.
#pragma once

#include <cstdint>
#include <vector>

#include "loading/indexed_picture_type.h"

// An opaque RGBA picture (8 bits a component, top row first) reduced to at most 256
// colours: the palette and the pixels. False when the quantiser fails.
bool QuantisedRgba(int width, int height, const std::vector<uint8_t>& rgba, IndexedPicture& picture);
// The threads the quantiser works with, from now on.
void SetQuantiserThreads(int threads);
