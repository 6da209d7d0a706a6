// SPDX-License-Identifier: MIT
// qel --sheet OUT.png FILE... and qel --gallery DIR FILE...: a folder of pictures at a
// glance, each picture as a 4:3 monitor showed it, converted by the batch's workers: a
// contact sheet of labelled tiles, or a static page to browse them offline.
#pragma once

#include <vector>

#include "platform/command_line.h"

namespace sheet {

// The options of both: either asks for the command, and both together make both.
inline constexpr pc::KnownOption kOptions[] = {
    {"help", 0, false, true},       {"sheet", 0, true, false},      {"gallery", 0, true, false},
    {"label", 0, true, false},      {"across", 0, true, false},     {"tile", 0, true, false},
    {"background", 0, true, false}, {"max-size", 0, true, false},   {"out", 0, true, false},
    {"jobs", 'j', true, false},     {"files-from", 0, true, false}, {"null", '0', false, false},
    {"report", 0, true, false},     {"quiet", 'q', false, false},   {"tmp", 0, true, false},
    {"palette", 0, true, false},    {"type", 0, true, false},
};

// Runs what the command line asks for; the exit status: 0 when every picture was shown,
// 1 when one was not (it has a tile that says why) or an output could not be written,
// 2 for a bad command line, 128 + the signal that stopped the run.
int runSheet(const std::vector<pc::CommandLineItem>& items);

}  // namespace sheet
