// SPDX-License-Identifier: MIT
#include "loading/bld_reader.h"

void ReadBldPicture(const std::string& fileName) { (void)fileName; }
