// SPDX-License-Identifier: MIT
// The PNG stream of an indexed image: the encoding step of writeIndexedPng, which a build
// may provide its own way.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/frontends/common/indexed_image.h"

namespace pc {

// The image's rows, already packed at `depth` bits a pixel, as a palette PNG with its
// pixel aspect, into an open file; an error text, empty on success.
std::string encodeIndexedPng(const IndexedImage& image, const std::vector<std::vector<uint8_t>>& rows, int depth,
                             FILE* file);

}  // namespace pc
