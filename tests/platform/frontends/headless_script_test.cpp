// SPDX-License-Identifier: MIT
// The key script: characters, named keys, modifiers, braces, dumps and the errors that
// stop a run before it starts.
#include <gtest/gtest.h>

#include "platform/frontends/headless/key_script.h"

namespace {

using pc::Key;
using pc::ScriptItem;

// Key holds the character first and the scan code second. This one leaves the scan code at 0, so
// the tables below expect the parser to leave it at 0 for character keys too.
Key ch(int c) { return Key{static_cast<uint8_t>(c), 0}; }
// Keys without a character, such as the arrows and function keys, carry character 0 and are told
// apart by scan code alone.
Key ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

// A script that fails to parse is reported here and gives an empty list, so the optional is not
// dereferenced and the caller can go on to its next case. A dump, wait or now item in the script
// also fails the check, since only keys are expected.
std::vector<Key> KeysOf(const std::string& script) {
    std::string error;
    auto items = pc::parseKeyScript(script, error);
    EXPECT_TRUE(items.has_value()) << script << ": " << error;
    std::vector<Key> keys;
    if (!items) return keys;
    for (const ScriptItem& item : *items) {
        EXPECT_EQ(item.kind, ScriptItem::Kind::Key) << script;
        keys.push_back(item.key);
    }
    return keys;
}

TEST(KeyScript, KeysAsTheBiosGivesThem) {
    struct Case {
        std::string script;
        std::vector<Key> keys;
    };
    // Modifiers choose another code instead of adding a flag: Home is scan code 71 but Ctrl+Home
    // is 119, and F4 with Alt is 107. With Ctrl and Alt together Alt wins, so ctrl+alt+a gives
    // scan code 30 and not character 1. Names match in either case, and a doubled brace stands for
    // one brace.
    const Case cases[] = {
        {"aZ 1", {ch('a'), ch('Z'), ch(' '), ch('1')}},
        {"{Enter}{Esc}{Backspace}{Tab}", {ch(13), ch(27), ch(8), ch(9)}},
        {"{Home}{Up}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}{Del}",
         {ext(71), ext(72), ext(73), ext(75), ext(77), ext(79), ext(80), ext(81), ext(82), ext(83)}},
        {"{F1}{F10}{F11}{F12}", {ext(59), ext(68), ext(133), ext(134)}},
        {"{enter}{ESC}{pgdn}", {ch(13), ch(27), ext(81)}},
        {"{{x}}", {ch('{'), ch('x'), ch('}')}},
        {"}}{{", {ch('}'), ch('{')}},
        // UTF-8 text arrives as code page 437: e acute, light shade, the check mark sign.
        {"\xC3\xA9\xE2\x96\x91\xE2\x88\x9A", {ch(130), ch(176), ch(251)}},
        {"\r", {ch(13)}},
        {"{Ctrl+C}{Alt+X}{Shift+Tab}{Ctrl+Home}{Alt+F4}{ctrl+alt+a}",
         {ch(3), ext(45), ext(15), ext(119), ext(107), ext(30)}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeysOf(c.script), c.keys) << c.script;
}

TEST(KeyScript, DumpsAndNowStandWhereWritten) {
    std::string error;
    auto items = pc::parseKeyScript("a{Shot:out/one.png}{Now}{Text:screen dump.txt}b", error);
    ASSERT_TRUE(items) << error;
    // Whole items are compared, so the fields a kind does not use must keep their defaults: a dump
    // has an empty key, and a key has no file name.
    const std::vector<ScriptItem> expected = {
        {ScriptItem::Kind::Key, ch('a'), {}}, {ScriptItem::Kind::Shot, {}, "out/one.png"},
        {ScriptItem::Kind::Now, {}, {}},      {ScriptItem::Kind::Text, {}, "screen dump.txt"},
        {ScriptItem::Kind::Key, ch('b'), {}},
    };
    EXPECT_EQ(*items, expected);
}

TEST(KeyScript, WaitsTakeTheirSeconds) {
    std::string error;
    auto items = pc::parseKeyScript("{Wait:2}{wait:0.25}{Wait:.5}a", error);
    ASSERT_TRUE(items) << error;
    // The size is asserted first because the lines below index the items. The seconds can be
    // compared exactly, since 2, 0.25 and 0.5 have exact binary forms.
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ((*items)[0].kind, ScriptItem::Kind::Wait);
    EXPECT_EQ((*items)[0].seconds, 2.0);
    EXPECT_EQ((*items)[1].seconds, 0.25);
    EXPECT_EQ((*items)[2].seconds, 0.5);
}

TEST(KeyScript, EmptyScriptHasNoItems) {
    std::string error;
    auto items = pc::parseKeyScript("", error);
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->empty());
}

TEST(KeyScript, ErrorsNameTheProblemAndWhere) {
    struct Case {
        std::string script;
        std::string inMessage;
    };
    // Positions in messages count from 1: in ab{Foo} the brace is character 3. The case with a
    // zero byte passes its length of 3, as a plain literal would end at the a.
    const Case cases[] = {
        {"ab{Foo}", "character 3"},
        {"{Enter", "without its"},
        {"a}b", "lone"},
        {"{Shot:}", "file name"},
        {"{Text:}", "file name"},
        {"{Wait:}", "seconds"},
        {"{Wait:-1}", "seconds"},
        {"{Wait:1.2.3}", "seconds"},
        {"{Wait:1e3}", "seconds"},
        {"{Wait:86401}", "seconds"},
        {"{}", "unknown key"},
        {"{a}", "unknown key"},  // a plain character needs no braces
        {"{Ctrl+}", "unknown key"},
        {"{Alt+!}", "no code"},
        {"\xE2\x82\xAC", "no key"},  // the euro sign is not in code page 437
        {"\xFF", "UTF-8"},
        {"\xC3", "UTF-8"},      // cut short
        {"\xC0\xAE", "UTF-8"},  // overlong
        {std::string("a\0b", 3), "no key"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy this
        // one.
        std::string error;
        EXPECT_FALSE(pc::parseKeyScript(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.inMessage), std::string::npos) << c.script << " gave: " << error;
    }
}

}  // namespace
