// SPDX-License-Identifier: MIT
#include "browser/startup.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "loading/animation.h"
#include "loading/picture_types.h"
#include "loading/show_picture.h"
#include "platform/platform.h"
#include "browser/error_handler.h"
#include "state/error_handler.h"
#include "browser/key_task.h"
#include "state/state.h"
#include "ui/directory_loader.h"
#include "ui/screen_furniture.h"

namespace {

// The title fills columns 1 to 65; 66 to 80 stay blank (the clock goes into 70 to 77).
constexpr char kTitle[] = " QEL - PICTURE BROWSER, VIEWER AND CONVERTER";
constexpr char kVersion[] = "Ver 1.00";
constexpr size_t kTitleWidth = 65;

// The colour map as it is stored: rows of an index and the default-palette entry for the
// colour of that 6-bit code (bits 0-1 red, 2-3 green, 4-5 blue).
struct MapRow {
    int index;
    int value;
};
constexpr MapRow kEgaToVgaRows[64] = {
    {0, 0},    {1, 184},  {2, 112},  {3, 40},   {4, 192},  {5, 188},  {6, 114},  {7, 41},   {8, 119},  {9, 117},
    {10, 116}, {11, 42},  {12, 48},  {13, 47},  {14, 46},  {15, 44},  {16, 176}, {17, 180}, {18, 109}, {19, 39},
    {20, 196}, {21, 21},  {22, 137}, {23, 12},  {24, 146}, {25, 168}, {26, 140}, {27, 42},  {28, 49},  {29, 49},
    {30, 46},  {31, 14},  {32, 104}, {33, 106}, {34, 108}, {35, 38},  {36, 126}, {37, 151}, {38, 132}, {39, 12},
    {40, 124}, {41, 172}, {42, 24},  {43, 64},  {44, 50},  {45, 50},  {46, 72},  {47, 68},  {48, 32},  {49, 33},
    {50, 34},  {51, 36},  {52, 55},  {53, 55},  {54, 9},   {55, 13},  {56, 54},  {57, 54},  {58, 56},  {59, 60},
    {60, 52},  {61, 52},  {62, 11},  {63, 31},
};

std::string TitleText() {
    std::string title = kTitle;
    title += std::string(kTitleWidth - title.size() - sizeof(kVersion) + 1, ' ');
    title += kVersion;
    title.resize(80, ' ');
    return title;
}

void ShowTitleInTextMode() {
    pc::setScreenMode(pc::ScreenMode::Text);
    pc::setWidth80();
    pc::print(state.titleLine);
    pc::newLine();
}

// A picture the reader refused, or one an error ended, was not shown; a warning's
// picture was, as far as its file allowed.
bool Unshown(const ShowOutcome& shown) { return shown.failed() || shown.how == Shown::Refused; }

// Ends the run with status 1 when pictures it was given were not shown: one line on
// standard error for each, naming the file and why, a name's control characters
// escaped.
void EndIfUnshown(const std::vector<std::string>& failures) {
    if (failures.empty()) return;
    std::string lines;
    for (size_t i = 0; i + 1 < failures.size(); ++i) lines += EscapeControls(failures[i]) + "\nqel: ";
    pc::endProgram(1, lines + EscapeControls(failures.back()));
}

// Several names, each shown as a single one is; a folder among them is browsed, and
// leaving its browser goes on to the next name. A picture that cannot be shown says
// why on the text screen and waits like a picture, so that the run goes on past it.
void ViewInTurn(const std::vector<std::string>& names) {
    std::vector<std::string> failures;
    size_t i = 0;
    while (i < names.size()) {
        const std::string& name = names[i];
        if (name.back() == '\\') {
            // The browser draws on the text screen, which a picture before it has left.
            pc::setScreenMode(pc::ScreenMode::Text);
            pc::setWidth80();
            state.currentPath = name.substr(0, name.size() - 1);
            std::string path = state.currentPath;
            LoadDirectory(path);
            KeyTask();
            ++i;
            continue;
        }
        ShowOutcome shown = ShowPicture(name);
        if (Unshown(shown)) failures.push_back(NotShownText(name, shown));
        if (shown.failed()) {
            ShowTitleInTextMode();
            pc::print(*shown.message);
            pc::newLine();
        }
        int16_t key = PlayUntilKey(shown);
        if (key == KeyCode::Escape) break;
        if (key == KeyCode::Backspace || key == KeyCode::PgUp) {
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
    ShowTitleInTextMode();
    // Any picture that could not be shown makes the run a failed one, as for one picture,
    // and each is named.
    EndIfUnshown(failures);
}

}  // namespace

void InitialiseState() {
    state.titleLine = TitleText();
    // The first number of each row is only the row's label; the position decides.
    for (size_t i = 0; i < 64; ++i) state.EgaToVgaMap[i] = static_cast<int16_t>(kEgaToVgaRows[i].value);

    state.fileList.highlightRow = 9;
    state.fileList.listOffset = 0;
    state.drawScale = 1;
    state.picture.autoScale = 0;
    state.pictureName = "???";
    state.picture.maxX = -1;
    state.picture.maxY = -1;
    state.picture.maxColour = -1;
    state.flagText = {"OFF", "ON ", "NO ", "YES", " X ", " \xFB ", "", "", "", ""};
    state.fileMaskOn = 1;
    state.fileMask = MaskedExtensions();
}

void ProgramMain() {
    pc::setErrorHandler(HandleError);
    InitialiseState();
    std::string commandLine = pc::commandTail();

    if (std::vector<std::string> names = pc::commandArguments(); names.size() > 1) {
        ViewInTurn(names);
    } else if (commandLine.empty()) {
        pc::print("Loading local directory");
        pc::newLine();
        LoadDirectory(state.currentPath);
        KeyTask();
    } else if (commandLine.back() == '\\') {
        state.currentPath = commandLine.substr(0, commandLine.size() - 1);
        std::string path = state.currentPath;  // what LoadDirectory fills in stays its own
        LoadDirectory(path);
        KeyTask();
    } else {
        ShowOutcome shown = ShowPicture(commandLine);
        if (!shown.failed()) PlayUntilKey(shown);
        ShowTitleInTextMode();
        if (shown.failed()) {
            pc::print(*shown.message);
            pc::newLine();
        }
        // The one picture asked for could not be shown: a failed run, said on the screen
        // and to the caller.
        if (Unshown(shown)) EndIfUnshown({NotShownText(commandLine, shown)});
    }
}
