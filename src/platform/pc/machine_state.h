// SPDX-License-Identifier: MIT
// What one emulated PC holds, block by block, kept together so that a machine is made
// and thrown away whole (platform/machine.h). Each block's file reaches its own part
// through machineState(), the state of the calling thread's current machine.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "platform/dos/dos_state.h"
#include "platform/frontend.h"
#include "platform/pc/mode_table.h"
#include "platform/pc/video_memory.h"

namespace pc {

using Palette = std::array<Rgb6, 256>;

struct TextCursor {
    int row = 1;  // 1-based
    int column = 1;
    bool wrapped = false;  // the last character filled a row's last column
    int foreground = 7;
    int background = 0;
    bool blinkEnabled = true;  // attribute bit 7 blinks; off: bright background
};

// The characters printed in a graphics mode, cell by cell (text mode reads its memory).
struct TextGrid {
    std::array<uint8_t, kMaxTextColumns * kMaxTextRows> cells{};
    constexpr TextGrid() { cells.fill(' '); }
};

// The logical coordinate window, y axis pointing up.
struct Window {
    bool on = false;
    double left = 0, bottom = 0, right = 1, top = 1;
};

// The screen places of one axis's logical coordinates, each worked out once per window:
// a picture drawn point by point through the window asks for the same few hundred
// coordinates hundreds of times, and a division in double for each is most of its cost.
// Coordinates beyond the table are worked out every time.
class AxisPlaces {
public:
    void forget() { known_.fill(false); }
    int at(int v, int (*mapped)(int)) {
        unsigned index = static_cast<unsigned>(v) - static_cast<unsigned>(kFirst);
        if (index >= kCount) return mapped(v);
        if (!known_[index]) {
            places_[index] = mapped(v);
            known_[index] = true;
        }
        return places_[index];
    }

private:
    static constexpr int kFirst = -2048, kCount = 8192;
    std::array<int, kCount> places_;  // read only where known_ says so
    std::array<bool, kCount> known_{};
};

struct KeyboardState {
    std::deque<Key> queue;
    int keptScan = -1;         // scan code of the extended key whose NUL waitCharacter gave
    bool readingLine = false;  // readLine is waiting for the line
};

struct FrontendLink {
    QuietFrontend quiet;
    Frontend* current = nullptr;
    bool fileRead = false;
};

// Made only in zeroed storage, which the video memory counts on: the process's own in
// static storage, the others through the zeroing allocation below (fresh pages of the
// system's, for a state this large, that the kernel maps only when they are used).
struct MachineState {
    static void* operator new(size_t size);
    static void operator delete(void* state) noexcept;

    ModeInfo mode = kModes[0];  // the mode in force
    VideoMemory video;
    Palette shownPalette{};  // the colours now shown; entries past the mode's colours stay black
    TextCursor cursor;
    TextGrid grid;
    Window window;
    AxisPlaces placesX, placesY;
    KeyboardState keyboard;
    uint64_t random = 0x5EED'0000'2026'1222ULL;  // the generator's counter: the same start every run
    FrontendLink link;
    dos::DosState dos;
};

// The current machine's state: a thread's innermost MachineScope, else the process's own,
// which is there before main starts.
extern constinit thread_local MachineState* scopedState;
extern MachineState processMachineState;
inline MachineState& machineState() {
    MachineState* state = scopedState;
    return state != nullptr ? *state : processMachineState;
}

// The mode in force.
inline const ModeInfo& mode() { return machineState().mode; }
inline bool textMode() { return mode().layout == Layout::Text; }
inline int highestColour() { return mode().colours - 1; }

// The text cursor shows only while a line is typed, as the BIOS programs of the day
// kept it hidden while they drew.
bool lineInputActive();

}  // namespace pc
