// SPDX-License-Identifier: MIT
// The installed files that list the picture types, made from the program's table of them:
//   make_type_files mime OUTPUT              the desktop's MIME XML
//   make_type_files fill TEMPLATE OUTPUT     the template with @QEL_MIME_TYPES@ (the types
//       of the desktop entry and the thumbnailer), @QEL_PICTURES@ (the completions' file
//       extensions) and @QEL_PICTURES_BOTH_CASES@ (the same, and in upper case) filled in
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "loading/picture_types.h"

namespace {

void Replace(std::string& text, std::string_view name, const std::string& value) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
}

bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "mime" && argc == 3) return Write(argv[2], MimeXml()) ? 0 : 1;
    if (command == "fill" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "make_type_files: cannot read %s\n", argv[2]);
            return 1;
        }
        std::string filled = text.str();
        Replace(filled, "@QEL_PICTURES_BOTH_CASES@", CompletionPattern(true));
        Replace(filled, "@QEL_PICTURES@", CompletionPattern(false));
        Replace(filled, "@QEL_MIME_TYPES@", MimeTypeList());
        return Write(argv[3], filled) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: make_type_files mime OUTPUT | fill TEMPLATE OUTPUT\n");
    return 2;
}
