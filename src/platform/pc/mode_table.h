// SPDX-License-Identifier: MIT
// The screen modes (platform/screen_modes.h) and the largest text screen of any of them.
#pragma once

#include "platform/screen_modes.h"

namespace pc {

constexpr int kMaxTextColumns = 80;
constexpr int kMaxTextRows = 30;

}  // namespace pc
