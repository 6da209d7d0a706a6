// SPDX-License-Identifier: MIT
// The batch's front-end: waits end at once, a reader's look for a key between rows
// finds none, and a program that keeps asking is given up.
#include <gtest/gtest.h>

#include "batch/batch_frontend.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "support/fresh_machine.h"

namespace {

class BatchFrontendTest : public ::testing::Test {
protected:
    testing_support::FreshMachine machine;
    batch::BatchFrontend frontend;
    pc::FrontendScope shown{frontend};
};

TEST_F(BatchFrontendTest, WaitsEndAtOnce) {
    EXPECT_EQ(pc::waitCharacter(), '\r');
    EXPECT_EQ(pc::readLine(), "");
    double before = pc::secondsSinceMidnight();
    pc::pause(2);
    EXPECT_FALSE(pc::keyWaiting());
    EXPECT_GE(pc::secondsSinceMidnight() - before, 2.0);
}

TEST_F(BatchFrontendTest, LooksForAKeyFindNone) {
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(pc::inkey(), "") << i;
}

TEST_F(BatchFrontendTest, AWaitLoopGetsEnterInTheEnd) {
    int polls = 0;
    while (pc::inkey().empty()) ASSERT_LT(++polls, 2 * batch::BatchFrontend::kIdlePollsOfAWait);
    EXPECT_GE(polls, batch::BatchFrontend::kIdlePollsOfAWait - 1);
}

TEST_F(BatchFrontendTest, AProgramThatKeepsAskingIsGivenUp) {
    try {
        for (int i = 0; i <= batch::BatchFrontend::kMostKeys; ++i) pc::waitCharacter();
        FAIL() << "never given up";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(end.message, "it keeps waiting for keys");
    }
}

}  // namespace
