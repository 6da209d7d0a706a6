// SPDX-License-Identifier: MIT
// Turns frames of the emulated PC into the escape sequences that bring the terminal
// from the last frame drawn to the new one. Pure: the sequences go into a string,
// so the writer can be checked without a terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/terminal/colour.h"
#include "platform/frontends/terminal/images.h"

namespace pc::term {

enum class ColourDepth { Ansi16, Palette256, TrueColour };
enum class ImageProtocol { None, Sixel, Kitty };  // None: half-block cells

struct TerminalShape {
    int columns = 80;
    int rows = 25;
    int cellWidth = 0;  // pixels; 0 when the terminal does not tell
    int cellHeight = 0;
    int sixelWidth = 0;  // the largest sixel image the terminal draws; 0 when not known
    int sixelHeight = 0;
    bool operator==(const TerminalShape&) const = default;
};

// The smallest terminal that shows the PC's text screen. One row short of the
// screen (80x24, the usual default) is enough: its first 24 rows are shown, or its
// last 24 while the last row holds anything.
constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 24;

class ScreenWriter {
public:
    ScreenWriter(ColourDepth depth, ImageProtocol images);

    // Appends what turns the terminal's content into this frame: nothing when nothing
    // changed, only the changed cells of a text screen, the whole screen after
    // invalidate, a change of shape or a change between text and graphics. A
    // terminal too small for the screen gets a message asking for a larger one.
    void draw(const Frame& frame, const TerminalShape& shape, std::string& out);
    // The terminal's content is no longer known (after a stop, for example), nor is
    // its cursor: the shell it went back to may have shown it.
    void invalidate() {
        valid_ = false;
        cursorKnown_ = false;
    }
    // The first terminal row (1-based) below what is on the screen.
    int rowBelow() const { return rowBelow_; }
    // The terminal shows the notice asking for a larger one, not the screen.
    bool showsNotice() const { return valid_ && shown_ == Shown::Message; }

private:
    struct Pen {
        Rgb8 foreground, background;
        bool blink = false;
        bool operator==(const Pen&) const = default;
    };

    void clear(std::string& out);
    void moveTo(std::string& out, int row, int column) const;  // 0-based, from the screen's corner
    void setPen(const Pen& pen, std::string& out);
    void appendColour(Rgb8 colour, bool background, std::string& out) const;
    void drawMessage(const TerminalShape& shape, std::string& out);
    void drawText(const Frame& frame, bool full, std::string& out);
    void placeCursor(const Frame& frame, bool moved, std::string& out);
    void drawHalfBlocks(const Frame& frame, const TerminalShape& shape, bool full, std::string& out);
    void drawSixel(const Frame& frame, const TerminalShape& shape, bool full, std::string& out);
    void drawKitty(const Frame& frame, const TerminalShape& shape, std::string& out);

    ColourDepth depth_;
    ImageProtocol images_;
    bool valid_ = false;
    enum class Shown { Text, Picture, Message } shown_ = Shown::Text;
    Frame last_;
    TerminalShape shape_;
    bool penKnown_ = false;
    Pen pen_;
    bool cursorOn_ = true;  // as the terminal starts: shown
    bool cursorKnown_ = true;
    int cursorRow_ = -1, cursorColumn_ = -1;
    int rowBelow_ = 1;
    // Where the text screen's top left cell is: the screen sits in the middle of a
    // larger terminal, as a monitor shows its picture.
    int originRow_ = 0, originColumn_ = 0;
    // The text rows on the terminal, and how many of the screen's first rows are
    // above them (1 when a terminal one row short shows the last rows).
    int shownRows_ = 0, skippedRows_ = 0;
    // Graphics: what the cells or the image showed last time.
    CellRect picture_;
    std::vector<Rgb8> halfBlocks_;      // two points (upper, lower) a cell
    std::vector<uint8_t> sixelPixels_;  // the scaled picture sent
    int kittyId_ = 0;
};

}  // namespace pc::term
