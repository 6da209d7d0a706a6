// SPDX-License-Identifier: MIT
#include "fuzz_machine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "browser/error_handler.h"
#include "state/error_handler.h"
#include "browser/startup.h"
#include "state/state.h"

namespace fuzzing {
namespace {

std::string root;
// The machine of the input being run, switched on anew for each on the process's disks.
std::unique_ptr<pc::Machine> machine;
std::unique_ptr<pc::MachineScope> onMachine;

std::string MakeFolder(const char* pattern) {
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + pattern;
    if (mkdtemp(path.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return path;
}

}  // namespace

void StartMachine() {
    if (root.empty()) {
        root = MakeFolder("qel-fuzz-XXXXXX");
        std::string temp = MakeFolder("qel-fuzz-tmp-XXXXXX");
        if (!pc::mountDrive('D', root)) std::abort();
        pc::setTempFolder(temp);
    }
    onMachine.reset();
    machine = std::make_unique<pc::Machine>(pc::DisksOf{pc::currentMachine()});
    onMachine = std::make_unique<pc::MachineScope>(*machine);
    ResetState();
    InitialiseState();
    pc::setErrorHandler(HandleError);
}

std::string PutFile(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(root + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return "D:\\" + name;
}

void RunProgramPart(void (*part)(const std::string&), const std::string& argument) {
    try {
        part(argument);
    } catch (const pc::ProgramEnd&) {
        // A fatal error or a wait for a key that never comes: the run is over.
    }
    try {
        pc::closeAllFiles();
    } catch (const pc::ProgramEnd&) {
    }
}

}  // namespace fuzzing
