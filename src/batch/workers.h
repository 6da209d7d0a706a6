// SPDX-License-Identifier: MIT
// The worker processes of a batch: each a headless PC of its own, taking a few files at
// a time from this process, so that a picture that crashes its worker costs only itself.
// A worker puts its results on the disk a group at a time: one wait for the disk covers
// them all.
#pragma once

#include <signal.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "batch/convert.h"
#include "batch/job.h"

namespace batch {

using ResultSink = std::function<void(size_t index, const Result& result)>;

// The signals that end a batch (SIGINT, SIGTERM, SIGHUP), watched while it lives; the
// run asks received() how to end.
class EndSignals {
public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;
    // 0, or the signal that ends the run: TERM or HUP, else SIGINT after a Ctrl+C.
    int received() const;

private:
    struct sigaction old_[3];
};

// Converts every job in up to `processes` workers, handing each result to `done` in this
// process as it comes (in no particular order); a file that takes a worker more than a
// minute is given up. All of them are converted here instead, one after the other, when
// no process can be started. False when a signal (watched by an EndSignals) ended the
// run early: after a Ctrl+C the files in hand are finished, after a second one, TERM or
// HUP the workers are stopped at once and what they were writing is removed; the rest
// are left.
bool runWorkers(const std::vector<Job>& jobs, const ConvertSettings& settings, int processes, const ResultSink& done);

}  // namespace batch
