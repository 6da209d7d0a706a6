// SPDX-License-Identifier: MIT
#include "loading/vid_reader.h"

void ReadVidPicture(const std::string& fileName) { (void)fileName; }
