// SPDX-License-Identifier: MIT
// Files written through a temporary name: never through a link, the old file whole until
// the new one is, and nothing of ours left when a write fails or a signal ends the run.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "dos_fixture.h"
#include "platform/dos/files.h"
#include "platform/dos/staging.h"

namespace {

class DosStaged : public dostest::DosTest {
protected:
    mode_t modeOf(const std::string& relative) {
        struct stat st;
        EXPECT_EQ(lstat(host(relative).c_str(), &st), 0) << relative;
        return st.st_mode & 07777;
    }

    // The names in a host folder, hidden ones too.
    std::vector<std::string> namesIn(const std::string& relative) {
        std::vector<std::string> names;
        if (DIR* dir = opendir(host(relative).c_str())) {
            while (dirent* e = readdir(dir)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `body` in a child process; its exit status (128 + signal for a signal).
    static int inChild(const std::function<void()>& body) {
        pid_t pid = fork();
        if (pid == 0) {
            body();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(DosStaged, ALinkAtTheNameIsRefusedAndNotFollowed) {
    makeFile("victim", "precious");
    ASSERT_EQ(symlink(host("victim").c_str(), host("d/CAT.BMP").c_str()), 0);
    ASSERT_EQ(symlink(host("nowhere").c_str(), host("d/DANGLE.BMP").c_str()), 0);
    for (const char* name : {"D:\\CAT.BMP", "D:\\DANGLE.BMP"}) {
        EXPECT_EQ(pc::openBinary(name), 0) << name;
        EXPECT_EQ(pc::openOutput(name), 0) << name;
        EXPECT_EQ(takeErrors(), (std::vector<int>{75, 75})) << name;
    }
    EXPECT_EQ(readHost("victim"), "precious");
    EXPECT_FALSE(hostExists("nowhere"));
    // Reading goes through a link as before.
    EXPECT_EQ(readDos("D:\\CAT.BMP"), "precious");
    EXPECT_EQ(namesIn("d"), (std::vector<std::string>{"CAT.BMP", "DANGLE.BMP"}));
}

TEST_F(DosStaged, TheOldFileStaysWholeUntilTheNewOneIsClosed) {
    makeFile("d/PIC.BMP", "old picture");
    ASSERT_EQ(chmod(host("d/PIC.BMP").c_str(), 0640), 0);
    pc::FileNumber f = pc::openBinary("D:\\PIC.BMP");
    ASSERT_NE(f, 0);
    // Byte access starts from the file as it was, and reads back what it wrote.
    uint8_t head[3];
    EXPECT_EQ(pc::readBytes(f, head, 3), 3);
    EXPECT_EQ(std::string(head, head + 3), "old");
    pc::seekFile(f, 0);
    pc::writeBytes(f, reinterpret_cast<const uint8_t*>("new"), 3);
    EXPECT_EQ(pc::fileLength(f), 11);
    EXPECT_EQ(readHost("d/PIC.BMP"), "old picture");
    pc::closeFile(f);
    EXPECT_EQ(readHost("d/PIC.BMP"), "new picture");
    EXPECT_EQ(modeOf("d/PIC.BMP"), 0640u);

    // Text output empties the file it replaces; a new file gets the usual mode.
    f = pc::openOutput("D:\\PIC.BMP");
    pc::writeText(f, "text");
    EXPECT_EQ(readHost("d/PIC.BMP"), "new picture");
    pc::closeFile(f);
    f = pc::openOutput("D:\\NEW.TXT");
    pc::closeFile(f);
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(readHost("d/PIC.BMP"), "text");
    EXPECT_EQ(modeOf("d/NEW.TXT"), pc::newFileMode());
    EXPECT_EQ(namesIn("d"), (std::vector<std::string>{"NEW.TXT", "PIC.BMP"}));
}

TEST_F(DosStaged, AFailedRunDropsWhatItWasWriting) {
    makeFile("d/PIC.BMP", "old picture");
    pc::FileNumber f = pc::openBinary("D:\\PIC.BMP");
    pc::writeBytes(f, reinterpret_cast<const uint8_t*>("new"), 3);
    pc::openOutput("D:\\OTHER.TXT");
    pc::abandonAllFiles();
    EXPECT_EQ(readHost("d/PIC.BMP"), "old picture");
    EXPECT_EQ(namesIn("d"), std::vector<std::string>{"PIC.BMP"});
    EXPECT_EQ(pc::openInput("D:\\PIC.BMP"), 1);  // every number is free again
}

// Commits put off keep the old files and the temporary names until commitDeferred, which
// names each in turn: one it cannot name is removed and its target stays as it was.
TEST_F(DosStaged, CommitsPutOffNameTheirFilesTogether) {
    makeFile("d/PIC.BMP", "old picture");
    struct Deferring {
        Deferring() { pc::deferCommits(true); }
        ~Deferring() { pc::deferCommits(false); }
    } deferring;
    for (const char* name : {"D:\\PIC.BMP", "D:\\NEW.TXT", "D:\\DIR.TXT"}) {
        pc::FileNumber f = pc::openOutput(name);
        pc::writeText(f, "new");
        pc::closeFile(f);
    }
    EXPECT_TRUE(takeErrors().empty());
    EXPECT_EQ(pc::deferredCount(), 3u);
    EXPECT_EQ(readHost("d/PIC.BMP"), "old picture");
    EXPECT_FALSE(hostExists("d/NEW.TXT"));
    struct stat st;
    ASSERT_EQ(pc::statWritten(host("d/PIC.BMP"), st), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(namesIn("d").size(), 4u);  // the old file and three temporary ones
    ASSERT_EQ(mkdir(host("d/DIR.TXT").c_str(), 0755), 0);

    std::vector<pc::DeferredOutcome> outcomes = pc::commitDeferred();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].target, host("d/PIC.BMP"));
    EXPECT_EQ(outcomes[0].err, 0);
    EXPECT_EQ(outcomes[1].err, 0);
    EXPECT_EQ(outcomes[2].err, EISDIR);
    EXPECT_EQ(pc::deferredCount(), 0u);
    EXPECT_EQ(readHost("d/PIC.BMP"), "new");
    EXPECT_EQ(readHost("d/NEW.TXT"), "new");
    EXPECT_EQ(namesIn("d"), (std::vector<std::string>{"DIR.TXT", "NEW.TXT", "PIC.BMP"}));
}

// A group's commit: one flush of the file system before any name, the names in order,
// then one flush of each folder named in. A failure of a step fails just the files it
// covers, and leaves each file whole or as it was: a file system that cannot be flushed
// has each file flushed on its own, a file not on the disk gets no name, and a folder
// not flushed fails the files named in it, which are there whole.
struct InjectedCommit {
    static inline std::vector<std::string> steps;
    static inline std::vector<std::string> failing;  // "syncfs", "fdatasync 2" (the second), "rename B.TXT", ...
    static inline int syncs = 0;

    static std::string nameOf(int fd) {
        char path[4096];
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
        std::string name(path, n > 0 ? static_cast<size_t>(n) : 0);
        return name.substr(name.rfind('/') + 1);
    }
    static int step(const std::string& what) {
        steps.push_back(what);
        if (std::find(failing.begin(), failing.end(), what) == failing.end()) return 0;
        errno = what.starts_with("rename") ? EXDEV : EIO;
        return -1;
    }
    static constexpr pc::CommitCalls kCalls{
        [](int) { return step("syncfs"); },
        [](int fd) { return step("fdatasync " + std::to_string(++syncs)) != 0 || fdatasync(fd) != 0 ? -1 : 0; },
        [](const char* from, const char* to) {
            std::string name = to;
            return step("rename " + name.substr(name.rfind('/') + 1)) != 0 ? -1 : std::rename(from, to);
        },
        [](int fd) { return step("folder " + nameOf(fd)) != 0 ? -1 : fsync(fd); },
    };
};

TEST_F(DosStaged, AGroupIsFlushedOnceThenNamedThenItsFoldersFlushed) {
    const std::vector<std::string> named = {"rename A.TXT", "rename B.TXT", "rename C.TXT", "folder d", "folder sub"};
    auto plus = [&](std::vector<std::string> before) {
        before.insert(before.end(), named.begin(), named.end());
        return before;
    };
    const std::vector<std::string> fallback = {"syncfs", "fdatasync 1", "fdatasync 2", "fdatasync 3"};
    struct Case {
        std::vector<std::string> failing;
        std::vector<std::string> steps;
        std::vector<int> errs;  // A, B, C
    } cases[] = {
        {{}, plus({"syncfs"}), {0, 0, 0}},
        {{"syncfs"}, plus(fallback), {0, 0, 0}},
        {{"syncfs", "fdatasync 2"},
         {"syncfs", "fdatasync 1", "fdatasync 2", "fdatasync 3", "rename A.TXT", "rename C.TXT", "folder d",
          "folder sub"},
         {0, EIO, 0}},
        {{"rename B.TXT"}, plus({"syncfs"}), {0, EXDEV, 0}},
        {{"folder sub"}, plus({"syncfs"}), {0, 0, EIO}},
        {{"folder d"}, plus({"syncfs"}), {EIO, EIO, 0}},
    };
    makeDir("d/sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.empty() ? "" : c.failing.back());
        makeFile("d/A.TXT", "old a");
        makeFile("d/B.TXT", "old b");
        unlink(host("d/sub/C.TXT").c_str());
        InjectedCommit::steps.clear();
        InjectedCommit::syncs = 0;
        InjectedCommit::failing = c.failing;
        pc::deferCommits(true);
        for (const char* name : {"d/A.TXT", "d/B.TXT", "d/sub/C.TXT"}) {
            pc::StagedFile file;
            ASSERT_EQ(pc::createStaged(host(name), 0644, file), 0);
            ASSERT_EQ(pc::writeStaged(file, "new", 3), 0);
            ASSERT_EQ(pc::commitStaged(file), 0);
        }
        pc::deferCommits(false);
        pc::commitCalls = InjectedCommit::kCalls;
        std::vector<pc::DeferredOutcome> outcomes = pc::commitDeferred();
        pc::commitCalls = pc::kHostCommitCalls;
        EXPECT_EQ(InjectedCommit::steps, c.steps);
        ASSERT_EQ(outcomes.size(), 3u);
        std::vector<int> errs;
        for (const pc::DeferredOutcome& o : outcomes) errs.push_back(o.err);
        EXPECT_EQ(errs, c.errs);
        EXPECT_EQ(outcomes[2].target, host("d/sub/C.TXT"));
        // Whole or as it was: a file not on the disk, or not named, leaves the old one;
        // one whose folder was not flushed is there whole.
        bool renamedB = c.errs[1] == 0 || c.failing == std::vector<std::string>{"folder d"};
        EXPECT_EQ(readHost("d/A.TXT"), "new");
        EXPECT_EQ(readHost("d/B.TXT"), renamedB ? "new" : "old b");
        EXPECT_EQ(readHost("d/sub/C.TXT"), "new");
        EXPECT_EQ(namesIn("d"), (std::vector<std::string>{"A.TXT", "B.TXT", "sub"}));
        EXPECT_EQ(namesIn("d/sub"), std::vector<std::string>{"C.TXT"});
    }
}

// A disk that fills up (a file-size limit stands in for it) raises 61 and leaves the old
// file byte for byte, whether the program then closes the file or ends.
TEST_F(DosStaged, AFullDiskLeavesTheOldFile) {
    const std::string old(5000, 'o');
    makeFile("d/BIG.BMP", old);
    for (bool close : {true, false}) {
        int status = inChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
            pc::FileNumber f = pc::openBinary("D:\\BIG.BMP");
            std::vector<uint8_t> bytes(65536, 'n');
            pc::writeBytes(f, bytes.data(), static_cast<int32_t>(bytes.size()));
            if (close) {
                pc::closeFile(f);
            } else {
                pc::abandonAllFiles();
            }
            _exit(dostest::raised() == std::vector<int>{61} ? 0 : 10 + static_cast<int>(dostest::raised().size()));
        });
        EXPECT_EQ(status, 0) << close;
        EXPECT_EQ(readHost("d/BIG.BMP"), old);
        EXPECT_EQ(namesIn("d"), std::vector<std::string>{"BIG.BMP"});
    }
    // A cut that fails (past the limit) is a failed write too: the file is not replaced,
    // not even by the copy it started from.
    struct stat before, after;
    ASSERT_EQ(stat(host("d/BIG.BMP").c_str(), &before), 0);
    int status = inChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        pc::FileNumber f = pc::openBinary("D:\\BIG.BMP");
        pc::seekFile(f, 20000);
        pc::truncateFile(f);
        pc::closeFile(f);
        _exit(dostest::raised() == std::vector<int>{61} ? 0 : 10 + static_cast<int>(dostest::raised().size()));
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(stat(host("d/BIG.BMP").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(namesIn("d"), std::vector<std::string>{"BIG.BMP"});
}

// What a killed process left is removed by a later run, and nothing else: only files of
// the temporary names' form, plain files of this user, of process numbers no process
// has now.
TEST_F(DosStaged, OnlyTheLeftoversOfProcessesGoneAreRemoved) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    // One ended whose status nobody has taken yet (a killed run's worker) is gone too.
    pid_t zombie = fork();
    if (zombie == 0) _exit(0);
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &ended, WEXITED | WNOWAIT), 0);  // ended, not reaped
    const std::string of = ".qel-" + std::to_string(gone) + "-";
    const std::vector<std::string> removed = {of + "0.part", of + "17.part",
                                              ".qel-" + std::to_string(zombie) + "-0.part"};
    const std::vector<std::string> kept = {
        ".qel-" + std::to_string(getpid()) + "-0.part",  // this process's own
        ".qel-1-0.part",                                 // a live one's
        of + "0.partial",
        of + ".part",
        ".qel--0.part",
        ".qel-x" + std::to_string(gone) + "-0.part",
        of + "1.part.BMP",
        "qel-" + std::to_string(gone) + "-0.part",
        "CAT.BMP",
    };
    for (const std::string& name : removed) makeFile("d/" + name, "left");
    for (const std::string& name : kept) makeFile("d/" + name, "kept");
    makeDir("d/" + of + "2.part");                                                         // not a plain file
    ASSERT_EQ(symlink(host("d/CAT.BMP").c_str(), host("d/" + of + "3.part").c_str()), 0);  // nor a link
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {of + "2.part", of + "3.part"});
    if (geteuid() == 0) {
        makeFile("d/" + of + "4.part", "another user's");
        ASSERT_EQ(lchown(host("d/" + of + "4.part").c_str(), 65534, 65534), 0);
        expected.push_back(of + "4.part");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pc::removeLeftStaged(host("d")), removed.size());
    EXPECT_EQ(namesIn("d"), expected);
    EXPECT_EQ(readHost("d/CAT.BMP"), "kept");
    EXPECT_EQ(pc::stagedNameOwner(of + "0.part"), gone);
    EXPECT_EQ(pc::stagedNameOwner(".qel-99999999999-0.part"), 0);
    waitpid(zombie, nullptr, 0);
}

// A signal ends the run with 128 + its number and removes the files being written and
// the work folders on the list; the file being replaced stays as it was.
TEST_F(DosStaged, AnEndingSignalRemovesWhatIsListed) {
    makeFile("d/PIC.BMP", "old picture");
    makeDir("work");
    makeFile("work/QEL-TMP.$$$", "x");
    const std::pair<int, int> signals[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (auto [sig, expected] : signals) {
        int status = inChild([&] {
            pc::installEndSignals();
            pc::keepForRemoval(host("work"), true);
            pc::FileNumber f = pc::openBinary("D:\\PIC.BMP");
            pc::writeBytes(f, reinterpret_cast<const uint8_t*>("new"), 3);
            pc::dos::flushAllFiles();
            raise(sig);
            _exit(1);
        });
        EXPECT_EQ(status, expected);
        EXPECT_EQ(readHost("d/PIC.BMP"), "old picture");
        EXPECT_EQ(namesIn("d"), std::vector<std::string>{"PIC.BMP"});
        EXPECT_FALSE(hostExists("work"));
        makeDir("work");
    }
}

// A signal that lands on another thread (a library's pool, made before the program held
// the signals back) is handled where the list is kept, once that thread lets it in: a
// file listed in the meantime is removed too.
TEST_F(DosStaged, ASignalOnAnotherThreadIsHandledByTheListsThread) {
    const std::string listed = host("d/PART.TMP"), reached = host("d/REACHED");
    int status = inChild([&] {
        pc::installEndSignals();
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr);
        std::thread([term] {
            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
            for (;;) pause();
        }).detach();
        kill(getpid(), SIGTERM);  // to the process: only the other thread takes it now
        sigset_t pending;
        for (int i = 0; i < 5000; ++i) {
            sigpending(&pending);
            if (sigismember(&pending, SIGTERM)) break;
            usleep(1000);
        }
        usleep(200000);  // time for the other thread to take it (and, wrongly, end the run)
        close(open(reached.c_str(), O_WRONLY | O_CREAT, 0600));
        close(open(listed.c_str(), O_WRONLY | O_CREAT, 0600));
        pc::keepForRemoval(listed);
        pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
        _exit(1);
    });
    EXPECT_EQ(status, 143);
    EXPECT_TRUE(hostExists("d/REACHED")) << "the other thread ended the run at once";
    EXPECT_FALSE(hostExists("d/PART.TMP"));
}

}  // namespace
