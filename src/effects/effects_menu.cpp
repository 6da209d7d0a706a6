// SPDX-License-Identifier: MIT
#include "effects/effects_menu.h"

#include "shell/state.h"

void ShowEffectsMenu(std::string& name) { name = state.currentPath + "\\" + state.selectedName; }

void EnlargeRegion() {}
