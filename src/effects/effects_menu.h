// SPDX-License-Identifier: MIT
// The effects menu, and the twofold enlargement of a region the user picks.
#pragma once

#include <string>

// Asks for the output type and the effect, shows the picture, applies the effect and
// saves the result as FX + day, hour and minute beside the picture. The variable holds
// the picture's name first, then the output name. A picture on the text screen is
// refused with a beep and a status line, and nothing is saved.
void ShowEffectsMenu(std::string& name);
// Lets the user move a half-size rectangle over the picture (arrows, step keys 1-9,
// Enter), then redraws that region at twice its size over the whole screen and trims
// the picture limits to its content.
void EnlargeRegion();
