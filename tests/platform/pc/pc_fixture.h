// SPDX-License-Identifier: MIT
// A machine just switched on, with the raised error codes recorded instead of ending.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "support/fresh_machine.h"
#include "support/raised_errors.h"

namespace pc_test {

using testing_support::raised;

class PcTest : public ::testing::Test {
protected:
    void SetUp() override {
        raised.clear();
        pc::setErrorHandler(testing_support::RecordError);
    }
    void TearDown() override { pc::setErrorHandler(nullptr); }
    testing_support::FreshMachine machine;
    // The codes raised since the last call.
    static std::vector<int> takeErrors() { return testing_support::TakeErrors(); }
};

}  // namespace pc_test
