// SPDX-License-Identifier: MIT
#include "saving/bmp_writer.h"

#include "saving/save_picture.h"

void WriteBmpPicture(std::string& name) { ApplyOutputExtension(name, ".BMP"); }
