// SPDX-License-Identifier: MIT
// The entry of the window front-end built as a module, so that SDL2 and everything it
// pulls in are loaded only when a window is to open. The module takes the emulated PC
// from the program that opens it.
#include "platform/frontends/common/frontends.h"

extern "C" pc::Frontend* qelOpenWindowFrontend(const pc::WindowOptions* options, std::string* why) {
    return pc::makeWindowFrontend(*options, why).release();
}
