// SPDX-License-Identifier: MIT
// The effects menu, and the twofold enlargement of a region the user picks.
#pragma once

#include <string>

// Asks for the output type and the effect, shows the picture, applies the effect and
// saves the result as FX + day, hour and minute beside the picture. The variable holds
// the picture's name first, then the output name.
void ShowEffectsMenu(std::string& name);
void EnlargeRegion();
