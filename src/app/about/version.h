// SPDX-License-Identifier: MIT
// What qel --version prints: the version, the licence, and the libraries built in.
#pragma once

#include <string>

namespace about {

std::string versionText();

}  // namespace about
