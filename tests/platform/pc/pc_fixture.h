// SPDX-License-Identifier: MIT
// A machine just switched on, with the raised error codes recorded instead of ending.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"

namespace pc_test {

inline std::vector<int> raised;

inline void recordError(int code) { raised.push_back(code); }

class PcTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::resetMachine();
        raised.clear();
        pc::setErrorHandler(recordError);
    }
    void TearDown() override {
        pc::setErrorHandler(nullptr);
        pc::resetMachine();
    }
    // The codes raised since the last call.
    static std::vector<int> takeErrors() {
        std::vector<int> codes;
        codes.swap(raised);
        return codes;
    }
};

}  // namespace pc_test
