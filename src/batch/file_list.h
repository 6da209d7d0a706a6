// SPDX-License-Identifier: MIT
// The names of a batch read from a file or standard input.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace batch {

// One name a line (a final carriage return dropped), or NUL-separated; empty names are
// skipped. False, with errno set, when the stream cannot be read.
bool readNames(FILE* in, bool nulSeparated, std::vector<std::string>& names);

}  // namespace batch
