// SPDX-License-Identifier: MIT
// Saving the picture on the screen: the choice of writer by output type, and the names
// of the files written.
#pragma once

#include <cstdint>
#include <string>

#include "loading/reader_outcome.h"
#include "saving/output_types.h"

// How a save came out; statusText says it in words.
enum class Saved : int16_t {
    File,     // written whole under the name
    Refused,  // a picture without pixels: nothing written
    Failed,   // the output could not be written: the file it was to replace stays
};

struct SaveOutcome {
    Saved how = Saved::File;
    int16_t errorCode = 0;  // what failed the save
};

// Hands the name to the writer of the type; the writer changes it to the name of the
// file it wrote, and statusText reports that name. `shown` is how the picture on the
// screen was read: a picture without pixels is saved as no file, and the refusal of its
// reader stays the reason given.
SaveOutcome SavePicture(std::string& name, int16_t outputType, const ShowOutcome& shown = {});

// prefix + day of the month + hour + minute, two digits each: FX211435.
std::string TimeStampName(const std::string& prefix);
