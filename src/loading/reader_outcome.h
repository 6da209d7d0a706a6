// SPDX-License-Identifier: MIT
// What a reader made of its file: the one value from which the status line, the batch
// report and a view's exit status are made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class Animation;

enum class Shown : int16_t {
    Picture,
    WithNote,     // shown, with a note on how (INFO: ...)
    WithWarning,  // shown as far as the file allowed, with what was wrong with it
    Refused,      // the reader would not show it, and said why
    Failed,       // an error ended the read
};

struct ShowOutcome {
    Shown how = Shown::Picture;
    // The status line's text from now on; none: the reader said nothing, and the line
    // keeps what it had.
    std::optional<std::string> message;
    int16_t errorCode = 0;  // what ended a failed read
    // A picture that moves (loading/animation.h): what a view plays after the first state,
    // which is what the reader drew; none for a still picture.
    std::shared_ptr<Animation> animation = nullptr;
    bool failed() const { return how == Shown::Failed; }
    // True unless an error ended the read, as callers that only ask that test it.
    explicit operator bool() const { return !failed(); }
    // A later step's report replaces an earlier one; a step that said nothing changes
    // nothing.
    void take(ShowOutcome later) {
        if (later.message) *this = std::move(later);
    }
};

inline ShowOutcome Noted(std::string text) { return {Shown::WithNote, std::move(text)}; }
inline ShowOutcome Warned(std::string text) { return {Shown::WithWarning, std::move(text)}; }
inline ShowOutcome Refused(std::string text) { return {Shown::Refused, std::move(text)}; }
