// SPDX-License-Identifier: MIT
// The front-ends that main can choose from.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

namespace pc {

// How the picture fills the window: by whole multiples of its width (4:3 kept), or as
// the largest 4:3 picture that fits; by default whole multiples in a window and the
// largest fit in full screen.
enum class WindowScale { Auto, Integer, Fit };

struct WindowOptions {
    WindowScale scale = WindowScale::Auto;
    bool fullScreen = false;  // at start; Alt+Enter switches
};

// The window needs a display that opens and SDL2; nullptr when it cannot open, with
// the reason in *why (a phrase such as "there is no display").
std::unique_ptr<Frontend> makeWindowFrontend(const WindowOptions& options = {}, std::string* why = nullptr);
// The terminal needs standard input and output to be a terminal that can be driven;
// nullptr otherwise, with the reason in *why.
std::unique_ptr<Frontend> makeTerminalFrontend(std::string* why = nullptr);

}  // namespace pc
