// SPDX-License-Identifier: MIT
// What every fuzz target shares: a PC with a drive D: on a fresh host folder, the
// program's own error handler, and a quiet front-end whose key reads end the run (so a
// picture that waits for a key is simply over). Each input is a file on D:.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Sets the disks up once; every call switches a machine on anew on them and resets the
// program state.
void StartMachine();
// Writes the input as D:\<name> (name in DOS form, e.g. "FUZZ.BMP"); returns its DOS path.
std::string PutFile(const std::string& name, const uint8_t* data, size_t size);
// Runs a piece of the program as a run of it would: a fatal error or a key read that
// finds no key ends it, and nothing stays open.
void RunProgramPart(void (*part)(const std::string&), const std::string& argument);

}  // namespace fuzzing
