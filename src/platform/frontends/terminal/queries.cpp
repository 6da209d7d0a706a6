// SPDX-License-Identifier: MIT
#include "platform/frontends/terminal/queries.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/frontends/common/host_clock.h"
#include "platform/host_io.h"

namespace pc::term {

void TerminalQueries::ask(std::string_view queries, std::string& replies) {
    std::string out(queries);
    out += kAttributesQuery;
    if (!writeAll(out_, out.data(), out.size())) return;
    ++asked_;
    readAnswers(&replies);
}

void TerminalQueries::settle() {
    if (waiting()) readAnswers(nullptr);
}

void TerminalQueries::readAnswers(std::string* replies) {
    // A terminal that never answers keeps the wait short; one that has answered will
    // again, however slow its line.
    double end = monotonicSeconds() + (answers_.count() > 0 ? 1.0 : 0.2);
    while (waiting()) {
        double now = monotonicSeconds();
        if (now >= end) return;
        pollfd in{in_, POLLIN, 0};
        int ready = ::poll(&in, 1, millisecondsUntil(end, now));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (in.revents & POLLIN) == 0) return;
        char buffer[512];
        ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the terminal is gone
        answers_.feed(buffer, static_cast<size_t>(n));
        if (replies != nullptr) replies->append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace pc::term
