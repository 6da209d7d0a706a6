// SPDX-License-Identifier: MIT
// The outline effect: the boundaries of the picture's areas of equal colour, in colour 1.
#pragma once

#include <string>

// The point file of the outline; it stays on the disk.
inline const std::string vectorFileName = "C:\\TMP\\QEL-VEC.$$$";

void OutlineSameScreen();
void OutlineToMode11();
