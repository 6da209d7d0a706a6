// SPDX-License-Identifier: MIT
// The picture types qel reads, one row each. The choice of reader, the file mask, the
// thumbnailer's check, the desktop's MIME types and the shell completions are all made
// from these rows: a new type is a row and its reader.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loading/reader_outcome.h"

struct PictureType {
    // As DOS names spell them (".V13"); a longer one also under its DOS short form, its
    // first three letters (".JPEG" is ".JPE"). Unused places are empty.
    std::array<std::string_view, 3> extensions;
    ShowOutcome (*read)(const std::string& fileName);
    bool masked;  // the file mask lets it through
    // The bytes every file of the type begins with: the thumbnailer refuses a file that
    // lacks them (the reader would show any bytes). Empty: the type has no mark.
    std::string_view mark;
    // What a file of the type is recognised by, at its start: the mark and what follows
    // it. Empty: the mark. The desktop's magic; and where it is sure enough (three bytes
    // or more), what shows that a file named for another type is one of this.
    std::string_view magic;
    std::string_view mimeType;
    // Empty: a type the desktop describes itself, which qel neither describes nor offers
    // to open or thumbnail (PNG, GIF, JPEG).
    std::string_view mimeComment;
    std::string_view mimeAlias;  // the type's other name, if it has one
    // False for a type the desktop already knows by its bytes better than a match at the
    // start can say (an IFF's form type follows its length): the MIME XML adds no magic,
    // which would claim every file of the mark.
    bool mimeMagic = true;
    // How far the desktop trusts the name alone (its glob weight): less where files of
    // other kinds share the extension (.IMG of disk images), so that only the magic
    // makes such a file the type's.
    int globWeight = 50;
};

std::span<const PictureType> PictureTypes();

// The row of an extension as ShowPicture sees it (".PCX", upper case), or none.
const PictureType* FindPictureType(std::string_view extension);

// The type a file's first bytes plainly belong to, when its name gives a type with a
// mark (or magic) that the file lacks: a PNG named .BMP is a PNG. None when the file has
// its name's mark, when that type has none (it takes any bytes), or when no type's
// recognising bytes (three or more of them) begin the file.
const PictureType* TypeByContent(const PictureType& named, std::string_view head);

// The type a user names ("pcx", ".PCX", "jpeg"), as its row's extension; empty when
// no type is named so.
std::string PictureTypeNamed(std::string_view name);
// The names PictureTypeNamed takes, for a message: "v00, v01, ..., jpg".
std::string PictureTypeNames();

// The extensions the file mask lets through, as a listing spells them ("PCX").
std::vector<std::string> MaskedExtensions();

// What the installed files take from the rows: the MIME XML, the types of the desktop
// entry and the thumbnailer ("image/x-qel-v00;...;"), and the shell completions'
// alternatives ("v00|v01|..."; bothCases adds the upper-case names).
std::string MimeXml();
std::string MimeTypeList();
std::string CompletionPattern(bool bothCases);
