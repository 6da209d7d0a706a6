// SPDX-License-Identifier: MIT
// What a batch tells: each saved name on standard output, each problem on standard
// error with its file, a line a file in the report, and a progress bar on a terminal.
// Names are written with their control characters escaped (EscapeControls; in the report
// and the saved names backslashes doubled too), but for the saved names of a
// NUL-separated output that is no terminal, which go as they are.
// Everything comes out in the order of the list, whatever order the workers finish in.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "batch/job.h"
#include "platform/dos/staging.h"

namespace batch {

// A name in a report field, its control characters escaped as on a terminal (tab, line
// feed, carriage return and backslash as \t \n \r \\), so that every line has its four
// fields whatever the names hold.
std::string reportField(const std::string& text);
// status, source, output and message, tab-separated, with a line end.
std::string reportLine(const std::string& source, const Result& result);
const char* statusWord(Status status);
// The same as one JSON object a line: status, source, result, message, host, seconds and
// bytes (the result's size), the names escaped as in the TSV form.
std::string reportJsonLine(const std::string& source, const Result& result, const std::string& host, uint64_t bytes);

enum class ReportFormat : uint8_t { Tsv, Jsonl };

// A line of a report read back, of either form: its fields unescaped.
struct ReportEntry {
    std::string status, source, result, message, host;
    double seconds = 0;
    uint64_t bytes = 0;
};
// The lines of a report of either form (each line's own); false, with errno's text in
// `error`, when it cannot be read. A line that is of neither form is counted in `bad`.
bool readReport(const std::string& path, std::vector<ReportEntry>& entries, size_t& bad, std::string& error);
// A report field back to the name it escapes.
std::string unescapeField(const std::string& field);

// Why a write of the names or the report failed, for standard error: a full disk says
// so in the words of a result the disk could not take, the rest as the host says them.
std::string writeErrorText(int err);

// What standard error tells besides failures: warnings (Normal), also notes (Verbose),
// or nothing more (Quiet).
enum class Verbosity : uint8_t { Quiet, Normal, Verbose };

// Writes a command's help on standard output: 0, or 1 with a line on standard error when
// it could not be written.
int printHelp(const char* help);

// The report goes to a temporary name beside it until the run ends; what may not be
// replaced there (a folder, a link, a read-only file) is refused before the run begins.
// An error text, empty when open.
std::string openReport(const std::string& path, pc::StagedFile& file, FILE*& stream);

class Reporter {
public:
    // report: the open report file or nullptr; progress: draw the bar on standard error;
    // nulSeparated: the saved names end in NUL bytes, not line ends.
    Reporter(const std::vector<Job>& jobs, FILE* report, bool progress, Verbosity verbosity = Verbosity::Normal,
             bool nulSeparated = false, ReportFormat format = ReportFormat::Tsv);

    void add(size_t index, const Result& result);
    // Tells the results still waiting for one before them, and clears the bar. True
    // when every file was saved.
    bool finish();
    size_t failures() const { return failed_; }
    // Files that failed for the run's own sake, not their pictures'.
    size_t runFailures() const { return runFailed_; }
    // A run whose results are not files of their own (the tiles of a sheet) tells no
    // names on standard output.
    void withoutNames() { names_ = false; }
    // The results in, all told once finished.
    size_t told() const { return done_; }
    // The errno of the first write to standard output or the report that failed, or 0:
    // a stream keeps only its error mark, and the reason (a full disk) is told.
    int namesError() const { return namesError_; }
    int reportError() const { return reportError_; }

private:
    void emit(size_t index, const Result& result);
    void drawBar();
    void clearBar();

    const std::vector<Job>& jobs_;
    FILE* report_;
    bool progress_;
    Verbosity verbosity_;
    bool namesOnTerminal_;
    bool rawNames_;
    char separator_;
    bool barShown_ = false;
    bool names_ = true;
    std::vector<std::optional<Result>> waiting_;
    size_t next_ = 0;  // the first result not yet told
    size_t done_ = 0;  // results in, told or not
    size_t failed_ = 0;
    size_t runFailed_ = 0;
    ReportFormat format_;
    std::string host_;
    int namesError_ = 0;
    int reportError_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace batch
