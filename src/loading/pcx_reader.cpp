// SPDX-License-Identifier: MIT
#include "loading/pcx_reader.h"

void ReadPcxPicture(const std::string& fileName) { (void)fileName; }
