// SPDX-License-Identifier: MIT
// The sheet key of the window and the terminal (Shift+F12, which the program never
// reads): a contact sheet of the folder the program lists, made on the host by another
// run of qel beside the program's, so that the emulated PC goes on meanwhile. It is
// saved beside that folder, in the folder that holds it (a drive's root holds its own),
// named as the screenshot key names its shots.
#pragma once

#include <string>
#include <vector>

namespace pc {

// How the host entry makes a sheet: the program and its arguments for the sheet of the
// folder, written at `sheet` (host paths both). The platform never names the program.
using SheetCommand = std::vector<std::string> (*)(const std::string& folder, const std::string& sheet);
void setSheetCommand(SheetCommand command);

// The key's front-end side: starts the sheet of the folder of the last listing, taken
// at this local time (Frontend::localSeconds); the notice to show.
std::string startFolderSheet(double localSeconds);
// Once the sheet started last has been made, or has failed, its notice; empty before
// that, and after it has been told.
std::string finishedFolderSheet();

// Where the sheet of the folder of a listing ("C:\PICS\OLD\*.*") goes, in DOS names: the
// folder and the one that holds it ("C:\PICS\OLD" and "C:\PICS"; "C:\" and "C:\" for a
// root). False when the listing names no folder.
bool sheetFolders(const std::string& listing, std::string& folder, std::string& holder);

}  // namespace pc
