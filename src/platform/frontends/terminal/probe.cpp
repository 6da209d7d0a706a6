// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/probe.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace pc::term {
namespace {

// Asks a terminal what graphics and colours it supports and reads the replies. probeQueries gives
// the text to send, AttributeAnswers counts device attribute replies as bytes come in, and
// readProbeAnswer picks the results out of the bytes received. The remaining functions take hints
// from environment values and a terminfo entry, and colourDepthFrom weighs these against the
// probed colour count.
std::vector<long> numbers(std::string_view text) {
    // Starts with one zero, so empty text gives {0} and an empty field counts as 0: "4;;6" gives
    // {4, 0, 6}.
    std::vector<long> values(1, 0);
    for (char c : text) {
        if (c == ';') {
            values.push_back(0);
        } else if (c >= '0' && c <= '9' && values.back() < 1000000) {
            // The limit is tested before each digit, so a value stays below ten million however
            // many digits arrive; further digits are ignored.
            values.back() = values.back() * 10 + (c - '0');
        }
    }
    return values;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "1+r636F6C6F7273=323536": the capability "colors" is "256".
int colorsReply(std::string_view body) {
    constexpr std::string_view kName = "1+r636F6C6F7273=";
    // Without anything after '=' there is no number; 0 tells the caller to ignore the reply.
    if (body.size() <= kName.size()) return 0;
    for (size_t i = 0; i < kName.size(); ++i) {
        char a = body[i], b = kName[i];
        // Terminals may send the hex digits of the name in lower case, so a to f also match A to
        // F.
        if (a != b && !(a >= 'a' && a <= 'f' && a - 'a' + 'A' == b)) return 0;
    }
    std::string_view hex = body.substr(kName.size());
    int value = 0;
    // Each pair of hex digits is one ASCII digit: "323536" is '2', '5', '6' and builds up 2, 25,
    // 256. An odd digit at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return 0;
        char c = static_cast<char>(high * 16 + low);
        // Testing value before it is multiplied keeps it at 1000000009 or less, which fits an int.
        if (c < '0' || c > '9' || value > 100000000) return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string probeQueries(bool multiplexer) {
    std::string queries;
    // The id 31 comes back in the reply and is what readProbeAnswer looks for, so the two must
    // change together. a=q only asks, without displaying or storing an image.
    if (!multiplexer) queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    // Asks for the cell size in pixels, the "colors" capability (its name in hex) and the largest
    // sixel picture, in that order.
    queries += "\x1b[16t"
               "\x1bP+q636F6C6F7273\x1b\\"
               "\x1b[?2;1;0S";
    return queries;
}

// Counts complete replies of the form ESC [ ? numbers c. The state lasts between calls, so a reply
// split over two reads still counts once.
void AttributeAnswers::feed(const char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        char c = bytes[i];
        // ESC starts a new sequence from any state, so a reply that follows a broken-off one is
        // not lost.
        if (c == '\x1b') {
            state_ = State::Escape;
            continue;
        }
        switch (state_) {
            case State::Outside: break;
            case State::Escape: state_ = c == '[' ? State::Bracket : State::Outside; break;
            case State::Bracket: state_ = c == '?' ? State::Parameters : State::Outside; break;
            case State::Parameters:
                // Digits and ';' keep the reply going and any other byte ends it; only 'c' counts,
                // so the geometry reply ending in 'S' does not.
                if ((c >= '0' && c <= '9') || c == ';') break;
                if (c == 'c') ++count_;
                state_ = State::Outside;
                break;
        }
    }
}

// An empty variable counts as unset. Names are matched by their start, so "screen-256color" and
// "tmux-256color" are recognised too.
bool insideMultiplexer(const char* tmuxVariable, const char* term) {
    if (tmuxVariable != nullptr && *tmuxVariable != '\0') return true;
    std::string_view name = term != nullptr ? term : "";
    return name.starts_with("screen") || name.starts_with("tmux");
}

// Goes through the bytes once, stepping over whatever is not a known reply. A sequence cut off at
// the end stops the search, and the answers found before it are kept.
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
        if (bytes[i + 1] == 'P') {  // DCS: a capability reply
            size_t end = bytes.find("\x1b\\", i + 2);
            if (end == std::string_view::npos) break;
            // An unusable reply gives 0 and leaves any earlier count in place.
            if (int colours = colorsReply(bytes.substr(i + 2, end - i - 2)); colours > 0) answer.colours = colours;
            i = end + 2;
            continue;
        }
        if (bytes[i + 1] != '[') {
            ++i;
            continue;
        }
        // Finds the byte that ends the sequence; everything before it is parameters, and it tells
        // the kinds of reply apart.
        size_t j = i + 2;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F) ++j;
        if (j >= bytes.size()) break;
        std::string_view params = bytes.substr(i + 2, j - i - 2);
        char final = bytes[j];
        if (final == 'c' && !params.empty() && params[0] == '?') {
            answer.attributes = true;
            std::vector<long> values = numbers(params.substr(1));
            // In "?62;4;6c", 62 is skipped as the class and the 4 after it means sixel support.
            for (size_t k = 1; k < values.size(); ++k) {  // the first is the class
                if (values[k] == 4) answer.sixel = true;
            }
        } else if (final == 'S' && !params.empty() && params[0] == '?') {
            // The graphics geometry: "?2;0;width;height", 0 meaning success.
            std::vector<long> values = numbers(params.substr(1));
            if (values.size() == 4 && values[0] == 2 && values[1] == 0 && values[2] > 0 && values[3] > 0) {
                answer.sixelWidth = static_cast<int>(values[2]);
                answer.sixelHeight = static_cast<int>(values[3]);
            }
        } else if (final == 't') {
            std::vector<long> values = numbers(params);
            // Height comes before width: "6;16;8" is a cell 16 pixels high and 8 wide. Sizes of 0
            // or of 1000 and more are ignored.
            if (values.size() == 3 && values[0] == 6 && values[1] > 0 && values[2] > 0 && values[1] < 1000 &&
                values[2] < 1000) {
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

// Reads the number of colours from a compiled terminfo entry: a header of six 16-bit words, then
// names, booleans and numbers. Returns -1 if the entry is malformed, too short or gives no
// positive count.
int terminfoColours(std::string_view entry) {
    LittleEndianBytes bytes({reinterpret_cast<const uint8_t*>(entry.data()), entry.size()});
    auto u16 = [&](size_t at) { return static_cast<int>(bytes.at<uint16_t>(at)); };
    if (entry.size() < 12) return -1;
    // The legacy format has 16-bit numbers, the extended one 32-bit.
    int magic = u16(0);
    // The magic numbers are octal, as is usual for terminfo: 0432 is 282 and 01036 is 542.
    size_t numberSize = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
    if (numberSize == 0) return -1;
    size_t names = static_cast<size_t>(u16(2)), booleans = static_cast<size_t>(u16(4));
    size_t numbers = static_cast<size_t>(u16(6));
    constexpr size_t kColors = 13;  // the place of "colors" among the numbers
    // The table may stop before "colors", as trailing absent numbers can be left out. Sizes above
    // 0x7FFF would be negative as signed 16-bit values.
    if (numbers <= kColors || names > 0x7FFF || booleans > 0x7FFF) return -1;
    // With 15 bytes of names and 38 booleans this is 65, padded to 66; 13 two-byte numbers further
    // on, "colors" is at 92.
    size_t at = 12 + names + booleans;
    at += at % 2;  // numbers start on an even byte
    at += kColors * numberSize;
    if (at + numberSize > entry.size()) return -1;
    long value = numberSize == 2 ? bytes.at<int16_t>(at) : bytes.at<int32_t>(at);
    // Absent and cancelled capabilities are stored as negative numbers and become -1. The cap of
    // 16777216 is the number of 24-bit colours.
    return value > 0 ? static_cast<int>(std::min(value, 1L << 24)) : -1;
}

// The first source that knows decides: the true-colour hint, then the terminal's own reply, then
// terminfo, then the name. Counts below 256, such as 88, fall back to the 16 ANSI colours.
ColourDepth colourDepthFrom(bool trueColour, int probedColours, int terminfoColours, const char* term) {
    if (trueColour) return ColourDepth::TrueColour;
    int colours = probedColours > 0 ? probedColours : terminfoColours;
    if (colours > 0) return colours >= 256 ? ColourDepth::Palette256 : ColourDepth::Ansi16;
    std::string_view name = term != nullptr ? term : "";
    // Whole names only, so "xterm-256color" is not plain. An unknown or null name gets the
    // 256-colour palette.
    bool plain = name == "xterm" || name == "linux" || name == "screen" || name == "tmux" || name == "vt100" ||
                 name == "vt220" || name == "rxvt" || name == "xterm-color" || name == "xterm-16color";
    return plain ? ColourDepth::Ansi16 : ColourDepth::Palette256;
}

}  // namespace pc::term
