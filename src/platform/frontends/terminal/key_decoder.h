// SPDX-License-Identifier: MIT
// Turns the bytes a terminal sends for key presses into BIOS keys. No I/O here: the
// caller reads the terminal and says what time it is, so the decoder can be driven by
// a test byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"

namespace pc::term {

class KeyDecoder {
public:
    // A lone ESC with nothing after it for this long is the ESC key, not the start of
    // a sequence.
    static constexpr double kEscapeWait = 0.030;

    // Decodes the bytes into keys appended to out. An unfinished sequence at the end
    // is held back and completed by the next call, however late that comes, because
    // the caller reads everything that is there before it calls expire.
    void feed(std::string_view bytes, double now, std::vector<Key>& out);
    // Bytes held since kEscapeWait before now are taken as they stand: a lone ESC is
    // the ESC key; a cut-off sequence or character is dropped.
    void expire(double now, std::vector<Key>& out);

    bool holding() const { return !held_.empty(); }
    // When the held bytes expire (meaningful only while holding).
    double deadline() const { return heldSince_ + kEscapeWait; }

private:
    std::string held_;
    double heldSince_ = 0;
};

}  // namespace pc::term
