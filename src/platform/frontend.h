// SPDX-License-Identifier: MIT
// What passes between the emulated PC and the front-end that shows it: the front-end
// hands in keys and takes frames, through the machine it shows (pc/machine.h). Nothing
// here is seen by the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Machine;

// 6-bit components, as the DAC holds them.
struct Rgb6 {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb6&) const = default;
};

// One picture of the screen. Text mode gives cells, graphics modes indexed pixels.
struct Frame {
    int mode = 0;
    bool text = true;
    int width = 80;  // cells or pixels
    int height = 25;
    std::vector<uint8_t> pixels;      // graphics: width * height colour indices
    std::vector<uint8_t> characters;  // text: width * height CP437 codes
    std::vector<uint8_t> attributes;  // text: width * height attribute bytes
    std::array<Rgb6, 256> palette{};  // colour of each index (text: of each text colour 0-15)
    bool blinkEnabled = true;         // text: attribute bit 7 blinks (else bright background)
    int cursorRow = 0;                // 0-based text cell of the cursor
    int cursorColumn = 0;
    bool cursorVisible = false;
    bool operator==(const Frame&) const = default;
};

// The free functions below act on the current machine, for the PC's own parts, the
// program's batch conversion and the tests; a front-end asks the machine it shows.

// Takes the current screen; without its content, all of it but the pixels or cells.
void captureFrame(Frame& frame, bool withContent = true);
// The bits of a pixel in a row of the screen as copyFrameRow gives it: 1, 2, 4 or 8 in
// the graphics modes (the fewest their colours need), 0 in text mode.
int frameRowBits();
// Count pixels of the screen row y from x (a multiple of 8), packed frameRowBits() to a
// pixel, the first in the high bits, the bits past the last 0: the frame's pixels of
// that row packed as a PNG row packs them. False, and nothing written, in text mode or
// off the screen.
bool copyFrameRow(int x, int y, int count, uint8_t* out);
// The characters of the text grid as the program last wrote them (also in graphics
// modes, where glyphs are pixels): textRows() strings of textColumns() CP437 codes.
std::vector<std::string> textGrid();

// An extended key is character 0 with its BIOS scan code.
struct Key {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool operator==(const Key&) const = default;
};
void pushKey(Key key);
bool keyWaiting();
void clearKeys();

// Why the PC asks the front-end for input.
enum class PollKind {
    Busy,      // a poll between working steps: never wait
    Idle,      // the program only waits for a key: may wait a few milliseconds
    Blocking,  // a read that waits until there is a key
};

class Frontend {
public:
    virtual ~Frontend() = default;
    // Deliver pending host input through pushKey and show the screen when it is time.
    // Blocking polls are repeated until a key is waiting.
    virtual void poll(PollKind kind) = 0;
    virtual void beep() = 0;
    // A pause of the program: return after about this long or at a key.
    virtual void pause(double seconds) = 0;
    // The wall clock as local time counted like UTC: seconds since 1970-01-01 00:00:00
    // local, so that gmtime of it gives the local date and time of day.
    virtual double localSeconds() = 0;
    // The program has ended with this status; the last screen should stay visible.
    virtual void finish(int status) = 0;
    // False where nothing ever shows the screen (the machine's files are its only
    // result): drawing that only a watcher would see may then be left out.
    virtual bool screenSeen() const { return true; }

protected:
    // The machine this front-end shows: the last one that took it (Machine::setFrontend).
    Machine& machine() const { return *machine_; }

private:
    friend class Machine;
    Machine* machine_ = nullptr;
};

// The current machine's front-end. Until another is set, a quiet one: no keys (a
// blocking read, or a long run of idle polls, with no key waiting ends the program with
// status 3), a clock that starts at 2026-12-22 09:40:00 and moves only by pauses, beeps
// that make no sound.
Frontend& frontend();
void setFrontend(Frontend* frontend);

// Shows the current machine on a front-end until the scope ends; then that machine has
// the front-end it had before again.
class FrontendScope {
public:
    explicit FrontendScope(Frontend& frontend);
    ~FrontendScope();
    FrontendScope(const FrontendScope&) = delete;
    FrontendScope& operator=(const FrontendScope&) = delete;

private:
    Machine* machine_;
    Frontend* previous_;
};

// File reads mark the end of idleness: a key poll is idle only when no file was
// read since the previous one.
void noteFileRead();
bool fileReadSincePoll();  // and clears the mark

// The quiet front-end, also the base of the headless one.
class QuietFrontend : public Frontend {
public:
    void poll(PollKind kind) override;
    void beep() override {}
    void pause(double seconds) override { clock_ += seconds; }
    double localSeconds() override { return clock_; }
    void finish(int) override {}
    void setClock(double localSeconds) { clock_ = localSeconds; }

protected:
    double clock_ = 1797932400.0;  // 2026-12-22 09:40:00

private:
    int emptyIdlePolls_ = 0;
};

}  // namespace pc
