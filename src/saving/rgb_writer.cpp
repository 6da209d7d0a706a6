// SPDX-License-Identifier: MIT
#include "saving/rgb_writer.h"

#include "saving/save_picture.h"

void WriteRgbPicture(std::string& name) { ApplyOutputExtension(name, ".RGB"); }
