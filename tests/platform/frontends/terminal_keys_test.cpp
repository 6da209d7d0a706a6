// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frontends/terminal/key_decoder.h"
#include "platform/frontends/terminal/probe.h"

namespace pc::term {
namespace {

// A key that has a character: the scan field stays 0, so these tests compare characters alone and
// not which physical key was pressed.
Key ch(int c) { return Key{static_cast<uint8_t>(c), 0}; }
// A key without a character is told by its scan code: ext(72) is character 0, scan 72, which is
// cursor up.
Key ext(int scan) { return Key{0, static_cast<uint8_t>(scan)}; }

// Feeds the bytes in one piece at time 0 and then expires at 1.0, far beyond the escape wait.
// Without the second step, bytes still held at the end of the input would neither come out as keys
// nor be dropped, and a row ending in ESC would compare too early.
std::vector<Key> decodeAll(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed(bytes, 0.0, keys);
    decoder.expire(1.0, keys);
    return keys;
}

// Turns keys into text so that a failed comparison prints readable pairs: cursor up followed by c
// shows as (0,72)(99,0).
std::string show(const std::vector<Key>& keys) {
    std::string text;
    for (Key k : keys) text += "(" + std::to_string(k.character) + "," + std::to_string(k.scan) + ")";
    return text;
}

// The bytes are a std::string and not a char pointer because the ctrl+space row is a single NUL,
// which a C string would take for its end.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

TEST(TerminalKeys, SequencesBecomeBiosKeys) {
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x1b" joined to "1" would be read as one oversized escape. In the modified keys the second
    // number is 1 plus the modifiers (shift 1, alt 2, ctrl 4), so ESC [1;5A is ctrl+up, scan 141,
    // while shift leaves End at its plain 79.
    const std::vector<Case> cases = {
        {"printable", "aZ~ ", {ch('a'), ch('Z'), ch('~'), ch(' ')}},
        {"enter as CR and LF", "\r\n", {ch(13), ch(13)}},
        {"backspace both ways", "\x7f\x08", {ch(8), ch(8)}},
        {"tab, shift+tab", "\t\x1b[Z", {ch(9), ext(15)}},
        {"ctrl+letters", "\x01\x13\x1a", {ch(1), ch(19), ch(26)}},
        {"ctrl+space", std::string(1, '\0'), {ext(3)}},
        {"cursor keys CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        {"cursor keys SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
        {"home/end letters", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        {"home/end numbers", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(71), ext(79), ext(71), ext(79)}},
        {"editing block", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {ext(73), ext(81), ext(82), ext(83)}},
        {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
        {"F1-F5 CSI", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {ext(59), ext(60), ext(61), ext(62), ext(63)}},
        {"F6-F12", "\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {ext(64), ext(68), ext(133), ext(134)}},
        {"F1 of the Linux console", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
        {"ctrl+up, alt+left, shift+end", "\x1b[1;5A\x1b[1;3D\x1b[1;2F", {ext(141), ext(155), ext(79)}},
        {"modified F keys", "\x1b[1;2P\x1b[1;5P\x1b[24;5~\x1b[15;3~", {ext(84), ext(94), ext(138), ext(108)}},
        {"ctrl+page up", "\x1b[5;5~", {ext(132)}},
        {"alt as ESC prefix",
         "\x1bx\x1b"
         "1\x1b\r\x1b\x7f",
         {ext(45), ext(120), ext(28), ext(14)}},
        {"ctrl+alt+letter is alt+letter", "\x1b\x01", {ext(30)}},
        {"UTF-8 to CP437", "\xc3\xa9\xc3\xbc\xc2\xbd", {ch(130), ch(129), ch(171)}},
        {"UTF-8 outside the page dropped",
         "\xe2\x82\xac"
         "a",
         {ch('a')}},
        {"page glyphs of control codes dropped", "\xe2\x98\xba", {}},
        {"alt+UTF-8 has no BIOS code",
         "\x1b\xc3\xa9"
         "b",
         {ch('b')}},
        {"mixed", "ab\x1b[Ac", {ch('a'), ch('b'), ext(72), ch('c')}},
        {"CSI u and modifyOtherKeys", "\x1b[97;5u\x1b[27;5;9~\x1b[13;3u", {ch(1), ext(148), ext(28)}},
        {"replies to queries ignored",
         "\x1b[?62;4c\x1b_Gi=31;OK\x1b\\\x1b[?1;0;256S\x1b]11;rgb:0/0/0\x07\x1b[6;16;8t",
         {}},
        {"broken sequence dropped, next read", "\x1b[1\x1b[A", {ext(72)}},
        {"stray continuation byte", "\x80q", {ch('q')}},
        {"double ESC", "\x1b\x1b", {ch(27), ch(27)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(show(decodeAll(c.bytes)), show(c.keys)) << c.name;
    }
}

// An ESC byte may be the Esc key or the start of a sequence, and only time can tell. The clock is
// passed in as a number, so the test never sleeps.
TEST(TerminalKeys, LoneEscapeWaitsForTheTimeOut) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b", 10.0, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.holding());
    // The deadline counts from the time given to feed, here 10.0, not from a clock the decoder
    // reads itself.
    EXPECT_DOUBLE_EQ(decoder.deadline(), 10.0 + KeyDecoder::kEscapeWait);
    // The two calls bracket the wait: 0.02 s after the byte it is still held, 0.031 s after it the
    // key comes out. A change of kEscapeWait beyond these limits needs new times here.
    decoder.expire(10.02, keys);
    EXPECT_TRUE(keys.empty());
    decoder.expire(10.031, keys);
    EXPECT_EQ(show(keys), show({ch(27)}));
    EXPECT_FALSE(decoder.holding());
}

TEST(TerminalKeys, SequenceSplitAcrossReadsIsJoined) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("x\x1b", 0.0, keys);
    // The cut falls inside the parameters, so the decoder must keep both the ESC and the digits
    // read so far between calls.
    decoder.feed("[1;", 0.01, keys);
    // Read late, but read before the time-out was checked: still one sequence.
    decoder.feed("5C", 0.5, keys);
    // The sequence was complete at the last feed, so nothing is left to expire and no stray Esc
    // may follow. Parameter 5 makes cursor right ctrl+right, scan 116.
    decoder.expire(0.5, keys);
    EXPECT_EQ(show(keys), show({ch('x'), ext(116)}));

    keys.clear();
    // A character split between its UTF-8 bytes is held as a sequence is. Its third byte completes
    // it at once, without a call to expire.
    decoder.feed("\xe2\x95", 1.0, keys);
    decoder.feed("\x94", 1.001, keys);  // U+2554, the double frame corner
    EXPECT_EQ(show(keys), show({ch(201)}));
}

TEST(TerminalKeys, ExpiredHeldBytes) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    // ESC, then the user types [ and A much later: three keys.
    decoder.feed("\x1b", 0.0, keys);
    // This call gives out the Esc key and empties the decoder, which is why the [ and A that
    // follow are plain characters and not the end of a cursor sequence.
    decoder.expire(0.05, keys);
    decoder.feed("[A", 0.2, keys);
    EXPECT_EQ(show(keys), show({ch(27), ch('['), ch('A')}));

    // A cut-off sequence or character is dropped; ESC O alone is Alt+Shift+O.
    for (const char* bytes : {"\x1b[1;", "\xe2\x95"}) {
        // The same decoder serves each round, so anything left held by one input would spoil the
        // next.
        keys.clear();
        decoder.feed(bytes, 1.0, keys);
        decoder.expire(1.1, keys);
        EXPECT_TRUE(keys.empty()) << bytes;
        EXPECT_FALSE(decoder.holding());
    }
    keys.clear();
    // ESC O also opens the SS3 sequences, such as ESC O A for cursor up, so it can be taken for
    // alt with the letter only after the wait has passed.
    decoder.feed("\x1bO", 2.0, keys);
    decoder.expire(2.1, keys);
    EXPECT_EQ(show(keys), show({ext(24)}));
}

// All the input comes at time 0.0 and expire is never called, so it is the length that makes the
// decoder let go. The digits and letters of the overlong sequences must not come out as typed
// keys: only the z does.
TEST(TerminalKeys, EndlessSequenceIsNotHeldForever) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    decoder.feed("\x1b[" + std::string(100, '1'), 0.0, keys);
    EXPECT_FALSE(decoder.holding());
    decoder.feed("\x1b_" + std::string(5000, 'x'), 0.0, keys);
    EXPECT_FALSE(decoder.holding());
    decoder.feed("z", 0.0, keys);
    EXPECT_EQ(show(keys), show({ch('z')}));
}

// The answers to the attributes' query are counted however the input is cut, among
// other answers and keys; the secondary attributes (ESC [ > ... c) are none of them.
TEST(TerminalProbe, AttributeAnswersCountedAcrossPieces) {
    // Two answers are complete here, ?62;4;22c and ?6c, the latter right after a lone ESC. The
    // last, ?1;2, still lacks its final c and must not count yet.
    const std::string input = "x\x1b[?1;0;256S\x1b[?62;4;22c\x1b[>41;1c\x1b\x1b[?6c\x1b[A\x1b[?1;2";
    // Cuts at 0 and at the full size make one piece empty; the others fall between any two bytes,
    // even inside an answer.
    for (size_t cut = 0; cut <= input.size(); ++cut) {
        pc::term::AttributeAnswers answers;
        answers.feed(input.data(), cut);
        answers.feed(input.data() + cut, input.size() - cut);
        EXPECT_EQ(answers.count(), 2u) << cut;
        // The single byte finishes the answer begun at the end of the input, so the count goes
        // from 2 to 3.
        answers.feed("c", 1);
        EXPECT_EQ(answers.count(), 3u) << cut;
    }
}

TEST(TerminalProbe, ReadsReplies) {
    // The cell size reply gives the height before the width: 6;16;8 is a cell 8 wide and 16 high.
    // The q bytes stand for keys typed between the replies and must not disturb them.
    ProbeAnswer a = readProbeAnswer("q\x1b_Gi=31;OK\x1b\\\x1b[6;16;8tq\x1b[?62;4;6c");
    EXPECT_TRUE(a.attributes);
    EXPECT_TRUE(a.kitty);
    EXPECT_TRUE(a.sixel);
    EXPECT_EQ(a.cellWidth, 8);
    EXPECT_EQ(a.cellHeight, 16);

    // A kitty reply that is not OK counts as no support. The class 64 contains the digit 4, so
    // features have to be compared as whole numbers.
    ProbeAnswer b = readProbeAnswer("\x1b_Gi=31;ENOENT:no\x1b\\\x1b[?64;1;2;6;22c");
    EXPECT_TRUE(b.attributes);
    EXPECT_FALSE(b.kitty);
    EXPECT_FALSE(b.sixel);                                   // 22 is colour, not sixel
    EXPECT_FALSE(readProbeAnswer("\x1b[?4c").sixel);         // the class, not a feature
    EXPECT_FALSE(readProbeAnswer("\x1b[?62;4").attributes);  // not finished yet
}

// The largest sixel image: only a successful answer to the geometry query counts.
TEST(TerminalProbe, SixelLimitFromTheGeometryAnswer) {
    struct Reply {
        const char* reply;
        int width, height;
    } cases[] = {
        {"\x1b[?2;0;1000;880S\x1b[?63;4c", 1000, 880},
        {"\x1b[?2;3;0S\x1b[?63;4c", 0, 0},     // failure
        {"\x1b[?1;0;256S\x1b[?63;4c", 0, 0},   // the colour registers, not the geometry
        {"\x1b[?2;0;1000S\x1b[?63;4c", 0, 0},  // cut
        {"\x1b[?63;4c", 0, 0},
    };
    for (const Reply& c : cases) {
        ProbeAnswer a = readProbeAnswer(c.reply);
        // The message starts after the ESC, so that printing a failure does not send the sequence
        // to the tester's own terminal.
        EXPECT_TRUE(a.attributes) << c.reply + 1;
        EXPECT_EQ(a.sixelWidth, c.width) << c.reply + 1;
        EXPECT_EQ(a.sixelHeight, c.height) << c.reply + 1;
    }
    EXPECT_NE(probeQueries(false).find("\x1b[?2;1;0S"), std::string::npos);
}

// A multiplexer would make the kitty query its pane's title: it is not asked there,
// and the rest still is.
TEST(TerminalProbe, NoTitleStringInsideAMultiplexer) {
    EXPECT_NE(probeQueries(false).find("\x1b_G"), std::string::npos);
    std::string inside = probeQueries(true);
    EXPECT_EQ(inside.find("\x1b_"), std::string::npos);
    EXPECT_NE(inside.find("\x1b[16t"), std::string::npos);
    // A non-empty first value is enough whatever the terminal's name; otherwise the name decides,
    // and an empty value counts as none.
    struct Pane {
        const char* tmux;
        const char* term;
        bool inside;
    } cases[] = {{"/tmp/tmux-0/default,42,0", "xterm-256color", true},
                 {nullptr, "tmux-256color", true},
                 {nullptr, "screen", true},
                 {nullptr, "screen.xterm-256color", true},
                 {"", "xterm", false},
                 {nullptr, "xterm-256color", false},
                 {nullptr, nullptr, false}};
    for (const Pane& c : cases) {
        // Streaming a null char pointer is undefined, so a dash is printed for it.
        EXPECT_EQ(insideMultiplexer(c.tmux, c.term), c.inside)
            << (c.tmux ? c.tmux : "-") << " " << (c.term ? c.term : "-");
    }
}

TEST(TerminalProbe, ColourCountFromTheTerminalItsEntryOrItsName) {
    // The hex digits of the reply may be capital or small, as the next two checks show.
    EXPECT_EQ(readProbeAnswer("\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[?62c").colours, 256);
    EXPECT_EQ(readProbeAnswer("\x1bP1+r636f6c6f7273=3136\x1b\\\x1b[?62c").colours, 16);
    EXPECT_EQ(readProbeAnswer("\x1bP0+r636F6C6F7273\x1b\\\x1b[?62c").colours, 0);  // not known

    // A legacy entry: header, names "x|y\0", two booleans, numbers from an even byte.
    std::string entry = {'\x1a', '\x01', 4, 0, 2, 0, 14, 0, 0, 0, 0, 0, 'x', '|', 'y', '\0', 1, 0};
    // Numbers are two bytes, low byte first, and FF FF means absent. Only the number at index 13,
    // the colour count, is set, to 8. The explicit length of 2 keeps the zero byte, which a plain
    // literal would lose. Header, names and booleans take 12 + 4 + 2 = 18 bytes, already even, so
    // no padding byte goes before the numbers.
    for (int i = 0; i < 14; ++i) entry += i == 13 ? std::string("\x08\x00", 2) : std::string("\xff\xff", 2);
    EXPECT_EQ(terminfoColours(entry), 8);
    // One byte less leaves half of the last number, which must give -1 and not a count made from a
    // single byte.
    EXPECT_EQ(terminfoColours(entry.substr(0, entry.size() - 1)), -1);  // cut short
    EXPECT_EQ(terminfoColours("not an entry"), -1);

    using D = ColourDepth;
    // The sources are tried in order: the true colour flag, the terminal's own count unless 0, the
    // entry's count unless -1, and last the name. So 256 from the terminal wins over 8 from the
    // entry.
    EXPECT_EQ(colourDepthFrom(true, 16, 8, "xterm"), D::TrueColour);
    EXPECT_EQ(colourDepthFrom(false, 256, 8, "xterm"), D::Palette256);  // the terminal knows best
    EXPECT_EQ(colourDepthFrom(false, 0, 8, "xterm"), D::Ansi16);
    EXPECT_EQ(colourDepthFrom(false, 0, 256, "xterm-256color"), D::Palette256);
    EXPECT_EQ(colourDepthFrom(false, 0, -1, "linux"), D::Ansi16);
    EXPECT_EQ(colourDepthFrom(false, 0, -1, "foot"), D::Palette256);  // nothing known
}

TEST(TerminalProbe, Environment) {
    EXPECT_TRUE(trueColourFrom("truecolor"));
    EXPECT_TRUE(trueColourFrom("24bit"));
    EXPECT_FALSE(trueColourFrom("256"));
    EXPECT_FALSE(trueColourFrom(nullptr));
    EXPECT_TRUE(kittyFrom("xterm-kitty", nullptr));
    EXPECT_TRUE(kittyFrom("xterm-256color", "3"));
    // An empty second value counts as not set, though a non-empty one is enough under any name.
    EXPECT_FALSE(kittyFrom("xterm-256color", ""));
    EXPECT_FALSE(kittyFrom(nullptr, nullptr));
}

}  // namespace
}  // namespace pc::term
