// SPDX-License-Identifier: MIT
#include "platform/frontends/common/idle_wait.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(IdleWait, ShortWhileTheScreenChangesElseUntilTheNextSecond) {
    IdleWait wait;
    Frame screen;
    screen.characters.assign(80 * 25, ' ');
    EXPECT_EQ(wait.milliseconds(screen, 100.25), IdleWait::kShortMs);  // the first look
    EXPECT_EQ(wait.milliseconds(screen, 100.25), 750 + IdleWait::kPastTheSecondMs);
    EXPECT_EQ(wait.milliseconds(screen, 100.75), 250 + IdleWait::kPastTheSecondMs);
    screen.characters[5] = 'x';  // a progress frame, a menu being drawn
    EXPECT_EQ(wait.milliseconds(screen, 100.5), IdleWait::kShortMs);
    screen.palette[3].red = 9;
    EXPECT_EQ(wait.milliseconds(screen, 100.5), IdleWait::kShortMs);
    EXPECT_EQ(wait.milliseconds(screen, 100.5), 500 + IdleWait::kPastTheSecondMs);
    // The screen is unchanged here, so the short wait comes from the time alone, which is not a
    // number.
    EXPECT_EQ(wait.milliseconds(screen, 0.0 / 0.0), IdleWait::kShortMs);
}

}  // namespace
}  // namespace pc
