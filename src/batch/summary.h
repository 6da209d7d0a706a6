// SPDX-License-Identifier: MIT
// qel --summary REPORT...: the reports of the runs of one batch (shards, retries, of
// either format) merged, each picture counted once by its best line: the counts by
// status, the time and the bytes, and what failed.
#pragma once

#include <vector>

#include "platform/command_line.h"

namespace batch {

inline constexpr pc::KnownOption kSummaryOptions[] = {{"summary", 0, false, false}, {"help", 0, false, true}};

// The exit status: 0 when no picture failed, 1 when one did, 2 for a bad command line
// or a report that cannot be read.
int runSummary(const std::vector<pc::CommandLineItem>& items);

}  // namespace batch
