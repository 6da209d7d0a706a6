// SPDX-License-Identifier: MIT
// The front-ends that main can choose from.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace pc {

// The window needs a display and SDL2; nullptr when it cannot open.
std::unique_ptr<Frontend> makeWindowFrontend();
// The terminal needs standard input and output to be a terminal; nullptr otherwise.
std::unique_ptr<Frontend> makeTerminalFrontend();

}  // namespace pc
