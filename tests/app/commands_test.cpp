// SPDX-License-Identifier: MIT
// The helps, the manual page and the completions name every option the command line
// reads, and no option it does not.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <span>
#include <string>

#include "app/commands.h"
#include "support/qel_run.h"

namespace {

using testing_support::ReadHostFile;
using testing_support::RunQel;

using Names = std::set<std::string>;

Names NamesOf(std::span<const pc::KnownOption> options, bool withShort = true) {
    Names names;
    for (const pc::KnownOption& option : options) {
        if (option.longName != nullptr) names.insert("--" + std::string(option.longName));
        if (option.shortName != 0 && withShort) names.insert(std::string{'-', option.shortName});
    }
    return names;
}

Names AllNames(bool withShort = true) {
    Names names;
    for (const pc::Command& command : app::kCommands) names.merge(NamesOf(command.options, withShort));
    return names;
}

// The words of a text that look like options: a dash or two and a name, standing on
// their own ("-j N, --jobs N", "'--save=[", "{-0,--null}", "--tmp|--out)").
Names OptionsIn(std::string text) {
    // The manual page's dashes and fonts as they are shown.
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    // The flags of the shells' own completion commands are none of qel's.
    text = std::regex_replace(text, std::regex(R"((compgen|complete|_filedir|_arguments|_files) -[a-zA-Z])"), "$1");
    Names found;
    std::regex option(R"((^|[\s,'"()\[{|*])(--?[a-z0-9][a-z0-9-]*))");
    for (std::sregex_iterator at(text.begin(), text.end(), option), end; at != end; ++at) found.insert((*at)[2]);
    return found;
}

std::string Missing(const Names& wanted, const Names& present) {
    std::string missing;
    for (const std::string& name : wanted) {
        if (!present.contains(name)) missing += name + " ";
    }
    return missing;
}

// What readCommand needs of the table: each command asked for by an option of its own,
// which the command without a name knows too.
TEST(Commands, EachIsAskedForByAnOptionTheBrowserKnows) {
    const Names browser = NamesOf(app::kBrowserOptions);
    for (const pc::Command& command : app::kCommands) {
        if (command.name == nullptr) continue;
        const std::string name = "--" + std::string(command.name);
        EXPECT_TRUE(NamesOf(command.options).contains(name)) << name;
        EXPECT_TRUE(browser.contains(name)) << name;
    }
    EXPECT_EQ(app::kCommands[app::kBrowserCommand].name, nullptr);
}

TEST(Commands, TheHelpsNameTheirOptionsAndNoOthers) {
    const struct {
        std::vector<std::string> args;
        Names options;
    } helps[] = {{{"--help"}, NamesOf(app::kBrowserOptions)},
                 {{"--save", "--help"}, NamesOf(batch::kOptions)},
                 {{"--sheet", "--help"}, NamesOf(sheet::kOptions)}};
    for (const auto& help : helps) {
        auto run = RunQel(help.args);
        ASSERT_EQ(run.status, 0) << help.args.back();
        Names named = OptionsIn(run.out);
        EXPECT_EQ(Missing(help.options, named), "") << "not in the help of " << help.args[0];
        EXPECT_EQ(Missing(named, help.options), "") << "unknown, in the help of " << help.args[0];
    }
}

// The manual page and zsh name the short names too; bash offers the long ones.
TEST(Commands, TheManualPageAndTheCompletionsNameEveryOptionAndNoOthers) {
    const std::string data = std::string(QEL_SOURCE_DIR) + "/data/";
    const struct {
        const char* file;
        bool withShort;
    } documents[] = {{"qel.1", true}, {"completions/_qel", true}, {"completions/qel.bash", false}};
    for (const auto& document : documents) {
        Names named = OptionsIn(ReadHostFile(data + document.file));
        EXPECT_EQ(Missing(AllNames(document.withShort), named), "") << "not in " << document.file;
        EXPECT_EQ(Missing(named, AllNames()), "") << "unknown, in " << document.file;
    }
}

}  // namespace
