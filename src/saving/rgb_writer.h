// SPDX-License-Identifier: MIT
// Saving the picture on the screen as an RGB file, trimmed to its content.
#pragma once

#include <string>

void WriteRgbPicture(std::string& name);
