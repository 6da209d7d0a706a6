// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <vector>

#include "platform/pc/fonts.h"

namespace {

struct Font {
    const char* name;
    std::vector<std::span<const uint8_t>> glyphs;
};

template <size_t Rows>
Font fontOf(const char* name, const uint8_t (&table)[256][Rows]) {
    Font font{name, {}};
    for (const auto& glyph : table) font.glyphs.emplace_back(glyph, Rows);
    return font;
}

bool all(std::span<const uint8_t> glyph, uint8_t value) {
    return std::all_of(glyph.begin(), glyph.end(), [&](uint8_t b) { return b == value; });
}

// The glyphs the screens rely on: blanks, the frames of boxes, the full block, and a
// different picture for every printable character.
TEST(Fonts, EveryCellSizeHoldsTheCodePage) {
    for (const Font& font :
         {fontOf("8x8", pc::kFont8x8), fontOf("8x14", pc::kFont8x14), fontOf("8x16", pc::kFont8x16)}) {
        SCOPED_TRACE(font.name);
        EXPECT_TRUE(all(font.glyphs[0], 0));
        EXPECT_TRUE(all(font.glyphs[' '], 0));
        EXPECT_TRUE(all(font.glyphs[0xDB], 0xFF));
        // ─ reaches both sides, │ runs from top to bottom, so that frames join up.
        EXPECT_GT(std::count(font.glyphs[0xC4].begin(), font.glyphs[0xC4].end(), 0xFF), 0);
        EXPECT_NE(font.glyphs[0xB3][0], 0);
        EXPECT_TRUE(all(font.glyphs[0xB3], font.glyphs[0xB3][0]));
        // No two characters share a glyph: an approximation (double lines drawn single,
        // a triangle drawn as an arrow) would.
        std::set<std::vector<uint8_t>> seen;
        for (int c = 1; c < 255; ++c) {
            if (c == ' ') continue;
            EXPECT_FALSE(all(font.glyphs[c], 0)) << "code " << c << " is blank";
            EXPECT_TRUE(seen.emplace(font.glyphs[c].begin(), font.glyphs[c].end()).second)
                << "code " << c << " looks like another";
        }
        EXPECT_TRUE(all(font.glyphs[255], 0));  // no-break space
    }
}

}  // namespace
