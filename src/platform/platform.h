// SPDX-License-Identifier: MIT
// The one interface the program calls: what a PC running DOS offers a program.
//
// Every operation is one small function, so that a procedure of the program reads
// line for line like the steps it implements. A failing operation raises a DOS error
// code (see raiseError): the installed handler either ends the program or returns, in
// which case the failed operation has no effect and returns a neutral value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "platform/screen_modes.h"
#include "platform/text_colour.h"

namespace pc {

// ---- errors ---------------------------------------------------------------------

// raiseError, endProgram and the DosError codes: base/errors.h, included above.

// ---- screen ---------------------------------------------------------------------

// Switch screen mode (a ScreenMode, platform/screen_modes.h): clears video memory, loads the
// mode's default palette, cursor home, map mask 0Fh, no logical window. Another
// number raises 5.
void setScreenMode(int mode);
int screenMode();
void clearScreen();                // clears the screen (the logical window stays), cursor home
void setWidth80();                 // text width of 80 columns (in mode 0)
int textColumns();                 // 80, or 40 in modes 1, 7 and 13
int textRows();                    // 25, or 30 in modes 11 and 12
bool screenSeen();                 // whether it is ever shown (not in a batch conversion)
void locate(int row, int column);  // 1-based; outside the text screen raises 5
int cursorRow();                   // 1-based
int cursorColumn();                // 1-based
// Colours for text output; -1 leaves one unchanged. Text mode: foreground 0-31
// (16-31 blink), background 0-15 (8-15 select the bright-background attribute mode,
// as the BIOS offers; a mode switch brings blinking back). Negative or too large
// values raise 5.
void setColour(int foreground, int background = -1);
void print(std::string_view text);  // CP437 bytes at the cursor; wraps and scrolls
void printNumber(long value);       // " 5 " or "-5 "
void newLine();
void nextZone();  // to the next 14-column zone (1, 15, 29, ...)
void beep();
std::string numberText(long value);  // " 5" or "-5": a number turned into text

// ---- graphics (in the current graphics mode, through the logical window if on) ----

void setPixel(int x, int y, int colour);  // outside: not drawn; negative colour: 5
int pixel(int x, int y);                  // colour index, -1 outside the screen
void drawLine(int x1, int y1, int x2, int y2, int colour);
void drawBox(int x1, int y1, int x2, int y2, int colour);  // outline
void drawFilledBox(int x1, int y1, int x2, int y2, int colour);
// The points (x + i, y) in turn, each the box from itself to (x + i + 1, yTo) when
// toNext, else to (x + i, yTo): the same pixels as those calls one at a time, with the
// window's places worked out once a row.
void drawLogicalRow(int x, int y, int yTo, const uint8_t* colours, int count, bool toNext);

// A rectangle of pixels copied out of the screen; put back with its top left at (x, y).
struct PixelBlock {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major colour indices
};
PixelBlock copyRect(int x1, int y1, int x2, int y2);
void putRect(int x, int y, const PixelBlock& block);
// A row of count two-colour pixels packed eight a byte, the first in the high bit: put
// at (x, y) as putRect puts them, or read from there as copyRect reads them (a pixel not
// 0 a 1), a byte at a time. Only where the screen holds them so (a one-bit mode, the row
// on the screen from a whole byte, count a multiple of 8); false, and nothing done,
// elsewhere.
bool putBitRow(int x, int y, const uint8_t* bits, int count);
bool copyBitRow(int x, int y, uint8_t* bits, int count);
// The same for count 16-colour pixels packed two a byte, the first in the high bits, in
// a planar mode of 16 colours, a byte of each plane at a time.
bool putNibbleRow(int x, int y, const uint8_t* nibbles, int count);
bool copyNibbleRow(int x, int y, uint8_t* nibbles, int count);

// Logical coordinate window, y axis pointing up: (left, bottom) to (right, top).
void setWindow(double left, double bottom, double right, double top);
void clearWindow();

// ---- palette ----------------------------------------------------------------------

// value = blue * 65536 + green * 256 + red, 6-bit components. A component above 63 or
// an index beyond the mode's colours raises 5.
void setPaletteEntry(int index, long value);
void restorePalette();  // the current mode's defaults
// The colour entry `index` shows now, in the same form; an index beyond the mode's
// colours raises 5.
long paletteEntry(int index);

// ---- memory and ports ---------------------------------------------------------------

constexpr uint16_t kCgaSegment = 0xB800;
constexpr uint16_t kVgaSegment = 0xA000;
// Writes outside a segment's emulated memory are dropped; reads there give 0.
uint8_t peek(uint16_t segment, uint32_t offset);
void poke(uint16_t segment, uint32_t offset, uint8_t value);
// The same byte at `count` offsets from `offset` on, as that many pokes.
void pokeRun(uint16_t segment, uint32_t offset, uint8_t value, uint32_t count);
void outPort(uint16_t port, uint8_t value);  // 3C4h/3C5h: sequencer index and data

// ---- keyboard -----------------------------------------------------------------------

// "" when no key waits, one character, or NUL and the scan code of an extended key.
std::string inkey();
// The same check between working steps of a program that reads no file meanwhile (a
// picture drawn from memory, row by row): it never counts as the program waiting.
std::string inkeyWhileWorking();
// The key inkeyWhileWorking would give, left waiting for whoever reads next.
std::string peekKeyWhileWorking();
// Wait for one character. An extended key gives NUL and keeps its scan code back for
// the next call of this function only.
char waitCharacter();
// Read a line with echo at the cursor until Enter (not included).
std::string readLine();

// ---- time and random ------------------------------------------------------------------

std::string timeOfDay();  // "hh:mm:ss"
std::string dateText();   // "mm-dd-yyyy"
double secondsSinceMidnight();
void pause(int seconds);        // a key press ends it early; the key stays waiting
void pauseFor(double seconds);  // the same for a part of a second (a step of a moving picture)
double randomFraction();        // 0 <= r < 1, the same sequence on every run

// ---- DOS files --------------------------------------------------------------------------

// A file number; 0 is never a valid one. Operations on a number that is not open raise 52.
using FileNumber = int;

// Byte access: read and write, a missing file is created empty, never shortened.
FileNumber openBinary(std::string_view name);
// Byte access for reading only: a missing file reads as an empty one (nothing is
// created), and files of read-only folders and media can be read.
FileNumber openRead(std::string_view name);
// Text input (missing file: 53) and text output (created or emptied).
FileNumber openInput(std::string_view name);
FileNumber openOutput(std::string_view name);
void closeFile(FileNumber file);
void closeAllFiles();
// Closes every open file as failed work leaves them: files being written are dropped,
// and the files they were to replace stay as they were.
void abandonAllFiles();

// Byte access at the current position (0-based), which then moves on. A read past the
// end fills the rest with zeros, returns the bytes actually read and marks the end.
// Byte reads also work on a file open for text input (a read-only byte view of it).
int32_t readBytes(FileNumber file, uint8_t* buffer, int32_t count);
void writeBytes(FileNumber file, const uint8_t* buffer, int32_t count);
void seekFile(FileNumber file, int64_t position);
// Cuts a file open for writing at the current position: what lay beyond it is gone, as
// when DOS writes zero bytes. A file written over a longer one ends where its data end.
void truncateFile(FileNumber file);
int64_t filePosition(FileNumber file);
int64_t fileLength(FileNumber file);
// Binary: a read has come up short. Text input: nothing left to read.
bool endOfFile(FileNumber file);

// Text input: a line without its CR LF; a number in free format (separated by commas,
// blanks or line ends). Past the end: 62.
std::string readTextLine(FileNumber file);
double readNumber(FileNumber file);
void writeText(FileNumber file, std::string_view text);

// Whether a file (not a folder) of this name is there now; never raises.
bool fileExists(std::string_view name);
// The first bytes of a user's regular file (up to count), to tell its kind by; empty
// when it cannot be read, and never raises, waits or opens a file number.
std::string fileHead(std::string_view name, size_t count);

// Delete a file. Returns true when it is gone; otherwise the raised error has run.
bool deleteFile(std::string_view name);

// The DOS name of the program's own file in C:\TMP ("C:\TMP\QEL-TMP.$$$") whose write
// raised `code` just now, for the error box to name; empty for any other error. Taken
// once: the next call gives nothing until another such failure.
std::string takeFailedOwnFile(int code);

// The command interpreter; only the listing command "DIR path > file" is known.
void runCommand(std::string_view command);

// The command tail: leading blanks removed, a-z upper-cased.
std::string commandTail();
// The arguments one by one, each as commandTail gives a single one; blank ones left out.
std::vector<std::string> commandArguments();

}  // namespace pc
