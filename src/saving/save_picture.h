// SPDX-License-Identifier: MIT
// Saving the picture on the screen: the choice of writer by output type, and the names
// of the files written.
#pragma once

#include <cstdint>
#include <string>

#include "saving/output_types.h"

// Hands the name to the writer of the type; the writer changes it to the name of the
// file it wrote, and statusText reports that name.
void SavePicture(std::string& name, int16_t outputType);

// The name the writer of the type will write for this name.
std::string OutputName(std::string name, int16_t outputType);

// prefix + day of the month + hour + minute, two digits each: FX211435.
std::string TimeStampName(const std::string& prefix);
