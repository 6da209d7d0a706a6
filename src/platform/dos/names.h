// SPDX-License-Identifier: MIT
// DOS 8.3 names: checking the names the program gives, and the names host files show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

// A-Z, 0-9 and the signs DOS accepts in a name.
bool isNameCharacter(unsigned char c);

// One path component as the program wrote it, checked and brought to normal form.
struct Component {
    std::string name;  // upper case, base cut to 8 and extension to 3, as DOS did: "CAT.PCX"
    std::string full;  // upper case, uncut (matches a long host name)
};
// False when the text is no DOS name (an empty base, a second dot, a blank, * ? < > | "
// and the like, a control character). With wildcards, * and ? are allowed.
bool parseComponent(std::string_view text, bool wildcards, Component& out);

// One visible entry of a host directory.
struct Entry {
    std::string host;  // the host's name
    std::string dos;   // the 8.3 name it shows as
};

// The entries of a host directory (names starting with "." are hidden), each with its DOS
// name, in byte order of the host names. Names that are valid 8.3 names keep them, first
// come first; the rest get base~n names. False when the directory cannot be read (errno
// tells why).
// A made-up name stays with its host file for the whole run, even when new names appear
// beside it.
bool listDirectory(const std::string& hostDir, std::vector<Entry>& entries);
// For a fresh start (tests): the made-up names are forgotten.
void forgetMadeUpNames();

// The DOS name a host name shows as when nothing else in its directory competes.
std::string dosNameAlone(std::string_view host);

// Mask matching as DIR does it: * fills the rest of the base or extension with ?, and a
// mask without a dot matches every extension.
bool matchesMask(std::string_view dosName, std::string_view mask);
bool matchesEverything(std::string_view mask);

std::string upperCase(std::string_view text);

}  // namespace pc::dos
