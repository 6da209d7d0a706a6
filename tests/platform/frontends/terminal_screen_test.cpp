// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/frontends/terminal/colour.h"
#include "platform/frontends/terminal/images.h"
#include "platform/frontends/terminal/screen_writer.h"

namespace pc::term {
namespace {

// The 16 text colours as the DAC holds them.
constexpr Rgb6 kEga[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                           {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

Frame textFrame() {
    Frame f;
    f.characters.assign(80 * 25, ' ');
    f.attributes.assign(80 * 25, 0x07);
    for (int i = 0; i < 16; ++i) f.palette[static_cast<size_t>(i)] = kEga[i];
    return f;
}

Frame pictureFrame(int width, int height, uint8_t colour) {
    Frame f;
    f.mode = 13;
    f.text = false;
    f.width = width;
    f.height = height;
    f.pixels.assign(static_cast<size_t>(width * height), colour);
    for (int i = 0; i < 16; ++i) f.palette[static_cast<size_t>(i)] = kEga[i];
    return f;
}

const TerminalShape kShape{80, 25, 0, 0};

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The CSI sequences of the output, each without its ESC [, in order.
std::vector<std::string> controls(const std::string& out) {
    std::vector<std::string> found;
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
        size_t end = at + 2;
        while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
        found.push_back(out.substr(at + 2, end - at - 1));
    }
    return found;
}

// Cursor positionings in the output, as "row;column".
std::vector<std::string> moves(const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& c : controls(out)) {
        if (c.back() == 'H' && c.size() > 1) found.push_back(c.substr(0, c.size() - 1));
    }
    return found;
}

// The text with the CSI sequences taken out.
std::string visible(const std::string& out) {
    std::string text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
            i += 2;
            while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) ++i;
        } else {
            text += out[i];
        }
    }
    return text;
}

TEST(TerminalColour, Widening6BitAndNearest256) {
    EXPECT_EQ(toRgb8({0, 21, 63}), (Rgb8{0, 85, 255}));
    EXPECT_EQ(toRgb8({42, 42, 42}), (Rgb8{170, 170, 170}));
    struct {
        Rgb8 colour;
        int index;
    } cases[] = {
        {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{0, 0, 170}, 19},      {{170, 85, 0}, 130},
        {{0, 255, 0}, 46},      {{128, 128, 128}, 244}, {{88, 88, 88}, 240},    {{95, 135, 175}, 67},
        {{170, 170, 170}, 248}, {{8, 8, 8}, 232},       {{250, 250, 250}, 231},
    };
    for (auto c : cases) {
        EXPECT_EQ(nearestXterm256(c.colour), c.index)
            << int(c.colour.red) << "," << int(c.colour.green) << "," << int(c.colour.blue);
    }
}

TEST(TerminalScreen, UnchangedFrameWritesNothing) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
    Frame f = textFrame();
    std::string out;
    writer.draw(f, kShape, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(visible(out), std::string(80 * 25, ' '));
    out.clear();
    writer.draw(f, kShape, out);
    EXPECT_EQ(out, "");

    f.cursorVisible = true;
    f.cursorRow = 24;
    f.cursorColumn = 79;
    writer.draw(f, kShape, out);
    EXPECT_EQ(out, "\x1b[?2026h\x1b[25;80H\x1b[?25h\x1b[?2026l");  // only the cursor
    out.clear();
    writer.draw(f, kShape, out);
    EXPECT_EQ(out, "");
}

TEST(TerminalScreen, OnlyChangedCellsAreWritten) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
    Frame f = textFrame();
    std::string out;
    writer.draw(f, kShape, out);

    f.characters[3 * 80 + 10] = 'X';    // row 4, column 11
    f.characters[3 * 80 + 13] = 0xC9;   // three cells on: one run
    f.characters[20 * 80 + 70] = 'Y';   // far away: a run of its own
    f.attributes[20 * 80 + 70] = 0x1E;  // yellow on blue
    out.clear();
    writer.draw(f, kShape, out);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(moves(out), (std::vector<std::string>{"4;11", "21;71"}));
    EXPECT_EQ(visible(out), "X  \xe2\x95\x94Y");
    EXPECT_NE(out.find("38;2;255;255;85;48;2;0;0;170m"), std::string::npos);

    // Blanks that only change foreground look the same: nothing to write.
    f.attributes[5] = 0x0E;
    f.characters[6] = 0;
    f.attributes[6] = 0x8F;
    out.clear();
    writer.draw(f, kShape, out);
    EXPECT_EQ(out, "");
    f.attributes[5] = 0x1E;  // a new background does show
    writer.draw(f, kShape, out);
    EXPECT_EQ(moves(out), (std::vector<std::string>{"1;6"}));
}

TEST(TerminalScreen, BlinkAndBrightBackground) {
    Frame f = textFrame();
    f.attributes[0] = 0xCF;  // blink (or bright red background), white
    std::string out;
    ScreenWriter blinking(ColourDepth::TrueColour, ImageProtocol::None);
    blinking.draw(f, kShape, out);
    EXPECT_NE(out.find("\x1b[5;38;2;255;255;255;48;2;170;0;0m"), std::string::npos);

    // The same bytes with blinking off: a bright background, every cell redrawn.
    f.blinkEnabled = false;
    out.clear();
    blinking.draw(f, kShape, out);
    EXPECT_NE(out.find("\x1b[25;38;2;255;255;255;48;2;255;85;85m"), std::string::npos);
    EXPECT_EQ(visible(out).size(), 80u * 25u);
}

TEST(TerminalScreen, PaletteChangeRedrawsAndIndexedColours) {
    ScreenWriter writer(ColourDepth::Palette256, ImageProtocol::None);
    Frame f = textFrame();
    std::string out;
    writer.draw(f, kShape, out);
    EXPECT_NE(out.find("38;5;248;48;5;16m"), std::string::npos);  // light grey on black
    f.palette[7] = {63, 0, 0};
    out.clear();
    writer.draw(f, kShape, out);
    EXPECT_NE(out.find("38;5;196;"), std::string::npos);
    EXPECT_EQ(visible(out).size(), 80u * 25u);
}

TEST(TerminalScreen, SmallTerminalGetsAMessageUntilEnlarged) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
    Frame f = textFrame();
    std::string out;
    writer.draw(f, {60, 20, 0, 0}, out);
    std::string text = visible(out);
    EXPECT_NE(text.find("80 x 24"), std::string::npos);
    EXPECT_NE(text.find("60 x 20"), std::string::npos);
    out.clear();
    f.characters[0] = 'A';
    writer.draw(f, {60, 20, 0, 0}, out);
    EXPECT_EQ(out, "");
    writer.draw(f, {79, 30, 0, 0}, out);  // resized, still too narrow: told again
    EXPECT_NE(visible(out).find("79 x 30"), std::string::npos);
    out.clear();
    writer.draw(f, {100, 30, 0, 0}, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(visible(out).substr(0, 1), "A");
    EXPECT_EQ(writer.rowBelow(), 28);  // centred: two rows above, three below
}

// A terminal one row short shows the first 24 rows, or the last 24 while row 25
// holds anything (a character or a background); one row fewer gets the notice.
TEST(TerminalScreen, EightyByTwentyFourShowsTheRowsThatHoldSomething) {
    struct Case {
        const char* what;
        int lastRowCell;  // -1: row 25 blank; else its column 0 gets this character
        uint8_t lastRowAttribute;
        int rows;
        std::string firstVisible, lastMove;  // the first character written; the cursor's place
        bool notice;
    } cases[] = {
        {"row 25 blank", -1, 0x07, 24, "A", "24;80", false},
        {"row 25 blank but for a foreground", ' ', 0x0F, 24, "A", "24;80", false},
        {"a character on row 25", 'Z', 0x07, 24, "B", "23;80", false},
        {"a background on row 25", ' ', 0x10, 24, "B", "23;80", false},
        {"80 x 25 shows all", 'Z', 0x07, 25, "A", "24;80", false},
        {"80 x 23 is too small", -1, 0x07, 23, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
        Frame f = textFrame();
        f.characters[0] = 'A';   // row 1
        f.characters[80] = 'B';  // row 2
        f.cursorVisible = true;
        f.cursorRow = 23;  // row 24, last column
        f.cursorColumn = 79;
        if (c.lastRowCell >= 0) f.characters[24 * 80] = static_cast<uint8_t>(c.lastRowCell);
        f.attributes[24 * 80] = c.lastRowAttribute;
        std::string out;
        writer.draw(f, {80, c.rows, 0, 0}, out);
        EXPECT_EQ(writer.showsNotice(), c.notice);
        if (c.notice) continue;
        std::string text = visible(out);
        EXPECT_EQ(text.size(), 80u * static_cast<size_t>(c.rows));
        EXPECT_EQ(text.substr(0, 1), c.firstVisible);
        ASSERT_FALSE(moves(out).empty());
        EXPECT_EQ(moves(out).front(), "1;1");
        EXPECT_EQ(moves(out).back(), c.lastMove);
        EXPECT_EQ(writer.rowBelow(), c.rows + 1);
    }

    // Row 25 filling and emptying again moves the screen back and forth.
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
    Frame f = textFrame();
    f.characters[0] = 'A';
    std::string out;
    writer.draw(f, {80, 24, 0, 0}, out);
    f.characters[24 * 80 + 5] = 'Z';
    out.clear();
    writer.draw(f, {80, 24, 0, 0}, out);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(visible(out).find('A'), std::string::npos);
    EXPECT_EQ(visible(out).substr(23 * 80 + 5, 1), "Z");
    f.characters[24 * 80 + 5] = ' ';
    out.clear();
    writer.draw(f, {80, 24, 0, 0}, out);
    EXPECT_EQ(visible(out).substr(0, 1), "A");
}

// A larger terminal shows the screen in its middle, on black, not on the terminal's
// own (perhaps white) background.
TEST(TerminalScreen, LargerTerminalCentresTheScreenOnBlack) {
    ScreenWriter writer(ColourDepth::Palette256, ImageProtocol::None);
    Frame f = textFrame();
    f.characters[0] = 'A';
    f.cursorVisible = true;
    f.cursorRow = 24;
    f.cursorColumn = 79;
    std::string out;
    writer.draw(f, {120, 40, 0, 0}, out);
    EXPECT_NE(out.find("\x1b[0;48;5;16m\x1b[H\x1b[2J"), std::string::npos) << "not erased in black";
    std::vector<std::string> at = moves(out);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), "8;21");   // (40 - 25) / 2 rows and (120 - 80) / 2 columns before it
    EXPECT_EQ(at.back(), "32;100");  // the cursor in the screen's last cell
    EXPECT_EQ(writer.rowBelow(), 33);
}

// With 16 colours, the PC's text colours are the ANSI colours of the same names.
TEST(TerminalScreen, SixteenColoursAreTheAnsiOnes) {
    ScreenWriter writer(ColourDepth::Ansi16, ImageProtocol::None);
    Frame f = textFrame();
    f.attributes[0] = 0x1E;  // yellow on blue
    f.attributes[1] = 0x4F;  // white on red
    f.attributes[2] = 0x06;  // brown on black
    std::string out;
    writer.draw(f, kShape, out);
    EXPECT_NE(out.find("\x1b[25;93;44m"), std::string::npos);
    EXPECT_NE(out.find("\x1b[25;97;41m"), std::string::npos);
    EXPECT_NE(out.find("\x1b[25;33;40m"), std::string::npos);
    EXPECT_NE(out.find("\x1b[25;37;40m"), std::string::npos);  // the rest: light grey on black
    EXPECT_EQ(out.find(";5;"), std::string::npos);
    EXPECT_EQ(nearestAnsi16({90, 90, 255}), 12);  // light blue
    EXPECT_EQ(nearestAnsi16({200, 10, 10}), 1);   // red
}

TEST(TerminalImages, FitAndScale) {
    EXPECT_EQ(fitScreen(80, 25, 2.0), (CellRect{6, 0, 67, 25}));
    EXPECT_EQ(fitScreen(80, 60, 2.0), (CellRect{0, 15, 80, 30}));
    EXPECT_EQ(fitScreen(100, 30, 1.0), (CellRect{30, 0, 40, 30}));

    std::array<Rgb8, 256> palette{};
    palette[1] = {200, 100, 0};
    palette[2] = {0, 0, 40};
    // 4 x 2: left half colour 1, right half 1 and 2 mixed per column.
    std::vector<uint8_t> pixels = {1, 1, 1, 2, 1, 1, 2, 2};
    std::vector<Rgb8> half = averageScale(pixels, 4, 2, palette, 2, 1);
    EXPECT_EQ(half, (std::vector<Rgb8>{{200, 100, 0}, {50, 25, 30}}));
    std::vector<Rgb8> big = averageScale(pixels, 4, 2, palette, 8, 4);
    EXPECT_EQ(big[0], palette[1]);
    EXPECT_EQ(big[3 * 8 + 7], palette[2]);
    EXPECT_EQ(big[6], palette[2]);  // row 0, pixel 3
    EXPECT_EQ(nearestScale(pixels, 4, 2, 2, 2), (std::vector<uint8_t>{1, 1, 1, 2}));
}

TEST(TerminalImages, HalfBlocksAreDrawnAndDiffed) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
    Frame f = pictureFrame(320, 200, 0);
    for (int y = 100; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) f.pixels[static_cast<size_t>(y * 320 + x)] = 4;
    }
    std::string out;
    writer.draw(f, kShape, out);
    EXPECT_EQ(count(out, "\xe2\x96\x80"), 67 * 25);
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);  // no cursor over a picture
    EXPECT_NE(out.find("38;2;0;0;0;48;2;0;0;0m"), std::string::npos);
    EXPECT_NE(out.find("38;2;170;0;0;48;2;170;0;0m"), std::string::npos);
    EXPECT_EQ(writer.rowBelow(), 26);

    out.clear();
    writer.draw(f, kShape, out);
    EXPECT_EQ(out, "");
    // One pixel: one cell, at the right place (8 rows a cell, 320/67 pixels a column).
    f.pixels[0] = 15;
    writer.draw(f, kShape, out);
    EXPECT_EQ(count(out, "\xe2\x96\x80"), 1);
    EXPECT_EQ(moves(out), (std::vector<std::string>{"1;7"}));
}

TEST(TerminalImages, TextAfterPictureClears) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::Kitty);
    std::string out;
    writer.draw(pictureFrame(320, 200, 1), kShape, out);
    out.clear();
    writer.draw(textFrame(), kShape, out);
    EXPECT_NE(out.find("\x1b_Ga=d,d=A,q=2\x1b\\"), std::string::npos);
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

TEST(TerminalImages, SixelEncoding) {
    std::array<Rgb8, 256> palette{};
    palette[5] = {255, 0, 0};
    palette[9] = {0, 128, 255};
    // 2 x 7: all colour 5 but the last pixel, colour 9.
    std::vector<uint8_t> pixels(14, 5);
    pixels[13] = 9;
    std::string out;
    appendSixel(out, pixels, 2, 0, 7, palette);
    EXPECT_EQ(out, "\x1bP0;1;0q\"1;1;2;7#0;2;100;0;0#1;2;0;50;100#0~~-#0@$#1?@\x1b\\");

    // Rows 1-6 only, with runs.
    std::vector<uint8_t> wide(10 * 7, 5);
    out.clear();
    appendSixel(out, wide, 10, 1, 7, palette);
    EXPECT_EQ(out, "\x1bP0;1;0q\"1;1;10;6#0;2;100;0;0#0!10~\x1b\\");
}

std::vector<uint8_t> fromBase64(const std::string& text) {
    std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int have = 0;
    for (char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<uint32_t>(alphabet.find(c));
        have += 6;
        if (have >= 8) {
            have -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> have));
        }
    }
    return bytes;
}

TEST(TerminalImages, KittyImageRoundTrips) {
    std::array<Rgb8, 256> palette;
    for (size_t i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    const int width = 64, height = 50;
    std::vector<uint8_t> pixels(width * height);
    uint32_t seed = 1;
    for (uint8_t& p : pixels) p = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    std::string out;
    appendKittyImage(out, pixels, width, height, palette, 7, 40, 20);

    // Chunks of at most 4096 characters, all but the last saying more follow.
    std::string data, first;
    int chunks = 0, open = 0;
    for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
        size_t semicolon = out.find(';', at), end = out.find("\x1b\\", at);
        ASSERT_LT(semicolon, end);
        std::string keys = out.substr(at + 3, semicolon - at - 3);
        if (chunks++ == 0) first = keys;
        open += keys.find("m=1") != std::string::npos;
        EXPECT_LE(end - semicolon - 1, 4096u);
        data += out.substr(semicolon + 1, end - semicolon - 1);
    }
    ASSERT_GT(chunks, 1);
    EXPECT_EQ(open, chunks - 1);
    EXPECT_EQ(first, "a=T,f=24,s=64,v=50,o=z,i=7,c=40,r=20,C=1,q=2,m=1");

    std::vector<uint8_t> packed = fromBase64(data);
    std::vector<uint8_t> rgb(width * height * 3);
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(size, rgb.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        Rgb8 c = palette[pixels[i]];
        ASSERT_EQ(rgb[3 * i], c.red);
        ASSERT_EQ(rgb[3 * i + 1], c.green);
        ASSERT_EQ(rgb[3 * i + 2], c.blue);
    }
}

// The raster size of the first sixel image of the output.
std::pair<int, int> sixelSize(const std::string& out) {
    size_t at = out.find("q\"1;1;");
    if (at == std::string::npos) return {0, 0};
    int width = 0, height = 0;
    std::sscanf(out.c_str() + at, "q\"1;1;%d;%d", &width, &height);
    return {width, height};
}

// xterm of 1500x884 pixels in 6x13 cells draws sixels of 1000x880 at most: the
// picture is fitted within that, not within the window, and centred.
TEST(TerminalImages, SixelFitsTheTerminalsImageLimit) {
    Frame f = pictureFrame(320, 200, 3);
    std::string out;
    ScreenWriter unlimited(ColourDepth::TrueColour, ImageProtocol::Sixel);
    unlimited.draw(f, {250, 68, 6, 13, 0, 0}, out);
    EXPECT_GT(sixelSize(out).first, 1000) << "the window alone would allow more";

    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::Sixel);
    out.clear();
    writer.draw(f, {250, 68, 6, 13, 1000, 880}, out);
    auto [width, height] = sixelSize(out);
    EXPECT_LE(width, 1000);
    EXPECT_LE(height, 880);
    EXPECT_GT(width, 900);
    EXPECT_NEAR(double(width) / height, 4.0 / 3, 0.05);
    ASSERT_FALSE(moves(out).empty());
    int row = 0, column = 0;
    std::sscanf(moves(out).back().c_str(), "%d;%d", &row, &column);
    EXPECT_NEAR(column - 1 + width / 12, 125, 2) << "centred across";
}

TEST(TerminalImages, SixelResendsOnlyChangedCellRows) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::Sixel);
    const TerminalShape shape{80, 25, 8, 16};
    Frame f = pictureFrame(320, 200, 1);
    std::string out;
    writer.draw(f, shape, out);
    // 24 rows usable (the last stays free): 24 x 16 = 384 pixels high, 512 wide.
    EXPECT_NE(out.find("\"1;1;512;384"), std::string::npos);
    EXPECT_EQ(moves(out), (std::vector<std::string>{"1;9"}));

    out.clear();
    writer.draw(f, shape, out);
    EXPECT_EQ(out, "");
    f.pixels[100 * 320 + 5] = 2;  // picture row 100: screen row 192, cell row 12
    writer.draw(f, shape, out);
    EXPECT_NE(out.find("\"1;1;512;16"), std::string::npos);
    EXPECT_EQ(moves(out), (std::vector<std::string>{"13;9"}));
}

TEST(TerminalImages, MalformedFramesAreSafe) {
    ScreenWriter writer(ColourDepth::TrueColour, ImageProtocol::None);
    Frame f = pictureFrame(320, 200, 1);
    f.pixels.resize(10);  // fewer pixels than the size says
    std::string out;
    writer.draw(f, kShape, out);
    EXPECT_EQ(count(out, "\xe2\x96\x80"), 67 * 25);
    Frame t = textFrame();
    t.characters.clear();
    t.attributes.resize(3);
    t.cursorVisible = true;
    t.cursorRow = 40;
    out.clear();
    writer.draw(t, kShape, out);
    EXPECT_EQ(visible(out), std::string(80 * 25, ' '));
}

}  // namespace
}  // namespace pc::term
