// SPDX-License-Identifier: MIT
#include "batch/report.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"

namespace batch {
namespace {

// The errno of a write that has just failed, kept when it is the first.
void keepError(int written, int& kept) {
    if (written < 0 && kept == 0) kept = errno != 0 ? errno : EIO;
}

}  // namespace

std::string reportField(const std::string& text) { return EscapeControls(text, Backslashes::Doubled); }

std::string writeErrorText(int err) {
    if (err == ENOSPC) return "disk full";
    return std::strerror(err);
}

const char* statusWord(Status status) {
    switch (status) {
        case Status::Saved: return "saved";
        case Status::Warned: return "warning";
        case Status::Failed: break;
    }
    return "failed";
}

std::string reportLine(const std::string& source, const Result& result) {
    return std::string(statusWord(result.status)) + '\t' + reportField(source) + '\t' + reportField(result.output) +
           '\t' + reportField(result.message) + '\n';
}

Reporter::Reporter(const std::vector<Job>& jobs, FILE* report, bool progress, Verbosity verbosity, bool nulSeparated)
    : jobs_(jobs),
      report_(report),
      progress_(progress),
      verbosity_(verbosity),
      namesOnTerminal_(isatty(STDOUT_FILENO) != 0),
      // A terminal shows names, never their raw bytes: there they stay escaped.
      rawNames_(nulSeparated && !namesOnTerminal_),
      separator_(nulSeparated ? '\0' : '\n'),
      waiting_(jobs.size()) {}

void Reporter::add(size_t index, const Result& result) {
    if (index >= waiting_.size() || waiting_[index]) return;
    waiting_[index] = result;
    ++done_;
    while (next_ < waiting_.size() && waiting_[next_]) {
        emit(next_, *waiting_[next_]);
        waiting_[next_].reset();
        ++next_;
    }
    drawBar();
}

void Reporter::emit(size_t index, const Result& result) {
    const std::string& source = jobs_[index].source;
    if (result.status == Status::Failed) ++failed_;
    // A saved file's message is a note; told only when asked for.
    bool told = result.status == Status::Failed ||
                (result.status == Status::Warned && verbosity_ != Verbosity::Quiet) ||
                (result.status == Status::Saved && !result.message.empty() && verbosity_ == Verbosity::Verbose);
    // A name for the terminal that shows the bar goes on a line of its own.
    if (told || (result.status != Status::Failed && namesOnTerminal_)) clearBar();
    if (told) {
        std::fprintf(stderr, "qel: %s: %s%s\n", EscapeControls(source).c_str(),
                     result.status == Status::Failed ? "not saved: " : "", EscapeControls(result.message).c_str());
    }
    if (result.status != Status::Failed) {
        std::string name = rawNames_ ? result.output : EscapeControls(result.output, Backslashes::Doubled);
        bool whole = std::fwrite(name.data(), 1, name.size(), stdout) == name.size();
        keepError(whole && std::fputc(separator_, stdout) != EOF ? 0 : -1, namesError_);
    }
    if (report_ != nullptr) keepError(std::fputs(reportLine(source, result).c_str(), report_), reportError_);
}

void Reporter::drawBar() {
    if (!progress_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    // The names go to standard output first, so that a terminal shows them above the bar.
    std::fflush(stdout);
    constexpr int kWidth = 30;
    size_t total = jobs_.size();
    int filled = total == 0 ? kWidth : static_cast<int>(done_ * kWidth / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r\033[K[%s] %zu/%zu", bar.c_str(), done_, total);
    if (failed_ > 0) std::fprintf(stderr, ", %zu not saved", failed_);
    std::fflush(stderr);
    barShown_ = true;
}

void Reporter::clearBar() {
    if (!barShown_) return;
    std::fflush(stdout);
    std::fputs("\r\033[K", stderr);
    barShown_ = false;
}

bool Reporter::finish() {
    clearBar();
    // A stopped run leaves files out of the list; the results after them are told now,
    // still in list order.
    for (; next_ < waiting_.size(); ++next_) {
        if (!waiting_[next_]) continue;
        emit(next_, *waiting_[next_]);
        waiting_[next_].reset();
    }
    keepError(std::fflush(stdout), namesError_);
    if (report_ != nullptr) keepError(std::fflush(report_), reportError_);
    return failed_ == 0 && done_ == jobs_.size();
}

}  // namespace batch
