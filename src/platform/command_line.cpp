// SPDX-License-Identifier: MIT
#include "platform/command_line.h"

#include <getopt.h>

#include <string_view>

namespace pc {
namespace {

// The name part of "--name=value" or "--name".
std::string_view longPart(std::string_view element) { return element.substr(0, element.find('=')); }

bool isLongNameOf(std::string_view element, const KnownOption& entry) {
    return entry.longName != nullptr && element.starts_with("--") && longPart(element).substr(2) == entry.longName;
}

}  // namespace

std::vector<CommandLineItem> readCommandLine(int argc, char** argv, std::span<const KnownOption> known) {
    using Kind = CommandLineItem::Kind;
    // "-": each argument in its place among the options, whatever POSIXLY_CORRECT says;
    // ":": faults told to us, never printed by getopt.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
    for (size_t i = 0; i < known.size(); ++i) {
        const KnownOption& entry = known[i];
        if (entry.shortName != 0) {
            shortOptions += entry.shortName;
            if (entry.takesValue) shortOptions += ':';
        }
        if (entry.longName != nullptr) {
            longOptions.push_back({entry.longName, entry.takesValue ? required_argument : no_argument, nullptr,
                                   static_cast<int>(256 + i)});
        }
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    auto shortEntry = [&](int c) -> const KnownOption* {
        for (const KnownOption& entry : known) {
            if (entry.shortName != 0 && entry.shortName == c) return &entry;
        }
        return nullptr;
    };
    std::vector<CommandLineItem> items;
    opterr = 0;
    optind = 0;  // a whole new scan, also for a second command line in one process
    for (;;) {
        // Nothing is permuted, so the element being read is the one at optind (1 at first).
        int at = optind == 0 ? 1 : optind;
        std::string_view element = at < argc ? argv[at] : "";
        int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
        if (c == -1) break;
        if (c == 1) {
            items.push_back({Kind::Argument, optarg, {}});
            continue;
        }
        bool isLong = element.starts_with("--");
        const KnownOption* entry = nullptr;
        if (isLong) {
            for (const KnownOption& candidate : known) {
                if (isLongNameOf(element, candidate)) entry = &candidate;
            }
        } else {
            entry = shortEntry(c == ':' || c == '?' ? optopt : c);
        }
        std::string spelled = isLong ? std::string(longPart(element)) : std::string{'-', static_cast<char>(optopt)};
        if (!isLong && entry != nullptr) spelled = std::string{'-', entry->shortName};
        // getopt takes an unambiguous start of a long name for the whole: not here.
        if (entry == nullptr) {
            items.push_back({Kind::Unknown, spelled, {}});
            return items;
        }
        if (c == ':' || c == '?') {
            items.push_back({c == ':' ? Kind::NeedsValue : Kind::TakesNoValue, spelled, {}});
            return items;
        }
        items.push_back({Kind::Option, spelled, entry->takesValue ? std::optional<std::string>(optarg) : std::nullopt});
    }
    for (int i = optind; i < argc; ++i) items.push_back({Kind::Argument, argv[i], {}});
    return items;
}

std::string faultText(const CommandLineItem& item, std::string_view unknownNote) {
    using Kind = CommandLineItem::Kind;
    switch (item.kind) {
        case Kind::Unknown: return "unknown option " + item.text + std::string(unknownNote);
        case Kind::NeedsValue: return item.text + " needs a value";
        case Kind::TakesNoValue: return item.text + " takes no value";
        case Kind::Option:
        case Kind::Argument: break;
    }
    return {};
}

}  // namespace pc
