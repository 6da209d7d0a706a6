// SPDX-License-Identifier: MIT
// The host entry: options, the front-end, DOS set up, then the program.
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/frontends/frontends.h"
#include "platform/frontends/headless/headless.h"
#include "platform/frontends/screenshot.h"
#include "platform/platform.h"

namespace {

constexpr int kUsageStatus = 2;

// Printed as it stands by --help. Its option names, defaults and statuses are repeated by hand
// from parseOptions, makeFrontend and main, so a change there needs one here.
constexpr const char* kHelp = R"(Usage: qel [OPTION]... [PICTURE | DIRECTORY\]

A picture browser, viewer and converter for the pictures of CGA, EGA and VGA PCs.

Kinds of run:
  qel                    the browser on the root of the current drive
  qel build/samples/     the browser on a directory: a host directory, or a DOS
  qel 'C:\PICS\'         directory ending in "\"
  qel CAT.PCX            one picture, shown until a key is pressed

Host paths among the arguments become DOS names (C: is the host's /, its current
directory the host's); DOS names pass unchanged.

Options:
  --frontend KIND        where the screen is shown: window, terminal or headless
                         (default: the window when there is a display, else the
                         terminal when standard input and output are one, else
                         headless; --keys or --clock alone choose headless)
                           e.g. --frontend terminal
  --keys SCRIPT          (headless) keys to type: characters, {Enter} {Esc} {Tab}
                         {Backspace} {Up} {Down} {Left} {Right} {Home} {End} {PgUp}
                         {PgDn} {Ins} {Del} {F1}..{F12}, {Ctrl+X} {Alt+X} {Shift+Tab},
                         {{ and }} for braces; {Shot:FILE.png} and {Text:FILE.txt} write
                         the screen when the program has settled; {Now} hands the next
                         key over at once. A script that runs out while the program
                         waits ends the run with status 3.
                           e.g. --keys '{Down}{Enter}{Shot:cat.png} {Esc}'
  --keys-file FILE       (headless) the same script read from a file, for scripts
                         longer than a command line holds
  --clock TIME           (headless) the clock starts at TIME, local, and moves only by
                         pauses (which return at once)
                           e.g. --clock 2026-12-22T09:40:00
  --screenshot FILE.png  write the screen as the program ends, whatever the status
                           e.g. --screenshot last.png
  --drive X=DIR          mount a host directory as drive X: (repeatable)
                           e.g. --drive D=$HOME/pictures
  --tmp DIR              the folder of the program's own temporary files in C:\TMP
                         (default: $XDG_RUNTIME_DIR/qel, else ~/.cache/qel); it must
                         be a folder of yours with mode 0700, not a link
                           e.g. --tmp /var/tmp/qel
  --save TYPE FILE...    convert pictures without a screen (qel --save --help)
  --help                 show this help and end
  --version              show the version and end

Options come before the arguments; "--" ends them. Exit status: 0 normally, 1 after
a fatal error, 2 for a bad command line or a front-end that cannot start, 3 when
the key script runs out.
)";

// An empty optional means the option was not given, which differs from an empty value: --keys ''
// still chooses headless. The plain strings use empty for "not given", since parseOptions refuses
// an empty value for both of them.
struct Options {
    std::string frontend;
    std::optional<std::string> keys;
    std::optional<std::string> clock;
    std::string screenshot;
    std::vector<std::pair<char, std::string>> drives;
    std::optional<std::string> tmp;
    std::vector<std::string> arguments;
    bool help = false;
    bool version = false;
};

// Thrown by the steps before the program starts and caught in main, which prints the message with
// a hint at --help and ends with kUsageStatus.
struct UsageError {
    std::string message;
};

// Reads options up to the first argument that is not one, then takes the rest as they are. A
// repeated option replaces its earlier value, except --drive, which adds to the list. --keys and
// --keys-file fill the same field, so the later of the two counts.
Options parseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The "--" itself is dropped; what follows goes to the arguments even if it starts with
        // dashes.
        if (arg == "--") {
            ++i;
            break;
        }
        // One dash is not enough for an option: "-x" ends the options and becomes the first
        // argument.
        if (!arg.starts_with("--")) break;
        std::string name(arg.substr(2));
        std::optional<std::string> value;
        // Split at the first "=" only, so that --drive=D=/pics gives the name "drive" and the
        // value "D=/pics". The value is copied out before the name is cut short.
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "help" || name == "version") {
            if (value) throw UsageError{"--" + name + " takes no value"};
            (name == "help" ? options.help : options.version) = true;
            continue;
        }
        // The options that need a value. A name added here also needs a branch below, or the last
        // else would take its value for the temporary folder.
        static constexpr std::string_view kValued[] = {"frontend", "keys", "keys-file", "clock",
                                                       "screenshot", "drive", "tmp"};
        bool known = false;
        for (std::string_view k : kValued) known = known || name == k;
        if (!known) throw UsageError{"unknown option --" + name};
        if (!value) {
            if (i + 1 >= argc) throw UsageError{"--" + name + " needs a value"};
            // The next argument is the value whatever it looks like, even if it starts with "--";
            // the extra step keeps the loop from reading it as an option.
            value = argv[++i];
        }
        if (name == "frontend") {
            if (*value != "window" && *value != "terminal" && *value != "headless") {
                throw UsageError{"--frontend takes window, terminal or headless, not \"" + *value + "\""};
            }
            options.frontend = *value;
        } else if (name == "keys") {
            options.keys = *value;
        } else if (name == "keys-file") {
            std::ifstream file(*value, std::ios::binary);
            if (!file) throw UsageError{"--keys-file: cannot read \"" + *value + "\""};
            options.keys = std::string(std::istreambuf_iterator<char>(file), {});
        } else if (name == "clock") {
            options.clock = *value;
        } else if (name == "screenshot") {
            if (value->empty()) throw UsageError{"--screenshot needs a file name"};
            options.screenshot = *value;
        } else if (name == "drive") {
            // The shortest value that passes is like "D=x". Only the form is checked here; a
            // letter or directory that cannot be mounted is reported by setUpDos.
            if (value->size() < 3 || (*value)[1] != '=') throw UsageError{"--drive takes X=DIR, not \"" + *value + "\""};
            options.drives.emplace_back((*value)[0], value->substr(2));
        } else {
            options.tmp = *value;
        }
    }
    for (; i < argc; ++i) options.arguments.emplace_back(argv[i]);
    return options;
}

bool hasDisplay() {
    // A variable that is set but empty counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// What parseHeadless made of --keys and --clock; without these options the script is empty and the
// clock has no value.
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

// Tries the window, the terminal and headless in that order. A kind named by the user that cannot
// open is an error, while one tried by default gives way to the next. Only the headless front-end
// receives the script and the clock.
std::unique_ptr<pc::Frontend> makeFrontend(const Options& options, Headless headless) {
    std::string kind = options.frontend;
    // A script or a fixed clock only makes sense without a person at the keys.
    if (kind.empty() && (options.keys || options.clock)) kind = "headless";
    if (kind == "window" || (kind.empty() && hasDisplay())) {
        if (auto window = pc::makeWindowFrontend()) return window;
        if (kind == "window") throw UsageError{"the window cannot open (is there a display?)"};
    }
    // By default both ends must be a terminal: with the output sent to a file the choice falls to
    // headless. A named terminal skips this test and leaves the decision to makeTerminalFrontend.
    if (kind == "terminal" || (kind.empty() && isatty(0) && isatty(1))) {
        if (auto terminal = pc::makeTerminalFrontend()) return terminal;
        if (kind == "terminal") {
            throw UsageError{"the terminal cannot be used (standard input and output must be a terminal)"};
        }
    }
    return std::make_unique<pc::HeadlessFrontend>(std::move(headless.script), headless.clock);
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
}

struct Outcome {
    int status = 0;
    std::string message;  // for standard error, once the front-end has let the screen go
};

// Turns each way the program can end into an Outcome. No exception leaves it, so main still gets
// to close the files, write the screenshot and let the front-end finish.
Outcome runProgram() {
    try {
        ProgramMain();
        return {};
    } catch (const pc::ProgramEnd& end) {
        // An end asked for by the program brings its own status and message; the other exceptions
        // below count as fatal, with status 1.
        return {end.status, end.message};
    } catch (const std::exception& e) {
        return {1, e.what()};
    } catch (...) {
        return {1, "unexpected failure"};
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Batch conversion has a command line and a driver of its own.
    if (batch::isBatchCommand(argc, argv)) return batch::runBatch(argc, argv);

    // Declared outside the try block because both are needed after it, the front-end until main
    // returns.
    Options options;
    std::unique_ptr<pc::Frontend> frontend;
    try {
        options = parseOptions(argc, argv);
        // The whole command line has been parsed by now, so an unknown option after --help is
        // still an error. With both --help and --version, the help wins.
        if (options.help) {
            std::cout << kHelp;
            return 0;
        }
        if (options.version) {
            std::cout << "qel 1.00\n";
            return 0;
        }
        // No --frontend at all passes, since makeFrontend then chooses headless for a script or a
        // clock.
        if ((options.keys || options.clock) && !options.frontend.empty() && options.frontend != "headless") {
            throw UsageError{"--keys and --clock need the headless front-end"};
        }
        Headless headless = parseHeadless(options);
        // Drives first: a front-end may take over the terminal, and a bad mount should
        // be reported on a plain one.
        setUpDos(options);
        // Asked after setUpDos, which applies --tmp. A problem with the folder is not a mistake in
        // the command line's form, so it ends with status 1 and no hint at the help.
        if (std::string problem = pc::temporaryFolderProblem(); !problem.empty()) {
            std::cerr << "qel: " << problem << '\n';
            return 1;
        }
        frontend = makeFrontend(options, std::move(headless));
    } catch (const UsageError& error) {
        std::cerr << "qel: " << error.message << "\nTry 'qel --help' for more information.\n";
        return kUsageStatus;
    }

    // Only a plain pointer is handed over; the unique_ptr here keeps the ownership and has to
    // outlive its use, which ends with setFrontend(nullptr) below.
    pc::setFrontend(frontend.get());
    auto [status, message] = runProgram();
    try {
        pc::closeAllFiles();
    } catch (const pc::ProgramEnd&) {
        // Closing is best effort at the end; the program's status stands.
    }
    // Written before finish, while the front-end is still set and the screen is as the program
    // left it.
    bool shotFailed = !options.screenshot.empty() && !pc::writeScreenPng(options.screenshot);
    // A failed screenshot changes only a success: status 0 becomes 1, but 3 stays 3. This comes
    // before finish so that the front-end is given the final status.
    if (shotFailed && status == 0) status = 1;
    frontend->finish(status);
    pc::setFrontend(nullptr);
    // After finish, so that a terminal shows them below the last screen.
    if (!message.empty()) std::cerr << "qel: " << message << '\n';
    if (shotFailed) std::cerr << "qel: cannot write the screenshot " << options.screenshot << '\n';
    return status;
}
