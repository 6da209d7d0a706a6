// SPDX-License-Identifier: MIT
// Batches stopped by signals: every result is whole or absent, a file it would replace
// stays as it was, and no temporary file or work folder is left.
#include <fcntl.h>
#include <sys/mount.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/qel_run.h"

namespace {

using testing_support::ExecQel;
using testing_support::HostFileExists;
using testing_support::HostFolderEntries;
using testing_support::ReadHostFile;
using testing_support::TempDir;
using testing_support::WaitUntilCatching;
using testing_support::WaitUntilReading;
using testing_support::WriteHostFile;

// The samples are made in the build folder, which the tests run in.
std::string Sample(const std::string& name) { return ReadHostFile("samples/" + name); }

struct Started {
    pid_t pid = -1;
};

// The binary in a process group of its own, TMPDIR set, its output to files of `io`.
// With a file-size limit the writes beyond it fail (SIGXFSZ ignored, as a full disk).
Started StartQel(const std::vector<std::string>& args, const std::string& tmp, const std::string& io,
                 rlim_t fileLimit = RLIM_INFINITY) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        setenv("TMPDIR", tmp.c_str(), 1);
        int out = open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (fileLimit != RLIM_INFINITY) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ExecQel(args);
    }
    setpgid(pid, pid);  // as the child does: a signal sent at once finds the group
    return {pid};
}

// Its exit status; a death by signal counts as 256 + the signal (never a status).
int WaitFor(const Started& run) {
    int status = 0;
    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
}

bool ImageMagickAvailable() { return std::system("identify -version >/dev/null 2>&1") == 0; }

// True when ImageMagick reads every one of the files.
bool ImageMagickReads(const std::vector<std::string>& paths) {
    if (paths.empty()) return true;
    std::string command = "identify -regard-warnings";
    for (const std::string& p : paths) command += " '" + p + "'";
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class BatchSignals : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sub : {"pics", "out", "tmp", "io"}) mkdir((dir / sub).c_str(), 0700);
    }
    TempDir dir;
};

// 200 pictures, TERM to the whole group at moments spread over the run, 20 times, PNG
// and BMP in turn. Half the results exist beforehand (other pictures): each result is
// then the old file or the new one, never a mixture or a cut; the rest are the new one
// or absent.
TEST_F(BatchSignals, TerminatedBatchesLeaveWholeFilesOnly) {
    if (!ImageMagickAvailable()) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string sources[] = {Sample("RINGS.V13"), Sample("RINGS.V01")};
    const std::map<std::string, std::string> old = {{"BMP", Sample("CARD4.BMP")}, {"png", Sample("CARD16.PNG")}};
    ASSERT_FALSE(sources[0].empty());
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("P" + std::to_string(i) + ".V" + (i % 2 == 0 ? "13" : "01"));
        WriteHostFile(dir / ("pics/" + names.back()), sources[i % 2]);
    }
    auto args = [&](const std::string& type, const std::string& out) {
        std::vector<std::string> a = {"--save", type, "-j", "4", "--out", out};
        for (const std::string& n : names) a.push_back(dir / ("pics/" + n));
        return a;
    };
    auto resultOf = [](const std::string& name, const std::string& ext) {
        return name.substr(0, name.find('.')) + "." + ext;
    };

    // The new results, from a run left alone, and how long such a run takes.
    std::map<std::string, std::string> fresh;  // result name: bytes
    std::map<std::string, std::chrono::microseconds> took;
    for (const auto& [ext, unused] : old) {
        std::string out = dir / ("ref-" + ext);
        mkdir(out.c_str(), 0700);
        auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(WaitFor(StartQel(args(ext == "BMP" ? "bmp" : "png", out), dir / "tmp", dir / "io")), 0)
            << ReadHostFile(dir / "io/err");
        took[ext] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        for (int i = 0; i < 2; ++i) fresh[ext + std::to_string(i)] = ReadHostFile(out + "/" + resultOf(names[i], ext));
        ASSERT_TRUE(ImageMagickReads({out + "/" + resultOf(names[0], ext), out + "/" + resultOf(names[1], ext)}));
    }

    std::mt19937 random(21);
    int stopped = 0;
    for (int run = 0; run < 20; ++run) {
        const std::string ext = run % 2 == 0 ? "BMP" : "png";
        std::string out = dir / ("out/" + std::to_string(run));
        mkdir(out.c_str(), 0700);
        for (size_t i = 0; i < names.size(); i += 2) WriteHostFile(out + "/" + resultOf(names[i], ext), old.at(ext));
        auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, took[ext].count())(random));
        Started qel = StartQel(args(ext == "BMP" ? "bmp" : "png", out), dir / "tmp", dir / "io");
        WaitUntilCatching(qel.pid, SIGTERM);
        std::this_thread::sleep_for(delay);
        kill(-qel.pid, SIGTERM);
        int status = WaitFor(qel);
        EXPECT_TRUE(status == 143 || status == 0) << "run " << run << ": " << status << "\n"
                                                  << ReadHostFile(dir / "io/err");
        stopped += status == 143;

        std::vector<std::string> present;
        for (size_t i = 0; i < names.size(); ++i) {
            std::string path = out + "/" + resultOf(names[i], ext);
            if (!HostFileExists(path)) {
                EXPECT_NE(i % 2, 0u) << "an old file is gone: " << path;
                continue;
            }
            present.push_back(path);
            std::string bytes = ReadHostFile(path);
            bool whole = bytes == fresh[ext + std::to_string(i % 2)] || (i % 2 == 0 && bytes == old.at(ext));
            EXPECT_TRUE(whole) << "run " << run << ": " << path << " is neither the old nor the new file";
        }
        EXPECT_TRUE(ImageMagickReads(present)) << "run " << run;
        EXPECT_EQ(HostFolderEntries(out).size(), present.size()) << "run " << run << ": a temporary file is left";
        EXPECT_TRUE(HostFolderEntries(dir / "tmp").empty()) << "run " << run << ": a work folder is left";
    }
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ReadHostFile(dir / ("pics/" + names[i])), sources[i % 2]) << names[i];
    }
    EXPECT_EQ(HostFolderEntries(dir / "pics").size(), names.size());
    EXPECT_GT(stopped, 0) << "no run was stopped before its end";
}

// A batch of one file runs in a worker like any other: TERM, HUP or a second Ctrl+C
// stop it at once, with 128 + the signal, and leave neither the result nor the work
// folder.
TEST_F(BatchSignals, OneFileStopsLikeMany) {
    // A drawing long enough to be stopped in the middle: lines across the screen.
    std::string drawing = "0,0,0,0,0\r\n";
    for (int i = 0; i < 400000; ++i) drawing += "-320,-240,319,239,-8\r\n";
    WriteHostFile(dir / "pics/BIG.ALB", drawing);
    const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};
    for (auto [sig, expected] : cases) {
        Started qel = StartQel({"--save", "bmp", "--out", dir / "out", dir / "pics/BIG.ALB"}, dir / "tmp", dir / "io");
        // Signalled once the picture is being read.
        EXPECT_GT(WaitUntilReading(qel.pid, dir / "pics/BIG.ALB"), 0);
        kill(-qel.pid, sig);
        if (sig == SIGINT) {
            // Two signals sent at once may arrive as one; the first lets the file finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(-qel.pid, sig);
        }
        int status = WaitFor(qel);
        std::string err = ReadHostFile(dir / "io/err");
        EXPECT_EQ(status, expected) << err;
        EXPECT_TRUE(HostFolderEntries(dir / "tmp").empty());
        if (sig == SIGINT && !HostFolderEntries(dir / "out").empty()) {
            EXPECT_EQ(ReadHostFile(dir / "io/out"), dir / "out/BIG.BMP\n");
            unlink((dir / "out/BIG.BMP").c_str());
            continue;
        }
        EXPECT_TRUE(HostFolderEntries(dir / "out").empty()) << err;
        EXPECT_NE(err.find("not saved: interrupted"), std::string::npos) << err;
    }
}

// A worker lost in the middle of a picture fails that picture alone. The files it had
// converted but not yet put on the disk, and those it had not begun, go to a fresh
// worker: each is saved and told once, and nothing of the lost one's is left.
TEST_F(BatchSignals, ALostWorkerCostsOnlyItsPicture) {
    std::string drawing = "0,0,0,0,0\r\n";
    for (int i = 0; i < 400000; ++i) drawing += "-320,-240,319,239,-8\r\n";
    WriteHostFile(dir / "pics/BIG.ALB", drawing);
    std::vector<std::string> args = {"--save", "bmp", "-j", "1", "--out", dir / "out", "--report", dir / "r.tsv"};
    std::vector<std::string> told;
    for (int i = 0; i < 12; ++i) {
        std::string name = "P" + std::to_string(i);
        WriteHostFile(dir / ("pics/" + name + ".V13"), Sample("RINGS.V13"));
        args.push_back(dir / ("pics/" + name + ".V13"));
        told.push_back(dir / ("out/" + name + ".BMP"));
        if (i == 5) args.push_back(dir / "pics/BIG.ALB");
    }
    Started qel = StartQel(args, dir / "tmp", dir / "io");
    int reader = WaitUntilReading(qel.pid, dir / "pics/BIG.ALB");
    ASSERT_GT(reader, 0);
    ASSERT_NE(reader, qel.pid);
    kill(reader, SIGKILL);
    EXPECT_EQ(WaitFor(qel), 1);
    std::string err = ReadHostFile(dir / "io/err");
    EXPECT_NE(err.find("BIG.ALB: not saved: the conversion crashed (signal 9"), std::string::npos) << err;
    std::string out;
    for (const std::string& name : told) out += name + "\n";
    EXPECT_EQ(ReadHostFile(dir / "io/out"), out);
    std::vector<std::string> written;
    for (int i = 0; i < 12; ++i) written.push_back("P" + std::to_string(i) + ".BMP");
    std::sort(written.begin(), written.end());
    EXPECT_EQ(HostFolderEntries(dir / "out"), written);
    std::string report = ReadHostFile(dir / "r.tsv");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 13);
    EXPECT_TRUE(HostFolderEntries(dir / "tmp").empty());
}

// Workers that are killed on picture after picture (a node whose memory is taken away)
// are the node's fault: after ten in a row the run stops, the pictures it did not reach
// fail as the run's, and the status is the one a scheduler retries elsewhere. Nine are
// still the pictures' fault: the run goes on.
TEST_F(BatchSignals, WorkersCrashingOneAfterAnotherEndTheRunAsTheNodes) {
    std::string drawing = "0,0,0,0,0\r\n";
    for (int i = 0; i < 400000; ++i) drawing += "-320,-240,319,239,-8\r\n";
    WriteHostFile(dir / "BIG.ALB", drawing);
    WriteHostFile(dir / "P.V13", Sample("RINGS.V13"));
    for (int crashes : {9, 10}) {
        SCOPED_TRACE(crashes);
        std::filesystem::remove_all(dir / "pics");
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directories(dir / "pics");
        std::vector<std::string> args = {"--save", "bmp", "-j", "1", "--out", dir / "out", "--report", dir / "r.tsv"};
        for (int i = 0; i < crashes; ++i) {
            std::string name = dir / ("pics/B" + std::to_string(i) + ".ALB");
            ASSERT_EQ(link((dir / "BIG.ALB").c_str(), name.c_str()), 0);
            args.push_back(name);
        }
        for (int i = 0; i < 3; ++i) {
            std::string name = dir / ("pics/P" + std::to_string(i) + ".V13");
            ASSERT_EQ(link((dir / "P.V13").c_str(), name.c_str()), 0);
            args.push_back(name);
        }
        Started qel = StartQel(args, dir / "tmp", dir / "io");
        for (int i = 0; i < crashes; ++i) {
            int reader = WaitUntilReading(qel.pid, dir / ("pics/B" + std::to_string(i) + ".ALB"));
            ASSERT_GT(reader, 0) << i;
            ASSERT_NE(reader, qel.pid);
            kill(reader, SIGKILL);
        }
        int status = WaitFor(qel);
        std::string err = ReadHostFile(dir / "io/err");
        std::string last = "B" + std::to_string(crashes - 1) + ".ALB: not saved: the conversion crashed (signal 9";
        EXPECT_NE(err.find(last), std::string::npos) << err;
        std::string report = ReadHostFile(dir / "r.tsv");
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), crashes + 3);
        EXPECT_TRUE(HostFolderEntries(dir / "tmp").empty());
        if (crashes == 9) {
            EXPECT_EQ(status, 1) << err;
            EXPECT_EQ(HostFolderEntries(dir / "out"), (std::vector<std::string>{"P0.BMP", "P1.BMP", "P2.BMP"}));
            continue;
        }
        EXPECT_EQ(status, 4) << err;
        EXPECT_NE(err.find("P0.V13: not saved: not converted: 10 conversions in a row ended early, the last: the "
                           "conversion crashed (signal 9"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(HostFolderEntries(dir / "out").empty());
        EXPECT_EQ(ReadHostFile(dir / "io/out"), "");
    }
}

// A single file is converted by the run's own process, not by a worker it starts: the
// run itself reads the picture. The signal still stops it as above.
TEST_F(BatchSignals, OneFileIsConvertedWithoutAWorker) {
    std::string drawing = "0,0,0,0,0\r\n";
    for (int i = 0; i < 400000; ++i) drawing += "-320,-240,319,239,-8\r\n";
    WriteHostFile(dir / "pics/BIG.ALB", drawing);
    Started qel = StartQel({"--save", "png", "--out", dir / "out", dir / "pics/BIG.ALB"}, dir / "tmp", dir / "io");
    int reader = WaitUntilReading(qel.pid, dir / "pics/BIG.ALB");
    kill(-qel.pid, SIGTERM);
    EXPECT_EQ(WaitFor(qel), 143) << ReadHostFile(dir / "io/err");
    EXPECT_EQ(reader, qel.pid);
    EXPECT_TRUE(HostFolderEntries(dir / "tmp").empty());
    EXPECT_TRUE(HostFolderEntries(dir / "out").empty());
}

// A picture of the picture module is stopped as any other: the signal's end unwinds
// from the program's code through the module's frames back to the run, at whatever
// point it comes.
TEST_F(BatchSignals, APictureOfTheModuleStopsLikeAnyOther) {
    if (!ImageMagickAvailable()) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string picture = dir / "pics/NOISE.JPG";
    ASSERT_EQ(std::system(("convert -size 1600x1600 xc: +noise Random " + picture).c_str()), 0);
    auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(WaitFor(StartQel({"--save", "png", "--out", dir / "out", picture}, dir / "tmp", dir / "io")), 0);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
    std::mt19937 random(7);
    int stopped = 0;
    for (int run = 0; run < 12; ++run) {
        std::filesystem::remove_all(dir / "out");
        Started qel = StartQel({"--save", "png", "--out", dir / "out", picture}, dir / "tmp", dir / "io");
        WaitUntilCatching(qel.pid, SIGTERM);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, took.count())(random)));
        kill(-qel.pid, SIGTERM);
        int status = WaitFor(qel);
        std::string err = ReadHostFile(dir / "io/err");
        EXPECT_TRUE(status == 143 || status == 0) << "run " << run << ": " << status << "\n" << err;
        if (status != 143) continue;
        if (std::vector<std::string> written = HostFolderEntries(dir / "out"); !written.empty()) {
            // The signal came after the file was written: it is whole.
            EXPECT_EQ(written, std::vector<std::string>{"NOISE.png"});
            EXPECT_TRUE(ImageMagickReads({dir / "out/NOISE.png"})) << err;
            continue;
        }
        // Stopped in the middle, or before the file was taken up.
        bool midway = err.find("not saved: interrupted") != std::string::npos;
        EXPECT_TRUE(midway || err.find("1 of 1 files were not converted") != std::string::npos) << err;
        stopped += midway;
    }
    EXPECT_GT(stopped, 0) << "no run was stopped before its end";
}

// The names on standard output and the report are results too: a write that fails
// is status 4 (the run's own failure) with one line, and the old report stays whole.
TEST_F(BatchSignals, UnwrittenNamesOrReportFailTheRun) {
    // Small pictures, whose results fit under the limit set; their report does not.
    std::string tiny = {'\xFD', '\x00', '\xA0', 0, 0, 64, 0};
    tiny += std::string(64, '\x07');
    std::vector<std::string> args = {"--save", "png", "--out", dir / "out", "--report", dir / "report.tsv"};
    for (int i = 0; i < 200; ++i) {
        WriteHostFile(dir / ("pics/A" + std::to_string(i) + ".V13"), tiny);
        args.push_back(dir / ("pics/A" + std::to_string(i) + ".V13"));
    }
    const std::string oldReport(6000, 'r');
    WriteHostFile(dir / "report.tsv", oldReport);
    int status = WaitFor(StartQel(args, dir / "tmp", dir / "io", 8192));
    std::string err = ReadHostFile(dir / "io/err");
    EXPECT_EQ(status, 4);
    EXPECT_NE(err.find("qel: cannot write the report " + dir / "report.tsv"), std::string::npos) << err;
    EXPECT_EQ(ReadHostFile(dir / "report.tsv"), oldReport);
    EXPECT_EQ(HostFolderEntries(dir.path()), (std::vector<std::string>{"io", "out", "pics", "report.tsv", "tmp"}));

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--save", "--help"},
          std::vector<std::string>{"--save", "png", "--out", dir / "out", dir / "pics/A0.V13"}}) {
        pid_t pid = fork();
        if (pid == 0) {
            int devFull = open("/dev/full", O_WRONLY);
            dup2(devFull, 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            ExecQel(command);
        }
        // A help unwritten is 1; a run's names unwritten are the run's own failure.
        EXPECT_EQ(WaitFor({pid}), command.back() == "--help" ? 1 : 4) << command[0] << " " << command.back();
    }
}

// A result the disk cannot take fails that file with the reason, and leaves nothing.
TEST_F(BatchSignals, AResultTooLargeForTheDiskFailsAlone) {
    std::string full = {'\xFD', '\x00', '\xA0', 0, 0, '\x00', '\xFA'};
    full += std::string(64000, '\x05');
    WriteHostFile(dir / "pics/BIG.V13", full);
    const std::string old = "an older BIG.BMP";
    WriteHostFile(dir / "out/BIG.BMP", old);
    int status =
        WaitFor(StartQel({"--save", "bmp", "--out", dir / "out", "--report", dir / "report.tsv", dir / "pics/BIG.V13"},
                         dir / "tmp", dir / "io", 32768));
    EXPECT_EQ(status, 1);
    std::string report = ReadHostFile(dir / "report.tsv");
    EXPECT_EQ(report.rfind("failed\t", 0), 0u) << report;
    EXPECT_NE(report.find("Could not save"), std::string::npos) << report;
    EXPECT_NE(report.find("BIG.BMP (disk full)"), std::string::npos) << report;
    EXPECT_EQ(ReadHostFile(dir / "out/BIG.BMP"), old);
    EXPECT_EQ(HostFolderEntries(dir / "out"), std::vector<std::string>{"BIG.BMP"});
}

// The temporary files of ours in a folder.
std::vector<std::string> PartsIn(const std::string& folder) {
    std::vector<std::string> parts = HostFolderEntries(folder);
    std::erase_if(parts, [](const std::string& name) { return !name.starts_with(".qel-"); });
    return parts;
}

// A batch killed with KILL leaves the files its workers held back for their grouped
// commit; the next run that writes into that folder removes them, and leaves the
// temporary file of a process that is alive.
TEST_F(BatchSignals, ARunRemovesWhatAKilledRunLeft) {
    std::string tiny = {'\xFD', '\x00', '\xA0', 0, 0, 64, 0};
    tiny += std::string(64, '\x07');
    std::vector<std::string> args = {"--save", "bmp", "-j", "4", "--out", dir / "out"};
    for (int i = 0; i < 400; ++i) {
        WriteHostFile(dir / ("pics/A" + std::to_string(i) + ".V13"), tiny);
        args.push_back(dir / ("pics/A" + std::to_string(i) + ".V13"));
    }
    const std::string live = ".qel-" + std::to_string(getpid()) + "-0.part";
    WriteHostFile(dir / ("out/" + live), std::string("a live process's"));
    size_t left = 0;
    for (int attempt = 0; attempt < 20 && left == 0; ++attempt) {
        Started qel = StartQel(args, dir / "tmp", dir / "io");
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (PartsIn(dir / "out").size() < 3 && std::chrono::steady_clock::now() < until) {
        }
        kill(-qel.pid, SIGKILL);
        WaitFor(qel);
        // Its workers too, which may outlive it for a moment.
        until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (kill(-qel.pid, 0) == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        left = PartsIn(dir / "out").size() - 1;
    }
    ASSERT_GT(left, 0u) << "no run was killed with a file in hand";
    int status =
        WaitFor(StartQel({"--save", "bmp", "--out", dir / "out", dir / "pics/A0.V13"}, dir / "tmp", dir / "io"));
    EXPECT_EQ(status, 0) << ReadHostFile(dir / "io/err");
    EXPECT_EQ(PartsIn(dir / "out"), std::vector<std::string>{live});
    EXPECT_EQ(ReadHostFile(dir / ("out/" + live)), "a live process's");
}

// A full disk says so, for the report and the names alike: the reason of the write that
// failed, not the stream's mark of a failure (EIO).
TEST_F(BatchSignals, AFullDiskIsToldAsSuch) {
    std::string tiny = {'\xFD', '\x00', '\xA0', 0, 0, 64, 0};
    tiny += std::string(64, '\x07');
    std::vector<std::string> args = {"--save", "png", "--out", dir / "out"};
    for (int i = 0; i < 200; ++i) {
        WriteHostFile(dir / ("pics/A" + std::to_string(i) + ".V13"), tiny);
        args.push_back(dir / ("pics/A" + std::to_string(i) + ".V13"));
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(open("/dev/full", O_WRONLY), 1);
        dup2(open((dir / "io/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        ExecQel(args);
    }
    EXPECT_EQ(WaitFor({pid}), 4);
    EXPECT_EQ(ReadHostFile(dir / "io/err"), "qel: cannot write to standard output: disk full\n");

    // The report on a disk too small for it: a tmpfs, where this user may mount one.
    const std::string small = dir / "small";
    mkdir(small.c_str(), 0700);
    if (mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k,mode=0700") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs: " << std::strerror(errno);
    }
    args.insert(args.begin() + 4, {"--report", small + "/report.tsv"});
    int status = WaitFor(StartQel(args, dir / "tmp", dir / "io"));
    std::string err = ReadHostFile(dir / "io/err");
    std::vector<std::string> onSmall = HostFolderEntries(small);
    umount2(small.c_str(), MNT_DETACH);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(err, "qel: cannot write the report " + small + "/report.tsv: disk full\n");
    EXPECT_TRUE(onSmall.empty()) << onSmall[0];
}

}  // namespace
