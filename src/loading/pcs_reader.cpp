// SPDX-License-Identifier: MIT
#include "loading/pcs_reader.h"

void ReadPcsPicture(const std::string& fileName) { (void)fileName; }
