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

// One entry of a host directory.
struct Entry {
    std::string host;     // the host's name
    std::string dos;      // the 8.3 name it shows as
    bool hidden = false;  // starts with ".": kept out of listings, reachable by name
};

// The entries of a host directory, each with its DOS name, in byte order of the host
// names. False when the directory cannot be read (errno tells why).
//
// Within a run a short name, once given, names that host file and no other: a host name
// keeps the name it was first given, and a name whose file is gone is never handed on.
// Names that are valid 8.3 names keep them when nothing was given that name before, first
// come first; the rest get base~n names, visible entries before hidden ones.
bool listDirectory(const std::string& hostDir, std::vector<Entry>& entries);

// The host name a short name of a host directory was given to, or null when the name was
// never given there. The file may be gone since; empty when it can never come back.
const std::string* hostOfName(const std::string& hostDir, const std::string& dos);

// The short name of a host entry of a directory, given now when it has none yet (also
// when the directory cannot be listed, as long as the entry is there).
std::string nameOfHost(const std::string& hostDir, const std::string& host);

// A file the program creates under a short name takes that name on the host, and the
// short name now names it.
void nameCreatedFile(const std::string& hostDir, const std::string& dos);

// The DOS name a host name shows as when nothing else in its directory competes.
std::string dosNameAlone(std::string_view host);

// Mask matching as DIR does it: * fills the rest of the base or extension with ?, and a
// mask without a dot matches every extension.
bool matchesMask(std::string_view dosName, std::string_view mask);
bool matchesEverything(std::string_view mask);

std::string upperCase(std::string_view text);

}  // namespace pc::dos
