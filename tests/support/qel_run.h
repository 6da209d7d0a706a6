// SPDX-License-Identifier: MIT
// Running the qel binary from a test, and the host files around it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteHostFile(const std::string& path, const std::string& text);
std::string ReadHostFile(const std::string& path);
// A shell command run with its output thrown away: its status as std::system gives it
// (0 when it succeeded), for the standard tools a test compares with.
int Sh(const std::string& command);
bool HostFileExists(const std::string& path);
// The names in a host folder, sorted, those starting with a point left out.
std::vector<std::string> HostFolderNames(const std::string& folder);
// Every name in a host folder, sorted, hidden ones too (a writer's temporary files).
std::vector<std::string> HostFolderEntries(const std::string& folder);

// Waits until the process has its handler for the signal, or is gone: a signal sent
// earlier would meet the default action, before the program could say anything.
void WaitUntilCatching(int pid, int signal);

// The process of the process group that has the file open (the batch's worker reading
// its picture, or the run itself), waiting up to five seconds for one; -1 if none did.
int WaitUntilReading(int group, const std::string& path);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// In a child process: the binary (QEL_BINARY) with these arguments in its place; 127
// when it cannot start.
[[noreturn]] void ExecQel(const std::vector<std::string>& args);

// Runs the binary (QEL_BINARY, set by the build) with these arguments, standard input
// from /dev/null, in the given working directory (empty: the test's own).
RunResult RunQel(const std::vector<std::string>& args, const std::string& workingDir = {});

// The rest of how a run may start, for RunQel below.
struct QelStart {
    std::string workingDir;                                        // empty: the test's own
    std::optional<std::string> input;                              // what standard input reads; none: /dev/null
    std::vector<std::pair<std::string, std::string>> environment;  // set in the run's process
    // Set: the run gets a process group of its own, and each line of its standard output
    // (without the line end) is handed over as it comes, with that group.
    std::function<void(const std::string& line, int group)> onLine;
};
RunResult RunQel(const std::vector<std::string>& args, const QelStart& start);

// A PNG read back as 8-bit RGB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
    }
};
Image ReadPng(const std::string& path);

// The lines of a {Text:} dump.
std::vector<std::string> ReadTextDump(const std::string& path);

// Columns from..to (1-based, inclusive) of a UTF-8 line of a dump, as UTF-8; blanks
// are added when the line is shorter.
std::string Columns(const std::string& line, int from, int to);
// The same with trailing blanks removed.
std::string TrimmedColumns(const std::string& line, int from, int to);

// The colours in a text cell of a 640x400 text-mode screenshot: the background (the
// colour of the cell's top left pixel, which no glyph of the program's texts covers) and
// the foreground (any other colour in the cell; the background again when there is none).
struct CellColours {
    uint32_t foreground = 0;
    uint32_t background = 0;
};
CellColours ColoursOfCell(const Image& shot, int row, int column);

}  // namespace testing_support
