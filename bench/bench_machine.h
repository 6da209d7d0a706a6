// SPDX-License-Identifier: MIT
// The machine the benchmarks run on: switched on anew where a benchmark starts, and the
// current one until the next switch.
#pragma once

#include <memory>

#include "platform/pc/machine.h"

namespace bench {

enum class Disks { Fresh, Kept };

// With Disks::Kept, the drives, temporary folder and short names of the machine before.
inline void SwitchOnAnew(Disks disks = Disks::Fresh) {
    static std::unique_ptr<pc::Machine> machine;
    static std::unique_ptr<pc::MachineScope> scope;
    auto next = disks == Disks::Kept ? std::make_unique<pc::Machine>(pc::DisksOf{pc::currentMachine()})
                                     : std::make_unique<pc::Machine>();
    scope.reset();
    machine = std::move(next);
    scope = std::make_unique<pc::MachineScope>(*machine);
}

}  // namespace bench
