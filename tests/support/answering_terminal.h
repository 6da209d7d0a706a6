// SPDX-License-Identifier: MIT
// The answering side of a pseudo-terminal: it reads what qel writes, answers the
// queries it knows as a terminal would (in the order asked, some perhaps late), types
// keys once a text has been shown, and tells what is left unread in the terminal's
// input once qel has gone.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

class AnsweringTerminal {
public:
    struct Answer {
        std::string query;  // a query, or any text shown
        std::string reply;
        double delaySeconds = 0;  // after the query comes, and after the answers before it
        // Keys a user types: they come when typed, not behind the terminal's answers.
        bool typed = false;
    };
    AnsweringTerminal(int master, std::vector<Answer> answers) : master_(master), answers_(std::move(answers)) {}

    // Reads qel's output for up to timeoutMs and writes the replies that are due. False
    // once the terminal has nothing more to give (qel has gone).
    bool step(int timeoutMs);
    // Everything written to the terminal so far, its echo of the input too.
    const std::string& output() const { return output_; }
    // Replies queued and not yet written.
    bool replying() const { return !due_.empty(); }

private:
    struct Due {
        std::chrono::steady_clock::time_point at;
        std::string reply;
    };
    void queueReplies();

    int master_;
    std::vector<Answer> answers_;
    std::string output_;
    size_t scanned_ = 0;
    std::vector<Due> due_;  // by time
    std::chrono::steady_clock::time_point lastAnswer_{};
};

struct AnsweredRun {
    int status = -1;
    std::string output;       // what the terminal was given
    std::string leftInInput;  // what qel left in the terminal's input: what a shell reads next
};

// qel with these arguments on a pseudo-terminal of 80 x 25 with TERM=xterm-256color and
// none of the test's own terminal or display variables, answered as `answers` say, until
// it has ended and the terminal has said all it had to say (30 s at most).
AnsweredRun RunAnswered(const std::vector<std::string>& args, const std::vector<AnsweringTerminal::Answer>& answers);

}  // namespace testing_support
