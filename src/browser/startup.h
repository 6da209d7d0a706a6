// SPDX-License-Identifier: MIT
// Start-up: the title, the colour map and the initial values, then the kind of run.
#pragma once

// Sets titleLine, EgaToVgaMap and the initial values of the shared state.
void InitialiseState();

// The program's own entry, which the host entry hands to the platform to run.
void ProgramMain();
