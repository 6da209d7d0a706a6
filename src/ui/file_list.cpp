// SPDX-License-Identifier: MIT
#include "ui/file_list.h"

#include <string>

#include "platform/platform.h"
#include "state/state.h"
#include "ui/key_codes.h"

namespace {

constexpr int kVisibleRows = 20;
constexpr int kPanelColumn = kFileListColumn;

}  // namespace

// AND on two's complement wraps negative positions too, and leaves no sign.
size_t FileListSlot(int position) { return static_cast<size_t>(position & state.fileList.slotMask & (kFileSlots - 1)); }

void DrawFileList(int16_t offset) {
    const FileList& list = state.fileList;
    pc::locate(3, kPanelColumn);
    pc::setColour(pc::TextColour::LightBlue, pc::TextColour::Black);
    pc::print(" FILE LIST");
    pc::newLine();
    for (int i = 0; i < kVisibleRows; ++i) {
        size_t s = FileListSlot(offset + i);
        pc::locate(i + 4, kPanelColumn);
        int colour = list.entryType[s] == 'D' ? pc::TextColour::Yellow : pc::TextColour::LightRed;
        if (i == list.highlightRow) {
            pc::setColour(pc::TextColour::Black, colour);
        } else {
            pc::setColour(colour, pc::TextColour::Black);
        }
        std::string name = list.entryName[s];
        name.resize(kEntryNameLength, ' ');
        pc::print(" " + name + " ");
    }
}

bool MoveFileList(int16_t keyCode) {
    FileList& list = state.fileList;
    int offset = list.listOffset;
    switch (keyCode) {
        case KeyCode::Home: offset = -list.highlightRow; break;
        case KeyCode::End: offset = list.lastIndex - list.highlightRow; break;
        case KeyCode::Down: offset += 1; break;
        case KeyCode::Up: offset -= 1; break;
        default: return false;
    }
    // Kept inside 0..slotMask, so that holding a cursor key never runs it out of range;
    // the slots it selects are the same.
    list.listOffset = static_cast<int16_t>(FileListSlot(offset));
    return true;
}
