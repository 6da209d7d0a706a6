// SPDX-License-Identifier: MIT
// The front-end of the web page: the PC's screen in the page's canvas, the browser's
// keys as BIOS keys, the program's waits handed back to the browser so that an idle
// page costs nothing. The page's JavaScript side is library.js.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace pc {

std::unique_ptr<Frontend> makeWebFrontend();

// The host folder the page mounts as drive C: (the user's files, in memory).
constexpr const char* kWebDriveC = "/c";
// The program's own temporary files.
constexpr const char* kWebTempFolder = "/qel-tmp";

// Tells the page that the program has ended, with its status and message.
void reportProgramEnd(int status, const char* message);

}  // namespace pc
