// SPDX-License-Identifier: MIT
// The browser's main screen and loop; returns on ESC.
#pragma once

void KeyTask();
