// SPDX-License-Identifier: MIT
#include "batch/workers.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "batch/batch_frontend.h"
#include "batch/work_folder.h"
#include "platform/dos/dos.h"
#include "platform/dos/staging.h"
#include "platform/host_io.h"

namespace batch {
namespace {

// A conversion takes milliseconds; one that takes this long is stuck in its picture.
constexpr std::chrono::seconds kLongest{60};

// A worker asked to stop has this long to clean up after itself before it is killed.
constexpr std::chrono::seconds kGrace{3};

// The signals seen by this process: the first Ctrl+C lets the workers finish the files
// they are on, a second one, TERM or HUP stop them at once. Each also wakes the loop
// through a pipe, so that no signal waits for a poll to time out.
volatile std::sig_atomic_t interrupts = 0;
volatile std::sig_atomic_t ending = 0;  // TERM or HUP
int wakeUp[2] = {-1, -1};

bool stopAtOnce() { return interrupts > 1 || ending != 0; }
bool stopping() { return interrupts > 0 || ending != 0; }

// A file converted in this process has no worker to be stopped: its drawing asks
// stopReason() as it goes, and a conversion that does not ask in time is ended by the
// alarm, as a worker that does not stop is killed.
volatile std::sig_atomic_t convertingHere = 0;
std::chrono::steady_clock::time_point convertingSince{};

void onAlarm(int) {
    int signal = ending != 0 ? static_cast<int>(ending) : SIGINT;
    pc::endBySignal(signal);
}

void onSignal(int signal) {
    if (signal == SIGINT) {
        interrupts = interrupts + 1;
    } else if (ending == 0) {
        ending = signal;
    }
    if (convertingHere != 0 && stopAtOnce()) alarm(static_cast<unsigned>(kGrace.count()));
    int savedErrno = errno;
    if (wakeUp[1] >= 0) {
        [[maybe_unused]] ssize_t n = write(wakeUp[1], "!", 1);
    }
    errno = savedErrno;
}

// A task is the job's index (4 bytes). A result is the index, the status byte, then the
// output and the message, each a 4-byte length and its bytes.
void putNumber(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

uint32_t takeNumber(const std::string& in, size_t& at) {
    uint32_t value;
    std::memcpy(&value, in.data() + at, 4);
    at += 4;
    return value;
}

std::string encodeResult(size_t index, const Result& result) {
    std::string out;
    putNumber(out, static_cast<uint32_t>(index));
    out += static_cast<char>(result.status);
    putNumber(out, static_cast<uint32_t>(result.output.size()));
    out += result.output;
    putNumber(out, static_cast<uint32_t>(result.message.size()));
    out += result.message;
    return out;
}

// A complete result at the start of the buffer is taken out of it.
bool decodeResult(std::string& buffer, size_t& index, Result& result) {
    size_t at = 0;
    if (buffer.size() < 9) return false;
    index = takeNumber(buffer, at);
    uint8_t status = static_cast<uint8_t>(buffer[at++]);
    uint32_t outputLength = takeNumber(buffer, at);
    if (buffer.size() < at + outputLength + 4) return false;
    result.output = buffer.substr(at, outputLength);
    at += outputLength;
    uint32_t messageLength = takeNumber(buffer, at);
    if (buffer.size() < at + messageLength) return false;
    result.message = buffer.substr(at, messageLength);
    result.status = status <= static_cast<uint8_t>(Status::Failed) ? static_cast<Status>(status) : Status::Failed;
    buffer.erase(0, at + messageLength);
    return true;
}

[[noreturn]] void workerMain(int tasks, int results, const std::vector<Job>& jobs, const ConvertSettings& settings) {
    signal(SIGPIPE, SIG_IGN);  // a parent gone is seen as a failed write
    // TERM and HUP remove the file being written and the work folder; Ctrl+C reaches
    // the whole process group, and the parent decides what it means.
    pc::forgetListed();
    pc::installEndSignals();
    signal(SIGINT, SIG_IGN);
    for (int& fd : wakeUp) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    std::string problem = prepareConverter();
    uint32_t index;
    while (pc::readAll(tasks, &index, 4) == 4 && index < jobs.size()) {
        Result result = problem.empty() ? convertFile(jobs[index], settings) : Result{Status::Failed, {}, problem};
        std::string record = encodeResult(index, result);
        if (!pc::writeAll(results, record.data(), record.size())) break;
    }
    finishConverter();
    // No exit handlers and no flushing: the stdio buffers are the parent's.
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int tasks = -1;    // our end of the worker's task pipe
    int results = -1;  // our end of its result pipe
    long job = -1;     // the job it works on
    std::string buffer;
    std::chrono::steady_clock::time_point since{};  // when it got the job
    bool killed = false;                            // stopped by us, not by its picture
    bool asked = false;                             // sent TERM
    std::chrono::steady_clock::time_point askedToStop{};
};

// The host folder a job's result is written in.
std::string outputFolder(const Job& job, const ConvertSettings& settings) {
    std::string dir = job.output;
    if (settings.outputType == kPngType) {
        size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    }
    return dir.empty() ? "." : dir;
}

// Removes the entries of a folder whose names start with the prefix (a worker's work
// folder is emptied first).
void removeStartingWith(const std::string& dir, const std::string& prefix) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> found;
    while (dirent* e = readdir(d)) {
        if (std::string_view(e->d_name).starts_with(prefix)) found.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
    for (const std::string& path : found) {
        if (unlink(path.c_str()) == 0 || errno != EISDIR) continue;
        if (DIR* inner = opendir(path.c_str())) {
            while (dirent* e = readdir(inner)) {
                std::string_view name = e->d_name;
                if (name != "." && name != "..") unlink((path + "/" + e->d_name).c_str());
            }
            closedir(inner);
        }
        rmdir(path.c_str());
    }
}

// What a worker that could not clean up after itself (killed, crashed) left: the
// file it was writing and its work folder. Both carry its process number.
void removeLeftovers(pid_t pid, const std::string& outputDir) {
    const std::string number = std::to_string(pid);
    if (!outputDir.empty()) removeStartingWith(outputDir, ".qel-" + number + "-");
    removeStartingWith(workFolderParent(), "qel-batch-" + number + "-");
}

class Pool {
public:
    Pool(const std::vector<Job>& jobs, const ConvertSettings& settings, const ResultSink& done)
        : jobs_(jobs), settings_(settings), done_(done) {}

    ~Pool() {
        for (Worker& w : workers_) stop(w);
    }

    bool start(Worker& w) {
        if (stopping()) return false;
        int ends[2];
        if (pipe(ends) != 0) return false;
        pc::UniqueFd taskRead(ends[0]), taskWrite(ends[1]);
        if (pipe(ends) != 0) return false;
        pc::UniqueFd resultRead(ends[0]), resultWrite(ends[1]);
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            // Another worker's pipe left open here would keep it from seeing its end.
            for (Worker& other : workers_) {
                if (other.tasks >= 0) close(other.tasks);
                if (other.results >= 0) close(other.results);
            }
            taskWrite.reset();
            resultRead.reset();
            workerMain(taskRead.get(), resultWrite.get(), jobs_, settings_);
        }
        // The worker's ends close here; the pool keeps its own.
        w = Worker{pid, taskWrite.release(), resultRead.release(), -1, {}, {}, false, false, {}};
        return true;
    }

    // The next job to the worker, or the end of its work when none is left.
    void feed(Worker& w) {
        w.job = -1;
        if (next_ < jobs_.size() && !stopping()) {
            uint32_t index = static_cast<uint32_t>(next_);
            if (pc::writeAll(w.tasks, reinterpret_cast<const char*>(&index), 4)) {
                w.job = static_cast<long>(next_++);
                w.since = std::chrono::steady_clock::now();
                return;
            }
        }
        if (w.tasks >= 0) close(w.tasks);
        w.tasks = -1;
    }

    void stop(Worker& w) {
        if (w.tasks >= 0) close(w.tasks);
        if (w.results >= 0) close(w.results);
        w.tasks = w.results = -1;
        if (w.pid > 0) {
            int status = 0;
            while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            lastStatus_ = status;
            // A worker cleans up after itself, but not when it is killed or crashes, nor
            // when a signal comes while it names a file; one that ended of itself has (and
            // the folder of work folders, /tmp, may be long to read).
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                removeLeftovers(w.pid, w.job >= 0 ? outputFolder(jobs_[static_cast<size_t>(w.job)], settings_) : "");
            }
        }
        w.pid = -1;
    }

    // Reads what the worker has sent; false when it has ended.
    bool take(Worker& w) {
        char chunk[65536];
        ssize_t n = read(w.results, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        w.buffer.append(chunk, static_cast<size_t>(n));
        size_t index;
        Result result;
        while (decodeResult(w.buffer, index, result)) {
            if (static_cast<long>(index) == w.job) {
                done_(index, result);
                feed(w);
            }
        }
        return true;
    }

    std::string endText(const Worker& w) const {
        if (stopping()) return "interrupted";
        if (w.killed) return "given up after " + std::to_string(kLongest.count()) + " seconds";
        if (WIFSIGNALED(lastStatus_)) {
            int sig = WTERMSIG(lastStatus_);
            return "the conversion crashed (signal " + std::to_string(sig) + ", " + strsignal(sig) + ")";
        }
        return "the conversion ended early (status " + std::to_string(WEXITSTATUS(lastStatus_)) + ")";
    }

    // False when not one worker could start.
    bool run(int processes) {
        size_t wanted = static_cast<size_t>(processes < 1 ? 1 : processes);
        if (wanted > jobs_.size()) wanted = jobs_.size();
        workers_.reserve(wanted);
        for (size_t i = 0; i < wanted; ++i) {
            Worker w;
            if (!start(w)) break;
            workers_.push_back(w);
            feed(workers_.back());
        }
        if (workers_.empty()) return false;
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            for (Worker& w : workers_) {
                if (w.results >= 0) fds.push_back({w.results, POLLIN, 0});
            }
            if (fds.empty()) return true;
            if (wakeUp[0] >= 0) fds.push_back({wakeUp[0], POLLIN, 0});
            int ready = poll(fds.data(), fds.size(), 1000);
            if (ready < 0 && errno != EINTR) return true;
            if (wakeUp[0] >= 0 && fds.back().revents != 0) {
                char drained[64];
                while (read(wakeUp[0], drained, sizeof drained) > 0) {
                }
            }
            watch();
            if (ready <= 0) continue;
            for (Worker& w : workers_) {
                if (w.results < 0) continue;
                bool answered = false;
                for (const pollfd& p : fds) answered = answered || (p.fd == w.results && p.revents != 0);
                if (!answered || take(w)) continue;
                long lost = w.job;
                stop(w);
                if (lost >= 0) {
                    done_(static_cast<size_t>(lost), Result{Status::Failed, {}, endText(w)});
                    // The rest goes on in a fresh worker.
                    if (next_ < jobs_.size() && start(w)) feed(w);
                }
            }
        }
    }

    size_t next() const { return next_; }

private:
    // Workers stuck on one picture, and all of them when the run must stop at once, are
    // asked to stop (TERM: they remove what they were writing), and killed when they do
    // not; their end is then seen as that of any lost worker.
    void watch() {
        auto now = std::chrono::steady_clock::now();
        for (Worker& w : workers_) {
            if (w.pid <= 0) continue;
            if (!w.asked && (stopAtOnce() || (w.job >= 0 && now - w.since > kLongest))) {
                kill(w.pid, SIGTERM);
                w.asked = true;
                w.killed = w.job >= 0;
                w.askedToStop = now;
            } else if (w.asked && now - w.askedToStop > kGrace) {
                kill(w.pid, SIGKILL);
            }
        }
        // After the first interrupt no worker gets more work; an idle one ends now.
        if (stopping()) {
            for (Worker& w : workers_) {
                if (w.job < 0 && w.tasks >= 0) {
                    close(w.tasks);
                    w.tasks = -1;
                }
            }
        }
    }

    const std::vector<Job>& jobs_;
    const ConvertSettings& settings_;
    const ResultSink& done_;
    std::vector<Worker> workers_;
    size_t next_ = 0;
    int lastStatus_ = 0;
};

const char* stopReasonHere() {
    if (convertingHere == 0) return nullptr;
    if (stopAtOnce()) return "interrupted";
    // The clock is read now and then: the drawing asks often.
    static unsigned asked = 0;
    if (++asked % 4096 == 0 && std::chrono::steady_clock::now() - convertingSince > kLongest) {
        static const std::string givenUp = "given up after " + std::to_string(kLongest.count()) + " seconds";
        return givenUp.c_str();
    }
    return nullptr;
}

}  // namespace

EndSignals::EndSignals() {
    interrupts = 0;
    ending = 0;
    if (pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) wakeUp[0] = wakeUp[1] = -1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Without restarting calls, so that a wait wakes.
    sigaction(SIGINT, &action, &old_[0]);
    sigaction(SIGTERM, &action, &old_[1]);
    sigaction(SIGHUP, &action, &old_[2]);
    // A file-size limit fails a write of the report or the names, as a full disk does.
    signal(SIGXFSZ, SIG_IGN);
}

EndSignals::~EndSignals() {
    sigaction(SIGINT, &old_[0], nullptr);
    sigaction(SIGTERM, &old_[1], nullptr);
    sigaction(SIGHUP, &old_[2], nullptr);
    for (int& fd : wakeUp) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int EndSignals::received() const { return ending != 0 ? ending : interrupts > 0 ? SIGINT : 0; }

bool runWorkers(const std::vector<Job>& jobs, const ConvertSettings& settings, int processes, const ResultSink& done) {
    if (jobs.empty()) return true;
    size_t next = 0;
    // A single file here: a worker costs more than most conversions, and a crash of the
    // one file is the run's either way. More files each go to a worker, so that one
    // picture that crashes costs only itself.
    if (jobs.size() > 1) {
        Pool pool(jobs, settings, done);
        if (pool.run(processes)) next = pool.next();
    }
    if (stopping()) return false;
    if (next >= jobs.size()) return true;
    // A single file, or workers could not start, or all of them were lost: the rest here.
    struct sigaction alarmAction {
    }, oldAlarm{};
    alarmAction.sa_handler = onAlarm;
    sigemptyset(&alarmAction.sa_mask);
    sigaction(SIGALRM, &alarmAction, &oldAlarm);
    BatchFrontend::stopReason = stopReasonHere;
    // From here the next file is in hand, as a worker's is once it starts: a signal that
    // comes now ends its conversion, which reports it, rather than skipping it.
    convertingSince = std::chrono::steady_clock::now();
    convertingHere = 1;
    std::string problem = prepareConverter();
    do {
        convertingSince = std::chrono::steady_clock::now();
        done(next, problem.empty() ? convertFile(jobs[next], settings) : Result{Status::Failed, {}, problem});
    } while (++next < jobs.size() && !stopping());
    convertingHere = 0;
    alarm(0);
    finishConverter();
    sigaction(SIGALRM, &oldAlarm, nullptr);
    BatchFrontend::stopReason = nullptr;
    return next == jobs.size() && !stopping();
}

}  // namespace batch
