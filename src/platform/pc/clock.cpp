// SPDX-License-Identifier: MIT
// The clock, pauses and the beep, all through the front-end.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "base/integer.h"

namespace pc {
namespace {

constexpr double kDay = 86400;

struct LocalTime {
    long long year;
    int month, day, hour, minute, second;
    double sinceMidnight;
};

// The front-end counts local time like UTC, so the calendar needs no time zone.
LocalTime now() {
    double seconds = frontend().localSeconds();
    // Far outside any clock: held within the range the calendar handles.
    if (!(seconds > -1e15)) seconds = -1e15;
    if (seconds > 1e15) seconds = 1e15;
    double days = RoundDown(seconds / kDay);
    LocalTime t{};
    t.sinceMidnight = seconds - days * kDay;
    int whole = std::min(static_cast<int>(t.sinceMidnight), 86399);
    t.hour = whole / 3600;
    t.minute = whole / 60 % 60;
    t.second = whole % 60;
    // Days since 1970-01-01 to a date, in eras of 400 years (146097 days) from 0000-03-01.
    long long z = static_cast<long long>(days) + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long dayOfEra = z - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    t.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    t.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2);
    return t;
}

}  // namespace

std::string timeOfDay() {
    LocalTime t = now();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

std::string dateText() {
    LocalTime t = now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04lld", t.month, t.day, t.year);
    return text;
}

double secondsSinceMidnight() { return now().sinceMidnight; }

void pause(int seconds) {
    if (seconds > 0) frontend().pause(seconds);
}

void pauseFor(double seconds) {
    if (seconds > 0) frontend().pause(std::min(seconds, kDay));
}

void beep() { frontend().beep(); }

}  // namespace pc
