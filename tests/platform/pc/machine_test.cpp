// SPDX-License-Identifier: MIT
#include "platform/pc/machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

std::vector<uint8_t> VideoBytes() {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 0x8000; ++i) bytes.push_back(pc::peek(pc::kCgaSegment, i));
    for (uint32_t i = 0; i < 0x10000; ++i) bytes.push_back(pc::peek(pc::kVgaSegment, i));
    return bytes;
}

// A machine is switched on as a switch to mode 0 leaves one: the same screen, memory,
// palette, cursor and text colours.
TEST(Machine, PowerOnIsWhatAModeZeroSwitchLeaves) {
    pc::Machine machine;
    pc::MachineScope on(machine);
    pc::Frame atPowerOn;
    pc::captureFrame(atPowerOn);
    const std::vector<uint8_t> memory = VideoBytes();
    pc::print("x");
    pc::setScreenMode(0);
    pc::Frame afterSwitch;
    pc::captureFrame(afterSwitch);
    EXPECT_EQ(atPowerOn, afterSwitch);
    EXPECT_EQ(VideoBytes(), memory);
}

// Each thread has a current machine of its own: two threads draw and type on their own
// machines at once, and neither touches the other's or that of the thread that started
// them.
TEST(Machine, EachThreadHasItsOwnCurrentMachine) {
    pc::Machine mine;
    pc::MachineScope onMine(mine);
    pc::setScreenMode(13);
    pc::setPixel(0, 0, 9);
    auto draw = [](int mode, int colour, bool& kept) {
        pc::Machine own;
        pc::MachineScope onOwn(own);
        for (int round = 0; round < 200; ++round) {
            pc::setScreenMode(mode);
            for (int x = 0; x < 100; ++x) pc::setPixel(x, 5, colour);
            const char key = static_cast<char>('a' + colour);
            pc::pushKey({static_cast<uint8_t>(key), 0});
            kept = kept && pc::screenMode() == mode && pc::pixel(50, 5) == colour && pc::inkey() == std::string(1, key);
        }
    };
    bool keptA = true, keptB = true;
    std::thread a(draw, 12, 3, std::ref(keptA));
    std::thread b(draw, 13, 7, std::ref(keptB));
    a.join();
    b.join();
    EXPECT_TRUE(keptA);
    EXPECT_TRUE(keptB);
    EXPECT_EQ(pc::screenMode(), 13);
    EXPECT_EQ(pc::pixel(0, 0), 9);
    EXPECT_EQ(pc::pixel(50, 5), 0);
    EXPECT_FALSE(pc::keyWaiting());
}

}  // namespace
