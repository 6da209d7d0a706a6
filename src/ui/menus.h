// SPDX-License-Identifier: MIT
// The built-in menus and the chooser that shows one in a green box.
#pragma once

#include <cstdint>

enum class DataMenu { EffectsMenu, OutputTypeMenu, DriveMenu };

// Copies the menu into menuText (title at 0, items from 1, the closing item after
// them); returns the number of items.
int16_t ReadDataMenu(DataMenu menu);
// Shows menuText(0) to menuText(n); returns the chosen item, or 0.
int16_t ChooseFromMenu(int16_t n);
