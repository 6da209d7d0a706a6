// SPDX-License-Identifier: MIT
// The keyboard buffer and the three ways the program reads it.
#include <algorithm>
#include <deque>

#include "platform/frontend.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/text_output.h"
#include "platform/platform.h"

namespace pc {
namespace {

// Far more than the BIOS buffer's 15 keys, but bounded against a flood of input.
constexpr size_t kQueueLimit = 4096;

enum Scan : uint8_t { Home = 71, Left = 75, Right = 77, End = 79, Del = 83 };
enum Character : uint8_t { Backspace = 8, Enter = 13, Escape = 27 };

Key takeKey() {
    std::deque<Key>& queue = machineState().keyboard.queue;
    Key key = queue.front();
    queue.pop_front();
    return key;
}

Key waitKey() {
    std::deque<Key>& queue = machineState().keyboard.queue;
    while (queue.empty()) frontend().poll(PollKind::Blocking);
    return takeKey();
}

// The line being edited, drawn from its first cell in reading order: a cell number
// counts columns across rows, so the text wraps as printing does.
struct LineEditor {
    std::string text;
    size_t position = 0;  // insertion point
    size_t shown = 0;     // characters drawn last time, to blank out a shorter tail
    int start = 0;        // cell number of the first character; negative once scrolled off

    int columns() const { return textColumns(); }
    int cells() const { return textColumns() * textRows(); }

    void draw() {
        // The cursor after the text must be on the screen, as after printing it.
        while (start + static_cast<long>(text.size()) >= cells()) {
            scrollText();
            start -= columns();
        }
        size_t count = std::max(text.size(), shown);
        for (size_t i = 0; i < count; ++i) {
            long cell = start + static_cast<long>(i);
            if (cell < 0 || cell >= cells()) continue;
            uint8_t c = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
            writeCell(static_cast<int>(cell / columns()) + 1, static_cast<int>(cell % columns()) + 1, c);
        }
        shown = text.size();
        placeCursor(position);
    }

    void placeCursor(size_t at) {
        TextCursor& cursor = machineState().cursor;
        long cell = std::max(0L, start + static_cast<long>(at));
        cursor.row = static_cast<int>(cell / columns()) + 1;
        cursor.column = static_cast<int>(cell % columns()) + 1;
        cursor.wrapped = false;
    }

    // Returns true at Enter.
    bool apply(Key key) {
        if (key.character == 0) {
            switch (key.scan) {
                case Left: position -= position > 0; break;
                case Right: position += position < text.size(); break;
                case Home: position = 0; break;
                case End: position = text.size(); break;
                case Del:
                    if (position < text.size()) text.erase(position, 1);
                    break;
                default: break;
            }
            return false;
        }
        switch (key.character) {
            case Enter: return true;
            case Backspace:
                if (position > 0) text.erase(--position, 1);
                break;
            case Escape:
                text.clear();
                position = 0;
                break;
            default:
                if (key.character >= 32) text.insert(position++, 1, static_cast<char>(key.character));
                break;
        }
        return false;
    }
};

}  // namespace

void Machine::pushKey(Key key) {
    std::deque<Key>& queue = state_->keyboard.queue;
    if (queue.size() < kQueueLimit) queue.push_back(key);
}

bool Machine::keyWaiting() const { return !state_->keyboard.queue.empty(); }

void pushKey(Key key) { currentMachine().pushKey(key); }

bool keyWaiting() { return currentMachine().keyWaiting(); }

void clearKeys() { machineState().keyboard.queue.clear(); }

std::string inkey() {
    std::deque<Key>& queue = machineState().keyboard.queue;
    frontend().poll(fileReadSincePoll() ? PollKind::Busy : PollKind::Idle);
    if (queue.empty()) return {};
    Key key = takeKey();
    if (key.character != 0) return std::string(1, static_cast<char>(key.character));
    return std::string{'\0', static_cast<char>(key.scan)};
}

std::string inkeyWhileWorking() {
    noteFileRead();  // busy, as a poll between file reads is
    return inkey();
}

std::string peekKeyWhileWorking() {
    std::deque<Key>& queue = machineState().keyboard.queue;
    noteFileRead();
    frontend().poll(PollKind::Busy);
    if (queue.empty()) return {};
    const Key& key = queue.front();
    if (key.character != 0) return std::string(1, static_cast<char>(key.character));
    return std::string{'\0', static_cast<char>(key.scan)};
}

char waitCharacter() {
    int& keptScan = machineState().keyboard.keptScan;
    if (keptScan >= 0) {
        char scan = static_cast<char>(keptScan);
        keptScan = -1;
        return scan;
    }
    Key key = waitKey();
    if (key.character == 0) keptScan = key.scan;
    return static_cast<char>(key.character);
}

bool lineInputActive() { return machineState().keyboard.readingLine; }

std::string readLine() {
    MachineState& machine = machineState();
    TextCursor& cursor = machine.cursor;
    struct Showing {
        bool& readingLine;
        explicit Showing(bool& flag) : readingLine(flag) { readingLine = true; }
        ~Showing() { readingLine = false; }
    } showing{machine.keyboard.readingLine};
    LineEditor editor;
    editor.start = (cursor.row - 1) * editor.columns() + cursor.column - 1;
    for (;;) {
        Key key = waitKey();
        if (editor.apply(key)) break;
        editor.draw();
    }
    // Enter leaves the cursor at the start of the next row, as a line end does.
    editor.placeCursor(editor.text.size());
    cursor.wrapped = !editor.text.empty() && cursor.column == 1;
    newLine();
    return editor.text;
}

}  // namespace pc
