// SPDX-License-Identifier: MIT
#include "saving/crop_to_content.h"

#include <functional>

#include "saving_fixture.h"

namespace {

using saving_test::SavingTest;

// Draws small pictures on the emulated screen, gives state.picture a starting rectangle, runs
// CropToContent and compares the rectangle it leaves with the expected one. The starting rectangle
// matters as well as the pixels, because a blank screen has no content to measure and the result
// then comes from the old rectangle. The screen is captured before and after each call, since
// cropping must not change a pixel. A text screen has a test of its own.
class CropToContentTest : public SavingTest {};

struct Rect {
    int minX, minY, maxX, maxY;
    bool operator==(const Rect&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the corners when a comparison of
// rectangles fails.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.minX << "," << r.minY << ")-(" << r.maxX << "," << r.maxY << ")";
}

Rect PictureRect() {
    const PictureState& p = state.picture;
    return {p.minX, p.minY, p.maxX, p.maxY};
}

// The fields are 16-bit, so a case may only use values from -32768 to 32767.
void SetPictureRect(const Rect& r) {
    state.picture.minX = static_cast<int16_t>(r.minX);
    state.picture.minY = static_cast<int16_t>(r.minY);
    state.picture.maxX = static_cast<int16_t>(r.maxX);
    state.picture.maxY = static_cast<int16_t>(r.maxY);
}

TEST_F(CropToContentTest, ShrinksToTheContentAndLeavesTheScreenAsItWas) {
    struct Case {
        const char* name;
        int16_t mode;
        Rect before;  // the picture rectangle the reader left
        std::function<void()> draw;
        Rect expected;
    };
    // Edges are inclusive: a box from 100 to 199 is expected back as 100 to 199. The result may
    // also be wider than the starting rectangle, as where the left edge moves from 270 out to 30.
    const Case cases[] = {
        {"content on all four screen edges",
         13,
         {0, 0, 319, 199},
         [] {
             pc::setPixel(150, 0, 9);
             pc::setPixel(150, 199, 9);
             pc::setPixel(0, 90, 9);
             pc::setPixel(319, 90, 9);
         },
         {0, 0, 319, 199}},
        {"red square on black",
         13,
         {0, 0, 319, 199},
         [] { pc::drawFilledBox(100, 50, 199, 149, 4); },
         {100, 50, 199, 149}},
        {"an edge stops at one lit pixel",
         12,
         {0, 0, 639, 479},
         [] {
             // The two single pixels stretch the box's 200 to 300 span right to x = 500 and up to
             // y = 20.
             pc::drawFilledBox(200, 200, 300, 300, 2);
             pc::setPixel(500, 250, 1);
             pc::setPixel(250, 20, 15);
         },
         {200, 20, 500, 300}},
        {"a left margin is trimmed from the screen edge",
         12,
         {270, 190, 369, 289},
         [] {
             pc::drawFilledBox(280, 200, 360, 280, 5);
             pc::setPixel(30, 240, 5);  // left of the margin the reader left
         },
         {30, 200, 360, 280}},
        {"one lit pixel", 13, {0, 0, 319, 199}, [] { pc::setPixel(77, 33, 1); }, {77, 33, 77, 33}},
        {"one column", 2, {0, 0, 639, 199}, [] { pc::drawLine(5, 10, 5, 190, 1); }, {5, 10, 5, 190}},
        {"one row", 11, {0, 0, 639, 479}, [] { pc::drawLine(0, 479, 639, 479, 1); }, {0, 479, 639, 479}},
        {"a picture larger than the screen",
         12,
         {0, 0, 1023, 767},
         [] { pc::drawFilledBox(600, 400, 639, 479, 3); },
         {600, 400, 639, 479}},
        {"edges beyond any 16-bit sum",
         9,
         {-32768, -32768, 32767, 32767},
         [] { pc::drawFilledBox(10, 10, 20, 349, 6); },
         {10, 10, 20, 349}},
        {"blank: the picture's rectangle stays", 1, {40, 20, 279, 179}, [] {}, {40, 20, 279, 179}},
        {"blank: cut to the screen", 12, {-50, -10, 1023, 767}, [] {}, {0, 0, 639, 479}},
        {"blank: no part on the screen, the whole screen", 13, {400, 300, 500, 400}, [] {}, {0, 0, 319, 199}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBlankPicture(c.mode);
        c.draw();
        // Set last, so that neither the setup nor the drawing can replace the case's starting
        // rectangle.
        SetPictureRect(c.before);
        pc::Frame shown = Screen();
        CropToContent();
        EXPECT_EQ(PictureRect(), c.expected);
        EXPECT_TRUE(Screen() == shown) << "the frame left a mark";
        EXPECT_TRUE(takeErrors().empty());
    }
}

TEST_F(CropToContentTest, LeavesATextScreenAlone) {
    pc::setScreenMode(0);
    SetPictureRect({0, 0, 319, 199});
    state.picture.screenMode = 0;
    CropToContent();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(PictureRect(), (Rect{0, 0, 319, 199}));
    EXPECT_TRUE(takeErrors().empty());
}

}  // namespace
