// SPDX-License-Identifier: MIT
// Saving the picture on the screen as an uncompressed BMP, trimmed to its content.
#pragma once

#include <string>

void WriteBmpPicture(std::string& name);
