// SPDX-License-Identifier: MIT
// The browser's command line: its options, its help, and what they ask for.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/frontends/frontends.h"

namespace app {

inline constexpr const char* kUsage = "Usage: qel [OPTION]... [PICTURE | FOLDER/]...\n";
// What --help shows below the usage line.
extern const char* const kHelp;

// What the command line asks for, the arguments in their order.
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

// A command line that cannot be run: the message says why.
struct UsageError {
    std::string message;
};

// The options, each checked as it comes; UsageError for the first that is wrong.
Options parseOptions(int argc, char** argv);

}  // namespace app
