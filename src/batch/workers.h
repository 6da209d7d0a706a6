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
// process as it comes (in no particular order). When no process can be started the
// jobs are converted here, one after the other. A file that takes more than a minute is
// given up. False when an interrupt ended the run early: the workers finish the files
// they are on (at a second interrupt they are stopped), the rest are left.
bool runWorkers(const std::vector<Job>& jobs, const ConvertSettings& settings, int processes, const ResultSink& done);

}  // namespace batch
