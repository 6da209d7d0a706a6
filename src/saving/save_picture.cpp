// SPDX-License-Identifier: MIT
#include "saving/save_picture.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"
#include "saving/bmp_writer.h"
#include "saving/rgb_writer.h"
#include "saving/screen_image_writer.h"
#include "state/error_handler.h"
#include "state/state.h"
#include "base/integer.h"

namespace {

// A picture without pixels (a reader found none in its file) is not saved as a blank
// file: nothing is written, the name becomes the output's, and a reader's refusal stays
// on the status line as the reason.
bool RefusedAsEmpty(std::string& name, int16_t outputType, const ShowOutcome& shown) {
    const PictureState& pic = state.picture;
    if (pc::screenMode() == pc::ScreenMode::Text || (pic.maxX >= pic.minX && pic.maxY >= pic.minY)) return false;
    name = OutputFileName(name, outputType);
    pc::beep();
    if (shown.how != Shown::Refused) state.statusText = "ERROR: The picture holds no pixels - nothing saved";
    return true;
}

}  // namespace

SaveOutcome SavePicture(std::string& name, int16_t outputType, const ShowOutcome& shown) {
    if (const OutputTypeRow* row = FindOutputType(outputType); row == nullptr || row->batchOnly) {
        pc::raiseError(pc::DosError::IllegalFunctionCall);
        return {Saved::Failed, pc::DosError::IllegalFunctionCall};
    }
    if (RefusedAsEmpty(name, outputType, shown)) return {Saved::Refused};
    // An error that the handler let pass (a file that could not be written, code 75)
    // leaves the file missing or incomplete, and the status line must not call it saved.
    PassedErrors passed;
    try {
        switch (outputType) {
            case OutputType::Bmp: WriteBmpPicture(name); break;
            case OutputType::Rgb: WriteRgbPicture(name); break;
            default: SaveScreenImage(name, FindOutputType(outputType)->mode); break;
        }
    } catch (const FileFailure& failure) {
        // A full disk or a failing drive while the output was written: what was written
        // is dropped, the file it was to replace stays, and the browser goes on.
        pc::abandonAllFiles();
        state.statusText = "Could not save " + name + " (" + FailureReason(failure.code) + ")";
        return {Saved::Failed, static_cast<int16_t>(failure.code)};
    }
    if (passed.last() != 0) {
        state.statusText = "Could not save " + name;
        return {Saved::Failed, static_cast<int16_t>(passed.last())};
    }
    state.statusText = "Last file was saved as " + name;
    return {Saved::File};
}

namespace {

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

int Digits(const std::string& text, size_t first, size_t count) {
    int value = 0;
    for (size_t i = first; i < first + count && i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string TwoDigits(int value) {
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

}  // namespace

std::string TimeStampName(const std::string& prefix) {
    // The date and the time of day from one side of midnight.
    std::string date = pc::dateText();  // MM-DD-YYYY
    double seconds = pc::secondsSinceMidnight();
    if (pc::dateText() != date) {
        date = pc::dateText();
        seconds = pc::secondsSinceMidnight();
    }
    // To the nearest whole second (a half to the even one); a carry goes into the minute
    // and the hour, and a second rounded up to midnight belongs to the next day. The
    // name then takes the hour and the minute as they stand.
    long whole = RoundHalfAway(RoundHalfEven(std::max(seconds, 0.0)));
    int day = Digits(date, 3, 2);
    if (whole >= 24 * 60 * 60) {
        whole -= 24 * 60 * 60;
        int month = Digits(date, 0, 2);
        int year = Digits(date, 6, 4);
        day = day >= DaysInMonth(month, year) ? 1 : day + 1;
    }
    long minutes = whole / 60;
    return prefix + TwoDigits(day) + TwoDigits(static_cast<int>(minutes / 60)) +
           TwoDigits(static_cast<int>(minutes % 60));
}
