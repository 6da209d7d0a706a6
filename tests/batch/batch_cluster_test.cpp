// SPDX-License-Identifier: MIT
// What a batch spread over many runs needs: parts of the list that every run computes
// alike, runs that take up what earlier ones left, exit statuses that tell a bad picture
// from a bad machine, results in the sources' folders, and reports that merge.
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "support/qel_run.h"

namespace {

using testing_support::HostFileExists;
using testing_support::QelStart;
using testing_support::ReadHostFile;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

// A 320 x 200 screen image of 256 colours with a few bytes of picture: quick to convert.
std::string Tiny(char colour) {
    std::string file = {'\xFD', '\x00', '\xA0', 0, 0, 64, 0};
    return file + std::string(64, colour);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The status and the source of each line of a TSV report.
std::map<std::string, std::string> ReportStatuses(const std::string& path) {
    std::map<std::string, std::string> statuses;
    for (const std::string& line : Lines(ReadHostFile(path))) {
        size_t tab = line.find('\t');
        statuses[line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1)] = line.substr(0, tab);
    }
    return statuses;
}

void Age(const std::string& path, int secondsAgo) {
    timeval now;
    gettimeofday(&now, nullptr);
    timeval times[2] = {{now.tv_sec - secondsAgo, 0}, {now.tv_sec - secondsAgo, 0}};
    utimes(path.c_str(), times);
}

class BatchCluster : public ::testing::Test {
protected:
    void SetUp() override { mkdir((dir / "pics").c_str(), 0755); }
    std::string Pic(const std::string& name) { return dir / ("pics/" + name); }
    TempDir dir;
};

// Every part of N, however numbered and under any -j, takes its names alike each time:
// together the list once, no name twice. Names not there are parted too (their lines
// say failed), so that a list split on one machine is split alike where it is read.
TEST_F(BatchCluster, ShardsPartTheListAlikeEveryTime) {
    std::vector<std::string> list;
    for (int i = 0; i < 12; ++i) {
        list.push_back(Pic("P" + std::to_string(i) + ".V13"));
        WriteHostFile(list.back(), Tiny(static_cast<char>(i)));
    }
    for (int i = 0; i < 40; ++i) list.push_back(Pic("gone/M" + std::to_string(i) + ".V13"));
    std::string listFile = dir / "list.txt";
    std::string text;
    for (const std::string& name : list) text += name + "\n";
    WriteHostFile(listFile, text);

    for (int count : {1, 3, 7}) {
        std::map<std::string, int> seen;
        std::vector<std::set<std::string>> parts(static_cast<size_t>(count));
        for (int index = 0; index < count; ++index) {
            for (const char* jobs : {"1", "4"}) {
                // 1 to N names the parts as 0 to N-1 do, N being 0, for arrays of either start.
                int named = std::string(jobs) == "4" && index == 0 ? count : index;
                std::string shard = std::to_string(named) + "/" + std::to_string(count);
                std::string report = dir / ("r" + shard.substr(0, shard.find('/')) + jobs + ".tsv");
                auto run = RunQel({"--save", "png", "-j", jobs, "--shard", shard, "--out", dir / "out", "--report",
                                   report, "--files-from", listFile});
                std::set<std::string> part;
                for (const auto& [source, status] : ReportStatuses(report)) {
                    part.insert(source);
                    EXPECT_EQ(status, source.find("/gone/") == std::string::npos ? "saved" : "failed") << source;
                }
                EXPECT_EQ(run.status,
                          part.size() == 0 || std::all_of(part.begin(), part.end(),
                                                          [](auto& s) { return s.find("/gone/") == std::string::npos; })
                              ? 0
                              : 1)
                    << shard << run.err;
                if (std::string(jobs) == "1") {
                    parts[static_cast<size_t>(index)] = part;
                    for (const std::string& source : part) ++seen[source];
                } else {
                    EXPECT_EQ(part, parts[static_cast<size_t>(index)]) << shard << " under -j 4";
                }
            }
        }
        EXPECT_EQ(seen.size(), list.size()) << count << " parts";
        for (const auto& [source, times] : seen) EXPECT_EQ(times, 1) << source << " in " << count << " parts";
        if (count == 7) {
            // A hash spreads them: no part of 52 names takes more than half.
            for (const auto& part : parts) EXPECT_LT(part.size(), list.size() / 2);
        }
    }
}

// 0 for a run whose files were all saved or skipped, 1 when a picture failed, 2 for a
// command line that cannot run, 4 when the machine could not do the run (no work
// folder); --summary says 1 when a report it merges holds a failure.
TEST_F(BatchCluster, ExitStatusesTellAPictureFromTheMachine) {
    WriteHostFile(Pic("A.V13"), Tiny(1));
    WriteHostFile(Pic("BAD.V13"), std::string("\xFD\x00", 2));
    const std::string out = dir / "out";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> environment;
        int status;
    } cases[] = {
        {"saved", {"--save", "png", "--out", out, "--report", dir / "ok.tsv", Pic("A.V13")}, {}, 0},
        {"skipped", {"--save", "png", "--out", out, "--skip-existing", Pic("A.V13")}, {}, 0},
        {"a bad picture",
         {"--save", "png", "--out", out, "--report", dir / "bad.tsv", Pic("A.V13"), Pic("BAD.V13")},
         {},
         1},
        {"an empty shard", {"--save", "png", "--out", out, "--shard", "5/1000000", Pic("A.V13")}, {}, 0},
        {"no work folder",
         {"--save", "png", "--out", out, Pic("A.V13"), Pic("BAD.V13")},
         {{"TMPDIR", dir / "no-such-folder"}},
         4},
        {"no work folder, one file",
         {"--save", "png", "--out", out, Pic("A.V13")},
         {{"TMPDIR", dir / "no-such-folder"}},
         4},
        {"a shard past its count", {"--save", "png", "--shard", "4/3", Pic("A.V13")}, {}, 2},
        {"a shard of no parts", {"--save", "png", "--shard", "0/0", Pic("A.V13")}, {}, 2},
        {"a shard not a number", {"--save", "png", "--shard", "1/x", Pic("A.V13")}, {}, 2},
        {"a shard with a sign", {"--save", "png", "--shard", "-1/3", Pic("A.V13")}, {}, 2},
        {"a report form unknown", {"--save", "png", "--report-format", "csv", Pic("A.V13")}, {}, 2},
        {"folders without --out", {"--save", "png", "--keep-folders", Pic("A.V13")}, {}, 2},
        {"a base without folders", {"--save", "png", "--out", out, "--base", dir.path(), Pic("A.V13")}, {}, 2},
        {"a retry of no report form", {"--save", "png", "--retry-from", Pic("A.V13"), Pic("A.V13")}, {}, 2},
        {"a summary of saves", {"--summary", dir / "ok.tsv"}, {}, 0},
        {"a summary of a failure", {"--summary", dir / "ok.tsv", dir / "bad.tsv"}, {}, 1},
        {"a summary of no report", {"--summary", dir / "none.tsv"}, {}, 2},
    };
    for (const auto& c : cases) {
        QelStart start;
        start.environment = c.environment;
        auto run = RunQel(c.args, start);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    }
    EXPECT_EQ(ReportStatuses(dir / "bad.tsv")[Pic("BAD.V13")], "failed");
}

// --skip-existing leaves what an earlier run saved and its picture has not changed since;
// --retry-from does what earlier reports failed or never reached, and nothing else.
TEST_F(BatchCluster, ARunTakesUpWhatEarlierOnesLeft) {
    std::vector<std::string> all;
    for (int i = 0; i < 6; ++i) {
        all.push_back(Pic("P" + std::to_string(i) + ".V13"));
        WriteHostFile(all.back(), Tiny(static_cast<char>(i)));
        Age(all.back(), 100);
    }
    WriteHostFile(Pic("BAD.V13"), std::string("\xFD\x00", 2));
    std::vector<std::string> firstHalf = {all[0], all[1], all[2], Pic("BAD.V13")};
    std::vector<std::string> args = {"--save", "png", "--out", dir / "out", "--report", dir / "first.tsv"};
    args.insert(args.end(), firstHalf.begin(), firstHalf.end());
    ASSERT_EQ(RunQel(args).status, 1);

    // P1 changed since its result was written; P3 has none.
    WriteHostFile(all[1], Tiny(9));
    std::vector<std::string> again = {"--save",          "png",  "--out", dir / "out", "--skip-existing", "--report",
                                      dir / "again.tsv", all[0], all[1],  all[3]};
    auto skipping = RunQel(again);
    EXPECT_EQ(skipping.status, 0) << skipping.err;
    EXPECT_EQ(ReadHostFile(dir / "again.tsv"), "skipped\t" + all[0] + "\t" + dir / "out/P0.png" + "\t\n" + "saved\t" +
                                                   all[1] + "\t" + dir / "out/P1.png" + "\t\n" + "saved\t" + all[3] +
                                                   "\t" + dir / "out/P3.png" + "\t\n");
    // Saved names are the files written: a skipped one is not among them.
    EXPECT_EQ(Lines(skipping.out), (std::vector<std::string>{dir / "out/P1.png", dir / "out/P3.png"}));

    // Of the whole list: the failure, and what no report names.
    std::vector<std::string> retry = {
        "--save",          "png",          "--out",           dir / "out", "--retry-from",
        dir / "first.tsv", "--retry-from", dir / "again.tsv", "--report",  dir / "retry.tsv"};
    retry.insert(retry.end(), all.begin(), all.end());
    retry.push_back(Pic("BAD.V13"));
    EXPECT_EQ(RunQel(retry).status, 1);
    std::map<std::string, std::string> retried = ReportStatuses(dir / "retry.tsv");
    EXPECT_EQ(retried,
              (std::map<std::string, std::string>{{all[4], "saved"}, {all[5], "saved"}, {Pic("BAD.V13"), "failed"}}));
    // Without a list: the failures alone. A report not there (a run killed before it
    // wrote one) leaves everything to do.
    auto failures = RunQel(
        {"--save", "png", "--out", dir / "out", "--retry-from", dir / "first.tsv", "--report", dir / "failures.tsv"});
    EXPECT_EQ(failures.status, 1);
    EXPECT_EQ(ReportStatuses(dir / "failures.tsv"), (std::map<std::string, std::string>{{Pic("BAD.V13"), "failed"}}));
    auto nothingYet = RunQel({"--save", "png", "--out", dir / "out", "--retry-from", dir / "killed.tsv", "--report",
                              dir / "fresh.tsv", all[4], all[5]});
    EXPECT_EQ(nothingYet.status, 0) << nothingYet.err;
    EXPECT_EQ(ReportStatuses(dir / "fresh.tsv").size(), 2u);
}

// Two pictures of one name in two folders keep their folders under --out and clash no
// more; a picture outside --base is refused, and the others go on.
TEST_F(BatchCluster, ResultsKeepTheirFoldersUnderTheBase) {
    mkdir(Pic("a").c_str(), 0755);
    mkdir(Pic("a/deep").c_str(), 0755);
    mkdir(Pic("b").c_str(), 0755);
    WriteHostFile(Pic("a/deep/X.V13"), Tiny(1));
    WriteHostFile(Pic("b/X.V13"), Tiny(2));
    WriteHostFile(dir / "OUTSIDE.V13", Tiny(3));
    auto clash = RunQel({"--save", "bmp", "--out", dir / "flat", Pic("a/deep/X.V13"), Pic("b/X.V13")});
    EXPECT_EQ(clash.status, 1);

    auto kept = RunQel({"--save", "bmp", "--out", dir / "tree", "--keep-folders", "--base", "pics", "--report", "r.tsv",
                        "pics/a/deep/X.V13", "pics/./b/X.V13", "OUTSIDE.V13"},
                       dir.path());
    EXPECT_EQ(kept.status, 1) << kept.err;
    EXPECT_EQ(Lines(kept.out), (std::vector<std::string>{dir / "tree/a/deep/X.BMP", dir / "tree/b/X.BMP"}));
    EXPECT_TRUE(HostFileExists(dir / "tree/a/deep/X.BMP"));
    EXPECT_TRUE(HostFileExists(dir / "tree/b/X.BMP"));
    EXPECT_NE(ReadHostFile(dir / "tree/a/deep/X.BMP"), ReadHostFile(dir / "tree/b/X.BMP"));
    EXPECT_NE(kept.err.find("OUTSIDE.V13: not saved: it is not under --base"), std::string::npos) << kept.err;
    // The base by default is the current folder; PNG keeps them alike.
    auto here = RunQel({"--save", "png", "--out", dir / "tree", "--keep-folders", "a/deep/X.V13"}, Pic(""));
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_TRUE(HostFileExists(dir / "tree/a/deep/X.png"));
}

// JSON Lines with the host, the time and the bytes; a summary of both forms counts each
// picture once, by its best line (a retry that saved what a shard failed).
TEST_F(BatchCluster, ReportsOfEitherFormMerge) {
    WriteHostFile(Pic("A.V13"), Tiny(1));
    WriteHostFile(Pic("B\tC.V13"), Tiny(2));
    WriteHostFile(Pic("BAD.V13"), std::string("\xFD\x00", 2));
    auto first = RunQel({"--save", "png", "--out", dir / "out", "--report", dir / "one.jsonl", "--report-format",
                         "jsonl", Pic("A.V13"), Pic("B\tC.V13"), Pic("BAD.V13")});
    EXPECT_EQ(first.status, 1);
    std::vector<std::string> lines = Lines(ReadHostFile(dir / "one.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    struct stat st;
    ASSERT_EQ(stat((dir / "out/A.png").c_str(), &st), 0);
    EXPECT_EQ(lines[0].rfind("{\"status\":\"saved\",\"source\":\"" + Pic("A.V13") + "\",\"result\":\"" +
                                 dir / "out/A.png" + "\",\"message\":\"\",\"host\":\"",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(",\"bytes\":" + std::to_string(st.st_size) + "}"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(",\"seconds\":0."), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"source\":\"" + Pic("B\\\\tC.V13") + "\""), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("{\"status\":\"failed\"", 0), 0u) << lines[2];

    // The tab in a name reads back from the JSON's escape to the name itself.
    auto retry = RunQel({"--save", "png", "--out", dir / "out", "--retry-from", dir / "one.jsonl", "--report",
                         dir / "two.tsv", Pic("A.V13"), Pic("B\tC.V13"), Pic("BAD.V13")});
    EXPECT_EQ(ReportStatuses(dir / "two.tsv"), (std::map<std::string, std::string>{{Pic("BAD.V13"), "failed"}}));
    WriteHostFile(Pic("BAD.V13"), Tiny(3));
    ASSERT_EQ(
        RunQel({"--save", "png", "--out", dir / "out", "--report", dir / "three.tsv", "--retry-from", dir / "two.tsv"})
            .status,
        0);
    auto merged = RunQel({"--summary", dir / "one.jsonl", dir / "two.tsv"});
    EXPECT_EQ(merged.status, 1);
    EXPECT_EQ(Lines(merged.out)[0], "3 pictures in 2 reports (4 lines): 2 saved, 0 warning, 0 skipped, 1 failed");
    EXPECT_NE(merged.out.find("failed\t" + Pic("BAD.V13") + "\t"), std::string::npos) << merged.out;
    auto all = RunQel({"--summary", dir / "one.jsonl", dir / "two.tsv", dir / "three.tsv"});
    EXPECT_EQ(all.status, 0) << all.out;
    EXPECT_EQ(Lines(all.out)[0], "3 pictures in 3 reports (5 lines): 3 saved, 0 warning, 0 skipped, 0 failed");
}

}  // namespace
