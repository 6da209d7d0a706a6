// SPDX-License-Identifier: MIT
// The worker processes of a batch: each a headless PC of its own, taking one file at a
// time from this process, so that a picture that crashes its worker costs only itself.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "batch/convert.h"
#include "batch/job.h"

namespace batch {

using ResultSink = std::function<void(size_t index, const Result& result)>;

// Converts every job in up to `processes` workers, handing each result to `done` in this
// process as it comes (in no particular order); a file that takes a worker more than a
// minute is given up. A single job, or all of them when no process can be started, are
// converted here instead, one after the other. False when an interrupt ended the run
// early: the files in hand are finished (at a second interrupt the workers are
// stopped), the rest are left.
bool runWorkers(const std::vector<Job>& jobs, const ConvertSettings& settings, int processes, const ResultSink& done);

}  // namespace batch
