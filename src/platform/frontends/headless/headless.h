// SPDX-License-Identifier: MIT
// The front-end without a display, for tests and batch runs: keys come from a script,
// the screen is seen only through the script's dumps and the final screenshot.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/frontends/common/host_clock.h"
#include "platform/frontends/headless/key_script.h"

namespace pc {

// "YYYY-MM-DDTHH:MM:SS" as local seconds counted like UTC; nothing when malformed.
std::optional<double> parseClock(std::string_view text);

class HeadlessFrontend : public QuietFrontend {
public:
    // Without a start the clock starts at the host's local time and follows the host
    // clock; with one it moves only by pauses.
    explicit HeadlessFrontend(std::vector<ScriptItem> script = {}, std::optional<double> start = {});

    // A key goes over only at a blocking poll, or at an idle poll once the program has
    // been round its wait loop since the last key, so that dumps show a settled screen
    // and a reader checking for a key between rows is never interrupted ({Now} aside).
    void poll(PollKind kind) override;
    void beep() override { ++beeps_; }
    void pause(double seconds) override;
    double localSeconds() override;

    int beeps() const { return beeps_; }

private:
    bool advance(bool settled);
    void runDump(const ScriptItem& item);

    std::vector<ScriptItem> script_;
    size_t next_ = 0;
    bool previousIdleEmpty_ = false;  // the last poll was idle and handed over nothing
    bool pausedSincePoll_ = false;
    std::optional<double> waitEnd_;  // the clock's time at which the script's wait ends
    bool followHost_ = false;
    std::chrono::steady_clock::time_point started_;
    int beeps_ = 0;
};

}  // namespace pc
