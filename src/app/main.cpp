// SPDX-License-Identifier: MIT
// The host entry: options, the front-end, DOS set up, then the program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/print/print.h"
#include "app/thumbnail/thumbnail.h"
#include "batch/batch.h"
#include "platform/dos/dos.h"
#include "platform/dos/staging.h"
#include "platform/frontend.h"
#include "platform/frontends/frontends.h"
#include "platform/frontends/headless/headless.h"
#include "platform/frontends/program_run.h"
#include "platform/platform.h"
#include "platform/about/version.h"
#include "platform/command_line.h"
#include "shell/startup.h"

namespace {

constexpr int kUsageStatus = 2;

constexpr const char* kUsage = "Usage: qel [OPTION]... [PICTURE | FOLDER/]...\n";

constexpr const char* kHelp = R"(
A picture browser, viewer and converter for the pictures of CGA, EGA and VGA
PCs.

  qel                     the browser on the root of the current drive
  qel build/samples/      the browser on a folder (a host path, or a DOS name
  qel 'C:\PICS\'          ending in a backslash)
  qel CAT.PCX             one picture, shown until a key is pressed
  qel A.PCX B.BMP PICS/   each in turn: a key shows the next, Backspace or PgUp
                          the previous, ESC ends; a folder is browsed, and
                          leaving its browser goes on to the next

Host paths become DOS names: C: is the host's /, the current folder the host's.

Options:
  --frontend KIND         window, terminal or headless. The default is the
                          window where a display opens, else the terminal
                          when standard input and output are one; --keys or
                          --clock alone choose headless
  --scale HOW             (window) integer: whole multiples of the picture's
                          width, 4:3 kept; fit: the largest 4:3 picture that
                          fits, kept sharp (default: integer in a window, fit
                          in full screen)
  --fullscreen            (window) start in full screen
  --keys SCRIPT           (headless) the keys to type: characters, {Enter}
                          {Esc} {Tab} {Backspace} {Up} {Down} {Left} {Right}
                          {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12}
                          {Ctrl+X} {Alt+X} {Shift+Tab}, {{ and }} for braces;
                          {Shot:FILE.png} and {Text:FILE.txt} write the screen
                          once the program has settled; {Now} hands the next
                          key over at once
  --keys-file FILE        (headless) the same script read from a file, for
                          scripts longer than a command line holds
  --clock TIME            (headless) the clock starts at TIME (local) and moves
                          only by pauses, which return at once
  --screenshot FILE.png   write the screen as the program ends, at its own
                          pixels, their shape on a 4:3 screen recorded
  --drive X=DIR           mount a host folder as drive X: (repeatable)
  --tmp DIR               the folder behind C:\TMP (default:
                          $XDG_RUNTIME_DIR/qel, else ~/.cache/qel); it must be
                          a folder of yours with mode 0700, not a link
  --save TYPE FILE...     convert pictures without a screen (qel --save --help)
  --thumbnail SIZE PICTURE OUTPUT.png
                          write the picture as shown, 4:3, at most SIZE pixels
                          on its long side, without a screen (for file
                          managers); status 1 and no file when it cannot
  --print PICTURE...      write each picture into the terminal's scroll-back at
                          its width, 4:3, with the best graphics it has
                          (sixel, kitty, half blocks), and end; standard output
                          must be a terminal
  -h, --help              show this help and end
  --version               show the version, the licence and the libraries
                          built in, and end

Keys of the window and the terminal, which the program never sees:
  F12                     save what is shown as a 4:3 PNG in the current
                          folder, named by the date and time (Print Screen too,
                          in the window)
  Alt+Enter               (window) full screen and back

Examples:
  qel ~/pictures/                        browse a folder
  qel --frontend terminal CAT.PCX        view one picture in the terminal
  qel --drive D=$HOME/pics 'D:\'         browse a folder as drive D:
  qel --frontend headless --keys '{Down}{Enter}{Shot:cat.png}{Esc}' pics/
                                         run without a screen, from a script

Options may come before, between or after the arguments; "--" ends them.
Exit status: 0 normally, 1 after a fatal error, 2 for a bad command line or a
front-end that cannot start, 3 when the key script runs out while the program
waits, 128 + the signal when one ends it (130 for Ctrl+C, 143 for TERM, 129
for HUP).
)";

struct Options {
    std::string frontend;
    pc::WindowOptions window;
    std::optional<std::string> keys;
    std::optional<std::string> clock;
    std::string screenshot;
    std::vector<std::pair<char, std::string>> drives;
    std::optional<std::string> tmp;
    std::vector<std::string> arguments;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

constexpr pc::OptionSpec kOptions[] = {
    {"help", 'h', false},       {"version", 0, false}, {"fullscreen", 0, false}, {"frontend", 0, true},
    {"scale", 0, true},         {"keys", 0, true},     {"keys-file", 0, true},   {"clock", 0, true},
    {"screenshot", 0, true},    {"drive", 0, true},    {"tmp", 0, true},
};

Options parseOptions(int argc, char** argv) {
    using Kind = pc::CommandLineItem::Kind;
    Options options;
    for (const pc::CommandLineItem& item : pc::readCommandLine(argc, argv, kOptions)) {
        const std::string& name = item.text;
        switch (item.kind) {
        case Kind::Argument:
            options.arguments.push_back(item.text);
            continue;
        case Kind::Unknown:
            throw UsageError{"unknown option " + name};
        case Kind::NeedsValue:
            throw UsageError{name + " needs a value"};
        case Kind::TakesNoValue:
            throw UsageError{name + " takes no value"};
        case Kind::Option:
            break;
        }
        if (name == "-h" || name == "--help") {
            options.help = true;
            continue;
        }
        if (name == "--version" || name == "--fullscreen") {
            (name == "--version" ? options.version : options.window.fullScreen) = true;
            continue;
        }
        const std::string& value = *item.value;
        if (name == "--frontend") {
            if (value != "window" && value != "terminal" && value != "headless") {
                throw UsageError{"--frontend takes window, terminal or headless, not \"" + value + "\""};
            }
            options.frontend = value;
        } else if (name == "--scale") {
            if (value != "integer" && value != "fit") {
                throw UsageError{"--scale takes integer or fit, not \"" + value + "\""};
            }
            options.window.scale = value == "fit" ? pc::WindowScale::Fit : pc::WindowScale::Integer;
        } else if (name == "--keys") {
            options.keys = value;
        } else if (name == "--keys-file") {
            std::ifstream file(value, std::ios::binary);
            if (!file) throw UsageError{"--keys-file: cannot read \"" + value + "\""};
            options.keys = std::string(std::istreambuf_iterator<char>(file), {});
        } else if (name == "--clock") {
            options.clock = value;
        } else if (name == "--screenshot") {
            if (value.empty()) throw UsageError{"--screenshot needs a file name"};
            options.screenshot = value;
        } else if (name == "--drive") {
            if (value.size() < 3 || value[1] != '=') throw UsageError{"--drive takes X=DIR, not \"" + value + "\""};
            options.drives.emplace_back(value[0], value.substr(2));
        } else {
            options.tmp = value;
        }
    }
    return options;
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
    pc::setCommandTail(pc::dosCommandTail(options.arguments));
    std::vector<std::string> names;
    for (const std::string& argument : options.arguments) names.push_back(pc::dosCommandTail({argument}));
    pc::setCommandArguments(std::move(names));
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
    // Batch conversion has a command line and a driver of its own.
    if (batch::isBatchCommand(argc, argv)) return batch::runBatch(argc, argv);
    if (thumbnail::isThumbnailCommand(argc, argv)) return thumbnail::runThumbnail(argc, argv);
    if (print::isPrintCommand(argc, argv)) return print::runPrint(argc, argv);

    Options options;
    std::unique_ptr<pc::Frontend> frontend;
    try {
        options = parseOptions(argc, argv);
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
            std::cerr << "qel: " << problem << '\n';
            return 1;
        }
        frontend = makeFrontend(options, std::move(headless));
    } catch (const UsageError& error) {
        std::cerr << "qel: " << error.message << '\n' << kUsage << "Try 'qel --help' for more information.\n";
        return kUsageStatus;
    } catch (const FrontendError& error) {
        std::cerr << "qel: " << error.message << '\n';
        return kUsageStatus;
    }

    return pc::runProgram(*frontend, ProgramMain, options.screenshot);
}
