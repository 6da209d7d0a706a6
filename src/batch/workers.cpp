// SPDX-License-Identifier: MIT
#include "batch/workers.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
// Workers that crash one after another, with no picture converted between them, are the
// node's fault (memory taken away, a library broken), not the pictures': the run stops
// there, and what it did not convert fails as the run's.
constexpr size_t kCrashLoop = 10;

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

// A worker holds up to this many converted files before it puts them on the disk with
// one wait and reports them; the pool keeps twice as many jobs in its hands, so that the
// next group is there when one is reported. Each wait flushes the whole file system, for
// the other workers' files too: 16 costs a tenth less than 8 at -j 1 and at one worker
// a core, and more gains little (a wait then covers more bytes).
constexpr size_t kGroup = 16;
constexpr size_t kQueue = 2 * kGroup;

// A task is the job's index (4 bytes). A worker sends a record as it begins a job ('B'
// and the index) and one for each result ('R', the index, the status byte with the
// run's-failure bit, the microseconds, then the output and the message, each a 4-byte
// length and its bytes, then what was shown: mode, width, height and colours, 2 bytes
// each).
void putNumber(std::string& out, uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

uint32_t takeNumber(const std::string& in, size_t& at) {
    uint32_t value;
    std::memcpy(&value, in.data() + at, 4);
    at += 4;
    return value;
}

std::string encodeBegun(size_t index) {
    std::string out = "B";
    putNumber(out, static_cast<uint32_t>(index));
    return out;
}

void encodeResult(std::string& out, size_t index, const Result& result) {
    out += 'R';
    putNumber(out, static_cast<uint32_t>(index));
    out += static_cast<char>(static_cast<uint8_t>(result.status) | (result.ofTheRun ? 0x80 : 0));
    putNumber(out, result.microseconds);
    putNumber(out, static_cast<uint32_t>(result.output.size()));
    out += result.output;
    putNumber(out, static_cast<uint32_t>(result.message.size()));
    out += result.message;
    for (int16_t fact : {result.mode, result.width, result.height, result.colours}) {
        out.append(reinterpret_cast<const char*>(&fact), 2);
    }
}

// A complete record at `at` in the buffer is read and `at` moved past it; a begin
// record sets `begun` and leaves `result` as it was.
bool decodeRecord(const std::string& buffer, size_t& at, size_t& index, bool& begun, Result& result) {
    size_t p = at;
    if (buffer.size() < p + 5) return false;
    begun = buffer[p++] == 'B';
    index = takeNumber(buffer, p);
    if (begun) {
        at = p;
        return true;
    }
    if (buffer.size() < p + 9) return false;
    uint8_t status = static_cast<uint8_t>(buffer[p++]);
    result.ofTheRun = (status & 0x80) != 0;
    status &= 0x7F;
    result.microseconds = takeNumber(buffer, p);
    uint32_t outputLength = takeNumber(buffer, p);
    if (buffer.size() < p + outputLength + 4) return false;
    result.output = buffer.substr(p, outputLength);
    p += outputLength;
    uint32_t messageLength = takeNumber(buffer, p);
    if (buffer.size() < p + messageLength + 8) return false;
    result.message = buffer.substr(p, messageLength);
    p += messageLength;
    for (int16_t* fact : {&result.mode, &result.width, &result.height, &result.colours}) {
        std::memcpy(fact, buffer.data() + p, 2);
        p += 2;
    }
    result.status = status <= static_cast<uint8_t>(Status::Skipped) ? static_cast<Status>(status) : Status::Failed;
    at = p;
    return true;
}

// A file not converted because this process could not ready itself: the node's fault.
Result runFailure(const std::string& problem) {
    Result result{Status::Failed, {}, problem};
    result.ofTheRun = true;
    return result;
}

// A Ctrl+C (from the terminal, or passed on by the parent): the file in hand is
// finished, with those held, and no other is begun.
volatile std::sig_atomic_t finishing = 0;

void onFinish(int) { finishing = 1; }

// Whether the parent has sent another task, or ended the work.
bool taskWaiting(int tasks) {
    pollfd p{tasks, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

struct Held {
    size_t index;
    Result result;
    size_t files;  // its commits put off
};

// The held files on the disk and under their names, then their results to the parent.
bool reportHeld(int results, std::vector<Held>& held) {
    std::vector<pc::DeferredOutcome> outcomes = pc::commitDeferred();
    size_t next = 0;
    std::string records;
    for (Held& h : held) {
        for (size_t i = 0; i < h.files && next < outcomes.size(); ++i, ++next) {
            const pc::DeferredOutcome& o = outcomes[next];
            if (o.err != 0 && h.result.status != Status::Failed) {
                h.result = Result{Status::Failed, {}, "cannot write " + o.target + ": " + std::strerror(o.err)};
            }
        }
        encodeResult(records, h.index, h.result);
    }
    held.clear();
    return pc::writeAll(results, records.data(), records.size());
}

[[noreturn]] void workerMain(int tasks, int results, const std::vector<Job>& jobs, const ConvertSettings& settings) {
    signal(SIGPIPE, SIG_IGN);  // a parent gone is seen as a failed write
    // Picture after picture of like sizes: memory handed back to the system after one
    // (the top of the heap trimmed, a large block unmapped) is faulted in again, page by
    // page, by the next, which cost a run of small pictures up to 60 faults each. Blocks
    // below 4 MB come from the heap, which keeps up to 16 MB free.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    // TERM and HUP remove the files being written and the work folder; Ctrl+C reaches
    // the whole process group, and only finishes the work in hand here. One that comes
    // while the handlers change waits for the last.
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, nullptr);
    pc::forgetListed();
    pc::installEndSignals();
    struct sigaction finish {};
    finish.sa_handler = onFinish;
    finish.sa_flags = SA_RESTART;
    sigemptyset(&finish.sa_mask);
    sigaction(SIGINT, &finish, nullptr);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    for (int& fd : wakeUp) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    std::string problem = prepareConverter();
    pc::deferCommits(true);
    std::vector<Held> held;
    uint32_t index;
    bool reported = true;
    while (finishing == 0 && pc::readAll(tasks, &index, 4) == 4 && index < jobs.size()) {
        std::string begun = encodeBegun(index);
        if (!pc::writeAll(results, begun.data(), begun.size())) break;
        size_t before = pc::deferredCount();
        Result result = problem.empty() ? convertFile(jobs[index], settings) : runFailure(problem);
        held.push_back({index, std::move(result), pc::deferredCount() - before});
        if (held.size() >= kGroup || finishing != 0 || !taskWaiting(tasks)) {
            if (!(reported = reportHeld(results, held))) break;
        }
    }
    if (reported && !held.empty()) reportHeld(results, held);
    finishConverter();
    // No exit handlers and no flushing: the stdio buffers are the parent's.
    _exit(0);
}

// Tasks written to a worker: false when it has gone. Its end is then seen on its
// results, as any lost worker's; the SIGPIPE of the write, which would end the run
// (the run's own standard output keeps its default), is taken back.
bool sendTasks(int tasks, const std::string& data) {
    sigset_t pipe, old, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigpending(&pending);
    bool waiting = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    bool sent = pc::writeAll(tasks, data.data(), data.size());
    int err = errno;
    if (!sent && err == EPIPE && !waiting) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return sent;
}

struct Worker {
    pid_t pid = -1;
    int tasks = -1;              // our end of the worker's task pipe
    int results = -1;            // our end of its result pipe
    std::vector<size_t> inHand;  // the jobs sent to it whose results have not come, in order
    long current = -1;           // the one it works on, or holds last
    bool begunAny = false;
    std::string buffer;
    std::chrono::steady_clock::time_point since{};  // when it began that one
    bool killed = false;                            // stopped by us, not by its picture
    bool asked = false;                             // sent TERM
    std::chrono::steady_clock::time_point askedToStop{};
};

// The host folder a job's result is written in.
std::string outputFolder(const Job& job) {
    size_t slash = job.output.rfind('/');
    return slash == std::string::npos ? "." : job.output.substr(0, slash + 1);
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
// files it was writing or held, in the folders of its jobs, and its work folder. All
// carry its process number.
void removeLeftovers(pid_t pid, const std::vector<std::string>& outputDirs) {
    const std::string number = std::to_string(pid);
    for (const std::string& dir : outputDirs) removeStartingWith(dir, ".qel-" + number + "-");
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
        w = Worker{};
        w.pid = pid;
        w.tasks = taskWrite.release();
        w.results = resultRead.release();
        return true;
    }

    // More jobs to the worker, up to its share of what is left, or the end of its work
    // when none is left for it.
    void feed(Worker& w) {
        size_t left = retry_.size() + (jobs_.size() - next_);
        size_t share = std::clamp<size_t>(left / std::max<size_t>({workers_.size(), planned_, 1}), 1, kQueue);
        std::string tasks;
        std::vector<size_t> sent;
        while (w.tasks >= 0 && !stopping() && crashLoop_.empty() && w.inHand.size() + sent.size() < share &&
               left > sent.size()) {
            size_t index = next_;
            if (retry_.empty()) {
                ++next_;
            } else {
                index = retry_.back();
                retry_.pop_back();
            }
            putNumber(tasks, static_cast<uint32_t>(index));
            sent.push_back(index);
        }
        if (!sent.empty()) {
            if (sendTasks(w.tasks, tasks)) {
                w.inHand.insert(w.inHand.end(), sent.begin(), sent.end());
                return;
            }
            retry_.insert(retry_.end(), sent.rbegin(), sent.rend());  // they go to another
        }
        if (w.inHand.empty() && w.tasks >= 0) {
            close(w.tasks);
            w.tasks = -1;
        }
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
                std::vector<std::string> dirs;
                for (size_t job : w.inHand) {
                    std::string dir = outputFolder(jobs_[job]);
                    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
                }
                removeLeftovers(w.pid, dirs);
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
        size_t at = 0, index;
        bool begun;
        Result result;
        bool answered = false;
        while (decodeRecord(w.buffer, at, index, begun, result)) {
            auto held = std::find(w.inHand.begin(), w.inHand.end(), index);
            if (held == w.inHand.end()) continue;
            if (begun) {
                w.begunAny = true;
                w.current = static_cast<long>(index);
                w.since = std::chrono::steady_clock::now();
                continue;
            }
            w.inHand.erase(held);
            if (w.current == static_cast<long>(index)) w.current = -1;
            crashesInARow_ = 0;
            done_(index, result);
            answered = true;
        }
        w.buffer.erase(0, at);
        if (answered) feed(w);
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
        // Each worker gets its first jobs as soon as it is made, its share of the pool to
        // come: fifteen forks take the driver some milliseconds.
        planned_ = wanted;
        for (size_t i = 0; i < wanted; ++i) {
            Worker w;
            if (!start(w)) break;
            workers_.push_back(w);
            feed(workers_.back());
        }
        planned_ = 0;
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
                lost(w);
            }
        }
    }

    // Why the run stopped converting, when its workers kept crashing; else empty.
    const std::string& crashLoop() const { return crashLoop_; }

    // The jobs no worker converted: none were sent, or their worker was lost before it
    // began or finished them.
    std::vector<size_t> left() const {
        std::vector<size_t> rest(retry_.begin(), retry_.end());
        for (size_t i = next_; i < jobs_.size(); ++i) rest.push_back(i);
        std::sort(rest.begin(), rest.end());
        return rest;
    }

private:
    // A worker that has ended with jobs in hand: the one it was on fails; those it held
    // or had not begun (whose files it wrote are removed with it) go to another, unless
    // the run is stopping.
    void lost(Worker& w) {
        std::vector<size_t> inHand = w.inHand;
        long current = w.current;
        bool worked = w.begunAny;
        stop(w);
        if (current >= 0) {
            std::string why = endText(w);
            done_(static_cast<size_t>(current), Result{Status::Failed, {}, why});
            if (!stopping() && !w.killed && ++crashesInARow_ >= kCrashLoop && crashLoop_.empty()) {
                crashLoop_ = "not converted: " + std::to_string(kCrashLoop) +
                             " conversions in a row ended early, the last: " + why;
            }
        }
        for (auto job = inHand.rbegin(); job != inHand.rend(); ++job) {
            if (static_cast<long>(*job) != current) retry_.push_back(*job);
        }
        // The rest goes on in a fresh worker; after one that ended before it began
        // anything, in this process (left()), as when none can start.
        if (worked && !stopping() && crashLoop_.empty() && (!retry_.empty() || next_ < jobs_.size()) && start(w)) {
            feed(w);
        } else {
            w.inHand.clear();
            w.current = -1;
        }
    }

    // Workers stuck on one picture, and all of them when the run must stop at once, are
    // asked to stop (TERM: they remove what they were writing), and killed when they do
    // not; their end is then seen as that of any lost worker. After the first Ctrl+C,
    // which the terminal sends to all of them, each is told too, in case the signal came
    // to this process alone.
    void watch() {
        auto now = std::chrono::steady_clock::now();
        for (Worker& w : workers_) {
            if (w.pid <= 0) continue;
            if (interrupts > 0 && !toldToFinish_) kill(w.pid, SIGINT);
            if (!w.asked && (stopAtOnce() || (w.current >= 0 && now - w.since > kLongest))) {
                kill(w.pid, SIGTERM);
                w.asked = true;
                w.killed = w.current >= 0;
                w.askedToStop = now;
            } else if (w.asked && now - w.askedToStop > kGrace) {
                kill(w.pid, SIGKILL);
            }
        }
        toldToFinish_ = toldToFinish_ || interrupts > 0;
        // After the first interrupt no worker gets more work; an idle one ends now.
        if (stopping()) {
            for (Worker& w : workers_) {
                if (w.inHand.empty() && w.tasks >= 0) {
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
    std::vector<size_t> retry_;  // jobs of lost workers, the next one last
    size_t planned_ = 0;         // while the workers are made: how many there will be
    int lastStatus_ = 0;
    bool toldToFinish_ = false;
    size_t crashesInARow_ = 0;
    std::string crashLoop_;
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
    std::vector<size_t> rest;
    // A single file here: a worker costs more than most conversions, and a crash of the
    // one file is the run's either way. More files each go to a worker, so that one
    // picture that crashes costs only itself.
    bool pooled = false;
    if (jobs.size() > 1) {
        Pool pool(jobs, settings, done);
        if ((pooled = pool.run(processes))) rest = pool.left();
        // Not here either: what crashes the workers would crash this process too.
        if (pooled && !pool.crashLoop().empty()) {
            for (size_t job : rest) done(job, runFailure(pool.crashLoop()));
            return !stopping();
        }
    }
    if (!pooled) {
        rest.resize(jobs.size());
        for (size_t i = 0; i < jobs.size(); ++i) rest[i] = i;
    }
    if (stopping()) return false;
    if (rest.empty()) return true;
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
    size_t next = 0;
    do {
        convertingSince = std::chrono::steady_clock::now();
        size_t job = rest[next];
        done(job, problem.empty() ? convertFile(jobs[job], settings) : runFailure(problem));
    } while (++next < rest.size() && !stopping());
    convertingHere = 0;
    alarm(0);
    finishConverter();
    sigaction(SIGALRM, &oldAlarm, nullptr);
    BatchFrontend::stopReason = nullptr;
    return next == rest.size() && !stopping();
}

}  // namespace batch
