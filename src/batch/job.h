// SPDX-License-Identifier: MIT
// One file of a batch: where it comes from, where its result goes, and how it went.
#pragma once

#include <cstdint>
#include <string>

#include "saving/output_types.h"

namespace batch {

struct Job {
    std::string source;   // the host name as given
    std::string output;   // the host name of the result, as shown to the user
    std::string problem;  // set when the file cannot be converted at all
    // Under --unique, the numbered name the result takes and why, for the report; empty
    // when it needs none.
    std::string renamed;
    int16_t page = 1;  // the page converted of a file of pages (DCX)
};

enum class Status : uint8_t {
    Saved,   // written, nothing to report
    Warned,  // written; the reader left a warning or note
    Failed,  // not written
};

struct Result {
    Status status = Status::Failed;
    std::string output;   // the host name of the file written
    std::string message;  // the warning or the reason of the failure
};

}  // namespace batch
