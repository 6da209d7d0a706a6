// SPDX-License-Identifier: MIT
#include "support/qel_run.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cp437.h"

namespace testing_support {

// Gives tests temporary folders, access to host files, runs of the qel binary and readers for the
// pictures and text a run leaves. RunQel forks, points the child's standard streams at files in a
// TempDir or at a pipe and ends the child in ExecQel, while the parent collects output and status
// in a RunResult. QEL_BINARY must name the program. The waiting functions poll /proc and so depend
// on Linux. Screen rows and columns are counted from 1.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // remove_all cannot empty a folder whose owner rights a test has taken away, so they are given
    // back first. Errors go into a variable because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteHostFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The parentheses make the redirection cover a whole list such as "a; b". The result is the raw
// wait status, not the exit code: on Linux an exit code of 1 comes back as 256.
int Sh(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()); }

bool HostFileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> HostFolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    // Stepped without throwing: an entry of /proc may go while the folder is read.
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> HostFolderNames(const std::string& folder) {
    std::vector<std::string> names = HostFolderEntries(folder);
    std::erase_if(names, [](const std::string& name) { return name[0] == '.'; });
    return names;
}

void WaitUntilCatching(int pid, int signal) {
    // The return looks the same whether the signal is caught, the process has gone or the 10000
    // rounds, at least 10 s, have run out.
    for (int i = 0; i < 10000; ++i) {
        // ReadHostFile's stream copy takes a read that fails (the process ended: ESRCH)
        // as the end, where iterating the stream would throw.
        std::string text = ReadHostFile("/proc/" + std::to_string(pid) + "/status");
        if (text.empty()) return;
        std::istringstream status(text);
        for (std::string line; std::getline(status, line);) {
            // SigCgt is a hexadecimal mask with signal n at bit n - 1: for signal 15 a mask of
            // 4000 shifted right by 14 leaves 1.
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

// The process group of a process, from the fifth field of its stat (after the name in
// parentheses, which may itself hold spaces or parentheses).
int GroupOf(const std::string& pid) {
    std::string text = ReadHostFile("/proc/" + pid + "/stat");
    // Searching from the end finds the parenthesis that closes the name: "7 (a) b) S 1 7" leaves
    // "S 1 7", so the group is 7. A process that has gone gives an empty text and -1.
    size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 1));
    std::string stateField;
    int parent = 0, group = -1;
    fields >> stateField >> parent >> group;
    return group;
}

}  // namespace

int WaitUntilReading(int group, const std::string& path) {
    std::error_code ignored;
    // The links under /proc hold resolved paths, so the path is resolved too before they are
    // compared.
    std::string wanted = std::filesystem::canonical(path, ignored).string();
    for (int i = 0; i < 5000; ++i) {
        for (const std::string& pid : HostFolderEntries("/proc")) {
            if (pid.find_first_not_of("0123456789") != std::string::npos || GroupOf(pid) != group) continue;
            std::string fds = "/proc/" + pid + "/fd/";
            for (const std::string& fd : HostFolderEntries(fds)) {
                // An open descriptor on the file is what counts, whether or not a read is under
                // way. The process returned may be any member of the group, not just its leader.
                if (std::filesystem::read_symlink(fds + fd, ignored).string() == wanted) return std::stoi(pid);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

RunResult RunQel(const std::vector<std::string>& args, const std::string& workingDir) {
    QelStart start;
    start.workingDir = workingDir;
    return RunQel(args, start);
}

RunResult RunQel(const std::vector<std::string>& args, const QelStart& start) {
    const char* binary = std::getenv("QEL_BINARY");
    if (binary == nullptr) throw std::runtime_error("QEL_BINARY is not set");
    TempDir outputs;
    // Without input the child reads /dev/null and meets the end of file at once, instead of taking
    // the test's own input.
    std::string inPath = start.input ? outputs / "in" : "/dev/null";
    std::string outPath = outputs / "out", errPath = outputs / "err";
    if (start.input) WriteHostFile(inPath, *start.input);
    int lines[2] = {-1, -1};
    if (start.onLine && pipe(lines) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        if (start.onLine) setpgid(0, 0);
        // _exit ends the forked child without running the exit handlers or flushing the stdio
        // buffers it copied from the test process.
        if (!start.workingDir.empty() && chdir(start.workingDir.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : start.environment) setenv(name.c_str(), value.c_str(), 1);
        int in = open(inPath.c_str(), O_RDONLY);
        int out = start.onLine ? lines[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (start.onLine) close(lines[0]);
        ExecQel(args);
    }
    RunResult result;
    if (start.onLine) {
        setpgid(pid, pid);  // as the child does: a signal sent at once finds the group
        // A pipe ends only when every write end is closed; with this one left open the read loop
        // would never finish.
        close(lines[1]);
        std::string line;
        char c;
        // Reading byte by byte hands each line to onLine as soon as its newline arrives, while the
        // child may still be running. A last line without a newline reaches result.out but not
        // onLine.
        while (read(lines[0], &c, 1) == 1) {
            result.out += c;
            if (c != '\n') {
                line += c;
                continue;
            }
            start.onLine(line, pid);
            line.clear();
        }
        close(lines[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is told apart from an exit code by adding 128: signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!start.onLine) result.out = ReadHostFile(outPath);
    result.err = ReadHostFile(errPath);
    return result;
}

void ExecQel(const std::vector<std::string>& args) {
    const char* binary = std::getenv("QEL_BINARY");
    std::vector<char*> argv = {const_cast<char*>(binary)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer. The other pointers lead into
    // args, which outlives the call.
    argv.push_back(nullptr);
    if (binary != nullptr) execv(binary, argv.data());
    // Reached only when there is no binary name or execv has failed, since a successful execv does
    // not return.
    _exit(127);
}

Image ReadPng(const std::string& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // The format must be set between the two libpng calls: PNG_IMAGE_SIZE works from it and the
    // second call converts to it. At 3 bytes a pixel, 320 x 200 needs 192000.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return Image{};
    }
    return image;
}

std::vector<std::string> ReadTextDump(const std::string& path) {
    std::vector<std::string> lines;
    std::stringstream in(ReadHostFile(path));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

namespace {

std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    std::string_view rest = utf8;
    while (!rest.empty()) {
        char32_t c;
        if (pc::takeUtf8(rest, c)) {
            out += c;
        } else {
            // Skipping one byte lets decoding go on behind a sequence that takeUtf8 does not
            // accept.
            rest.remove_prefix(1);
        }
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) pc::appendUtf8(out, c);
    return out;
}

}  // namespace

std::string Columns(const std::string& line, int from, int to) {
    std::u32string cells = Decode(line);
    // Columns are characters, not bytes: a box-drawing character is three bytes in UTF-8 but one
    // column. Padding makes a short line reach the last column asked for, so columns 3 to 5 always
    // give three characters, taken from index 2.
    if (cells.size() < static_cast<size_t>(to)) cells.resize(static_cast<size_t>(to), U' ');
    return Encode(cells.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1)));
}

std::string TrimmedColumns(const std::string& line, int from, int to) {
    std::string text = Columns(line, from, to);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

CellColours ColoursOfCell(const Image& shot, int row, int column) {
    CellColours colours;
    // Row 2, column 3 starts at x 18, y 16.
    int x0 = (column - 1) * 9, y0 = (row - 1) * 16;  // 9x16 cells
    // The top left pixel is taken for the background. A cell of one colour, a blank or a full
    // block, therefore reports that colour as both; otherwise the last differing pixel gives the
    // foreground.
    colours.background = shot.at(x0, y0);
    colours.foreground = colours.background;
    for (int y = y0; y < y0 + 16; ++y) {
        for (int x = x0; x < x0 + 9; ++x) {
            if (shot.at(x, y) != colours.background) colours.foreground = shot.at(x, y);
        }
    }
    return colours;
}

}  // namespace testing_support
