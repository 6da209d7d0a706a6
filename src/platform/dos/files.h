// SPDX-License-Identifier: MIT
// The host side of opening a DOS file, shared by the file services and the built-in DIR.
#pragma once

#include <string_view>

#include "platform/dos/staging.h"

namespace pc::dos {

enum class Access {
    Read,         // text input: the file must exist
    ReadOrEmpty,  // reading only: a missing file reads as an empty one, nothing is created
    ReadWrite,    // byte access: created when missing, never shortened
    Replace,      // text output: created or emptied
};

// The host descriptor of a DOS file opened as asked, or -1 with the DOS code. Read-only
// files (no write bit), directories, links and anything but a plain file are refused
// for writing with 75. With `staged`, writing goes to a new temporary file beside the
// final one (see staging.h), described there; the program's own temporary files are
// written in place, on the RAM disk unless a host folder is named for them (`inMemory`
// then says so: their writes must fit in its room).
int openHostFile(std::string_view name, Access access, int& code, StagedFile* staged = nullptr,
                 bool* inMemory = nullptr);

// Writes out what open files still hold back; 0 or the DOS code of the first failure.
int flushAllFiles();

}  // namespace pc::dos
