// SPDX-License-Identifier: MIT
// Keys as the keyboard hands them over: a character, or 0 and the scan code of a key
// without one.
#pragma once

#include "platform/frontend.h"

namespace testing_support::keys {

constexpr pc::Key kEnter{13, 0};
constexpr pc::Key kEscape{27, 0};
constexpr pc::Key kSpace{' ', 0};
constexpr pc::Key kHome{0, 71};
constexpr pc::Key kUp{0, 72};
constexpr pc::Key kLeft{0, 75};
constexpr pc::Key kRight{0, 77};
constexpr pc::Key kEnd{0, 79};
constexpr pc::Key kDown{0, 80};
constexpr pc::Key kDel{0, 83};

}  // namespace testing_support::keys
