// SPDX-License-Identifier: MIT
// A machine just switched on, the current one while the object lives: a fixture's
// member, so that each test starts from a fresh PC and leaves nothing to the next.
#pragma once

#include "platform/pc/machine.h"

namespace testing_support {

struct FreshMachine {
    pc::Machine machine;
    pc::MachineScope scope{machine};
};

// The current machine switched off and on again: the same disks, as they are now, and
// everything else as at power-on.
struct RestartedMachine {
    pc::Machine machine{pc::DisksOf{pc::currentMachine()}};
    pc::MachineScope scope{machine};
};

}  // namespace testing_support
