// SPDX-License-Identifier: MIT
#include "platform/frontends/headless/headless.h"

#include <cctype>
#include <ctime>

#include "base/errors.h"
#include "base/text.h"
#include "platform/cp437.h"
#include "platform/dos/staging.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/pc/machine.h"

namespace pc {
namespace {

// Plays a script of keys and screen dumps to a program that runs without a display. At a poll, the
// script moves on by at most one key: poll judges whether the screen has settled, then advance
// runs the dumps in front of the key, sees any wait through and pushes the key to the machine. The
// position in the script and the end of a started wait are kept between polls, so a step that has
// to stop is taken up again later. The clock that waits are measured on is shared with pause and
// localSeconds.
bool digitsAt(std::string_view text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

int number(std::string_view text, size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// The month must already be 1 to 12, as it indexes the table; parseClock tests it first. February
// has 29 days in 2000 (divisible by 400) but 28 in 2100.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool writeTextScreen(Machine& machine, const std::string& path) {
    std::string dump;
    for (const std::string& row : machine.textGrid()) {
        dump += cp437ToUtf8(row);
        dump += '\n';
    }
    return writeWholeFile(path, dump) == 0;
}

}  // namespace

std::optional<double> parseClock(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
        text[13] != ':' || text[16] != ':' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2) || !digitsAt(text, 8, 2) ||
        !digitsAt(text, 11, 2) || !digitsAt(text, 14, 2) || !digitsAt(text, 17, 2)) {
        return std::nullopt;
    }
    std::tm fields{};
    int year = number(text, 0, 4), month = number(text, 5, 2), day = number(text, 8, 2);
    fields.tm_hour = number(text, 11, 2);
    fields.tm_min = number(text, 14, 2);
    fields.tm_sec = number(text, 17, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || fields.tm_hour > 23 ||
        fields.tm_min > 59 || fields.tm_sec > 59) {
        return std::nullopt;
    }
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    // timegm reads the fields as UTC, so the host's time zone and summer time don't shift the
    // result: 1970-01-02T00:00:00 gives 86400.
    return static_cast<double>(timegm(&fields));
}

HeadlessFrontend::HeadlessFrontend(std::vector<ScriptItem> script, std::optional<double> start)
    : script_(std::move(script)), followHost_(!start), started_(std::chrono::steady_clock::now()) {
    // Set in the body because the clock is a member of the base class, which an initializer list
    // here cannot name.
    clock_ = start ? *start : hostLocalSeconds();
}

double HeadlessFrontend::localSeconds() {
    if (!followHost_) return clock_;
    return clock_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void HeadlessFrontend::poll(PollKind kind) {
    bool waiting = machine().keyWaiting();
    bool handed = false;
    if (!waiting) {
        // After a key is taken, the first idle poll only sets previousIdleEmpty_; the second, if
        // no other kind of poll came between, counts as settled.
        bool settled = kind == PollKind::Blocking || (kind == PollKind::Idle && previousIdleEmpty_);
        handed = advance(settled);
    }
    previousIdleEmpty_ = kind == PollKind::Idle && !waiting && !handed;
    pausedSincePoll_ = false;
}

void HeadlessFrontend::pause(double seconds) {
    QuietFrontend::pause(seconds);
    pausedSincePoll_ = true;
}

// One step of the script: the dumps in front of the next key, then that key. A step
// goes at a settled poll, or at any poll when a {Now} stands in it. A wait in front of
// the key holds what follows it until the clock has moved on that far: a program that
// pauses moves it; one that only waits for a key lets the time pass at once.
bool HeadlessFrontend::advance(bool settled) {
    for (;;) {
        size_t stop = next_;
        bool now = false;
        for (; stop < script_.size() && script_[stop].kind != ScriptItem::Kind::Key &&
               script_[stop].kind != ScriptItem::Kind::Wait;
             ++stop) {
            if (script_[stop].kind == ScriptItem::Kind::Now) now = true;
        }
        bool haveKey = stop < script_.size() && script_[stop].kind == ScriptItem::Kind::Key;
        // A {Now} counts only if a key follows it with no wait between; otherwise even its dumps
        // stay back until a settled poll.
        if (!settled && !(now && haveKey)) return false;
        while (next_ < stop) runDump(script_[next_++]);
        if (next_ == script_.size()) endProgram(3, "the key script ran out while the program waits for a key");
        const ScriptItem& item = script_[next_];
        if (item.kind == ScriptItem::Kind::Key) {
            machine().pushKey(item.key);
            ++next_;
            return true;
        }
        // Fixed when the wait is first reached, so later polls measure against the same end. At
        // clock 100, {Wait:0.5} ends at 100.5; after a pause of 0.2 there is 0.3 left.
        if (!waitEnd_) waitEnd_ = localSeconds() + item.seconds;
        double left = *waitEnd_ - localSeconds();
        if (left > 0) {
            // A program that pauses is moving the clock itself, so the script holds. Without a
            // pause since the last poll the rest of the wait is added to the clock, and the loop
            // goes on to the next items within this same poll.
            if (pausedSincePoll_) return false;
            clock_ += left;
        }
        waitEnd_.reset();
        ++next_;
    }
}

void HeadlessFrontend::runDump(const ScriptItem& item) {
    if (item.kind == ScriptItem::Kind::Shot && !writeScreenPng(machine(), item.path)) {
        endProgram(1, "cannot write the screenshot " + EscapeControls(item.path));
    }
    if (item.kind == ScriptItem::Kind::Text && !writeTextScreen(machine(), item.path)) {
        endProgram(1, "cannot write the text screen " + EscapeControls(item.path));
    }
}

}  // namespace pc
