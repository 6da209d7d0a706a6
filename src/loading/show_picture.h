// SPDX-License-Identifier: MIT
// Putting a picture file on the screen: the choice of reader by extension.
#pragma once

#include <string>

#include "loading/reader_outcome.h"

// Shows the picture in its screen mode and describes it in state.picture. Never waits.
// An error that the file's content or its disk raises while it is read ends the picture,
// not the program: the outcome is then Failed, its message names the file and says what
// was wrong, and state.picture describes no picture (the screen is as the reader left
// it). statusText takes the outcome's message, where it has one.
ShowOutcome ShowPicture(const std::string& fileName);

// What a picture that was not shown is said to be where the file must be named (standard
// error, the batch's report): "JUNK.BMP: not a BMP file", "CAT.PCX: cannot be read
// (file not found)". The status line keeps the reader's own words.
std::string NotShownText(const std::string& fileName, const ShowOutcome& outcome);
