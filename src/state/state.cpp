// SPDX-License-Identifier: MIT
#include "state/state.h"

// Resetting assigns over this one shared object, so its address never changes.
ProgramState state;

void ResetState() { state = ProgramState{}; }
