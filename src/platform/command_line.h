// SPDX-License-Identifier: MIT
// The command line read the one way every command of qel reads it: options may stand
// before, between and after the arguments, "--" ends them, and a long name may be
// shortened to any start that names no other option of the command.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// An option a command knows.
struct KnownOption {
    const char* longName;  // without the dashes; nullptr for a short name alone
    char shortName;        // 0 for a long name alone
    bool takesValue;
    // Read wherever it is named before "--", also where another option's value is due,
    // and then alone: a help that no other word of the line can hide.
    bool readAnywhere;
};

struct CommandLineItem {
    enum class Kind {
        Option,
        Argument,
        // Faults, each the last item: the option is not one of the table, is a start of
        // more than one name, lacks its value, or is given a value it does not take.
        Unknown,
        Ambiguous,
        NeedsValue,
        TakesNoValue,
    };
    Kind kind;
    // An option by its name ("--out" however it was shortened, "-j"), an unknown or
    // ambiguous one as it was spelled (a value given with "=" left off); an argument itself.
    std::string text;
    std::optional<std::string> value;
    const KnownOption* option = nullptr;  // the option named, for Option, NeedsValue, TakesNoValue
    std::vector<std::string> candidates;  // the names an Ambiguous start could be ("--scale")
};

// The options and arguments in the order given; a fault ends the list.
std::vector<CommandLineItem> readCommandLine(int argc, char** argv, std::span<const KnownOption> known);

// A command of the program, asked for by an option of its own.
struct Command {
    // The long name of the option that asks for it ("save"), one of `options`; nullptr
    // for the command that runs when none is asked for, whose options name every other
    // command's option too.
    const char* name;
    std::span<const KnownOption> options;
};

struct ReadCommand {
    size_t command;  // its place in the table
    std::vector<CommandLineItem> items;
};

// The command asked for, and its options and arguments; the table holds one command
// without a name. An option before "--" that
// names a command (as the options of the command without a name read it) asks for it,
// also where it stands as another option's value; of two asked for, the one earlier in
// the table is run, and reads the other as it reads any option.
ReadCommand readCommand(int argc, char** argv, std::span<const Command> commands);

// What is wrong with a fault item, as one line ("unknown option --x", "ambiguous option
// --s: --save, --scale or --screenshot", "--out needs a value", "-q takes no value"),
// `unknownNote` after an unknown option's name; empty for an option or an argument.
std::string faultText(const CommandLineItem& item, std::string_view unknownNote = {});

// True for an item that names the option (by its long name or its short one).
bool names(const CommandLineItem& item, std::string_view longName);

}  // namespace pc
