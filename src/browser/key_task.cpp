// SPDX-License-Identifier: MIT
#include "browser/key_task.h"

#include <algorithm>
#include <string>

#include "effects/effects_menu.h"
#include "loading/animation.h"
#include "loading/show_picture.h"
#include "platform/platform.h"
#include "saving/save_picture.h"
#include "state/error_handler.h"
#include "base/integer.h"
#include "state/state.h"
#include "base/text.h"
#include "ui/directory_loader.h"
#include "ui/file_list.h"
#include "ui/menus.h"
#include "ui/screen_furniture.h"
#include "saving/output_types.h"

namespace {

// flagText entries are read by number; a number outside the table is error 9.
const std::string& FlagText(int index) {
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(state.flagText.size())) {
        pc::raiseError(pc::DosError::SubscriptOutOfRange);
        return none;
    }
    return state.flagText[static_cast<size_t>(index)];
}

void Line(const std::string& text) {
    pc::print(text);
    pc::newLine();
}

// What the cursor's row holds of a text left of the file list: a long one neither runs
// into the list, which is drawn after it, nor wraps or scrolls the main screen.
std::string ClippedBeforeList(const std::string& text) {
    return text.substr(0, static_cast<size_t>(std::max(kFileListColumn - pc::cursorColumn(), 0)));
}

// Label, then the value from column 29.
void InfoLabel(const std::string& label) {
    pc::print(label);
    while (pc::cursorColumn() < 29) pc::print(" ");
}

void DrawCommands() {
    pc::setColour(pc::TextColour::LightGreen, pc::TextColour::Black);
    Line("");
    Line(" KEY  TASK");
    Line("  D   CHANGE DRIVE");
    Line("  M   FILE MASK    " + FlagText(state.fileMaskOn));
    if (state.selectedType == "F") {
        Line("  <\xC4\xD9 VIEW PICTURE (Until keypress)");
        Line("  E   EFFECTS");
        Line("  S   SAVE PICTURE to BMP,RGB,VXX");
        Line(std::string(39, ' '));
        Line(std::string(39, ' '));
        Line("  DEL DELETE FILE");
    } else {
        Line("  <\xC4\xD9 MOVE INTO NEW DIRECTORY      ");
        for (int i = 0; i < 5; ++i) Line(std::string(60, ' '));
    }
    Line("  ESC QUIT PROGRAM");
}

void DrawInformation() {
    const PictureState& pic = state.picture;
    pc::setColour(pc::TextColour::LightBlue, pc::TextColour::Black);
    Line("  DRIVE:\\PATH\\FILE -:");
    std::string name = state.selectedName;
    if (name.size() < 12) name.resize(12, ' ');
    Line(ClippedBeforeList("  " + state.currentPath + "\\" + name));

    InfoLabel("  INFORMATION ON PICTURE");
    Line(" " + state.pictureName);
    InfoLabel("  SCREEN MODE       ");
    pc::printNumber(pic.screenMode);
    pc::newLine();
    InfoLabel("  SCREEN DIMENSIONS ");
    pc::printNumber(pic.screenWidth);
    pc::print("X");
    pc::printNumber(pic.screenHeight);
    pc::print("X");
    pc::printNumber(pic.screenColours);
    Line("Colours");
    InfoLabel("  PICTURE DIMENSIONS");
    pc::printNumber(Checked16(pic.maxX + 1));
    pc::print("X");
    pc::printNumber(Checked16(pic.maxY + 1));
    pc::print("X");
    pc::printNumber(Checked16(pic.maxColour + 1));
    pc::newLine();
    InfoLabel("  MONO CHROME        ");
    Line(FlagText(pic.monochrome + 4));
    InfoLabel("  NEW PALETTE        ");
    Line(FlagText(pic.newPalette + 4));
}

void DrawStatus() {
    std::string time = pc::timeOfDay();
    int colour = (time.back() - '0') + 1;  // follows the seconds: 1 to 10
    pc::setColour(colour, pc::TextColour::Black);
    pc::print(ClippedBeforeList("  " + state.statusText));
}

std::string SelectedFullName() { return state.currentPath + "\\" + state.selectedName; }

void ViewPicture() {
    state.statusText.clear();
    std::string fullName = SelectedFullName();
    // A picture that could not be read has nothing to look at: straight back to the
    // list, where the status line says why.
    if (ShowOutcome shown = ShowPicture(fullName)) PlayUntilKey(shown);
    pc::restorePalette();
    pc::setScreenMode(pc::ScreenMode::Text);
    pc::setWidth80();
    pc::clearScreen();
    state.pictureName = state.selectedName;
}

void ChangeDirectory() {
    std::string& path = state.currentPath;
    if (state.selectedName == "..") {
        // The last backslash, searched from the next-to-last character back to the first.
        if (path.size() < 2) return;
        size_t slash = path.rfind('\\', path.size() - 2);
        if (slash != std::string::npos && slash > 0) {
            path = path.substr(0, slash);
            LoadDirectory(path);
        }
        return;
    }
    path = path + "\\" + state.selectedName;
    LoadDirectory(path);
}

void DriveMenu() {
    int16_t n = ReadDataMenu(DataMenu::DriveMenu);
    auto& history = state.PathHistory;
    history[2] = history[1];
    history[1] = history[0];
    history[0] = state.currentPath;
    const auto first = static_cast<size_t>(n) + 1;  // below the menu's own items
    for (size_t i = 0; i < 3; ++i) state.menuText[first + i] = " " + history[i];
    n = static_cast<int16_t>(n + 3);
    int16_t choice = ChooseFromMenu(n);
    if (choice > 0) {
        state.currentPath = NormalisePath(TrimLeft(state.menuText[static_cast<size_t>(choice)]));
        LoadDirectory(state.currentPath);
    }
    pc::clearScreen();
}

void NoFileMessage() {
    ShowMessageBox("ERROR", "No file selected", pc::TextColour::Red);
    while (GetKey() == 0) {
    }
}

void Save() {
    int16_t n = ReadOutputTypeMenu(kOutputTypeMenuTexts);
    int16_t choice = ChooseFromMenu(n);
    if (choice == 0) return;
    std::string fullName = SelectedFullName();
    // Asked on the text screen, before the picture takes it over.
    if (!MayWriteOver(OutputFileName(fullName, choice))) {
        state.statusText = "Not saved";
        return;
    }
    ShowOutcome read = ShowPicture(fullName);
    bool shown = !read.failed();
    if (shown) SavePicture(fullName, choice, read);
    pc::setScreenMode(pc::ScreenMode::Text);
    pc::setWidth80();
    if (!shown) return;  // no new file, and the bar stays
    // Listed again for the new file; the status keeps what the save said.
    std::string said = state.statusText;
    LoadDirectory(state.currentPath);
    state.statusText = said;
}

void Effects() {
    std::string name;
    ShowEffectsMenu(name);
    pc::setScreenMode(pc::ScreenMode::Text);
    pc::setWidth80();
    std::string said = state.statusText;
    LoadDirectory(state.currentPath);
    state.statusText = said;
}

void Delete() {
    FileList& list = state.fileList;
    if (!state.selectedName.empty() && state.selectedType == "F") {
        std::string answer = InputBox("CONFIRM: DELETE FILE " + state.selectedName, pc::TextColour::Red);
        if (UpperCase(answer) == "Y") {
            size_t s = FileListSlot(list.highlightRow + list.listOffset);
            try {
                UserFileWork work;
                if (pc::deleteFile(SelectedFullName())) {
                    list.entryName[s] = " - DELETED - ";
                    list.entryType[s] = ' ';
                }
            } catch (const FileFailure& failure) {
                // Gone or out of reach since the listing: the entry stays as it is.
                state.statusText = FileFailureText(state.selectedName, failure.code, "not deleted");
            }
        }
        pc::clearScreen();
        return;
    }
    pc::beep();
    state.statusText = state.selectedType == "D" ? "Can't delete directory" : "Can't delete ";
}

// Returns false when the loop ends.
bool HandleKey(int16_t key) {
    bool file = state.selectedType == "F";
    // The listing's empty line is a file entry with no name when the mask is off: nothing
    // to save or to give an effect, as the name made from it is no file name.
    bool namedFile = file && !state.selectedName.empty();
    switch (key) {
        case KeyCode::Enter:
            if (file) {
                ViewPicture();
            } else if (state.selectedType == "D") {
                ChangeDirectory();
            }
            break;
        case KeyCode::Escape: return false;
        case KeyCode::D: DriveMenu(); break;
        case KeyCode::E:
            if (namedFile) {
                Effects();
            } else {
                NoFileMessage();
            }
            pc::clearScreen();
            break;
        case KeyCode::M:
            state.fileMaskOn ^= 1;
            LoadDirectory(state.currentPath);
            break;
        case KeyCode::S:
            if (namedFile) {
                Save();
            } else {
                NoFileMessage();
            }
            pc::clearScreen();
            break;
        case KeyCode::Del: Delete(); break;
        default: MoveFileList(key); break;
    }
    return true;
}

}  // namespace

void KeyTask() {
    int16_t key = 0;  // read in the previous pass, handled in this one
    pc::clearScreen();
    for (;;) {
        DrawTitleBar();
        DrawCommands();
        DrawInformation();
        DrawStatus();
        pc::setColour(pc::TextColour::Yellow);
        if (!HandleKey(key)) return;
        key = GetKey();
        DrawFileList(state.fileList.listOffset);
        const FileList& list = state.fileList;
        size_t s = FileListSlot(list.highlightRow + list.listOffset);
        state.selectedName = TrimRight(list.entryName[s]);
        state.selectedType = std::string(1, list.entryType[s]);
    }
}
