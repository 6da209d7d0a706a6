// SPDX-License-Identifier: MIT
// The command line in order, options anywhere, long names shortened to a start of one,
// and the command that an option asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

using Kind = pc::CommandLineItem::Kind;

// Each entry gives the long name, the letter or 0, whether a value is taken, and whether the
// option is read anywhere and answers alone. The names overlap on purpose: "out" is a start of
// "outer", and "quiet" and "query" share "qu".
constexpr pc::KnownOption kKnown[] = {
    {"out", 0, true, false},   {"outer", 0, false, false}, {"quiet", 'q', false, false},
    {"query", 0, true, false}, {"jobs", 'j', true, false}, {"help", 'h', false, true},
};

// Holds arguments in the form main receives them. The pointers lead into this object's own
// strings, so args must not change once they are taken, and a copy would still point into the
// original.
struct Argv {
    explicit Argv(std::vector<std::string> given) : args(std::move(given)) {
        // The program's name goes in before any pointer is taken, since inserting moves the
        // strings.
        args.insert(args.begin(), "qel");
        for (std::string& a : args) pointers.push_back(a.data());
        pointers.push_back(nullptr);
    }
    // The closing null pointer is not counted: one given argument makes 2, with the program's
    // name.
    int argc() const { return static_cast<int>(args.size()); }
    std::vector<std::string> args;
    std::vector<char*> pointers;
};

// Writes the items as one line of text for comparison. Each item ends with a space, so expected
// strings do too, and no items give an empty string.
std::string Shown(const std::vector<pc::CommandLineItem>& items) {
    std::string shown;
    for (const pc::CommandLineItem& item : items) {
        // Indexed by the value of Kind, so the order here must follow the enumerators.
        const char* kinds[] = {"opt", "arg", "unknown", "ambiguous", "needs", "takes-none"};
        shown += std::string(kinds[static_cast<int>(item.kind)]) + ":" + item.text;
        // An empty value still prints its "=", which keeps "--out=" apart from an option without a
        // value.
        if (item.value) shown += "=" + *item.value;
        for (const std::string& candidate : item.candidates) shown += "|" + candidate;
        shown += " ";
    }
    return shown;
}

// The Argv is a named local so that its strings live until the items have been read and written
// out.
std::string Read(std::vector<std::string> args) {
    Argv argv(std::move(args));
    return Shown(pc::readCommandLine(argv.argc(), argv.pointers.data(), kKnown));
}

// In "-qj2", q takes no value, so j is read as the next letter and the rest, "2", is its value. An
// option that needs a value takes the next argument even if it looks like an option, or is "--".
// After a fault nothing more is reported: "a" is missing after "--qu=x".
TEST(CommandLine, ItemsComeInOrderAndFaultsEndThem) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a", "--out", "d", "b", "-qj2", "-"}, "arg:a opt:--out=d arg:b opt:-q opt:-j=2 arg:- "},
        {{"--out=", "--jobs", "--quiet"}, "opt:--out= opt:--jobs=--quiet "},
        {{"a", "--", "--out", "-q"}, "arg:a arg:--out arg:-q "},
        {{"--out", "--", "b", "--", "--out"}, "opt:--out=-- arg:b arg:--out "},
        // A start of one name is that name, told by its whole name; a name spelled whole
        // is itself even when it starts another.
        {{"a", "--jo", "d", "--que=x", "--oute"}, "arg:a opt:--jobs=d opt:--query=x opt:--outer "},
        {{"--out", "d", "--outer"}, "opt:--out=d opt:--outer "},
        {{"--o", "d"}, "ambiguous:--o|--out|--outer "},
        {{"--qu=x", "a"}, "ambiguous:--qu|--quiet|--query "},
        {{"--outers"}, "unknown:--outers "},
        {{"--=x"}, "unknown:-- "},
        {{"-qx"}, "opt:-q unknown:-x "},
        {{"a", "--jo"}, "arg:a needs:--jobs "},
        {{"-j"}, "needs:-j "},
        {{"--qui=yes"}, "takes-none:--quiet "},
        {{""}, "arg: "},
        {{}, ""},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(Read(args), expected) << expected;
    // The environment that would stop getopt's options at the first argument is not read.
    setenv("POSIXLY_CORRECT", "1", 1);
    // If the variable were obeyed, reading would stop at "a" and "--out" and "d" would come back
    // as plain arguments.
    EXPECT_EQ(Read({"a", "--out", "d"}), "arg:a opt:--out=d ");
    // Removed again so that later tests in the same process do not run with it.
    unsetenv("POSIXLY_CORRECT");
}

// An option read anywhere answers alone, wherever it is named before "--".
TEST(CommandLine, AnOptionReadAnywhereStandsAlone) {
    // In the first case --help would otherwise be the value of --out, and in the second an unknown
    // option would end the reading before it. Inside a group of letters it comes in its turn:
    // "-qh" still reports -q first.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--out", "--help"}, "opt:--help "},
        {{"--bogus", "a", "--he"}, "opt:--help "},
        {{"-j", "-h"}, "opt:-h "},
        {{"--out", "--", "--help"}, "opt:--out=-- opt:--help "},
        {{"--", "--help"}, "arg:--help "},
        {{"--help=x"}, "takes-none:--help "},
        {{"-qh"}, "opt:-q opt:-h "},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(Read(args), expected) << expected;
}

// --show is not listed here, so it becomes an unknown option once the make command has been
// chosen.
constexpr pc::KnownOption kMake[] = {{"make", 0, true, false}, {"jobs", 'j', true, false}};
constexpr pc::KnownOption kShow[] = {{"show", 0, false, false}};
// The plain command must name the options that ask for the others, for it is these names that
// shortened forms are matched against. "shape" is there to make "--sh" ambiguous.
constexpr pc::KnownOption kPlain[] = {
    {"make", 0, true, false}, {"show", 0, false, false}, {"shape", 0, true, false}, {"verbose", 'v', false, false}};
// The position in this table is the number the results begin with: 0 for make, 1 for show, 2 for
// the plain command, which has no name.
constexpr pc::Command kCommands[] = {{"make", kMake}, {"show", kShow}, {nullptr, kPlain}};

// The command is asked for by its option anywhere before "--", as the plain command's
// options name it, and the one earlier in the table wins; its own options read the rest.
TEST(CommandLine, TheCommandIsTheOneAnOptionAsksFor) {
    // In the case of --show before --make=x, make wins as the earlier entry, and its options are
    // then applied to the whole line, so --show is the fault that is told.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a", "-v"}, "2 arg:a opt:-v "},
        {{"a", "--sho"}, "1 arg:a opt:--show "},
        {{"--show", "--make=x", "a"}, "0 unknown:--show "},
        {{"--show", "--ma", "x", "-j3"}, "0 unknown:--show "},
        {{"--sh"}, "2 ambiguous:--sh|--show|--shape "},
        {{"--shape", "--make"}, "0 unknown:--shape "},
        {{"--", "--make", "x"}, "2 arg:--make arg:x "},
        {{"--show=x"}, "1 takes-none:--show "},
        {{"-v", "--m", "x", "a"}, "0 unknown:-v "},
        {{"--m", "x", "a", "-j", "2"}, "0 opt:--make=x arg:a opt:-j=2 "},
    };
    for (const auto& [args, expected] : cases) {
        Argv argv(args);
        pc::ReadCommand read = pc::readCommand(argv.argc(), argv.pointers.data(), kCommands);
        // The chosen command's number is put in front of the items, so one string checks both.
        EXPECT_EQ(std::to_string(read.command) + " " + Shown(read.items), expected) << expected;
    }
}

TEST(CommandLine, FaultsSayWhatIsWrong) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus=1"}, "unknown option --bogus (here)"},
        {{"-x"}, "unknown option -x (here)"},
        {{"--jo"}, "--jobs needs a value"},
        {{"-j"}, "-j needs a value"},
        {{"--outer=x"}, "--outer takes no value"},
        {{"--o"}, "ambiguous option --o: --out or --outer"},
        {{"--qu"}, "ambiguous option --qu: --quiet or --query"},
        {{"a", "--out", "d"}, ""},
    };
    for (const auto& [args, expected] : cases) {
        Argv argv(args);
        std::vector<pc::CommandLineItem> items = pc::readCommandLine(argv.argc(), argv.pointers.data(), kKnown);
        // A fault ends the reading and is therefore the last item. The last case ends in an
        // ordinary option, for which the text is empty. The given ending appears only with unknown
        // options.
        EXPECT_EQ(pc::faultText(items.back(), " (here)"), expected);
    }
}

}  // namespace
