// SPDX-License-Identifier: MIT
// The pieces the text screens are built from: title bar with clock, framed box,
// message box, one-line question, and the key reader every loop polls.
#pragma once

#include <cstdint>
#include <string>

void DrawTitleBar();
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t frameColour,
             int16_t background);
void ShowMessageBox(const std::string& title, const std::string& message, int16_t background);
std::string InputBox(const std::string& prompt, int16_t background);
// 0 when no key waits, the character code, or minus the scan code of an extended key;
// letters upper-cased.
int16_t GetKey();

// Asks on the status line (row 21, left of the file list) and returns the line typed.
std::string AskOnStatusLine(const std::string& question);
// True when there is no file of this name, or when the user answers Y to
// "<NAME> exists - write over it (Y/N)?" on the status line.
bool MayWriteOver(const std::string& name);

// The codes of GetKey that the program handles.
namespace KeyCode {
constexpr int16_t Backspace = 8;
constexpr int16_t Enter = 13;
constexpr int16_t Escape = 27;
constexpr int16_t D = 68;
constexpr int16_t E = 69;
constexpr int16_t M = 77;
constexpr int16_t S = 83;
constexpr int16_t Home = -71;
constexpr int16_t Up = -72;
constexpr int16_t PgUp = -73;
constexpr int16_t Left = -75;
constexpr int16_t Right = -77;
constexpr int16_t End = -79;
constexpr int16_t Down = -80;
constexpr int16_t Del = -83;
}  // namespace KeyCode
