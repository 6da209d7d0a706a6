// SPDX-License-Identifier: MIT
// The naming rule every writer applies to the file it writes.
#pragma once

#include <string>
#include <string_view>

// The extension (".BMP") replaces whatever follows the last dot of the file's own name
// (after the last backslash), or is appended when that name has no dot; a dot in a
// directory name is never touched.
void ApplyOutputExtension(std::string& name, std::string_view extension);
