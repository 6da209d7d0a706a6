// SPDX-License-Identifier: MIT
// The command line read the one way every command of qel reads it: options may stand
// before, between and after the arguments, and "--" ends them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// An option the command knows.
struct KnownOption {
    const char* longName;  // without the dashes; nullptr for a short name alone
    char shortName;        // 0 for a long name alone
    bool takesValue;
};

struct CommandLineItem {
    enum class Kind {
        Option,
        Argument,
        // Faults, each the last item: the option is not one of the table, lacks its
        // value, or is given a value it does not take.
        Unknown,
        NeedsValue,
        TakesNoValue,
    };
    Kind kind;
    // An option as it was spelled ("--out", "-j"; a value given with "=" left off); an
    // argument itself.
    std::string text;
    std::optional<std::string> value;
};

// The options and arguments in the order given; a fault ends the list. A long name must
// be spelled whole: "--sa" is no "--save".
std::vector<CommandLineItem> readCommandLine(int argc, char** argv, std::span<const KnownOption> known);

// What is wrong with a fault item, as one line ("unknown option --x", "--out needs a
// value", "-q takes no value"), `unknownNote` after an unknown option's name; empty for
// an option or an argument.
std::string faultText(const CommandLineItem& item, std::string_view unknownNote = {});

}  // namespace pc
