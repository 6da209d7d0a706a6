// SPDX-License-Identifier: MIT
#include "batch/summary.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/text.h"
#include "batch/report.h"

namespace batch {
namespace {

constexpr const char* kHelp = R"(Usage: qel --summary REPORT...

Merges the reports of qel --save (--report, either format: the TSV or the JSON Lines
of --report-format jsonl), of any number of runs, shards and retries of one batch, and
prints how many pictures were saved, had a warning, were skipped or failed, the time
and the bytes the JSON reports name, and each failure with its reason. A picture named
in more than one report counts once: saved, warning or skipped when a report says so
(a retry that saved it), failed otherwise. A terminal shows the reading's progress.

Exit status: 0 when no picture failed, 1 when one did, 2 for a bad command line or a
report that cannot be read.
)";

// The rank of a line's word: a picture's best line is the one kept.
int rank(const std::string& status) {
    // "failed" and any unknown word get 0, so a rank above 0 is the test for a picture that did
    // not fail.
    if (status == "saved") return 3;
    if (status == "warning") return 2;
    if (status == "skipped") return 1;
    return 0;
}

// Thrown and caught inside runSummary, so that every command line error ends in the same two lines
// and exit status 2.
struct Usage {
    std::string message;
};

}  // namespace

int runSummary(const std::vector<pc::CommandLineItem>& items) {
    using Kind = pc::CommandLineItem::Kind;
    std::vector<std::string> reports;
    try {
        for (const pc::CommandLineItem& item : items) {
            if (item.kind == Kind::Argument) {
                reports.push_back(item.text);
                continue;
            }
            if (std::string fault = pc::faultText(item, " (with --summary)"); !fault.empty()) throw Usage{fault};
            if (pc::names(item, "help")) {
                std::fputs(kHelp, stdout);
                // Help ends the run at once; the items after it are not looked at.
                return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
            }
        }
        if (reports.empty()) throw Usage{"--summary needs the reports to merge"};
    } catch (const Usage& usage) {
        std::fprintf(stderr, "qel: %s\nTry 'qel --summary --help' for more information.\n",
                     EscapeControls(usage.message).c_str());
        return 2;
    }

    bool bar = isatty(STDERR_FILENO) != 0;
    std::map<std::string, ReportEntry> best;  // by source
    std::vector<std::string> order;           // sources as first met, for the failures
    size_t lines = 0, bad = 0;
    double seconds = 0;
    unsigned long long bytes = 0;
    for (size_t r = 0; r < reports.size(); ++r) {
        std::vector<ReportEntry> entries;
        std::string error;
        if (!readReport(reports[r], entries, bad, error)) {
            if (bar) std::fputs("\r\033[K", stderr);
            std::fprintf(stderr, "qel: cannot read the report %s: %s\n", EscapeControls(reports[r]).c_str(),
                         error.c_str());
            // One unreadable report ends the run before any total is printed, so partial counts
            // never reach standard output.
            return 2;
        }
        for (ReportEntry& entry : entries) {
            ++lines;
            // The time of every line is added, retries included, while the bytes below count only
            // the line kept for each picture.
            seconds += entry.seconds;
            auto [at, added] = best.try_emplace(entry.source);
            // Must come before the move below, which empties entry.source.
            if (added) order.push_back(entry.source);
            // A later line of equal rank replaces the earlier one, so a picture that failed twice
            // shows its last reason. A failure after a saved line changes nothing.
            if (added || rank(entry.status) >= rank(at->second.status)) {
                // Takes back the size of the line being replaced, so a result counts once: saved
                // with 1000 bytes, then again with 1200, the total goes 1000, 0, 1200.
                if (!added && rank(at->second.status) > 0) bytes -= at->second.bytes;
                at->second = std::move(entry);
                if (rank(at->second.status) > 0) bytes += at->second.bytes;
            }
        }
        if (bar) {
            constexpr size_t kWidth = 30;
            // Counted with r + 1, so the last report fills the bar: 2 of 3 reports give 20 marks.
            size_t filled = (r + 1) * kWidth / reports.size();
            std::fprintf(stderr, "\r\033[K[%s%s] %zu/%zu reports", std::string(filled, '#').c_str(),
                         std::string(kWidth - filled, '.').c_str(), r + 1, reports.size());
            std::fflush(stderr);
        }
    }
    if (bar) std::fputs("\r\033[K", stderr);
    std::map<std::string, size_t> counts;
    // Unknown words are gathered under "failed", in agreement with rank, so the four counts add up
    // to the number of pictures.
    for (const auto& [source, entry] : best) ++counts[rank(entry.status) > 0 ? entry.status : "failed"];
    // Reading a missing word through [] gives 0, so a status that never occurred needs no case of
    // its own.
    std::printf("%zu pictures in %zu reports (%zu lines): %zu saved, %zu warning, %zu skipped, %zu failed\n",
                best.size(), reports.size(), lines, counts["saved"], counts["warning"], counts["skipped"],
                counts["failed"]);
    // TSV reports carry neither figure; with them alone this line is left out.
    if (seconds > 0 || bytes > 0) {
        std::printf("%.3f seconds of conversion, %llu bytes of results\n", seconds, bytes);
    }
    if (bad > 0) std::printf("%zu lines of no report form, left out\n", bad);
    // The map is sorted by name; `order` brings the failures out as the reports first named them.
    // Each of its names is a key of `best`, so the lookup adds nothing.
    for (const std::string& source : order) {
        const ReportEntry& entry = best[source];
        if (rank(entry.status) > 0) continue;
        // The fields were unescaped on reading and are escaped again, so each failure stays on one
        // line.
        std::printf("failed\t%s\t%s\n", reportField(source).c_str(), reportField(entry.message).c_str());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "qel: cannot write to standard output: %s\n", std::strerror(errno));
        // Totals that could not be written give 1 even when no picture failed.
        return 1;
    }
    return counts["failed"] > 0 ? 1 : 0;
}

}  // namespace batch
