// SPDX-License-Identifier: MIT
// The host entry: a command of its own (batch, thumbnail, print), or the browser: its
// options, the front-end, DOS set up, then the program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/about/version.h"
#include "app/browser_options.h"
#include "app/commands.h"
#include "app/print/print.h"
#include "app/sheet/sheet.h"
#include "app/thumbnail/thumbnail.h"
#include "base/text.h"
#include "batch/batch.h"
#include "batch/summary.h"
#include "platform/command_line.h"
#include "platform/dos/dos.h"
#include "platform/dos/staging.h"
#include "platform/frontend.h"
#include "platform/frontends/common/folder_sheet.h"
#include "platform/frontends/common/frontends.h"
#include "platform/frontends/common/program_run.h"
#include "platform/frontends/headless/headless.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "browser/startup.h"
#include "state/state.h"

namespace {

using app::kHelp;
using app::kUsage;
using app::Options;
using app::UsageError;

constexpr int kUsageStatus = 2;

// The sheet key's sheet: this program again, on the folder, labelled by name and mode.
std::vector<std::string> folderSheetCommand(const std::string& folder, const std::string& sheet) {
    return {"/proc/self/exe", "--sheet", sheet, "--label", "name,mode", "-q", "--", folder};
}

struct Headless {
    std::vector<pc::ScriptItem> script;
    std::optional<double> clock;
};

// The script and the clock are checked before any front-end takes the screen.
Headless parseHeadless(const Options& options) {
    Headless headless;
    if (options.keys) {
        std::string error;
        auto parsed = pc::parseKeyScript(*options.keys, error);
        if (!parsed) throw UsageError{error};
        headless.script = std::move(*parsed);
    }
    if (options.clock) {
        headless.clock = pc::parseClock(*options.clock);
        if (!headless.clock) throw UsageError{"--clock takes YYYY-MM-DDTHH:MM:SS, not \"" + *options.clock + "\""};
    }
    return headless;
}

// A front-end that was asked for, or that every choice needs, cannot start: one line
// on standard error and status 2, before anything is shown.
struct FrontendError {
    std::string message;
};

std::unique_ptr<pc::Frontend> makeFrontend(const Options& options, Headless headless) {
    std::string kind = options.frontend;
    // A script or a fixed clock only makes sense without a person at the keys.
    if (kind.empty() && (options.keys || options.clock)) kind = "headless";
    if (kind == "headless") return std::make_unique<pc::HeadlessFrontend>(std::move(headless.script), headless.clock);
    std::string windowProblem, terminalProblem;
    if (kind == "window" || kind.empty()) {
        if (auto window = pc::makeWindowFrontend(options.window, &windowProblem)) return window;
        if (kind == "window") throw FrontendError{"the window cannot open: " + windowProblem};
    }
    if (auto terminal = pc::makeTerminalFrontend(&terminalProblem)) return terminal;
    if (kind == "terminal") throw FrontendError{"the terminal cannot be used: " + terminalProblem};
    throw FrontendError{"there is nothing to show the screen on (" + windowProblem + "; " + terminalProblem +
                        "); run it where there is a display or a terminal, or without a screen: "
                        "--frontend headless --keys SCRIPT, or --save to convert in batch"};
}

void setUpDos(const Options& options) {
    for (const auto& [letter, dir] : options.drives) {
        if (!pc::mountDrive(letter, dir)) {
            throw UsageError{"cannot mount " + std::string(1, letter) + ": on \"" + dir +
                             "\" (a drive is a letter A-Z, the directory must exist)"};
        }
    }
    if (options.tmp) pc::setTempFolder(*options.tmp);
    state.givenType = options.type;
    pc::setCommandTail(pc::dosCommandTail(options.arguments));
    std::vector<std::string> names;
    for (const std::string& argument : options.arguments) names.push_back(pc::dosCommandTail({argument}));
    pc::setCommandArguments(std::move(names));
    // For the readers of pictures without a palette, by its DOS name, as the pictures go.
    if (options.palette) state.paletteFile = pc::dosCommandTail({*options.palette});
}

// Text for standard output, whole or reported: a failed write or flush is status 1.
int printed(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "qel: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A signal removes the files being written and ends with 128 + its number, in
    // every front-end (the terminal's also gives the terminal back first) and in batch,
    // whose driver watches the signals while it runs and leaves these in force for the
    // last steps of its end.
    pc::installEndSignals();
    // Batch conversion, thumbnails and printing each run on their own; the browser below.
    pc::ReadCommand line = pc::readCommand(argc, argv, app::kCommands);
    switch (line.command) {
        case app::kBatchCommand: return batch::runBatch(line.items);
        case app::kThumbnailCommand: return thumbnail::runThumbnail(line.items);
        case app::kPrintCommand: return print::runPrint(line.items);
        case app::kSummaryCommand: return batch::runSummary(line.items);
        case app::kSheetCommand:
        case app::kGalleryCommand: return sheet::runSheet(line.items);
        default: break;
    }

    Options options;
    std::unique_ptr<pc::Frontend> frontend;
    try {
        options = app::parseOptions(line.items);
        if (options.help) return printed((std::string(kUsage) + kHelp).c_str());
        if (options.version) return printed(about::versionText().c_str());
        if ((options.keys || options.clock) && !options.frontend.empty() && options.frontend != "headless") {
            throw UsageError{"--keys and --clock need the headless front-end"};
        }
        Headless headless = parseHeadless(options);
        // Drives first: a front-end may take over the terminal, and a bad mount should
        // be reported on a plain one.
        setUpDos(options);
        if (std::string problem = pc::temporaryFolderProblem(); !problem.empty()) {
            std::fprintf(stderr, "qel: %s\n", EscapeControls(problem).c_str());
            return 1;
        }
        frontend = makeFrontend(options, std::move(headless));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "qel: %s\n%sTry 'qel --help' for more information.\n",
                     EscapeControls(error.message).c_str(), kUsage);
        return kUsageStatus;
    } catch (const FrontendError& error) {
        std::fprintf(stderr, "qel: %s\n", EscapeControls(error.message).c_str());
        return kUsageStatus;
    }

    state.pageWanted = options.page;
    pc::setSheetCommand(folderSheetCommand);
    return pc::runProgram(pc::currentMachine(), *frontend, ProgramMain, options.screenshot);
}
