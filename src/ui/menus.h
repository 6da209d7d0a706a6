// SPDX-License-Identifier: MIT
// The built-in menus and the chooser that shows one in a green box.
#pragma once

#include <cstdint>
#include <span>

enum class DataMenu { EffectsMenu, DriveMenu };

// Copies the menu into menuText (title at 0, items from 1, the closing item after
// them); returns the number of items.
int16_t ReadDataMenu(DataMenu menu);
// The same for the output-type menu, whose items are the save dispatcher's types in
// order (item n is type n), handed in by the caller: the menu holds its title and
// closing item.
int16_t ReadOutputTypeMenu(std::span<const char* const> typeTexts);
// Shows menuText(0) to menuText(n); returns the chosen item, or 0.
int16_t ChooseFromMenu(int16_t n);
