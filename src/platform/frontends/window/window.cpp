// SPDX-License-Identifier: MIT
#include "platform/frontends/frontends.h"

namespace pc {

std::unique_ptr<Frontend> makeWindowFrontend() { return nullptr; }

}  // namespace pc
