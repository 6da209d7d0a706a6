// SPDX-License-Identifier: MIT
#include "shell/state.h"

ProgramState state;

void ResetState() { state = ProgramState{}; }
