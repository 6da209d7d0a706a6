// SPDX-License-Identifier: MIT
// The file list panel on the right of the main screen, and its navigation keys.
#pragma once

#include <cstddef>
#include <cstdint>

// The panel's first column: everything left of it belongs to the main screen's own rows.
constexpr int kFileListColumn = 65;

// The slot of the entry tables that a list position shows.
size_t FileListSlot(int position);

void DrawFileList(int16_t offset);
// Applies Home (-71), End (-79), Down (-80) or Up (-72) to listOffset; other codes do
// nothing. Returns whether the code was one of the four.
bool MoveFileList(int16_t keyCode);
