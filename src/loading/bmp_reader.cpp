// SPDX-License-Identifier: MIT
#include "loading/bmp_reader.h"

void ReadBmpPicture(const std::string& fileName) { (void)fileName; }
