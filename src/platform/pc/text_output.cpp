// SPDX-License-Identifier: MIT
// Text output: the cursor, colours, printing, wrapping and scrolling, in the text mode's
// cells and as glyphs in the graphics modes.
#include "platform/pc/text_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/frontend.h"
#include "platform/pc/fonts.h"
#include "platform/pc/graphics.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/video_memory.h"
#include "platform/platform.h"

namespace pc {

namespace {

// Printing goes one character at a time through putCharacter, which writes the cell at the cursor
// and then moves on, wrapping and scrolling as needed. The modes part in writeCell: text mode
// stores a character and an attribute byte in the memory at B800h, while the graphics modes keep
// the character in the grid and draw its glyph as pixels, so that textGrid can read either back.
// The cursor's wrapped flag records that a full row has already taken the cursor down, and newLine
// then uses it up.
constexpr int kZoneWidth = 14;

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink (or bright background).
uint8_t attribute() {
    TextCursor& cursor = machineState().cursor;
    int a = (cursor.foreground & 15) | ((cursor.background & 7) << 4);
    // Blinking and a bright background share bit 7, so either one sets it: foreground 20 on
    // background 1 gives 04h + 10h + 80h = 94h, and so does foreground 4 on background 9.
    if (cursor.foreground > 15 || cursor.background > 7) a |= 0x80;
    return static_cast<uint8_t>(a);
}

void blankTextMemory(size_t fromRow, uint8_t attr) {
    VideoMemory& video = machineState().video;
    for (size_t i = fromRow * 80; i < 80 * 25; ++i) {
        video.cga[2 * i] = ' ';
        video.cga[2 * i + 1] = attr;
    }
}

const uint8_t* glyph(uint8_t character, int rows) {
    switch (rows) {
        case 14: return kFont8x14[character];
        case 16: return kFont8x16[character];
        default: return kFont8x8[character];
    }
}

void drawGlyph(int row, int column, uint8_t character) {
    TextCursor& cursor = machineState().cursor;
    const ModeInfo& m = mode();
    int fg = clampColour(cursor.foreground), bg = clampColour(cursor.background);
    const uint8_t* bits = glyph(character, m.glyphRows);
    int x0 = (column - 1) * 8, y0 = (row - 1) * m.glyphRows;
    // A row of the cell at a time: the cell starts on a whole byte in every layout.
    uint8_t colours[8];
    for (int r = 0; r < m.glyphRows; ++r) {
        for (int c = 0; c < 8; ++c) colours[c] = static_cast<uint8_t>((bits[r] & (0x80 >> c)) ? fg : bg);
        plotRow(x0, y0 + r, colours, 8);
    }
}

// Down one row; below the last one the screen scrolls and the cursor stays on it.
void lineDown() {
    TextCursor& cursor = machineState().cursor;
    if (++cursor.row > mode().textRows) {
        scrollText();
        cursor.row = mode().textRows;
    }
}

void putCharacter(uint8_t character) {
    TextCursor& cursor = machineState().cursor;
    writeCell(cursor.row, cursor.column, character);
    cursor.wrapped = false;
    // The wrap comes at once, not with the next character, so filling the bottom right cell
    // already scrolls the screen.
    if (++cursor.column > mode().textColumns) {
        cursor.column = 1;
        lineDown();
        cursor.wrapped = true;
    }
}

}  // namespace

void resetText(const ModeInfo& info) {
    MachineState& machine = machineState();
    TextCursor& cursor = machine.cursor;
    TextGrid& grid = machine.grid;
    // The fresh cursor also turns blinking back on, which setColour may have switched off.
    cursor = TextCursor{};
    cursor.foreground = info.defaultText;
    grid.cells.fill(' ');
}

void writeCell(int row, int column, uint8_t character) {
    MachineState& machine = machineState();
    VideoMemory& video = machine.video;
    TextGrid& grid = machine.grid;
    const ModeInfo& m = mode();
    // Cells off the screen are dropped here, before they can become an index outside the text
    // screen or the grid.
    if (row < 1 || column < 1 || row > m.textRows || column > m.textColumns) return;
    if (m.layout == Layout::Text) {
        const auto cell = static_cast<size_t>((row - 1) * 80 + column - 1);
        video.cga[2 * cell] = character;
        video.cga[2 * cell + 1] = attribute();
        return;
    }
    // Packed by the mode's own width: row 2, column 1 is index 40 in a 40-column mode and 80 in an
    // 80-column one. scrollText and textGrid count the same way.
    grid.cells[static_cast<size_t>((row - 1) * m.textColumns + column - 1)] = character;
    drawGlyph(row, column, character);
}

void scrollText() {
    MachineState& machine = machineState();
    VideoMemory& video = machine.video;
    TextGrid& grid = machine.grid;
    const ModeInfo& m = mode();
    if (m.layout == Layout::Text) {
        // The two ranges overlap, hence memmove. Rows 2 to 25 move up by one, and the row freed
        // takes the current colours.
        std::memmove(video.cga.data(), video.cga.data() + 160, 160 * 24);
        blankTextMemory(24, attribute());
        return;
    }
    int cells = m.textColumns * m.textRows;
    // The target starts before the source, so a forward copy reads each cell before overwriting
    // it. The pixels then move by one cell height, which keeps picture and grid in step.
    std::copy(grid.cells.begin() + m.textColumns, grid.cells.begin() + cells, grid.cells.begin());
    std::fill(grid.cells.begin() + cells - m.textColumns, grid.cells.begin() + cells, ' ');
    scrollPixels(m.glyphRows);
}

void clearScreen() {
    MachineState& machine = machineState();
    TextCursor& cursor = machine.cursor;
    TextGrid& grid = machine.grid;
    const ModeInfo& m = mode();
    if (m.layout == Layout::Text) {
        blankTextMemory(0, attribute());
    } else {
        clearPixels();
        grid.cells.fill(' ');
    }
    cursor.row = cursor.column = 1;
    cursor.wrapped = false;
}

// We are always 80 columns wide in text mode; the graphics modes keep their own width.
void setWidth80() {}

int textColumns() { return mode().textColumns; }
int textRows() { return mode().textRows; }

void locate(int row, int column) {
    TextCursor& cursor = machineState().cursor;
    if (row < 1 || row > textRows() || column < 1 || column > textColumns())
        return raiseError(DosError::IllegalFunctionCall);
    cursor.row = row;
    cursor.column = column;
    // Otherwise a newLine after this would be swallowed on account of a row filled earlier.
    cursor.wrapped = false;
}

int cursorRow() { return machineState().cursor.row; }
int cursorColumn() { return machineState().cursor.column; }

void setColour(int foreground, int background) {
    TextCursor& cursor = machineState().cursor;
    bool text = textMode();
    // A highest of -1 sets no upper limit: the graphics modes accept a large colour here and
    // drawGlyph clamps it. Both values are checked before either is stored, so a refused call
    // changes neither.
    auto bad = [](int value, int highest) { return value < -1 || (highest >= 0 && value > highest); };
    if (bad(foreground, text ? 31 : -1) || bad(background, text ? 15 : -1))
        return raiseError(DosError::IllegalFunctionCall);
    if (foreground != -1) cursor.foreground = foreground;
    if (background != -1) cursor.background = background;
    // A bright background needs the attribute mode without blinking, as the BIOS offers.
    if (text && background > 7) cursor.blinkEnabled = false;
}

void print(std::string_view text) {
    for (char c : text) putCharacter(static_cast<uint8_t>(c));
}

std::string numberText(long value) {
    std::string digits = std::to_string(value);
    return value < 0 ? digits : " " + digits;
}

void printNumber(long value) { print(numberText(value) + " "); }

void newLine() {
    TextCursor& cursor = machineState().cursor;
    // After 80 characters from column 1 of an 80-column row the cursor already stands at the start
    // of the next row; going down again would leave a blank row between.
    if (cursor.wrapped) {
        cursor.wrapped = false;
        return;
    }
    cursor.column = 1;
    lineDown();
}

void nextZone() {
    TextCursor& cursor = machineState().cursor;
    // Column 20 gives (19 / 14 + 1) * 14 + 1 = 29, and column 15, itself a zone start, also moves
    // on to 29. From column 71 the result is 85, past the 80 columns, so the next row is taken
    // instead.
    int next = ((cursor.column - 1) / kZoneWidth + 1) * kZoneWidth + 1;
    if (next > textColumns()) {
        cursor.wrapped = false;
        cursor.column = 1;
        lineDown();
        return;
    }
    while (cursor.column < next) putCharacter(' ');
}

std::vector<std::string> textGrid() {
    MachineState& machine = machineState();
    VideoMemory& video = machine.video;
    TextGrid& grid = machine.grid;
    const ModeInfo& m = mode();
    const auto rowCount = static_cast<size_t>(m.textRows);
    const auto columnCount = static_cast<size_t>(m.textColumns);
    std::vector<std::string> rows(rowCount, std::string(columnCount, ' '));
    for (size_t r = 0; r < rowCount; ++r) {
        for (size_t c = 0; c < columnCount; ++c) {
            rows[r][c] = static_cast<char>(m.layout == Layout::Text ? video.cga[2 * (r * 80 + c)]
                                                                    : grid.cells[r * columnCount + c]);
        }
    }
    return rows;
}

}  // namespace pc
