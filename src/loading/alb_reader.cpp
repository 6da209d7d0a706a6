// SPDX-License-Identifier: MIT
#include "loading/alb_reader.h"

void ReadAlbPicture(const std::string& fileName) { (void)fileName; }
