// SPDX-License-Identifier: MIT
// The web build has one thread and no OpenMP: the thread count the batch sets is moot.
#pragma once

inline void omp_set_num_threads(int) {}
