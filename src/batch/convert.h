// SPDX-License-Identifier: MIT
// Converting one file in this process: a headless PC running the program's own
// ShowPicture, then SavePicture (or the PNG export), as the browser's S does.
#pragma once

#include <cstdint>
#include <string>

#include "batch/job.h"

namespace batch {

struct ConvertSettings {
    int16_t outputType = OutputType::Png;
    bool aspect = false;     // PNG: stretched to 4:3 instead of the pixel aspect recorded
    std::string outDos;      // the six types: the DOS directory of the results, with its "\";
                             // empty: beside the sources
    std::string paletteDos;  // --palette's file by its DOS name, or empty
    std::string type;        // every picture read as this type (".PCX"); empty: by its name
};

// Readies this process for conversions: the temporary files of the program go into a
// private folder of this process. An error text, empty on success.
std::string prepareConverter();
// The folder of prepareConverter, removed with its contents.
void finishConverter();

Result convertFile(const Job& job, const ConvertSettings& settings);

}  // namespace batch
