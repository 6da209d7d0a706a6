// SPDX-License-Identifier: MIT
#include "loading/alb_reader.h"

#include "loading/palette_tables.h"
#include "platform/platform.h"
#include "base/integer.h"
#include "state/state.h"

namespace {

constexpr int16_t kCentreX = 320;
constexpr int16_t kCentreY = 240;

struct AlbRecord {
    int16_t x1, y1, x2, y2, c;
};

// Five free-format numbers; one missing raises 62.
AlbRecord ReadAlbRecord(pc::FileNumber file) {
    AlbRecord r{};
    for (int16_t* field : {&r.x1, &r.y1, &r.x2, &r.y2, &r.c}) *field = Cint(pc::readNumber(file));
    return r;
}

// A file coordinate as a screen pixel about the centre, s x v + centre in 16 bits.
int16_t Scaled(int16_t v, int16_t centre) { return Checked16(Checked16(state.drawScale * v) + centre); }

void DrawElement(const AlbRecord& r) {
    int16_t s = state.drawScale;
    int16_t k = Checked16(s - 1);
    int16_t x1 = Scaled(r.x1, kCentreX), y1 = Scaled(r.y1, kCentreY);
    int16_t x2 = Scaled(r.x2, kCentreX), y2 = Scaled(r.y2, kCentreY);
    if (r.c > 0) {
        pc::drawFilledBox(x1, y1, Checked16(x2 + k), Checked16(y2 + k), r.c);
    } else {
        pc::drawLine(x1, y1, x2, y2, Checked16(-r.c));
    }
}

}  // namespace

ShowOutcome ReadAlbPicture(const std::string& fileName) {
    StartPicture(pc::ScreenMode::Vga640x480x16);
    SetPictureLimits(pc::ScreenMode::Vga640x480x16);
    pc::FileNumber file = pc::openInput(fileName);
    if (file == 0) return {};  // the open failed and was reported
    ReadAlbRecord(file);       // the first record is not drawn
    // The records have no limit and each can cover the screen, so ESC between them ends
    // the drawing, as it ends the passes of an RGB file. Any other key is left waiting: it
    // is the one that ends the view once the drawing is done.
    while (!pc::endOfFile(file)) {
        DrawElement(ReadAlbRecord(file));
        if (pc::peekKeyWhileWorking() == "\x1b") {
            pc::inkeyWhileWorking();
            break;
        }
    }
    pc::closeFile(file);
    return {};
}
