// SPDX-License-Identifier: MIT
// The error codes a test raises, recorded by the handler it gives pc::setErrorHandler
// instead of ending the program.
#pragma once

#include <vector>

namespace testing_support {

inline std::vector<int> raised;

inline void RecordError(int code) { raised.push_back(code); }

// The codes raised since the last call.
inline std::vector<int> TakeErrors() {
    std::vector<int> codes;
    codes.swap(raised);
    return codes;
}

}  // namespace testing_support
