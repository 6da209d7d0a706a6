// SPDX-License-Identifier: MIT
#include "support/answering_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "support/qel_run.h"

namespace testing_support {
namespace {

// Runs qel on a pseudo-terminal and plays the terminal's part. RunAnswered forks the child onto
// the slave side, then calls step on the master side until the child has ended and no reply is
// queued. Each step reads new output into output_, lets queueReplies turn the queries in it into
// entries of due_, sorted by time, and writes those whose time has come. The parent keeps the
// slave side open throughout, so that LeftInInput can still read what the child left there.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// What is waiting in a terminal's input (its slave side), read whatever mode qel left
// it in, a partial line too.
std::string LeftInInput(int slave) {
    termios mode{};
    tcgetattr(slave, &mode);
    // Raw mode lifts the line buffering, which would hold back a line without its newline. With
    // VMIN and VTIME at 0 a read returns 0 at once when nothing waits, and that ends the loop.
    cfmakeraw(&mode);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &mode);
    std::string left;
    char buffer[256];
    for (ssize_t n; (n = ::read(slave, buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<size_t>(n));
    return left;
}

}  // namespace

bool AnsweringTerminal::step(int timeoutMs) {
    auto now = std::chrono::steady_clock::now();
    if (!due_.empty()) {
        auto first = std::chrono::duration_cast<std::chrono::milliseconds>(due_.front().at - now).count();
        // The wait never runs past the first reply due: with 20 ms asked for and a reply due in 5,
        // poll waits 5, and an overdue reply makes it 0.
        timeoutMs = static_cast<int>(std::clamp<long long>(first, 0, timeoutMs));
    }
    bool open = true;
    pollfd in{master_, POLLIN, 0};
    if (::poll(&in, 1, timeoutMs) > 0) {
        char buffer[4096];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<size_t>(n));
            queueReplies();
        } else {
            // An end of file or a real error closes the terminal; EAGAIN only means that there is
            // nothing to read just now.
            open = n < 0 && errno == EAGAIN;
        }
    }
    now = std::chrono::steady_clock::now();
    while (!due_.empty() && due_.front().at <= now) {
        const std::string& reply = due_.front().reply;
        if (::write(master_, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) open = false;
        due_.erase(due_.begin());
    }
    return open;
}

void AnsweringTerminal::queueReplies() {
    // Every query whole in the new output, in the order written.
    std::vector<std::pair<size_t, const Answer*>> asked;
    // Starting at 1 keeps longest - 1 from wrapping below zero when there are no answers.
    size_t longest = 1;
    for (const Answer& answer : answers_) {
        longest = std::max(longest, answer.query.size());
        for (size_t at = output_.find(answer.query, scanned_); at != std::string::npos;
             at = output_.find(answer.query, at + 1)) {
            asked.emplace_back(at, &answer);
        }
    }
    // The search went answer by answer; sorting by position restores the order in which the
    // queries were written.
    std::sort(asked.begin(), asked.end());
    auto now = std::chrono::steady_clock::now();
    for (const auto& [place, answer] : asked) {
        Due due{now + Seconds(answer->delaySeconds), answer->reply};
        // Untyped answers form a chain, each timed from now or from the answer before it,
        // whichever is later. Two queries found together with delays of 0.5 s and 0 both fall due
        // at 0.5 s. Typed keys count from now and leave the chain alone.
        if (!answer->typed) {
            due.at = std::max(now, lastAnswer_) + Seconds(answer->delaySeconds);
            lastAnswer_ = due.at;
        }
        // upper_bound puts a reply behind those already queued for the same moment, so equal times
        // keep the order asked.
        due_.insert(
            std::upper_bound(due_.begin(), due_.end(), due.at, [](auto at, const Due& other) { return at < other.at; }),
            due);
    }
    // A query cut between two reads is found once its end has come.
    size_t next = output_.size() >= longest - 1 ? output_.size() - (longest - 1) : 0;
    // The tail kept for a cut query must not reach back into one already answered, or that one
    // would be answered twice.
    for (const auto& [place, answer] : asked) next = std::max(next, place + answer->query.size());
    scanned_ = std::max(scanned_, next);
}

AnsweredRun RunAnswered(const std::vector<std::string>& args, const std::vector<AnsweringTerminal::Answer>& answers) {
    AnsweredRun run;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        // Only a session leader without a controlling terminal can take one, so setsid has to come
        // before TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
        close(slave);
        close(master);
        setenv("TERM", "xterm-256color", 1);
        for (const char* name : {"COLORTERM", "TMUX", "KITTY_WINDOW_ID", "TERMINFO", "TERMINFO_DIRS", "DISPLAY",
                                 "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            unsetenv(name);
        }
        ExecQel(args);
    }
    AnsweringTerminal terminal(master, answers);
    int status = 0;
    bool ended = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end && terminal.step(20)) {
        // Once the child is reaped, waitpid is not called again and status keeps its value, while
        // the loop goes on for replies still queued.
        if (!ended) ended = waitpid(pid, &status, WNOHANG) == pid;
        if (ended && !terminal.replying()) break;
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // What the terminal would echo of an answer that came after qel.
    for (auto drained = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
         std::chrono::steady_clock::now() < drained && terminal.step(20);) {
    }
    // A child that had to be killed here gives -1. One that died of a signal by itself gives 128
    // plus its number, as in a shell: signal 11 gives 139.
    run.status = !ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.output = terminal.output();
    run.leftInInput = LeftInInput(slave);
    close(slave);
    close(master);
    return run;
}

}  // namespace testing_support
