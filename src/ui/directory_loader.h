// SPDX-License-Identifier: MIT
// Filling the file list from a directory listing, and the two path helpers.
#pragma once

#include <string>

// Lists directory p into the file list. An empty p is replaced by the listed path.
void LoadDirectory(std::string& p);
// The reading half of LoadDirectory: fills the file list from the listing file already
// written (a DOS name), and an empty p from the listing's own path.
void ReadDirectoryListing(const std::string& listing, std::string& p);
std::string NormalisePath(const std::string& p);
std::string DirectoryPart(const std::string& p);
