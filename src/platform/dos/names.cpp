// SPDX-License-Identifier: MIT
#include "platform/dos/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/dos/dos_state.h"

namespace pc::dos {
namespace {

std::map<std::string, GivenNames>& givenNames() { return dosState().givenNames; }

void give(GivenNames& given, const std::string& host, const std::string& dos) {
    given.hostOf[dos] = host;
    given.dosOf[host] = dos;
}

// A name split at its first dot ("CAT.PCX" into CAT and PCX).
struct Parts {
    std::string_view base;
    std::string_view ext;
};

Parts split(std::string_view name) {
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::string joined(std::string_view base, std::string_view ext) {
    std::string name(base);
    if (!ext.empty()) {
        name += '.';
        name += ext;
    }
    return name;
}

// A host name that is a valid 8.3 name once upper-cased needs no made-up name.
bool keepsItsName(std::string_view host, std::string& dos) {
    if (host.empty() || host[0] == '.') return false;
    Component c;
    if (!parseComponent(host, false, c)) return false;
    Parts parts = split(c.full);
    if (parts.base.size() > 8 || parts.ext.size() > 3) return false;
    dos = c.name;
    return true;
}

std::string filtered(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (isNameCharacter(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

// The two parts a made-up name starts from: the base before the last dot and the
// extension after it, upper case, without the characters DOS does not allow.
void madeUpStem(std::string_view upper, std::string& base, std::string& ext) {
    size_t dot = upper.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        base = filtered(upper);
        ext.clear();
    } else {
        base = filtered(upper.substr(0, dot));
        ext = filtered(upper.substr(dot + 1)).substr(0, 3);
    }
}

// The extension a name's DOS name has, whether it keeps its name or gets a made-up one:
// names of different extensions never compete for a name.
std::string extensionClass(std::string_view host) {
    size_t dot = host.rfind('.');
    std::string ext;
    if (dot == std::string_view::npos || dot == 0) return ext;
    for (char c : host.substr(dot + 1)) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!isNameCharacter(static_cast<unsigned char>(c))) continue;
        ext += c;
        if (ext.size() == 3) break;
    }
    return ext;
}

std::string numbered(std::string_view base, std::string_view ext, int n) {
    std::string tail = "~" + std::to_string(n);
    size_t keep = tail.size() < 8 ? 8 - tail.size() : 0;
    return joined(std::string(base.substr(0, keep)) + tail, ext);
}

}  // namespace

bool isNameCharacter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool parseComponent(std::string_view text, bool wildcards, Component& out) {
    std::string upper = upperCase(text);
    Parts parts = split(upper);
    if (parts.base.empty() || parts.ext.find('.') != std::string_view::npos) return false;
    for (std::string_view part : {parts.base, parts.ext}) {
        for (char c : part) {
            bool wild = wildcards && (c == '*' || c == '?');
            if (!wild && !isNameCharacter(static_cast<unsigned char>(c))) return false;
        }
    }
    out.name = joined(parts.base.substr(0, 8), parts.ext.substr(0, 3));
    out.full = std::move(upper);
    return true;
}

namespace {

// Hands each entry of a host directory but "." and ".." to `take` until it answers false.
// False when the directory cannot be read whole or `take` stopped the reading.
template <typename Take>
bool readEntryNames(const std::string& hostDir, Take take) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDir.c_str()), closedir);
    if (!dir) return false;
    for (;;) {
        errno = 0;
        dirent* d = readdir(dir.get());
        if (d == nullptr) return errno == 0;
        std::string_view name = d->d_name;
        if (name != "." && name != ".." && !take(name)) return false;
    }
}

// The entries of a host directory named as listDirectory names them; with `onlyClass`,
// only those of that extension class. Names of one class are given from the names given
// in that class alone, so naming one class names its entries as naming the whole
// directory would.
bool nameEntries(const std::string& hostDir, std::vector<Entry>& entries, const std::string* onlyClass) {
    entries.clear();
    bool read = readEntryNames(hostDir, [&](std::string_view name) {
        if (onlyClass == nullptr || extensionClass(name) == *onlyClass) {
            entries.push_back({std::string(name), {}, name[0] == '.'});
        }
        return true;
    });
    if (!read) return false;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.host < b.host; });

    // Names given before stay; a name once given is never given again, even when its
    // file is gone: a name picked from a list must never open or delete another file.
    GivenNames& given = givenNames()[hostDir];
    std::vector<Entry*> fresh;
    for (Entry& e : entries) {
        auto known = given.dosOf.find(e.host);
        if (known != given.dosOf.end()) {
            e.dos = known->second;
        } else {
            fresh.push_back(&e);
        }
    }
    // Then the names that are 8.3 names already, so that a made-up name never takes one.
    std::vector<Entry*> madeUp;
    for (Entry* e : fresh) {
        std::string dos;
        if (keepsItsName(e->host, dos) && !given.hostOf.contains(dos)) {
            give(given, e->host, dos);
            e->dos = std::move(dos);
        } else {
            madeUp.push_back(e);
        }
    }
    // Hidden names last, so that a hidden folder never takes the name a visible one would.
    std::stable_partition(madeUp.begin(), madeUp.end(), [](const Entry* e) { return !e->hidden; });
    std::map<std::string, int> nextNumber;  // per stem, so that long runs stay linear
    for (Entry* e : madeUp) {
        std::string base, ext;
        madeUpStem(upperCase(e->host), base, ext);
        int& n = nextNumber.try_emplace(base.substr(0, 6) + "." + ext, 1).first->second;
        std::string dos;
        do {
            dos = numbered(base, ext, n++);
        } while (given.hostOf.contains(dos));
        give(given, e->host, dos);
        e->dos = std::move(dos);
    }
    return true;
}

// Whether no entry of the folder but `host` keeps the DOS name `dos`; false when the
// folder cannot be read.
bool aloneInItsName(const std::string& hostDir, const std::string& host, const std::string& dos) {
    // Only a variant of the name's case, or one with a last dot, could: for a short name
    // those few are looked up one by one rather than the folder read (/tmp has hundreds).
    // A folder of one block is read at once, which costs less than more than a few looks
    // (every folder above the picture's is named this way).
    std::vector<size_t> letters;
    for (size_t i = 0; i < host.size(); ++i) {
        if ((host[i] >= 'a' && host[i] <= 'z') || (host[i] >= 'A' && host[i] <= 'Z')) letters.push_back(i);
    }
    struct stat folder;
    const bool small = letters.size() >= 2 && stat(hostDir.c_str(), &folder) == 0 && folder.st_size <= 4096;
    if (letters.size() <= 5 && !small) {
        const bool dotted = dos.find('.') != std::string::npos;
        for (unsigned variant = 0; variant < (1u << letters.size()); ++variant) {
            std::string name = host;
            for (size_t k = 0; k < letters.size(); ++k) {
                char& c = name[letters[k]];
                c = static_cast<char>((variant >> k) & 1 ? (c & ~0x20) : (c | 0x20));
            }
            for (int dot = 0; dot < (dotted ? 1 : 2); ++dot) {
                const std::string other = dot ? name + "." : name;
                if (other == host) continue;
                struct stat st;
                if (lstat((hostDir + "/" + other).c_str(), &st) == 0 || errno != ENOENT) return false;
            }
        }
        return true;
    }
    return readEntryNames(hostDir, [&](std::string_view name) {
        // Only the case and a last dot fold away.
        if ((name.size() != dos.size() && name.size() != dos.size() + 1) || name == host) return true;
        std::string other;
        return !(keepsItsName(name, other) && other == dos);
    });
}

}  // namespace

bool listDirectory(const std::string& hostDir, std::vector<Entry>& entries) {
    return nameEntries(hostDir, entries, nullptr);
}

const std::string* hostOfName(const std::string& hostDir, const std::string& dos) {
    auto dir = givenNames().find(hostDir);
    if (dir == givenNames().end()) return nullptr;
    auto name = dir->second.hostOf.find(dos);
    return name == dir->second.hostOf.end() ? nullptr : &name->second;
}

std::string nameOfHost(const std::string& hostDir, const std::string& host) {
    GivenNames& given = givenNames()[hostDir];
    if (auto known = given.dosOf.find(host); known != given.dosOf.end()) return known->second;
    // A host name that is a DOS name already, not given to another file, keeps it in any
    // listing (it sorts before every other name that folds to it): no need to read a
    // folder of thousands, or every folder above the current one, for it.
    std::string dos;
    if (keepsItsName(host, dos) && dos == host && !given.hostOf.contains(dos)) {
        give(given, host, dos);
        return dos;
    }
    // So does a name that is its DOS name upper-cased, when no other entry of the folder
    // folds to that name (only such a one could take it first): one pass over the
    // folder's names, none of them named.
    if (keepsItsName(host, dos) && dos == upperCase(host) && !given.hostOf.contains(dos) &&
        aloneInItsName(hostDir, host, dos)) {
        give(given, host, dos);
        return dos;
    }
    // Only the entries that could compete with it: a folder of hundreds (/tmp) is named
    // a few entries at a time.
    std::vector<Entry> entries;
    const std::string nameClass = extensionClass(host);
    if (nameEntries(hostDir, entries, &nameClass)) {
        for (const Entry& e : entries) {
            if (e.host == host) return e.dos;
        }
    }
    // A folder that may be passed through but not read: the name alone, made unique
    // among the names given there.
    if (!keepsItsName(host, dos) || given.hostOf.contains(dos)) {
        std::string base, ext;
        madeUpStem(upperCase(host), base, ext);
        int n = 1;
        do {
            dos = numbered(base, ext, n++);
        } while (given.hostOf.contains(dos));
    }
    give(given, host, dos);
    return dos;
}

void nameCreatedFile(const std::string& hostDir, const std::string& dos) {
    GivenNames& given = givenNames()[hostDir];
    // The file the name was given to is gone: should it come back, it gets a name of
    // its own.
    if (auto old = given.hostOf.find(dos); old != given.hostOf.end()) given.dosOf.erase(old->second);
    // A name given before to a file of this host name that is gone stays given, to none.
    if (auto old = given.dosOf.find(dos); old != given.dosOf.end()) given.hostOf[old->second].clear();
    give(given, dos, dos);
}

std::string dosNameAlone(std::string_view host) {
    std::string dos;
    if (keepsItsName(host, dos)) return dos;
    std::string base, ext;
    madeUpStem(upperCase(host), base, ext);
    return numbered(base, ext, 1);
}

namespace {

// The eleven characters DIR compares: base padded to 8, extension padded to 3.
std::string maskPart(std::string_view part, size_t width) {
    std::string out;
    for (char c : part) {
        if (out.size() == width) break;
        if (c == '*') {
            out.append(width - out.size(), '?');
            break;
        }
        out += c;
    }
    out.resize(width, ' ');
    return out;
}

std::string maskPattern(std::string_view mask) {
    Parts parts = split(mask);
    bool dotted = mask.find('.') != std::string_view::npos;
    return maskPart(parts.base, 8) + (dotted ? maskPart(parts.ext, 3) : std::string(3, '?'));
}

}  // namespace

bool matchesMask(std::string_view dosName, std::string_view mask) {
    Parts parts = split(dosName);
    std::string name = maskPart(parts.base, 8) + maskPart(parts.ext, 3);
    std::string pattern = maskPattern(mask);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

bool matchesEverything(std::string_view mask) { return maskPattern(mask) == std::string(11, '?'); }

}  // namespace pc::dos
