// SPDX-License-Identifier: MIT
// The files of a gallery beside its pictures: the page, its script and style (all of
// them ours, nothing fetched from elsewhere) and the list of the pictures as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sheet {

struct GalleryEntry {
    std::string name;  // the host name as given
    std::string type;  // the extension, in upper case ("PCX"), empty without one
    bool shown = false;
    bool warned = false;
    std::string message;
    int mode = 0;
    int width = 0, height = 0;  // of the picture as shown, at its own pixels
    int colours = 0;
    uint32_t aspectWidth = 1, aspectHeight = 1;  // the shape of its pixels on a 4:3 screen
    std::string picture;                         // file names in the gallery's folder
    std::string thumbnail;
    int thumbnailWidth = 0, thumbnailHeight = 0;
};

// The list as JSON: an array of objects, names in UTF-8 (a byte that is none read as
// Latin-1).
std::string galleryJson(const std::vector<GalleryEntry>& entries);
// index.html, which lists every picture itself (the page works without its script),
// and its script and style.
std::string galleryPage(const std::vector<GalleryEntry>& entries, const std::string& title, int tileWidth,
                        int tileHeight);
extern const char* const kGalleryScript;
extern const char* const kGalleryStyle;

}  // namespace sheet
