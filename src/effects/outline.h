// SPDX-License-Identifier: MIT
// The outline effect: the boundaries of the picture's areas of equal colour, in colour 1.
#pragma once

#include <string>

// The point file of the outline; it stays on the disk.
inline const std::string vectorFileName = "C:\\TMP\\QEL-VEC.$$$";

// Scans the whole screen up to maxX, maxY and plots the outline in the same mode.
// Both return false when the point file could not be opened: the picture is left as it
// was (apart from the error's box) and is no outline to save.
bool OutlineSameScreen();
// Scans the picture rectangle and plots the outline in mode 11 (VGA 640x480, 2
// colours); the picture limits stay those of the source picture.
bool OutlineToMode11();
