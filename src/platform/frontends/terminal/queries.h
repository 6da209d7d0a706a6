// SPDX-License-Identifier: MIT
// What qel asks a terminal, and reading the answers in, so that none is left in its
// input for the program that reads it next: a late answer would reach the shell as
// typed text. Each round of queries ends with the device attributes' query; its answer,
// which comes after all the others, ends the reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/frontends/terminal/probe.h"

namespace pc::term {

class TerminalQueries {
public:
    // in: where the terminal's answers are read; out: where the queries go. The terminal
    // is to be in a mode without canonical input or echo whenever this reads.
    TerminalQueries(int in, int out) : in_(in), out_(out) {}

    // Writes the queries and the attributes' query, and reads until every attributes'
    // query written so far is answered, or for up to 200 ms from a terminal that has
    // answered none yet (one that has: a second). What is read is added to `replies`.
    void ask(std::string_view queries, std::string& replies);
    // Bytes the caller has read from the terminal meanwhile (keys, late answers).
    void noteRead(const char* bytes, size_t size) { answers_.feed(bytes, size); }
    // An attributes' query is still unanswered: answers may still come.
    bool waiting() const { return answers_.count() < asked_; }
    // Reads what is still to come, as long as ask waits, and lets it go. Only
    // async-signal-safe calls: a signal handler settles before it gives the terminal back.
    void settle();

private:
    // Reads until nothing is waited for or the time is up; the bytes to `replies` when
    // one is given.
    void readAnswers(std::string* replies);

    int in_;
    int out_;
    size_t asked_ = 0;
    AttributeAnswers answers_;
};

}  // namespace pc::term
