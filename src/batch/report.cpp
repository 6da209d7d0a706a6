// SPDX-License-Identifier: MIT
#include "batch/report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "platform/dos/staging.h"

namespace batch {
namespace {

// The errno of a write that has just failed, kept when it is the first.
void keepError(int written, int& kept) {
    // EIO stands in for an errno of 0, because a kept 0 means that no write has failed. Callers
    // pass a negative number for a failure, which the EOF of fputs and fflush already is.
    if (written < 0 && kept == 0) kept = errno != 0 ? errno : EIO;
}

}  // namespace

// Doubling the backslashes lets unescapeField tell a backslash of the name from one that begins an
// escape.
std::string reportField(const std::string& text) { return EscapeControls(text, Backslashes::Doubled); }

std::string writeErrorText(int err) {
    if (err == ENOSPC) return "disk full";
    return std::strerror(err);
}

// The summary's rank and counts compare these very words, so a word changed here must change there
// too; a word unknown there counts as failed.
const char* statusWord(Status status) {
    switch (status) {
        case Status::Saved: return "saved";
        case Status::Warned: return "warning";
        case Status::Skipped: return "skipped";
        case Status::Failed: break;
    }
    return "failed";
}

// The line has exactly three tabs of its own, since those in the fields are escaped; readTsvLine
// relies on this and refuses any other number.
std::string reportLine(const std::string& source, const Result& result) {
    return std::string(statusWord(result.status)) + '\t' + reportField(source) + '\t' + reportField(result.output) +
           '\t' + reportField(result.message) + '\n';
}

namespace {

// A report field in a JSON string: it holds no control character and is UTF-8 already.
std::string jsonString(const std::string& text) {
    // Two layers of escaping: a line feed in a name becomes \n in reportField and \\n here.
    // readJsonLine undoes them in reverse, first takeJsonString, then unescapeField.
    std::string out = "\"";
    for (char c : reportField(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// The digit's value, or -1 for any other character, so that a caller tests and converts with one
// call.
int octal(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// The string value at `at` (past its opening quote) of a JSON line, unescaped; false
// when the line ends first.
bool takeJsonString(const std::string& line, size_t& at, std::string& out) {
    // On success `at` is left just past the closing quote, where readJsonLine goes on.
    for (; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at == line.size()) return false;
        char e = line[at];
        switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                // `at` is on the u, so the last of the four digits is at + 4 and must still be
                // inside the line.
                if (at + 4 >= line.size()) return false;
                unsigned value = static_cast<unsigned>(std::strtoul(line.substr(at + 1, 4).c_str(), nullptr, 16));
                at += 4;
                if (value < 0x80) {
                    out += static_cast<char>(value);
                } else if (value < 0x800) {
                    out += static_cast<char>(0xC0 | (value >> 6));
                    out += static_cast<char>(0x80 | (value & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (value >> 12));
                    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (value & 0x3F));
                }
                break;
            }
            // The quote, the backslash and the slash stand for themselves after a backslash.
            default: out += e;
        }
    }
    return false;
}

// A flat JSON object of strings and numbers, as reportJsonLine writes it.
bool readJsonLine(const std::string& line, ReportEntry& entry) {
    // Starts past the opening brace, which readReport has already seen in line[0].
    size_t at = 1;
    auto skipSpace = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    };
    // Set once a status key is met; an object without one returns false and is counted as a bad
    // line.
    bool any = false;
    for (;;) {
        skipSpace();
        if (at < line.size() && line[at] == '}') return any;
        if (at >= line.size() || line[at] != '"') return false;
        std::string key, text;
        ++at;
        if (!takeJsonString(line, at, key)) return false;
        skipSpace();
        if (at >= line.size() || line[at++] != ':') return false;
        skipSpace();
        // Only one of `number` and `text` is filled, so a value of the unexpected kind leaves its
        // field 0 or empty. Keys not listed below are read and dropped.
        double number = 0;
        if (at < line.size() && line[at] == '"') {
            ++at;
            if (!takeJsonString(line, at, text)) return false;
        } else {
            char* end = nullptr;
            number = std::strtod(line.c_str() + at, &end);
            // strtod took nothing: the value is neither a string nor a number (a nested object,
            // say, or true), and the line is refused.
            if (end == line.c_str() + at) return false;
            at = static_cast<size_t>(end - line.c_str());
        }
        // The status is compared as it stands; the names and the message carry the report's own
        // escapes under the JSON ones and need unescapeField as well.
        if (key == "status") entry.status = text;
        if (key == "source") entry.source = unescapeField(text);
        if (key == "result") entry.result = unescapeField(text);
        if (key == "message") entry.message = unescapeField(text);
        if (key == "host") entry.host = unescapeField(text);
        if (key == "seconds") entry.seconds = number;
        if (key == "bytes") entry.bytes = static_cast<uint64_t>(number);
        any = any || key == "status";
        skipSpace();
        if (at < line.size() && line[at] == ',') ++at;
    }
}

// Empty fields count: a saved file without a message ends in a tab, and the rest after it is the
// empty fourth field. This form has no host, seconds or bytes, so those keep their defaults.
bool readTsvLine(const std::string& line, ReportEntry& entry) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
        fields.push_back(line.substr(from, tab - from));
    }
    fields.push_back(line.substr(from));
    if (fields.size() != 4) return false;
    entry.status = fields[0];
    entry.source = unescapeField(fields[1]);
    entry.result = unescapeField(fields[2]);
    entry.message = unescapeField(fields[3]);
    return true;
}

std::string hostName() {
    // Zeroed, and one byte more than gethostname is told of, so the name ends in a NUL even when
    // it is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

std::string unescapeField(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        char e = field[++i];
        // Three octal digits make one byte: \033 is 0 * 64 + 3 * 8 + 3 = 27, the escape character.
        // With fewer digits the switch below takes the character as it is.
        if (octal(e) >= 0 && i + 2 < field.size() && octal(field[i + 1]) >= 0 && octal(field[i + 2]) >= 0) {
            out += static_cast<char>(octal(e) * 64 + octal(field[i + 1]) * 8 + octal(field[i + 2]));
            i += 2;
            continue;
        }
        switch (e) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'v': out += '\v'; break;
            case 'f': out += '\f'; break;
            case 'r': out += '\r'; break;
            // Turns a doubled backslash back into one; an unknown escape loses its backslash only.
            default: out += e;
        }
    }
    return out;
}

std::string reportJsonLine(const std::string& source, const Result& result, const std::string& host, uint64_t bytes) {
    // Large enough for the extremes: 4294.967295 seconds from 32 bits of microseconds and a
    // 20-digit size make 53 characters.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ",\"seconds\":%.6f,\"bytes\":%llu}\n", result.microseconds / 1e6,
                  static_cast<unsigned long long>(bytes));
    return std::string("{\"status\":\"") + statusWord(result.status) + "\",\"source\":" + jsonString(source) +
           ",\"result\":" + jsonString(result.output) + ",\"message\":" + jsonString(result.message) +
           ",\"host\":" + jsonString(host) + numbers;
}

bool readReport(const std::string& path, std::vector<ReportEntry>& entries, size_t& bad, std::string& error) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::string line;
    // Takes the collected line and empties it for the next. The form is chosen line by line from
    // the first character, so one report may mix both; blank lines are neither entries nor bad.
    auto take = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) return;
        ReportEntry entry;
        if (line[0] == '{' ? readJsonLine(line, entry) : readTsvLine(line, entry)) {
            entries.push_back(std::move(entry));
        } else {
            ++bad;
        }
        line.clear();
    };
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (chunk[i] == '\n') {
                take();
            } else {
                // A line may run across chunks, so it is gathered outside the reading loop.
                line += chunk[i];
            }
        }
    }
    // The last line may lack its line feed.
    take();
    bool ok = std::ferror(in) == 0;
    // Read before fclose, which may change errno. The entries taken up to the error stay in the
    // list.
    if (!ok) error = std::strerror(errno);
    std::fclose(in);
    return ok;
}

// rawNames_ is computed from namesOnTerminal_, which must therefore stay declared before it in the
// class. The jobs are held by reference: the list must outlive the reporter and keep its size,
// since waiting_ gets one slot for each job here.
Reporter::Reporter(const std::vector<Job>& jobs, FILE* report, bool progress, Verbosity verbosity, bool nulSeparated,
                   ReportFormat format)
    : jobs_(jobs),
      report_(report),
      progress_(progress),
      verbosity_(verbosity),
      namesOnTerminal_(isatty(STDOUT_FILENO) != 0),
      // A terminal shows names, never their raw bytes: there they stay escaped.
      rawNames_(nulSeparated && !namesOnTerminal_),
      separator_(nulSeparated ? '\0' : '\n'),
      waiting_(jobs.size()),
      format_(format),
      host_(format == ReportFormat::Jsonl ? hostName() : std::string()) {}

void Reporter::add(size_t index, const Result& result) {
    // An index outside the list, or one whose result is still waiting, is ignored.
    if (index >= waiting_.size() || waiting_[index]) return;
    waiting_[index] = result;
    ++done_;
    // Tells every result that now has no gap before it. If results come in as 2, 0, 1, then 2
    // waits, 0 is told at once, and 1 brings out both 1 and 2.
    while (next_ < waiting_.size() && waiting_[next_]) {
        emit(next_, *waiting_[next_]);
        waiting_[next_].reset();
        ++next_;
    }
    drawBar();
}

void Reporter::emit(size_t index, const Result& result) {
    const std::string& source = jobs_[index].source;
    // Counted when told, not when added, so the failure counts can lag behind done_ until finish.
    if (result.status == Status::Failed) ++failed_;
    if (result.ofTheRun) ++runFailed_;
    // A saved file's message is a note; told only when asked for.
    bool told = result.status == Status::Failed ||
                (result.status == Status::Warned && verbosity_ != Verbosity::Quiet) ||
                (result.status == Status::Saved && !result.message.empty() && verbosity_ == Verbosity::Verbose);
    // A name for the terminal that shows the bar goes on a line of its own.
    if (told || (result.status != Status::Failed && namesOnTerminal_ && names_)) clearBar();
    if (told) {
        std::fprintf(stderr, "qel: %s: %s%s\n", EscapeControls(source).c_str(),
                     result.status == Status::Failed ? "not saved: " : "", EscapeControls(result.message).c_str());
    }
    if ((result.status == Status::Saved || result.status == Status::Warned) && names_) {
        std::string name = rawNames_ ? result.output : EscapeControls(result.output, Backslashes::Doubled);
        bool whole = std::fwrite(name.data(), 1, name.size(), stdout) == name.size();
        // The separator is tried only after a whole name; either failure reaches keepError as -1.
        keepError(whole && std::fputc(separator_, stdout) != EOF ? 0 : -1, namesError_);
    }
    if (report_ == nullptr) return;
    std::string line;
    if (format_ == ReportFormat::Jsonl) {
        struct stat st;
        bool written = result.status != Status::Failed && !result.output.empty();
        // The size is 0 for a failure, for a result without a name, and when stat fails. A skipped
        // file gives the size of the result already there.
        uint64_t bytes = written && stat(result.output.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        line = reportJsonLine(source, result, host_, bytes);
    } else {
        line = reportLine(source, result);
    }
    // The stream is buffered, so a full disk may show only at a later write or in finish.
    keepError(std::fputs(line.c_str(), report_), reportError_);
}

void Reporter::drawBar() {
    if (!progress_) return;
    auto now = std::chrono::steady_clock::now();
    // At most ten draws a second, however fast the results come in.
    if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    // The names go to standard output first, so that a terminal shows them above the bar.
    std::fflush(stdout);
    constexpr int kWidth = 30;
    size_t total = jobs_.size();
    // With 7 of 20 done, 7 * 30 / 20 gives 10 marks and 20 dots. An empty list shows a full bar
    // instead of dividing by zero.
    int filled = total == 0 ? kWidth : static_cast<int>(done_ * kWidth / total);
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kWidth, '.');
    // The carriage return and the erase to the line's end keep a shorter text from leaving remains
    // of a longer one.
    std::fprintf(stderr, "\r\033[K[%s] %zu/%zu", bar.c_str(), done_, total);
    if (failed_ > 0) std::fprintf(stderr, ", %zu not saved", failed_);
    std::fflush(stderr);
    barShown_ = true;
}

void Reporter::clearBar() {
    // Without a bar on the line no control sequence is sent, so a redirected standard error stays
    // plain text.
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
        // A file without a result is passed over; it makes finish return false through done_.
        if (!waiting_[next_]) continue;
        emit(next_, *waiting_[next_]);
        waiting_[next_].reset();
    }
    // Buffered output may meet its first error only here, so namesError and reportError are final
    // after this.
    keepError(std::fflush(stdout), namesError_);
    if (report_ != nullptr) keepError(std::fflush(report_), reportError_);
    // Warned and skipped files do not make the run fail, but a file without a result does.
    return failed_ == 0 && done_ == jobs_.size();
}

int printHelp(const char* help) {
    std::fputs(help, stdout);
    // ferror also catches an fputs that failed earlier and left nothing to flush.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    std::fprintf(stderr, "qel: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

std::string openReport(const std::string& path, pc::StagedFile& file, FILE*& stream) {
    mode_t mode = 0;
    // replaceable and createStaged return an errno value, 0 for success; ELOOP is put in words of
    // its own.
    if (int err = pc::replaceable(path, mode)) return err == ELOOP ? "it is a link" : std::strerror(err);
    if (int err = pc::createStaged(path, mode, file)) return std::strerror(err);
    // On success the stream takes over the descriptor: closing the stream closes file.fd too.
    stream = fdopen(file.fd, "w");
    if (stream != nullptr) return {};
    // The text is taken before the clean-up, whose own calls could overwrite errno.
    std::string error = std::strerror(errno);
    pc::abandonStaged(file);
    return error;
}

}  // namespace batch
