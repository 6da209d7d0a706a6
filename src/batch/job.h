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
    // Under --keep-folders, the DOS directory of its result, with its "\\"; empty: that of
    // the run.
    std::string outDos;
    bool skip = false;   // --skip-existing: its result is newer than it
    uint16_t frame = 1;  // the frame converted of an animation, from 1
};

enum class Status : uint8_t {
    Saved,    // written, nothing to report
    Warned,   // written; the reader left a warning or note
    Failed,   // not written
    Skipped,  // not converted: its result is there already, newer than it
};

struct Result {
    Status status = Status::Failed;
    std::string output;   // the host name of the file written
    std::string message;  // the warning or the reason of the failure
    // A failure of the run, not of the picture (no work folder could be made): a
    // scheduler retries such a run elsewhere.
    bool ofTheRun = false;
    uint32_t microseconds = 0;  // what the conversion took
    // What was shown, for the sheets' labels and the gallery's list: the screen mode and
    // the picture's size and colours (0 when nothing was shown).
    int16_t mode = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t colours = 0;
};

}  // namespace batch
