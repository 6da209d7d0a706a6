// SPDX-License-Identifier: MIT
// The command line in order, options anywhere, whatever the environment asks of getopt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

using Kind = pc::CommandLineItem::Kind;

// Checks that pc::readCommandLine gives options and plain arguments back in the order typed. Read
// builds an argv, runs it against this option table and joins the items into one string such as
// "arg:a opt:--out=d ", so that kind, text, value and order are all compared at once.
constexpr pc::KnownOption kKnown[] = {{"out", 0, true}, {"quiet", 'q', false}, {"jobs", 'j', true}};

std::string Read(std::vector<std::string> args) {
    // Slot 0 stands for the program name, as main receives it, and it does not show up in the
    // expected strings.
    args.insert(args.begin(), "qel");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string shown;
    for (const pc::CommandLineItem& item : pc::readCommandLine(static_cast<int>(args.size()), argv.data(), kKnown)) {
        // The kind's number indexes this array, so the words must stay in the order of the Kind
        // enumerators.
        const char* kinds[] = {"opt", "arg", "unknown", "needs", "takes-none"};
        shown += std::string(kinds[static_cast<int>(item.kind)]) + ":" + item.text;
        if (item.value) shown += "=" + *item.value;
        shown += " ";
    }
    return shown;
}

TEST(CommandLine, ItemsComeInOrderAndFaultsEndThem) {
    // "-qj2" gives two items: q takes no value, so j follows and takes the rest, "2".
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a", "--out", "d", "b", "-qj2", "-"}, "arg:a opt:--out=d arg:b opt:-q opt:-j=2 arg:- "},
        {{"--out=", "--jobs", "--quiet"}, "opt:--out= opt:--jobs=--quiet "},
        {{"a", "--", "--out", "-q"}, "arg:a arg:--out arg:-q "},
        {{"a", "--ou", "d"}, "arg:a unknown:--ou "},
        {{"--outer"}, "unknown:--outer "},
        {{"-qx"}, "opt:-q unknown:-x "},
        {{"a", "--out"}, "arg:a needs:--out "},
        {{"-j"}, "needs:-j "},
        {{"--quiet=yes"}, "takes-none:--quiet "},
        {{""}, "arg: "},
        {{}, ""},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(Read(args), expected) << expected;
    // The environment that would stop options at the first argument changes nothing.
    setenv("POSIXLY_CORRECT", "1", 1);
    EXPECT_EQ(Read({"a", "--out", "d"}), "arg:a opt:--out=d ");
    unsetenv("POSIXLY_CORRECT");
}

}  // namespace
