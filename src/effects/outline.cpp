// SPDX-License-Identifier: MIT
#include "effects/outline.h"

void OutlineSameScreen() {}
void OutlineToMode11() {}
