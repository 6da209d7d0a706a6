// SPDX-License-Identifier: MIT
// The web page's entry: the user's files (put in memory by the page) as drive C:, the
// page's front-end, then the program. The page starts it again for another folder.
#include <sys/stat.h>

#include <exception>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/frontends/web/web_frontend.h"
#include "platform/platform.h"
#include "shell/startup.h"

namespace {

struct Outcome {
    int status = 0;
    std::string message;
    bool cutShort = true;
};

Outcome runProgram() {
    try {
        ProgramMain();
        return {0, {}, false};
    } catch (const pc::ProgramEnd& end) {
        return {end.status, end.message};
    } catch (const std::exception& e) {
        return {1, e.what()};
    } catch (...) {
        return {1, "unexpected failure"};
    }
}

}  // namespace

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
    pc::setFrontend(frontend.get());
    Outcome outcome;
    if (std::string problem = pc::temporaryFolderProblem(); !problem.empty()) {
        outcome = {1, problem, false};
    } else {
        outcome = runProgram();
    }
    try {
        if (outcome.cutShort) {
            pc::abandonAllFiles();
        } else {
            pc::closeAllFiles();
        }
    } catch (const pc::ProgramEnd&) {
        // Closing is best effort at the end; the program's status stands.
    }
    frontend->finish(outcome.status);
    pc::setFrontend(nullptr);
    pc::reportProgramEnd(outcome.status, outcome.message.c_str());
    return outcome.status;
}
