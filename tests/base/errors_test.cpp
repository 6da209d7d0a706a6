// SPDX-License-Identifier: MIT
#include "base/errors.h"

#include <gtest/gtest.h>

namespace {

// The names keep the numbers the program has always raised and reported.
TEST(DosErrors, EachNameKeepsItsCodeAndItsDescription) {
    // The code is written out as a plain number beside the name, so renumbering a constant fails
    // here instead of changing both sides of the comparison together.
    struct Case {
        int named;
        int code;
        const char* description;
    };
    const Case cases[] = {
        {pc::DosError::IllegalFunctionCall, 5, "illegal function call"},
        {pc::DosError::Overflow, 6, "overflow"},
        {pc::DosError::OutOfMemory, 7, "out of memory"},
        {pc::DosError::SubscriptOutOfRange, 9, "subscript out of range"},
        {pc::DosError::DivisionByZero, 11, "division by zero"},
        {pc::DosError::OutOfStringSpace, 14, "out of string space"},
        {pc::DosError::BadFileNameOrNumber, 52, "bad file name or number"},
        {pc::DosError::FileNotFound, 53, "file not found"},
        {pc::DosError::BadFileMode, 54, "bad file mode"},
        {pc::DosError::DeviceIoError, 57, "device I/O error"},
        {pc::DosError::DiskFull, 61, "disk full"},
        {pc::DosError::InputPastEndOfFile, 62, "input past end of file"},
        {pc::DosError::BadFileName, 64, "bad file name"},
        {pc::DosError::TooManyFiles, 67, "too many files"},
        {pc::DosError::DeviceUnavailable, 68, "device unavailable"},
        {pc::DosError::PermissionDenied, 70, "permission denied"},
        {pc::DosError::DiskNotReady, 71, "disk not ready"},
        {pc::DosError::DiskMediaError, 72, "disk-media error"},
        {pc::DosError::PathFileAccessError, 75, "path/file access error"},
        {pc::DosError::PathNotFound, 76, "path not found"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.named, c.code);
        EXPECT_EQ(pc::errorDescription(c.named), c.description) << c.code;
    }
    // 1 is not among the codes above; a number without a description of its own gets this general
    // text.
    EXPECT_EQ(pc::errorDescription(1), "unprintable error");
}

TEST(DosErrors, ACodeRaisedWithoutAHandlerEndsTheProgramWithItsNumberAndMeaning) {
    // The handler outlives a single test, so it is cleared here; with one installed, raiseError
    // would not be on the path this test is about.
    pc::setErrorHandler(nullptr);
    try {
        pc::raiseError(pc::DosError::FileNotFound);
        // Reached only if raiseError returns. Without this line such a return would skip the catch
        // block and the test would pass with nothing checked.
        FAIL() << "the program went on";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        // The message joins the number and the text of errorDescription, so a change to the
        // wording in the table above shows up here too.
        EXPECT_EQ(end.message, "Error number 53 (file not found)");
    }
}

}  // namespace
