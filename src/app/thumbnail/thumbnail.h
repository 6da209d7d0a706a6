// SPDX-License-Identifier: MIT
// qel --thumbnail SIZE INPUT OUTPUT.png: the picture as shown, in the proportions of a
// 4:3 monitor, no larger than SIZE on its long side, for file managers. No screen, no
// waiting: a picture that asks for a key gets it at once.
#pragma once

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/frontends/common/screenshot.h"

namespace thumbnail {

// Nothing of the screen applies to a thumbnail: no other option goes with it but the
// palette of pictures without one, the type to read it as and the page of a picture of
// pages.
inline constexpr pc::KnownOption kOptions[] = {
    {"thumbnail", 0, true, false}, {"palette", 0, true, false}, {"type", 0, true, false}, {"page", 0, true, false}};

// Runs the thumbnail its command line asks for; the exit status: 0 with the PNG
// written, 1 when the picture gives none (no file is left), 2 for a bad command line.
int runThumbnail(const std::vector<pc::CommandLineItem>& items);

// The image shrunk, its proportions kept, so that neither side exceeds size (never
// enlarged): each output pixel the mean of the pixels it covers.
pc::RgbImage shrinkToFit(const pc::RgbImage& image, int size);
// The same into a box of width x height: the side that meets its edge first sets the
// factor (a square box is shrinkToFit's).
pc::RgbImage shrinkToBox(const pc::RgbImage& image, int width, int height);

// A file of a type with a mark of its own (the FDh of screen images, 0Ah of PCX, "BM")
// that lacks it: the readers would show any bytes under their extensions, a letter named
// CAT.PCX as a black square; one that is plainly another type's is that type's, unless
// the type was given (--type: its extension, ".PCX"). notAFile is set for a name that
// is no regular file.
bool lacksItsMark(const std::string& path, const std::string& given, bool& notAFile);

// An 8-bit RGB PNG read back; false when it cannot be.
bool readRgbPng(const std::string& path, pc::RgbImage& image);

// A private folder for a picture rendered to shown.png, removed by a signal too.
struct WorkFolder {
    std::string path;  // empty when it could not be made
    int slot = -1;
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
};

// Readies this process for converting into the folder: an error text, empty when ready
// (batch::finishConverter ends it).
std::string readyToConvert(const WorkFolder& work);

}  // namespace thumbnail
