// SPDX-License-Identifier: MIT
#include "browser/error_handler.h"
#include "state/error_handler.h"

#include <gtest/gtest.h>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "browser/startup.h"
#include "state/state.h"
#include "support/fresh_machine.h"

namespace {

class ErrorHandler : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        InitialiseState();
        pc::setErrorHandler(HandleError);
    }
    void TearDown() override { pc::setErrorHandler(nullptr); }
    testing_support::FreshMachine machine;

    std::string Row(int row) { return pc::textGrid()[row - 1]; }
};

TEST_F(ErrorHandler, AccessErrorWaitsForAKeyAndGoesOn) {
    pc::pushKey({'x', 0});
    pc::raiseError(75);
    EXPECT_EQ(state.lastError, 75);
    EXPECT_FALSE(pc::keyWaiting());
    EXPECT_NE(Row(10).find("FILE ACCESS ERROR"), std::string::npos);
    EXPECT_NE(Row(11).find("Error number 75"), std::string::npos);
    // Yellow background inside the box (attribute of row 10, column 40).
    uint8_t attribute = pc::peek(pc::kCgaSegment, ((10 - 1) * 80 + 39) * 2 + 1);
    EXPECT_EQ(attribute & 0x70, 0x60);
    EXPECT_EQ(attribute & 0x0F, 0);
}

TEST_F(ErrorHandler, ExtendedKeyServesTheNextBoxToo) {
    pc::pushKey({0, 72});  // Up
    pc::raiseError(75);
    EXPECT_FALSE(pc::keyWaiting());
    // The kept-back scan code answers this box: no key is needed (the quiet front-end
    // would end the run with status 3 if the box waited).
    EXPECT_NO_THROW(pc::raiseError(75));
    EXPECT_THROW(pc::raiseError(75), pc::ProgramEnd);
}

TEST_F(ErrorHandler, OtherCodesEndTheProgramWithStatus1) {
    for (int code : {6, 53, 76}) {
        SetUp();
        try {
            pc::raiseError(code);
            ADD_FAILURE() << "code " << code << " did not end the program";
        } catch (const pc::ProgramEnd& end) {
            EXPECT_EQ(end.status, 1);
            EXPECT_NE(end.message.find("Error number " + std::to_string(code)), std::string::npos);
        }
        EXPECT_EQ(state.lastError, code);
        EXPECT_NE(Row(10).find("SYSTEM ERROR"), std::string::npos);
        std::string message = "Error number " + std::to_string(code);
        EXPECT_NE(Row(11).find(message), std::string::npos) << Row(11);
        uint8_t attribute = pc::peek(pc::kCgaSegment, ((10 - 1) * 80 + 39) * 2 + 1);
        EXPECT_EQ(attribute & 0x70, 0x40);  // red
    }
}

// A file of C:\TMP that does not fit on the RAM disk ends the run with a box that names
// it, and the line for the caller names it too; the next error is the number alone.
TEST_F(ErrorHandler, AFullRamDiskNamesTheFile) {
    std::vector<uint8_t> tooMuch(65 << 20, 0);  // more than the disk holds
    pc::FileNumber file = pc::openOutput("C:\\TMP\\QEL-VEC.$$$");
    try {
        pc::writeBytes(file, tooMuch.data(), static_cast<int32_t>(tooMuch.size()));
        ADD_FAILURE() << "the write went on";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.message, "SYSTEM ERROR: Error number 61 (disk full): C:\\TMP\\QEL-VEC.$$$");
    }
    EXPECT_NE(Row(11).find("Error number 61: C:\\TMP\\QEL-VEC.$$$"), std::string::npos) << Row(11);
    try {
        pc::raiseError(61);
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.message, "SYSTEM ERROR: Error number 61 (disk full)");
    }
}

// While a file of the user's is worked on, code 75 still has its box and goes on; any
// other code ends that work alone, with no box, and the program's end is back after it.
TEST_F(ErrorHandler, WorkOnTheUsersFileEndsThatWorkOnly) {
    {
        UserFileWork work;
        pc::pushKey({'x', 0});
        EXPECT_NO_THROW(pc::raiseError(75));
        EXPECT_NE(Row(10).find("FILE ACCESS ERROR"), std::string::npos);
        pc::clearScreen();
        for (int code : {5, 6, 53, 62, 71}) {
            try {
                pc::raiseError(code);
                ADD_FAILURE() << "code " << code << " went on";
            } catch (const FileFailure& failure) {
                EXPECT_EQ(failure.code, code);
            }
            EXPECT_EQ(state.lastError, code);
            EXPECT_EQ(Row(10).find("SYSTEM ERROR"), std::string::npos) << code;
        }
    }
    EXPECT_FALSE(WorkingOnUserFile());
    EXPECT_THROW(pc::raiseError(6), pc::ProgramEnd);
}

}  // namespace
