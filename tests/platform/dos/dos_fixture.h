// SPDX-License-Identifier: MIT
// A host tree under a fresh temporary directory, mounted as D:, with the raised DOS
// codes recorded instead of ending the run.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "support/fresh_machine.h"

namespace dostest {

// Gives each DOS test its own host tree and collects the DOS codes that pc calls raise. The
// handler recordError appends to this one list, which lasts for the whole process, and a test
// drains it with takeErrors. SetUp makes the tree, points the environment into it, mounts D: and
// installs the handler; TearDown restores the environment and deletes the tree. A derived SetUp
// must call this one first, because every helper that takes a relative path depends on root_.
inline std::vector<int>& raised() {
    static std::vector<int> codes;
    return codes;
}

inline void recordError(int code) { raised().push_back(code); }

// Local time as seconds since 1970, for stamping files.
inline time_t localTime(int year, int month, int day, int hour, int minute) {
    tm t{};
    // tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    return mktime(&t);
}

class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qel-dos-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        // Both variables must be saved before the setenv calls below overwrite them.
        saveEnv("XDG_RUNTIME_DIR", xdg_);
        saveEnv("HOME", home_);
        makeDir("run");
        makeDir("home");
        setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        setenv("HOME", (root_ + "/home").c_str(), 1);
        makeDir("d");
        ASSERT_TRUE(pc::mountDrive('D', root_ + "/d"));
        // The list outlives each test, so codes left by an earlier one are dropped here.
        raised().clear();
        pc::setErrorHandler(recordError);
    }

    void TearDown() override {
        pc::setErrorHandler(nullptr);
        // Goes back before the tree is deleted, so that the process is not left in a removed
        // folder.
        EXPECT_EQ(chdir(cwd_.c_str()), 0);
        restoreEnv("XDG_RUNTIME_DIR", xdg_);
        restoreEnv("HOME", home_);
        auto removeOne = [](const char* path, const struct stat*, int, FTW*) { return remove(path); };
        // FTW_DEPTH visits contents before their folder, since remove fails on a folder that is
        // not empty. FTW_PHYS does not follow links, so a link is removed and its target is left
        // alone.
        nftw(root_.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
    }

    // Host paths relative to the temporary directory; the D: drive is its "d" folder.
    std::string host(const std::string& relative) const { return root_ + "/" + relative; }

    void makeDir(const std::string& relative) { ASSERT_EQ(mkdir(host(relative).c_str(), 0755), 0); }

    void makeFile(const std::string& relative, const std::string& content) {
        std::ofstream out(host(relative), std::ios::binary);
        out << content;
        ASSERT_TRUE(out.good());
    }

    std::string readHost(const std::string& relative) const {
        std::ifstream in(host(relative), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool hostExists(const std::string& relative) const {
        struct stat st;
        // lstat looks at the name itself, so a link whose target is missing still exists here.
        return lstat(host(relative).c_str(), &st) == 0;
    }

    void stampFile(const std::string& relative, time_t when) {
        timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, host(relative).c_str(), times, 0), 0);
    }

    // The whole of a DOS file, read as bytes.
    std::string readDos(const std::string& name) {
        pc::FileNumber f = pc::openInput(name);
        if (f == 0) return "<not opened>";
        std::string text(static_cast<size_t>(pc::fileLength(f)), '\0');
        auto* bytes = reinterpret_cast<uint8_t*>(text.data());
        // Byte reads keep CR, LF and Ctrl+Z, which text reads would treat as line ends or the end
        // of the file.
        pc::readBytes(f, bytes, static_cast<int32_t>(text.size()));
        pc::closeFile(f);
        return text;
    }

    // The codes raised since the last call.
    std::vector<int> takeErrors() {
        std::vector<int> codes = raised();
        raised().clear();
        return codes;
    }

    std::string root_;
    testing_support::FreshMachine machine_;

private:
    // The flag tells an unset variable from one set to an empty string, so that each is restored
    // as it was.
    struct SavedEnv {
        bool set = false;
        std::string value;
    };
    static void saveEnv(const char* name, SavedEnv& saved) {
        const char* value = std::getenv(name);
        saved.set = value != nullptr;
        saved.value = value != nullptr ? value : "";
    }
    static void restoreEnv(const char* name, const SavedEnv& saved) {
        if (saved.set) {
            setenv(name, saved.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::string cwd_;
    SavedEnv xdg_, home_;
};

}  // namespace dostest
