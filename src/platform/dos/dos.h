// SPDX-License-Identifier: MIT
// Setting up DOS on Linux, for main and the front-ends. The program itself sees only the
// file services of platform.h.
//
// Drives A: to Z: are host directories or absent. Until told otherwise, C: is the host
// root with the host's current directory as its current directory, C: is the current
// drive, and every other drive is absent (an empty floppy drive: opening a file there
// raises 71).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Mounts drive letter (a-z or A-Z) on a host directory; its current directory is its
// root. False, and nothing changed, when the letter is no drive letter or the directory
// does not exist.
bool mountDrive(char letter, const std::string& hostDir);

// The host folder that holds the program's own temporary files (QEL-TMP.$$$, QEL-VPX.$$$
// and QEL-VEC.$$$ in C:\TMP). Without one, a private folder of the user's is made:
// $XDG_RUNTIME_DIR/qel, else ~/.cache/qel. A named folder that does not exist counts as a
// missing C:\TMP; one that is not private is refused (see temporaryFolderProblem).
void setTempFolder(const std::string& hostDir);
// The same, for a folder not made until a file is first written in it, which `make`
// does (returning its path each time it is called, or empty when it cannot be made): a
// run that writes no temporary file then never makes one.
void setTempFolderMaker(std::string (*make)());

// Why the temporary folder may not be used, as one line; empty when it may. It must be a
// folder of the user's, not a link, with mode 0700, in folders no other user can change.
std::string temporaryFolderProblem();

// The command tail the program reads through commandTail().
void setCommandTail(std::string tail);
// The arguments one by one, as DOS names (each as dosCommandTail gives it alone).
void setCommandArguments(std::vector<std::string> names);

// The DOS command tail for the host's arguments: joined by blanks; an argument that is a
// host path (it contains "/" or names an existing file or directory relative to the
// current directory) becomes its DOS name, with a final backslash for a directory; an
// argument in DOS form (with "\" or a drive letter) passes unchanged.
std::string dosCommandTail(const std::vector<std::string>& args);

// One argument as dosCommandTail gives it, but a path in the current directory or below
// it relative to that directory (".\PICS\CAT.PCX"): the folders above it need no DOS
// names, and naming one such as /tmp/tmp.Xy12 means reading all of /tmp.
std::string dosPathFromHere(const std::string& arg);

// The host path a DOS name resolves to (the path a new file would get when it does not
// exist yet); empty when it cannot resolve (bad name, absent drive, missing directory, a
// name whose file is gone while a host file of that name shows under another).
std::string hostPath(std::string_view dosPath);

// While set, the file the program writes under the DOS name `dosPath` is written at the
// host path `hostPath` instead of where that DOS name leads (no file of the DOS name is
// looked for, made or named): the batch names a result after its source's host name,
// which a DOS name cannot hold, while the program saves under the DOS name it knows.
// An empty `dosPath` ends it. Of the current machine.
void writeUnderHostName(std::string_view dosPath, std::string hostPath);

// What the program works on, for a front-end's window title: the DOS name of the file
// it last opened to read (its own temporary files left out), and the argument of the
// last listing it asked for; empty until then.
std::string lastFileRead();
std::string lastListing();

}  // namespace pc
