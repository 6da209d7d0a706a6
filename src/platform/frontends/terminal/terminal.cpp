// SPDX-License-Identifier: MIT
#include "platform/frontends/frontends.h"

namespace pc {

std::unique_ptr<Frontend> makeTerminalFrontend() { return nullptr; }

}  // namespace pc
