// SPDX-License-Identifier: MIT
#include "ui/screen_furniture.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "state/state.h"
#include "base/text.h"
#include "ui/box_layout.h"
#include "ui/file_list.h"

namespace {

constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';

constexpr int kClockColumn = 70;

// Writes text at (row, column), cut to columns first..last; the cursor then goes on
// from where the text ended. Nothing is written when the row is off the screen.
void PrintClipped(int row, int column, const std::string& text, int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, pc::textColumns());
    if (row < 1 || row > pc::textRows()) return;
    int start = std::max(column, first);
    if (start > last) return;
    size_t skip = static_cast<size_t>(start - column);
    pc::locate(row, start);
    if (skip < text.size()) pc::print(text.substr(skip, static_cast<size_t>(last - start + 1)));
}

// The box's own lines: a corner, a run of one character, another corner.
std::string FrameLine(char left, char fill, char right, int inside) {
    std::string line(1, left);
    if (inside > 0) line.append(static_cast<size_t>(inside), fill);
    line += right;
    return line;
}

}  // namespace

BoxGeometry CentredBox(int halfWidth) {
    // The layout is drawn for 80 columns; narrower screens get it centred on theirs.
    int shift = (80 - pc::textColumns()) / 2;
    BoxGeometry box;
    box.left = 38 - halfWidth - shift;
    box.right = 42 + halfWidth - shift;
    box.textColumn = 40 - halfWidth - shift;
    box.left = std::max(box.left, 1);
    box.right = std::min(box.right, pc::textColumns());
    return box;
}

void PrintInBox(const BoxGeometry& box, int row, int column, const std::string& text) {
    PrintClipped(row, column, text, box.left + 1, box.right - 1);
}

void DrawTitleBar() {
    std::string& title = state.titleLine;
    title.resize(80, ' ');
    title.replace(kClockColumn - 1, 8, pc::timeOfDay().substr(0, 8));
    title.resize(80, ' ');
    pc::locate(1, 1);
    pc::setColour(pc::TextColour::Black, pc::TextColour::LightCyan);
    pc::print(title);
    pc::newLine();
}

void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t frameColour, int16_t background) {
    int inside = x2 - x1 - 1;
    std::string top = FrameLine(kTopLeft, kHorizontal, kTopRight, inside);
    std::string middle = FrameLine(kVertical, ' ', kVertical, inside);
    std::string bottom = FrameLine(kBottomLeft, kHorizontal, kBottomRight, inside);
    int columns = pc::textColumns();

    pc::setColour(frameColour, background);
    PrintClipped(y1, x1, top, 1, columns);
    if (y1 >= 1 && y1 <= pc::textRows()) pc::newLine();
    for (int row = y1 + 1; row <= y2 - 1; ++row) PrintClipped(row, x1, middle, 1, columns);
    PrintClipped(y2, x1, bottom, 1, columns);
    pc::setColour(pc::TextColour::White, pc::TextColour::Black);
}

void ShowMessageBox(const std::string& title, const std::string& message, int16_t background) {
    int half = static_cast<int>(std::max(title.size() / 2, message.size() / 2));
    BoxGeometry box = CentredBox(half);
    DrawBox(static_cast<int16_t>(box.left), 9, static_cast<int16_t>(box.right), 12, pc::TextColour::Black, background);
    pc::setColour(pc::TextColour::Black, background);
    PrintInBox(box, 10, box.textColumn, title);
    pc::newLine();
    PrintInBox(box, 11, box.textColumn, message);
    pc::newLine();
    pc::setColour(pc::TextColour::White, pc::TextColour::Black);
}

std::string InputBox(const std::string& prompt, int16_t background) {
    int half = static_cast<int>(prompt.size() / 2);
    BoxGeometry box = CentredBox(half);
    DrawBox(static_cast<int16_t>(box.left), 9, static_cast<int16_t>(box.right), 12, pc::TextColour::White, background);
    pc::setColour(pc::TextColour::White, background);
    PrintInBox(box, 10, box.textColumn, prompt);
    pc::newLine();
    pc::locate(11, std::clamp(box.textColumn, box.left + 1, std::max(box.left + 1, box.right - 1)));
    std::string line = pc::readLine();
    pc::setColour(pc::TextColour::White, pc::TextColour::Black);
    return line;
}

std::string AskOnStatusLine(const std::string& question) {
    constexpr int kStatusRow = 21;
    const int width = kFileListColumn - 1;
    // The row may still hold the end of a longer status text.
    pc::setColour(pc::TextColour::White, pc::TextColour::Black);
    pc::locate(kStatusRow, 1);
    pc::print(std::string(static_cast<size_t>(width), ' '));
    pc::locate(kStatusRow, 1);
    pc::print("  ");
    // White on red, as the question before a deletion.
    pc::setColour(pc::TextColour::White, pc::TextColour::Red);
    pc::print(question.substr(0, static_cast<size_t>(std::max(width - 3 - 1, 0))) + " ");
    std::string answer = pc::readLine();
    pc::setColour(pc::TextColour::White, pc::TextColour::Black);
    return answer;
}

bool MayWriteOver(const std::string& name) {
    if (!pc::fileExists(name)) return true;
    // The name as the file list shows it: the file is always in the listed folder, and
    // the short name leaves room on the line for the answer.
    size_t cut = name.find_last_of("\\:");
    std::string shown = cut == std::string::npos ? name : name.substr(cut + 1);
    return UpperCase(AskOnStatusLine(shown + " exists - write over it (Y/N)?")) == "Y";
}

int16_t GetKey() {
    // Both characters of an extended key are upper-cased: scan codes 97-122 alias letters.
    std::string key = UpperCase(pc::inkey());
    if (key.size() == 1) return static_cast<unsigned char>(key[0]);
    if (key.size() == 2) return static_cast<int16_t>(-static_cast<unsigned char>(key[1]));
    return 0;
}
