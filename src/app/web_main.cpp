// SPDX-License-Identifier: MIT
// The web page's entry: the user's files (put in memory by the page) as drive C:, the
// page's front-end, then the program. The page starts it again for another folder.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/frontends/common/program_run.h"
#include "platform/frontends/web/web_frontend.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "browser/startup.h"

int main() {
    // The runtime starts with every permission masked: new files would have none.
    umask(022);
    // The in-memory file system's root is open to all; the temporary folder must lie in
    // folders only the user can change, as on the host.
    chmod("/", 0755);
    mkdir(pc::kWebDriveC, 0755);
    mkdir(pc::kWebTempFolder, 0700);
    pc::mountDrive('C', pc::kWebDriveC);
    pc::setTempFolder(pc::kWebTempFolder);
    pc::setCommandTail("");
    pc::setCommandArguments({});
    std::unique_ptr<pc::Frontend> frontend = pc::makeWebFrontend();
    pc::ProgramOutcome outcome;
    if (std::string problem = pc::temporaryFolderProblem(); !problem.empty()) {
        frontend->finish(1);
        outcome = {1, problem};
    } else {
        outcome = pc::runProgramToEnd(pc::currentMachine(), *frontend, ProgramMain, {});
    }
    pc::reportProgramEnd(outcome.status, outcome.message.c_str());
    return outcome.status;
}
