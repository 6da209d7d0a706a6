// SPDX-License-Identifier: MIT
// ctest calls a skipped test "Skipped" and shows none of its output: each skip is
// written with its reason to a file that ctest prints once the run is over.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class SkipRecorder : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override {
        const testing::TestResult* result = test.result();
        if (result == nullptr || !result->Skipped()) return;
        std::string reason;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const testing::TestPartResult& part = result->GetTestPartResult(i);
            if (part.skipped() && part.message() != nullptr) reason += part.message();
        }
        for (char& c : reason) {
            if (c == '\n') c = ' ';
        }
        std::string line = std::string(test.test_suite_name()) + "." + test.name() + ": " +
                           (reason.empty() ? std::string("no reason given") : reason) + "\n";
        // One write a line, appended: the test programs run side by side.
        int fd = open(QEL_SKIP_LOG, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        ssize_t written = write(fd, line.data(), line.size());
        (void)written;
        close(fd);
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new SkipRecorder);
    return true;
}();

}  // namespace
