// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/screen_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/cp437.h"

namespace pc::term {
namespace {

// Up to this many unchanged cells between two changed ones are written again: that
// is shorter than the cursor movement over them.
constexpr int kGap = 3;
// The two kitty image numbers used in turn, so a new picture covers the old before
// the old is deleted (no flash of an empty screen).
constexpr int kKittyFirst = 0x71E1;
constexpr int kKittySecond = 0x71E2;
// Cell size assumed when the terminal does not say (typical of a 10-point font).
constexpr int kGuessCellWidth = 10;
constexpr int kGuessCellHeight = 20;

// UTF-8 for U+2580. The foreground paints the upper half of the cell and the background the lower
// half, so one cell carries two picture points.
constexpr const char* kUpperHalfBlock = "\xE2\x96\x80";

// The terminal counts rows and columns from 1, hence the added ones: row 0, column 0 becomes ESC
// [1;1H.
void moveToCell(std::string& out, int row, int column) {  // 0-based
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

// Some fonts draw the dingbats of the Miscellaneous Symbols block (the card suits,
// the faces, the notes) two cells wide: the next cell is placed explicitly.
bool mayBeWide(char32_t c) { return c >= 0x2600 && c < 0x2700; }

// Height over width of a cell, used to keep the picture's proportions. Both sizes must be known,
// which also keeps a zero out of the division; otherwise the guess gives 20 / 10 = 2.0.
double cellAspect(const TerminalShape& shape) {
    if (shape.cellWidth > 0 && shape.cellHeight > 0) {
        return static_cast<double>(shape.cellHeight) / shape.cellWidth;
    }
    return static_cast<double>(kGuessCellHeight) / kGuessCellWidth;
}

// In code page 437 these three codes leave no ink, so such a cell shows its background and nothing
// else.
bool isBlank(uint8_t character) { return character == 0 || character == ' ' || character == 0xFF; }

// A cell of the screen's last row that shows something: a character, or a background
// that is not black.
bool lastRowHoldsAnything(const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    size_t first = static_cast<size_t>(frame.height - 1) * static_cast<size_t>(frame.width);
    // With blinking on, bit 7 of the attribute means blink and three bits are left for the
    // background; with it off, all four upper bits are background.
    uint8_t backgroundMask = frame.blinkEnabled ? 0x70 : 0xF0;
    for (size_t i = first; i < first + static_cast<size_t>(frame.width); ++i) {
        uint8_t character = i < frame.characters.size() ? frame.characters[i] : 0;
        uint8_t attribute = i < frame.attributes.size() ? frame.attributes[i] : 7;
        if (!isBlank(character) || (attribute & backgroundMask) != 0) return true;
    }
    return false;
}

// A frame may hold fewer bytes than width times height; a cell past the end reads as the fallback
// instead of out of bounds.
uint8_t byteAt(const std::vector<uint8_t>& bytes, size_t i, uint8_t fallback) {
    return i < bytes.size() ? bytes[i] : fallback;
}

// Words of text broken into lines of at most width characters.
std::vector<std::string> wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        // Width must be at least 1: with 0 nothing would be erased from the word and this loop
        // would not end. drawMessage guarantees that.
        while (static_cast<int>(word.size()) > width) {  // a word longer than a line
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.push_back(word.substr(0, static_cast<size_t>(width)));
            word.erase(0, static_cast<size_t>(width));
        }
        // The 1 is the joining space. At width 10, "terminal" and "of" need 8 + 1 + 2 = 11, so
        // "of" starts the next line.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

ScreenWriter::ScreenWriter(ColourDepth depth, ImageProtocol images) : depth_(depth), images_(images) {}

void ScreenWriter::moveTo(std::string& out, int row, int column) const {
    moveToCell(out, originRow_ + row, originColumn_ + column);
}

void ScreenWriter::draw(const Frame& frame, const TerminalShape& shape, std::string& out) {
    if (!(shape == shape_)) {
        shape_ = shape;
        valid_ = false;
    }
    // A text screen of 40 columns or fewer gives each character two terminal columns, so 40
    // characters fill 80. drawText and placeCursor apply the same limit and must agree with this.
    int cellColumns = frame.text && frame.width <= 40 ? 2 : 1;
    int neededColumns = std::max(kNeededColumns, frame.text ? frame.width * cellColumns : 0);
    // At least 25 rows are wanted, and the check below accepts one less: a 25-row screen fits 24
    // rows, a 50-row one needs 49.
    int screenRows = std::max(kNeededRows + 1, frame.text ? frame.height : 0);
    if (shape.columns < neededColumns || shape.rows < std::max(kNeededRows, screenRows - 1)) {
        // The message is written once and then left alone. A new shape has cleared valid_ above,
        // so the size it quotes is refreshed after each resize.
        if (!valid_ || shown_ != Shown::Message) drawMessage(shape, out);
        valid_ = true;
        shown_ = Shown::Message;
        return;
    }
    int shownRows = std::min(screenRows, shape.rows);
    // With 25 screen rows on 24 terminal rows, this is 1 when the last row shows something, which
    // drops the first row, and 0 otherwise, which drops the last.
    int skipped = frame.text && shownRows < frame.height && lastRowHoldsAnything(frame) ? frame.height - shownRows : 0;
    // On a terminal of 100 x 30, an 80 x 25 text screen starts at row 2, column 10. Pictures use
    // origin 0 because their rectangles are already placed within the terminal, and moveTo would
    // shift them twice.
    originRow_ = frame.text ? (shape.rows - shownRows) / 2 : 0;
    originColumn_ = frame.text ? (shape.columns - std::max(frame.width * cellColumns, 0)) / 2 : 0;
    // Each of these makes a cell-by-cell comparison with last_ meaningless, or moves the cells to
    // another place on the terminal. valid_ is tested first because last_ says nothing about the
    // terminal without it.
    bool full = !valid_ || shown_ == Shown::Message || frame.text != last_.text || frame.mode != last_.mode ||
                frame.width != last_.width || frame.height != last_.height || shownRows != shownRows_ ||
                skipped != skippedRows_;
    shownRows_ = shownRows;
    skippedRows_ = skipped;
    if (!full && frame == last_) return;

    // Synchronised output: terminals that know it show the update at once, the
    // others ignore the unknown mode.
    size_t start = out.size();
    out += "\x1b[?2026h";
    // Marks the end of the opening sequence, so that a drawing step which adds nothing can be
    // recognised and the opening taken back. What the caller already had in the string stays.
    size_t body = out.size();
    if (full) clear(out);
    if (frame.text) {
        drawText(frame, full, out);
    } else {
        // For a picture this hides the cursor, since placeCursor treats a frame that is not text
        // as having none.
        placeCursor(frame, false, out);
        switch (images_) {
            case ImageProtocol::None: drawHalfBlocks(frame, shape, full, out); break;
            case ImageProtocol::Sixel: drawSixel(frame, shape, full, out); break;
            case ImageProtocol::Kitty: drawKitty(frame, shape, out); break;
        }
    }
    if (out.size() == body) {
        out.resize(start);
    } else {
        out += "\x1b[?2026l";
    }
    // Stored after drawing, because drawText and drawSixel compare the new frame with the old one
    // in last_.
    last_ = frame;
    valid_ = true;
    shown_ = frame.text ? Shown::Text : Shown::Picture;
}

// Erases the terminal and forgets what was known of its content, so whatever is drawn next is sent
// whole. Cursor visibility is kept, as erasing does not change it.
void ScreenWriter::clear(std::string& out) {
    if (images_ == ImageProtocol::Kitty && kittyId_ != 0) {
        appendKittyDelete(out, 0);
        kittyId_ = 0;
    }
    // Erased in black, not in the terminal's own background: the area around the
    // screen is the monitor's dark border.
    out += "\x1b[0;";
    // The background must be set before the erase, which fills with the current background on
    // terminals that support it.
    appendColour({0, 0, 0}, true, out);
    out += "m\x1b[H\x1b[2J";
    // The colours were just changed without setPen, so pen_ no longer describes the terminal and
    // the next setPen must write.
    penKnown_ = false;
    // No visible cursor has position -1, so the next placeCursor that shows one moves it first.
    cursorRow_ = cursorColumn_ = -1;
    halfBlocks_.clear();
    sixelPixels_.clear();
    picture_ = {};
}

// Appends only the parameters of a colour sequence: the caller writes the opening ESC [ before,
// the separator between two colours, and the closing m.
void ScreenWriter::appendColour(Rgb8 colour, bool background, std::string& out) const {
    if (depth_ == ColourDepth::Ansi16) {
        int index = nearestAnsi16(colour);
        // Colours 0 to 7 use codes 30-37 or 40-47, the bright ones 90-97 or 100-107. Bright colour
        // 12 as a background gives 40 + 60 + 12 - 8 = 104.
        out += std::to_string((background ? 40 : 30) + (index < 8 ? index : 60 + index - 8));
        return;
    }
    out += background ? "48;" : "38;";
    if (depth_ == ColourDepth::TrueColour) {
        out += "2;";
        out += std::to_string(colour.red);
        out += ';';
        out += std::to_string(colour.green);
        out += ';';
        out += std::to_string(colour.blue);
    } else {
        out += "5;";
        out += std::to_string(nearestXterm256(colour));
    }
}

void ScreenWriter::setPen(const Pen& pen, std::string& out) {
    if (penKnown_ && pen == pen_) return;
    // Blink is switched off explicitly with 25, as no reset precedes the colours and it would
    // otherwise carry over from the previous pen.
    out += pen.blink ? "\x1b[5;" : "\x1b[25;";
    appendColour(pen.foreground, false, out);
    out += ';';
    appendColour(pen.background, true, out);
    out += 'm';
    pen_ = pen;
    penKnown_ = true;
}

void ScreenWriter::drawMessage(const TerminalShape& shape, std::string& out) {
    clear(out);
    if (cursorOn_ || !cursorKnown_) {
        out += "\x1b[?25l";
        cursorOn_ = false;
        cursorKnown_ = true;
    }
    int width = std::max(shape.columns, 1);
    std::string size = std::to_string(shape.columns) + " x " + std::to_string(shape.rows);
    std::vector<std::string> lines = wrap("qel needs a terminal of at least " + std::to_string(kNeededColumns) + " x " +
                                              std::to_string(kNeededRows) + " characters.",
                                          width);
    for (std::string& line : wrap("This one has " + size + ": please make it larger.", width)) {
        lines.push_back(std::move(line));
    }
    setPen({{170, 170, 170}, {0, 0, 0}, false}, out);
    // Lines that do not fit a very low terminal are left out, so that the text cannot scroll.
    int count = std::min(static_cast<int>(lines.size()), std::max(shape.rows, 1));
    int top = std::max(0, (shape.rows - count) / 2);
    for (int i = 0; i < count; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        // Placed from the terminal's corner, not with moveTo: the origin still belongs to the
        // screen drawn before.
        moveToCell(out, top + i, std::max(0, (width - static_cast<int>(line.size())) / 2));
        out += line;
    }
    rowBelow_ = top + count + 1;
}

void ScreenWriter::drawText(const Frame& frame, bool full, std::string& out) {
    int width = std::max(frame.width, 0), height = std::max(frame.height, 0);
    int cellColumns = width <= 40 ? 2 : 1;
    // A new palette or blink mode changes cells whose bytes stayed the same.
    bool allCells = full || frame.blinkEnabled != last_.blinkEnabled ||
                    !std::equal(frame.palette.begin(), frame.palette.begin() + 16, last_.palette.begin());
    std::array<Rgb8, 16> colours;
    // Converted once for each draw, since every cell's pen picks from these sixteen.
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = toRgb8(frame.palette[i]);

    uint8_t backgroundMask = frame.blinkEnabled ? 0x70 : 0xF0;
    auto dirty = [&](size_t i) {
        if (allCells) return true;
        uint8_t character = byteAt(frame.characters, i, 0), before = byteAt(last_.characters, i, 0);
        uint8_t attribute = byteAt(frame.attributes, i, 7), was = byteAt(last_.attributes, i, 7);
        if (character == before && attribute == was) return false;
        // A blank shows its background only: a new foreground or blink changes nothing.
        return !(isBlank(character) && isBlank(before) && (attribute & backgroundMask) == (was & backgroundMask));
    };
    size_t before = out.size();
    // The end is exclusive: skipping 1 row and showing 24 draws rows 1 to 24. The minimum covers a
    // screen of fewer than 25 rows.
    const int lastRow = std::min(height, skippedRows_ + shownRows_);
    for (int row = skippedRows_; row < lastRow; ++row) {
        size_t base = static_cast<size_t>(row) * static_cast<size_t>(width);
        int column = 0;
        while (column < width) {
            if (!dirty(base + static_cast<size_t>(column))) {
                ++column;
                continue;
            }
            int last = column;
            // Changes at columns 5 and 8 join into one run, with 6 and 7 written again. After 5, a
            // next change at 9 is too far (9 - 5 = 4) and starts a run of its own.
            for (int c = column + 1; c < width && c - last <= kGap; ++c) {
                if (dirty(base + static_cast<size_t>(c))) last = c;
            }
            bool move = true;
            for (int c = column; c <= last; ++c) {
                size_t i = base + static_cast<size_t>(c);
                if (move) moveTo(out, row - skippedRows_, c * cellColumns);
                uint8_t attribute = byteAt(frame.attributes, i, 7);
                bool blink = frame.blinkEnabled && (attribute & 0x80) != 0;
                // Attribute 0x9E is colour 14 on background 1, blinking, when blink is enabled,
                // and colour 14 on background 9, steady, when it is not.
                int background = (attribute >> 4) & (frame.blinkEnabled ? 7 : 15);
                setPen({colours[attribute & 15], colours[static_cast<size_t>(background)], blink}, out);
                char32_t glyph = cp437ToUnicode(byteAt(frame.characters, i, 0));
                appendUtf8(out, glyph);
                // The space fills the second terminal column of a doubled character with the same
                // background and wipes what stood there.
                if (cellColumns == 2) out += ' ';
                move = mayBeWide(glyph);
            }
            column = last + 1;
        }
    }
    // Writing cells drags the terminal's cursor along, so any output here means it must be put
    // back even if the PC's cursor stayed where it was.
    placeCursor(frame, out.size() != before, out);
    rowBelow_ = originRow_ + (lastRow - skippedRows_) + 1;
}

void ScreenWriter::placeCursor(const Frame& frame, bool moved, std::string& out) {
    int cellColumns = frame.width <= 40 ? 2 : 1;
    // Counted from the first row shown. A cursor in a skipped row gets a negative number and is
    // hidden.
    int row = frame.cursorRow - skippedRows_;
    bool visible = frame.text && frame.cursorVisible && row >= 0 && row < shownRows_ &&
                   frame.cursorRow < frame.height && frame.cursorColumn >= 0 && frame.cursorColumn < frame.width;
    if (!visible) {
        // After invalidate the cursor's state is unknown, so the sequence is sent whatever
        // cursorOn_ says.
        if (cursorOn_ || !cursorKnown_) out += "\x1b[?25l";
        cursorOn_ = false;
        cursorKnown_ = true;
        return;
    }
    int column = frame.cursorColumn * cellColumns;
    if (moved || row != cursorRow_ || column != cursorColumn_) moveTo(out, row, column);
    if (!cursorOn_ || !cursorKnown_) out += "\x1b[?25h";
    cursorOn_ = true;
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorColumn_ = column;
}

void ScreenWriter::drawHalfBlocks(const Frame& frame, const TerminalShape& shape, bool full, std::string& out) {
    CellRect rect = fitScreen(shape.columns, shape.rows, cellAspect(shape));
    std::vector<Rgb8> points =
        averageScale(framePixels(frame), frame.width, frame.height, framePalette(frame), rect.columns, rect.rows * 2);
    // Also a guard: when the old points differ in number, the comparison in dirty would read
    // outside halfBlocks_, and all cuts it short.
    bool all = full || rect != picture_ || halfBlocks_.size() != points.size();
    size_t width = static_cast<size_t>(rect.columns);
    auto upper = [&](const std::vector<Rgb8>& p, int row, int c) {
        // Each cell row owns two rows of points. At width 80, row 3, column 5 has its upper point
        // at 6 * 80 + 5 = 485 and its lower one at 565.
        return p[static_cast<size_t>(2 * row) * width + static_cast<size_t>(c)];
    };
    auto lower = [&](const std::vector<Rgb8>& p, int row, int c) {
        return p[static_cast<size_t>(2 * row + 1) * width + static_cast<size_t>(c)];
    };
    auto dirty = [&](int row, int c) {
        return all || upper(points, row, c) != upper(halfBlocks_, row, c) ||
               lower(points, row, c) != lower(halfBlocks_, row, c);
    };
    for (int row = 0; row < rect.rows; ++row) {
        int column = 0;
        while (column < rect.columns) {
            if (!dirty(row, column)) {
                ++column;
                continue;
            }
            int last = column;
            for (int c = column + 1; c < rect.columns && c - last <= kGap; ++c) {
                if (dirty(row, c)) last = c;
            }
            moveTo(out, rect.row + row, rect.column + column);
            for (int c = column; c <= last; ++c) {
                setPen({upper(points, row, c), lower(points, row, c), false}, out);
                out += kUpperHalfBlock;
            }
            column = last + 1;
        }
    }
    halfBlocks_ = std::move(points);
    picture_ = rect;
    rowBelow_ = rect.row + rect.rows + 1;
}

void ScreenWriter::drawSixel(const Frame& frame, const TerminalShape& shape, bool full, std::string& out) {
    bool cellKnown = shape.cellWidth > 0 && shape.cellHeight > 0;
    int cellWidth = cellKnown ? shape.cellWidth : kGuessCellWidth;
    int cellHeight = cellKnown ? shape.cellHeight : kGuessCellHeight;
    // The last row stays free: an image reaching it would scroll the screen. A
    // terminal drops an image larger than it can draw: the cells it may fill are
    // within that size, centred as the screen would be.
    int columns = shape.columns, rows = std::max(shape.rows - 1, 1);
    if (shape.sixelWidth > 0 && shape.sixelHeight > 0) {
        // An 800-pixel limit with cells 10 wide allows 80 columns. The lower bound of 1 keeps a
        // limit smaller than a cell from giving an empty area.
        columns = std::clamp(shape.sixelWidth / cellWidth, 1, columns);
        rows = std::clamp(shape.sixelHeight / cellHeight, 1, rows);
    }
    CellRect rect = fitScreen(columns, rows, static_cast<double>(cellHeight) / cellWidth);
    // The rectangle was fitted into the reduced area, so that area is centred here: 80 usable
    // columns of 120 shift it by 20.
    rect.column += (shape.columns - columns) / 2;
    rect.row += (std::max(shape.rows - 1, 1) - rows) / 2;
    int width = rect.columns * cellWidth, height = rect.rows * cellHeight;
    std::vector<uint8_t> scaled = nearestScale(framePixels(frame), frame.width, frame.height, width, height);
    int top = 0, bottom = height;
    // Only the rows of cells that changed are sent again, when the cell size is
    // known exactly (a strip must start on a cell).
    if (!full && cellKnown && rect == picture_ && sixelPixels_.size() == scaled.size() &&
        frame.palette == last_.palette) {
        size_t rowBytes = static_cast<size_t>(width);
        auto same = [&](int y) {
            return std::memcmp(scaled.data() + static_cast<size_t>(y) * rowBytes,
                               sixelPixels_.data() + static_cast<size_t>(y) * rowBytes, rowBytes) == 0;
        };
        while (top < height && same(top)) ++top;
        // The picture is already on the terminal, so nothing is sent, and sixelPixels_ and
        // picture_ still describe it.
        if (top == height) return;
        while (bottom > top && same(bottom - 1)) --bottom;
        // The strip is widened to whole cells. With cells 20 high and changes in pixel rows 47 to
        // 65, top becomes 40 and bottom, which is exclusive, goes from 66 to 80: cell rows 2 and
        // 3.
        top = top / cellHeight * cellHeight;
        bottom = std::min(height, (bottom + cellHeight - 1) / cellHeight * cellHeight);
    }
    moveTo(out, rect.row + top / cellHeight, rect.column);
    appendSixel(out, scaled, width, top, bottom, framePalette(frame));
    // The whole picture is kept even after sending a strip, since the rows outside it equal those
    // already shown.
    sixelPixels_ = std::move(scaled);
    picture_ = rect;
    rowBelow_ = rect.row + rect.rows + 1;
}

void ScreenWriter::drawKitty(const Frame& frame, const TerminalShape& shape, std::string& out) {
    CellRect rect = fitScreen(shape.columns, shape.rows, cellAspect(shape));
    // With no image up, kittyId_ is 0 and the first number is taken; after that the two alternate.
    // The whole picture is sent on each call.
    int id = kittyId_ == kKittyFirst ? kKittySecond : kKittyFirst;
    moveTo(out, rect.row, rect.column);
    appendKittyImage(out, framePixels(frame), frame.width, frame.height, framePalette(frame), id, rect.columns,
                     rect.rows);
    // This must follow the new image, or the screen would be empty in between.
    if (kittyId_ != 0) appendKittyDelete(out, kittyId_);
    kittyId_ = id;
    picture_ = rect;
    rowBelow_ = rect.row + rect.rows + 1;
}

}  // namespace pc::term
