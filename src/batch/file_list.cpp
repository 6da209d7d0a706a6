// SPDX-License-Identifier: MIT
#include "batch/file_list.h"

namespace batch {

// Splits a stream into names and appends them to those already in the list. A name cut by the end
// of a chunk goes on in the next, as it is kept outside the read loop.
bool readNames(FILE* in, bool nulSeparated, std::vector<std::string>& names) {
    const char separator = nulSeparated ? '\0' : '\n';
    std::string name;
    auto take = [&] {
        // With NUL separators a final carriage return belongs to the name.
        if (!nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) names.push_back(name);
        name.clear();
    };
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (chunk[i] == separator) {
                take();
            } else {
                name += chunk[i];
            }
        }
    }
    // The last name may lack a separator.
    take();
    return std::ferror(in) == 0;
}

}  // namespace batch
