// SPDX-License-Identifier: MIT
// One file of a batch: where it comes from, where its result goes, and how it went.
#pragma once

#include <cstdint>
#include <string>

#include "saving/output_types.h"

namespace batch {

struct Job {
    std::string source;  // the host name as given
    // PNG: the host name of the result, as shown to the user. The six types: the
    // directory part of it, with its "/" (the writer makes the file name).
    std::string output;
    std::string problem;  // set when the file cannot be converted at all
    // The six types under --unique: the DOS name the result takes in place of the
    // source's, and why, for the report; empty when it keeps the source's name.
    std::string dosLeaf;
    std::string renamed;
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
