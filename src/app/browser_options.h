// SPDX-License-Identifier: MIT
// The browser's command line: its options, its help, and what they ask for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/command_line.h"
#include "platform/frontends/common/frontends.h"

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
    std::optional<std::string> palette;  // a host path, readable
    std::string type;                    // every picture read as this type (".PCX"); empty: by its name
    int16_t page = 1;                    // of a file of pages (DCX)
    std::vector<std::string> arguments;
    bool help = false;
    bool version = false;
};

// The browser's options, and the options that ask for the other commands, which --help
// lists beside them.
inline constexpr pc::KnownOption kBrowserOptions[] = {
    {"help", 'h', false, false},   {"version", 0, false, false}, {"fullscreen", 0, false, false},
    {"frontend", 0, true, false},  {"scale", 0, true, false},    {"keys", 0, true, false},
    {"keys-file", 0, true, false}, {"clock", 0, true, false},    {"screenshot", 0, true, false},
    {"drive", 0, true, false},     {"tmp", 0, true, false},      {"save", 0, true, false},
    {"thumbnail", 0, true, false}, {"print", 0, false, false},   {"palette", 0, true, false},
    {"type", 0, true, false},      {"page", 0, true, false},     {"summary", 0, false, false},
    {"sheet", 0, true, false},     {"gallery", 0, true, false},
};

// A command line that cannot be run: the message says why.
struct UsageError {
    std::string message;
};

// The extension of the picture type --type names (".PCX"); UsageError for none.
std::string GivenType(const std::string& name);

// The options, each checked as it comes; UsageError for the first that is wrong.
Options parseOptions(const std::vector<pc::CommandLineItem>& items);

}  // namespace app
