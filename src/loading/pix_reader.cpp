// SPDX-License-Identifier: MIT
#include "loading/pix_reader.h"

void ReadPixPicture(const std::string& fileName) { (void)fileName; }
