// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

namespace pc {
namespace {

using Kind = CommandLineItem::Kind;

// The name part of "--name=value" or "--name", without the dashes.
std::string_view longPart(std::string_view element) { return element.substr(2, element.find('=') - 2); }

// The option a long name names: spelled whole, or a start of one name alone. Null when
// it names none; `candidates` then holds the names it is a start of, when more than one.
const KnownOption* resolveLong(std::string_view name, std::span<const KnownOption> known,
                               std::vector<std::string>* candidates) {
    // "--=value" leaves an empty name, which every long name starts with; without this test a
    // table with one long name would take it as that option.
    if (name.empty()) return nullptr;
    const KnownOption* started = nullptr;
    std::vector<std::string> starts;
    for (const KnownOption& entry : known) {
        if (entry.longName == nullptr) continue;
        std::string_view candidate = entry.longName;
        // A whole spelling wins at once, even where it is also the start of a longer name: with
        // "out" and "output" known, "--out" is never ambiguous.
        if (candidate == name) return &entry;
        if (candidate.starts_with(name)) {
            started = &entry;
            starts.push_back("--" + std::string(candidate));
        }
    }
    if (starts.size() == 1) return started;
    // The list stays untouched when nothing matched, and readCommandLine tells Unknown from
    // Ambiguous by whether it is empty.
    if (candidates != nullptr && starts.size() > 1) *candidates = std::move(starts);
    return nullptr;
}

const KnownOption* shortEntry(char c, std::span<const KnownOption> known) {
    for (const KnownOption& entry : known) {
        // A shortName of 0 marks an entry without a short form.
        if (entry.shortName != 0 && entry.shortName == c) return &entry;
    }
    return nullptr;
}

std::string nameOf(const KnownOption& entry, bool isLong) {
    // The braces make a string of two characters; parentheses would choose the count constructor
    // and repeat the letter 45 times, the code of '-'. The name comes from the table, so "--he" is
    // reported as "--help".
    return isLong ? "--" + std::string(entry.longName) : std::string{'-', entry.shortName};
}

bool isLongOption(std::string_view element) { return element.size() > 2 && element.starts_with("--"); }

// An option read anywhere that the element names alone ("--help", "--he", "-h").
const KnownOption* namedAnywhere(std::string_view element, std::span<const KnownOption> known) {
    const KnownOption* entry = nullptr;
    // With "=value" attached the element is left to the main pass of readCommandLine, which can
    // report a value that is not taken.
    if (isLongOption(element) && element.find('=') == std::string_view::npos) {
        entry = resolveLong(longPart(element), known, nullptr);
    } else if (element.size() == 2 && element[0] == '-' && element[1] != '-') {
        entry = shortEntry(element[1], known);
    }
    return entry != nullptr && entry->readAnywhere ? entry : nullptr;
}

}  // namespace

// Turns the arguments into items in their order. A fault ends the reading and is the last item,
// after those already read, so a caller finds at most one. Views into argv are copied into
// strings, but each item's option points into `known`, which must outlive the result.
std::vector<CommandLineItem> readCommandLine(int argc, char** argv, std::span<const KnownOption> known) {
    std::vector<CommandLineItem> items;
    // This pass comes first so that a fault earlier on the line cannot hide such an option, which
    // is then the only item returned. Each element is judged by itself, even one that would be
    // another option's value.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (const KnownOption* entry = namedAnywhere(argv[i], known)) {
            items.push_back({Kind::Option, nameOf(*entry, argv[i][1] == '-'), {}, entry, {}});
            return items;
        }
    }
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view element = argv[i];
        if (element == "--") {
            ++i;
            break;
        }
        // An empty element and a lone "-" are arguments, and arguments may stand between options.
        if (element.size() < 2 || element[0] != '-') {
            items.push_back({Kind::Argument, std::string(element), {}, nullptr, {}});
            continue;
        }
        if (element.starts_with("--")) {
            std::string_view name = longPart(element);
            std::vector<std::string> candidates;
            const KnownOption* entry = resolveLong(name, known, &candidates);
            if (entry == nullptr) {
                Kind kind = candidates.empty() ? Kind::Unknown : Kind::Ambiguous;
                items.push_back({kind, "--" + std::string(name), {}, nullptr, std::move(candidates)});
                return items;
            }
            size_t equals = element.find('=');
            std::optional<std::string> value;
            // "--name=" gives an empty value, which still counts as one: the next element is not
            // taken, and an option without a value is refused.
            if (equals != std::string_view::npos) value = std::string(element.substr(equals + 1));
            if (!entry->takesValue && value) {
                items.push_back({Kind::TakesNoValue, nameOf(*entry, true), {}, entry, {}});
                return items;
            }
            if (entry->takesValue && !value) {
                if (i + 1 == argc) {
                    items.push_back({Kind::NeedsValue, nameOf(*entry, true), {}, entry, {}});
                    return items;
                }
                // The next element is the value whatever it looks like, even "--" or another
                // option.
                value = argv[++i];
            }
            items.push_back({Kind::Option, nameOf(*entry, true), std::move(value), entry, {}});
            continue;
        }
        // Short names together ("-qj2"): one that takes a value takes the rest.
        for (size_t at = 1; at < element.size(); ++at) {
            const KnownOption* entry = shortEntry(element[at], known);
            if (entry == nullptr) {
                items.push_back({Kind::Unknown, std::string{'-', element[at]}, {}, nullptr, {}});
                return items;
            }
            if (!entry->takesValue) {
                items.push_back({Kind::Option, nameOf(*entry, false), {}, entry, {}});
                continue;
            }
            std::optional<std::string> value;
            // In "-qj2", q is pushed alone and j takes "2"; "-j 2" takes the next element. An
            // equals sign is not special here: "-j=2" gives "=2".
            if (at + 1 < element.size()) {
                value = std::string(element.substr(at + 1));
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                items.push_back({Kind::NeedsValue, nameOf(*entry, false), {}, entry, {}});
                return items;
            }
            items.push_back({Kind::Option, nameOf(*entry, false), std::move(value), entry, {}});
            break;
        }
    }
    // After "--" the rest are arguments, dashes or not; without it, i is already argc and nothing
    // is added.
    for (; i < argc; ++i) items.push_back({Kind::Argument, argv[i], {}, nullptr, {}});
    return items;
}

// Picks the command whose name is given as a long option, then reads the line with that command's
// own options. `commands` must not be empty: the first without a name, or else the last, is the
// default, and its options must include the other commands' names for them to be found.
ReadCommand readCommand(int argc, char** argv, std::span<const Command> commands) {
    size_t unnamed = 0;
    while (unnamed + 1 < commands.size() && commands[unnamed].name != nullptr) ++unnamed;
    size_t chosen = commands.size();
    std::span<const KnownOption> known = commands[unnamed].options;
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (!isLongOption(argv[i])) continue;
        const KnownOption* entry = resolveLong(longPart(argv[i]), known, nullptr);
        // Only entries before the chosen one are searched, so the order of the table decides, not
        // that of the line: if command 2 is named first and command 0 later, 0 wins.
        for (size_t c = 0; entry != nullptr && c < chosen; ++c) {
            if (commands[c].name != nullptr && std::string_view(commands[c].name) == entry->longName) chosen = c;
        }
    }
    if (chosen == commands.size()) chosen = unnamed;
    return {chosen, readCommandLine(argc, argv, commands[chosen].options)};
}

std::string faultText(const CommandLineItem& item, std::string_view unknownNote) {
    switch (item.kind) {
        case Kind::Unknown: return "unknown option " + item.text + std::string(unknownNote);
        case Kind::Ambiguous: {
            std::string text = "ambiguous option " + item.text + ": ";
            for (size_t i = 0; i < item.candidates.size(); ++i) {
                // Three candidates read "--save, --scale or --size".
                if (i > 0) text += i + 1 == item.candidates.size() ? " or " : ", ";
                text += item.candidates[i];
            }
            return text;
        }
        case Kind::NeedsValue: return item.text + " needs a value";
        case Kind::TakesNoValue: return item.text + " takes no value";
        case Kind::Option:
        case Kind::Argument: break;
    }
    return {};
}

bool names(const CommandLineItem& item, std::string_view longName) {
    // Faults such as NeedsValue carry their option too, so a match does not mean the option was
    // read well; the kind tells that.
    return item.option != nullptr && item.option->longName != nullptr && item.option->longName == longName;
}

}  // namespace pc
