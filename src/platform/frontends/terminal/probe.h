// SPDX-License-Identifier: MIT
// What the terminal can show: read from the environment and from its answers to a
// few queries written at start. Pure: the I/O is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/frontends/terminal/screen_writer.h"

namespace pc::term {

// Asked once at start: the kitty graphics query (a 1x1 image that is only checked),
// the cell size in pixels, the terminal's own count of colours (its "colors"
// capability, in hex) and the largest sixel image it draws; the asking adds the device
// attributes' query after them (see TerminalQueries), whose reply ends the wait.
// A terminal multiplexer (tmux, screen) takes an APC string for a window title and
// keeps it: there the kitty query is left out.
std::string probeQueries(bool multiplexer);

// The primary device attributes' query, which every terminal answers, and in the order
// asked: its answer comes after those of every query written before it.
inline constexpr std::string_view kAttributesQuery = "\x1b[c";

// Counts the answers to the attributes' query (ESC [ ? ... c) in a terminal's input,
// fed in pieces as it is read. Plain data, so that a signal handler may use it.
class AttributeAnswers {
public:
    void feed(const char* bytes, size_t size);
    size_t count() const { return count_; }

private:
    enum class State : uint8_t { Outside, Escape, Bracket, Parameters };
    State state_ = State::Outside;
    size_t count_ = 0;
};

// TMUX is set, or TERM names a multiplexer's own terminal type.
bool insideMultiplexer(const char* tmuxVariable, const char* term);

struct ProbeAnswer {
    bool attributes = false;  // the device attributes came: nothing more will
    bool sixel = false;       // they list sixel graphics (feature 4)
    bool kitty = false;       // the kitty query was answered OK
    int cellWidth = 0;        // pixels, 0 when not told
    int cellHeight = 0;
    int colours = 0;     // the terminal's count of colours, 0 when not told
    int sixelWidth = 0;  // the largest sixel image in pixels, 0 when not told
    int sixelHeight = 0;
};

// Reads the replies among the bytes (keys typed meanwhile are skipped).
ProbeAnswer readProbeAnswer(std::string_view bytes);

// COLORTERM says truecolor or 24bit.
bool trueColourFrom(const char* colorterm);
// Kitty announces itself by its TERM or its window variable.
bool kittyFrom(const char* term, const char* kittyWindowId);

// The "colors" number of a compiled terminfo entry; -1 when it has none or the bytes
// are not an entry.
int terminfoColours(std::string_view entry);

// The colours to use, from what the terminal says: 24-bit when COLORTERM says so (or
// the terminal is kitty); else its own answer, else its terminfo count, else its
// name: 16 colours for a terminal that has fewer than 256, 256 when nothing is known.
ColourDepth colourDepthFrom(bool trueColour, int probedColours, int terminfoColours, const char* term);

}  // namespace pc::term
