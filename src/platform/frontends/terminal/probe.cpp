// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/probe.h"

#include <string>
#include <vector>

namespace pc::term {
namespace {

std::vector<long> numbers(std::string_view text) {
    std::vector<long> values(1, 0);
    for (char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9' && values.back() < 1000000) {
            values.back() = values.back() * 10 + (c - '0');
        }
    }
    return values;
}

}  // namespace

ProbeAnswer readProbeAnswer(std::string_view bytes) {
    ProbeAnswer answer;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
            ++i;
            continue;
        }
        if (bytes[i + 1] == '_') {  // APC: the kitty reply "Gi=31;OK"
            size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) break;
            std::string_view body = bytes.substr(i + 2, end - i - 2);
            if (body.substr(0, 1) == "G" && body.find("i=31") != std::string_view::npos &&
                body.find(";OK") != std::string_view::npos) {
                answer.kitty = true;
            }
            i = end + 2;
            continue;
        }
        if (bytes[i + 1] != '[') {
            ++i;
            continue;
        }
        size_t j = i + 2;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F) ++j;
        if (j >= bytes.size()) break;
        std::string_view params = bytes.substr(i + 2, j - i - 2);
        char final = bytes[j];
        if (final == 'c' && !params.empty() && params[0] == '?') {
            answer.attributes = true;
            std::vector<long> values = numbers(params.substr(1));
            for (size_t k = 1; k < values.size(); ++k) {  // the first is the class
                if (values[k] == 4) answer.sixel = true;
            }
        } else if (final == 't') {
            std::vector<long> values = numbers(params);
            if (values.size() == 3 && values[0] == 6 && values[1] > 0 && values[2] > 0 &&
                values[1] < 1000 && values[2] < 1000) {
                answer.cellHeight = static_cast<int>(values[1]);
                answer.cellWidth = static_cast<int>(values[2]);
            }
        }
        i = j + 1;
    }
    return answer;
}

bool trueColourFrom(const char* colorterm) {
    if (colorterm == nullptr) return false;
    std::string_view value = colorterm;
    return value == "truecolor" || value == "24bit";
}

bool kittyFrom(const char* term, const char* kittyWindowId) {
    if (kittyWindowId != nullptr && *kittyWindowId != '\0') return true;
    return term != nullptr && std::string_view(term) == "xterm-kitty";
}

}  // namespace pc::term
