// SPDX-License-Identifier: MIT
#include "saving/vga_converters.h"

void ConvertToMode11(const std::string& pixelFile, int16_t sourceMode) { (void)pixelFile; (void)sourceMode; }
void ConvertToMode13(const std::string& pixelFile, int16_t sourceMode) { (void)pixelFile; (void)sourceMode; }
