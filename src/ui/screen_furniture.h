// SPDX-License-Identifier: MIT
// The pieces the text screens are built from: title bar with clock, framed box,
// message box, one-line question, and the key reader every loop polls.
#pragma once

#include <cstdint>
#include <string>

#include "ui/key_codes.h"

void DrawTitleBar();
void DrawBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t frameColour, int16_t background);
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
