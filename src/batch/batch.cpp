// SPDX-License-Identifier: MIT
#include "batch/batch.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loading/picture_types.h"
#include "base/text.h"
#include "batch/convert.h"
#include "batch/file_list.h"
#include "batch/job.h"
#include "batch/report.h"
#include "batch/work_folder.h"
#include "batch/workers.h"
#include "loading/dcx_reader.h"
#include "loading/fli_reader.h"
#include "loading/indexed_picture.h"
#include "platform/host_io.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/staging.h"
#include "platform/host_io.h"
#include "saving/save_picture.h"

namespace batch {
namespace {

constexpr const char* kHelp = R"(Usage: qel --save TYPE [OPTION]... [FILE]...

Converts each picture FILE as the browser's S command saves it, without a screen and
without waiting for keys. Each saved name goes to standard output, each problem to
standard error with its file. Names are written with their control characters
escaped (\033, \n, \t ...), in the saved names and the report a backslash too
(\\).

TYPE is one of the output types bmp, rgb, v13, v11, v02, v01, or png: the picture
as it is shown, at its own resolution, with the pixel aspect of its screen mode
recorded in the file.

Options:
  --save TYPE            the type to save as
  --out DIR              put the results in DIR (default: beside each picture)
  -j N, --jobs N         convert in N processes at once (default: one a core)
  --files-from FILE      also convert the files named in FILE, one a line ("-":
                         standard input)
  -0, --null             the names in --files-from, and the saved names on
                         standard output, are separated by NUL bytes (the saved
                         names then unescaped, unless the output is a terminal)
  --report FILE          write a line a file: status (saved, warning, skipped or
                         failed), source, output and message, separated by tabs
  --report-format FORMAT tsv (the default: the line above) or jsonl: a JSON object
                         a line with status, source, result, message, host,
                         seconds and bytes
  --shard I/N            convert only the I-th of N parts of the list (I from 0 to
                         N-1, or 1 to N): each name's part is a hash of it, the same
                         on every machine and in every run
  --skip-existing        leave a picture whose result is there and newer than it
                         (its report line says skipped)
  --retry-from REPORT    convert only what the report (of either format) does not
                         say was saved or skipped: of the files given, those it
                         failed or never names; without files, those it failed.
                         May be given more than once
  --keep-folders         with --out: put each result in the folders of its
                         picture under DIR, relative to --base
  --base DIR             the folder --keep-folders takes the folders from (default:
                         the current folder); a picture outside it is not saved
  --aspect               png: stretch to the 4:3 of the screen instead of recording
                         the pixel aspect
  --unique               give results that would share a name distinct names: each
                         named with its source's extension (logo.gif.png,
                         cat.pcx.bmp), numbered where that is not enough
                         (logo.gif~1.png)
  --palette FILE.PAL     the colours, from a Dr. Halo palette file, of the pictures
                         that hold none of their own (CUT, and PIC and CLP without
                         one), in place of their mode's
  --page N               convert page N (from 1) of a picture of pages (DCX)
                         instead of the first
  --all-pages            convert every page of a picture of pages, each to the
                         picture's name with its number (scan-1.png, scan-2.png)
  --frames               convert every frame of an animation (FLI, FLC), each to the
                         picture's name with its number (walk-0001.png,
                         walk-0002.png, ...) instead of the first frame alone
  --tmp DIR              make the work folders in DIR (a folder of yours, mode 0700)
                         instead of $TMPDIR
  --type TYPE            read every picture as TYPE (pcx, bmp, png, ...) whatever its
                         name says
  -q, --quiet            standard error tells failures only
  -v, --verbose          standard error also tells the readers' notes (INFO)
  --help                 show this help and end

Options may come before, between or after the files; "--" ends them. The directory
of --out is made when it does not exist.

Each result is named after its picture: the picture's name with the type's extension,
in lower case after an extension in lower case (holiday_spain.pcx gives
holiday_spain.bmp, CAT.PCX gives CAT.BMP); a PNG's is always .png.

Each result is written under a temporary name beside it and takes its name only when
complete: a file it replaces stays as it was until then, and a run that fails or is
stopped leaves no partial file. Ctrl+C lets the files in hand finish and converts no
more; a second Ctrl+C, TERM or HUP stops at once.

Exit status: 0 when every file was saved or skipped; 1 when one was not (its line
says why); 2 for a bad command line; 4 when the run itself could not complete, the
fault of the machine rather than of a picture (the report or the names could not be
written, no work folder could be made, ten conversions in a row crashed): run it
again, elsewhere; 128 + the signal that
stopped the run (130 for Ctrl+C, 143 for TERM, 129 for HUP).
)";

// The run itself could not complete: the machine's fault, not a picture's.
constexpr int kRunFailed = 4;

struct UsageError {
    std::string message;
};

struct Options {
    int16_t outputType = 0;
    std::string outDir;
    bool outGiven = false;
    int processes = 0;
    std::vector<std::string> listFiles;
    bool nulSeparated = false;
    std::optional<std::string> report;
    bool aspect = false;
    bool unique = false;
    int16_t page = 1;
    bool allPages = false;
    bool frames = false;
    std::optional<std::string> tmp;
    std::optional<std::string> palette;
    std::string type;  // every picture read as this type (".PCX"); empty: by its name
    ReportFormat reportFormat = ReportFormat::Tsv;
    uint32_t shardIndex = 0, shardCount = 1;
    bool skipExisting = false;
    std::vector<std::string> retryFrom;
    bool keepFolders = false;
    std::optional<std::string> base;
    Verbosity verbosity = Verbosity::Normal;
    bool help = false;
    std::vector<std::string> files;
};

int16_t outputTypeNamed(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const OutputTypeRow& row : kOutputTypes) {
        if (name == row.name) return row.type;
    }
    return 0;
}

int processCount(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || n < 1 || n > 4096) {
        throw UsageError{"-j takes a number of processes from 1 to 4096, not \"" + text + "\""};
    }
    return static_cast<int>(n);
}

// "I/N": the I-th of N parts, I from 0 to N-1 or from 1 to N (N is part 0), so that
// arrays numbered either way take every part once.
void readShard(const std::string& text, Options& options) {
    size_t slash = text.find('/');
    auto number = [](const std::string& digits, unsigned long& n) {
        char* end = nullptr;
        errno = 0;
        n = std::strtoul(digits.c_str(), &end, 10);
        return !digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0])) && *end == '\0' && errno == 0;
    };
    unsigned long index = 0, count = 0;
    if (slash == std::string::npos || !number(text.substr(0, slash), index) || !number(text.substr(slash + 1), count) ||
        count < 1 || count > 1000000 || index > count) {
        throw UsageError{"--shard takes I/N, a part I from 0 to N of N parts (N up to 1000000), not \"" + text + "\""};
    }
    options.shardIndex = static_cast<uint32_t>(index % count);
    options.shardCount = static_cast<uint32_t>(count);
}

Options parseOptions(const std::vector<pc::CommandLineItem>& items) {
    using Kind = pc::CommandLineItem::Kind;
    Options options;
    for (const pc::CommandLineItem& item : items) {
        if (item.kind == Kind::Argument) {
            options.files.push_back(item.text);
            continue;
        }
        if (std::string fault = pc::faultText(item, " (with --save)"); !fault.empty()) throw UsageError{fault};
        if (!item.value) {
            if (pc::names(item, "help")) options.help = true;
            if (pc::names(item, "aspect")) options.aspect = true;
            if (pc::names(item, "unique")) options.unique = true;
            if (pc::names(item, "null")) options.nulSeparated = true;
            if (pc::names(item, "all-pages")) options.allPages = true;
            if (pc::names(item, "skip-existing")) options.skipExisting = true;
            if (pc::names(item, "keep-folders")) options.keepFolders = true;
            if (pc::names(item, "frames")) options.frames = true;
            Verbosity wanted = pc::names(item, "quiet")     ? Verbosity::Quiet
                               : pc::names(item, "verbose") ? Verbosity::Verbose
                                                            : options.verbosity;
            if (wanted != options.verbosity && options.verbosity != Verbosity::Normal) {
                throw UsageError{"-q and -v do not go together"};
            }
            options.verbosity = wanted;
            continue;
        }
        const std::string& value = *item.value;
        if (pc::names(item, "save")) {
            options.outputType = outputTypeNamed(value);
            if (options.outputType == 0) {
                throw UsageError{"--save takes bmp, rgb, v13, v11, v02, v01 or png, not \"" + value + "\""};
            }
        } else if (pc::names(item, "out")) {
            options.outDir = value;
            options.outGiven = true;
        } else if (pc::names(item, "jobs")) {
            options.processes = processCount(value);
        } else if (pc::names(item, "tmp")) {
            options.tmp = value;
        } else if (pc::names(item, "files-from")) {
            options.listFiles.push_back(value);
        } else if (pc::names(item, "page")) {
            std::optional<int16_t> page = pageNumber(value);
            if (!page) throw UsageError{pageNumberError(value)};
            options.page = *page;
        } else if (pc::names(item, "report")) {
            options.report = value;
            if (options.report->empty()) throw UsageError{"--report needs a file name"};
        } else if (pc::names(item, "report-format")) {
            if (value == "tsv") {
                options.reportFormat = ReportFormat::Tsv;
            } else if (value == "jsonl") {
                options.reportFormat = ReportFormat::Jsonl;
            } else {
                throw UsageError{"--report-format takes tsv or jsonl, not \"" + value + "\""};
            }
        } else if (pc::names(item, "shard")) {
            readShard(value, options);
        } else if (pc::names(item, "retry-from")) {
            if (value.empty()) throw UsageError{"--retry-from needs a report"};
            options.retryFrom.push_back(value);
        } else if (pc::names(item, "base")) {
            if (value.empty()) throw UsageError{"--base needs a directory"};
            options.base = value;
        } else if (pc::names(item, "palette")) {
            if (!pc::readableFile(value)) throw UsageError{"--palette: cannot read \"" + value + "\""};
            options.palette = value;
        } else if (pc::names(item, "type")) {
            options.type = PictureTypeNamed(value);
            if (options.type.empty()) {
                throw UsageError{"--type takes a picture type (" + PictureTypeNames() + "), not \"" + value + "\""};
            }
        }
    }
    return options;
}

}  // namespace

std::optional<int16_t> pageNumber(const std::string& text) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return {};
    int page = std::stoi(text);
    if (page < 1 || page > static_cast<int>(kMostDcxPages)) return {};
    return static_cast<int16_t>(page);
}

std::string pageNumberError(const std::string& text) {
    return "--page takes a page number from 1 to " + std::to_string(kMostDcxPages) + ", not \"" + text + "\"";
}

namespace {

int coreCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string absolutePath(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

// The directory part of a host name with its final "/", or empty.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string leafOf(const std::string& path, char separator) {
    size_t at = path.rfind(separator);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string makeDirectories(const std::string& path, std::vector<std::string>& made);

// Lexically absolute and without "." or "..": the same text for one folder however it
// was named, without asking the disk (a folder of --keep-folders may not exist yet).
std::string lexicalPath(const std::string& path) {
    std::string whole = path;
    if (whole.empty() || whole[0] != '/') {
        char here[PATH_MAX];
        whole = std::string(getcwd(here, sizeof here) != nullptr ? here : ".") + "/" + path;
    }
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= whole.size()) {
        size_t slash = whole.find('/', from);
        if (slash == std::string::npos) slash = whole.size();
        std::string part = whole.substr(from, slash - from);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

struct Plan {
    Options options;
    std::string base;                                 // --base, lexically absolute
    std::map<std::string, std::string> keptDos;       // a kept folder's host name -> its DOS name
    std::vector<std::string>* madeFolders = nullptr;  // the folders the run made
    std::string outDos;                               // the DOS form of --out, ending in "\\"
    std::string outShown;                             // --out as given, ending in "/"
    std::map<std::string, std::string> absoluteDirs;  // realpath of each directory seen
};

std::string absoluteDirectory(Plan& plan, const std::string& dir) {
    auto [at, added] = plan.absoluteDirs.try_emplace(dir);
    if (added) at->second = absolutePath(dir.empty() ? "." : dir);
    return at->second;
}

// A page's or a frame's name: its number after the name, before its extension
// (scan-2.dcx, walk-0002.fli).
std::string partLeaf(const std::string& leaf, const std::string& number) {
    if (number.empty()) return leaf;
    size_t dot = leaf.rfind('.');
    if (dot == 0) dot = std::string::npos;
    std::string base = dot == std::string::npos ? leaf : leaf.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : leaf.substr(dot);
    return base + "-" + number + extension;
}

// The pages of a file of pages (a DCX file by the extension of its DOS name, with the
// mark); 0 for any other file, or one that cannot be read (its conversion says why).
int pagesOf(const std::string& source) {
    std::string dosLeaf = pc::dos::dosNameAlone(leafOf(source, '/'));
    size_t dot = dosLeaf.rfind('.');
    if (dot == std::string::npos || dosLeaf.substr(dot) != ".DCX") return 0;
    bool notAFile = false;
    pc::UniqueFd file = pc::openRegularFile(source.c_str(), notAFile);
    if (!file) return 0;
    std::vector<uint8_t> table(kDcxTableBytes);
    ssize_t got = pc::readAll(file.get(), table.data(), table.size());
    if (got <= 0) return 0;
    table.resize(static_cast<size_t>(got));
    return static_cast<int>(DcxPageOffsets(table).size());
}

// The frames an animation holds (an FLI or FLC file by the extension of its DOS name);
// 0 for any other file, or one that cannot be read (its conversion says why).
int framesOf(const std::string& source) {
    std::string dosLeaf = pc::dos::dosNameAlone(leafOf(source, '/'));
    size_t dot = dosLeaf.rfind('.');
    if (dot == std::string::npos || (dosLeaf.substr(dot) != ".FLI" && dosLeaf.substr(dot) != ".FLC")) return 0;
    bool notAFile = false;
    pc::UniqueFd file = pc::openRegularFile(source.c_str(), notAFile);
    struct stat st;
    if (!file || fstat(file.get(), &st) != 0 || st.st_size <= 0 || st.st_size > kMaxPictureFileBytes) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    ssize_t got = pc::readAll(file.get(), bytes.data(), bytes.size());
    if (got <= 0) return 0;
    bytes.resize(static_cast<size_t>(got));
    FliFile fli = ScanFli(bytes);
    return fli.outcome == FliOutcome::Whole || fli.outcome == FliOutcome::Cut ? fli.played() : 0;
}

// Where a file's result goes, as the user sees it, and keys that name the result and the
// source, for finding clashes. Every type names its result after the source's host name:
// the program writes it under its DOS name, which it takes in place of that. A page's or
// a frame's result takes the picture's name with its number (part; empty for none).
void planJob(Plan& plan, Job& job, std::string& outputKey, std::string& sourceKey, const std::string& part) {
    const Options& options = plan.options;
    // DOS reads a backslash as a folder's end: such a name would reach another file or none.
    if (job.source.find('\\') != std::string::npos) {
        job.problem = "the name holds a backslash, which DOS cannot name";
        return;
    }
    struct stat st;
    if (stat(job.source.c_str(), &st) != 0) {
        job.problem = errno == ENOENT ? "file not found" : std::strerror(errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        job.problem = "is a directory";
        return;
    }
    std::string shownDir = options.outGiven ? plan.outShown : directoryOf(job.source);
    if (options.keepFolders) {
        std::string dir = lexicalPath(directoryOf(job.source).empty() ? "." : directoryOf(job.source));
        if (dir != plan.base && !dir.starts_with(plan.base == "/" ? "/" : plan.base + "/")) {
            job.problem = "it is not under --base " + plan.base;
            return;
        }
        std::string relative = dir.substr(plan.base == "/" ? 1 : plan.base.size());
        if (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
        if (!relative.empty()) shownDir += relative + "/";
        auto [kept, added] = plan.keptDos.try_emplace(shownDir);
        if (added) {
            if (std::string error = makeDirectories(shownDir, *plan.madeFolders); !error.empty()) {
                kept->second = "cannot make the directory " + shownDir + ": " + error;
            } else {
                std::string dos = pc::dosPathFromHere(shownDir);
                kept->second =
                    !dos.empty() && dos.back() == '\\' ? dos : "the directory " + shownDir + " has no DOS name";
            }
        }
        if (kept->second.empty() || kept->second.back() != '\\') {
            job.problem = kept->second;
            return;
        }
        job.outDos = kept->second;
    }
    std::string leaf = leafOf(job.source, '/');
    const std::string named = partLeaf(leaf, part);
    // Distinct names keep the source's extension: logo.gif and logo.png give two.
    std::string outputLeaf = options.unique
                                 ? named + OutputExtension(named, options.outputType, ExtensionCase::AsTheSource)
                                 : OutputFileName(named, options.outputType, ExtensionCase::AsTheSource);
    job.output = shownDir + outputLeaf;
    outputKey = absoluteDirectory(plan, shownDir) + "/" + outputLeaf;
    sourceKey = absoluteDirectory(plan, directoryOf(job.source)) + "/" + leaf;
}

// What ends the message of a refused result, which --unique would have named.
constexpr const char* kUniqueHint = " (--unique names them apart)";

// Two files with one result would overwrite each other in an order that depends on the
// workers, and a result that replaces a picture of the list would change it under
// another worker: such files are refused, all of them.
void refuseClashes(std::vector<Job>& jobs, const std::vector<std::string>& outputKeys,
                   const std::vector<std::string>& sourceKeys) {
    std::map<std::string, std::vector<size_t>> byOutput;
    std::map<std::string, size_t> bySource;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!jobs[i].problem.empty()) continue;
        byOutput[outputKeys[i]].push_back(i);
        bySource.emplace(sourceKeys[i], i);
    }
    for (const auto& [key, users] : byOutput) {
        if (users.size() > 1) {
            for (size_t i : users) {
                size_t other = users[i == users[0] ? 1 : 0];
                jobs[i].problem = "its result would also be that of " + jobs[other].source + kUniqueHint;
            }
        }
        if (auto source = bySource.find(key); source != bySource.end()) {
            for (size_t i : users) {
                if (!jobs[i].problem.empty()) continue;
                jobs[i].problem = source->second == i
                                      ? std::string("its result would replace the picture itself")
                                      : "its result would replace " + jobs[source->second].source + kUniqueHint;
            }
        }
    }
}

// The n-th distinct form of a result's leaf: logo.gif~1.png.
std::string numberedLeaf(const std::string& leaf, size_t n) {
    if (n == 0) return leaf;
    size_t dot = leaf.rfind('.');
    if (dot == 0) dot = std::string::npos;
    std::string base = dot == std::string::npos ? leaf : leaf.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : leaf.substr(dot);
    return base + "~" + std::to_string(n) + extension;
}

// Gives each result that would share its name with an earlier result or with a picture
// of the list the first free numbered name, in list order, so that a run names its
// results alike each time.
void makeUnique(std::vector<Job>& jobs, std::vector<std::string>& outputKeys,
                const std::vector<std::string>& sourceKeys) {
    std::map<std::string, std::string> takenBy;  // key -> what holds it, for the report
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].problem.empty()) takenBy.emplace(sourceKeys[i], jobs[i].source);
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        if (!job.problem.empty()) continue;
        size_t slash = outputKeys[i].rfind('/');
        std::string dir = outputKeys[i].substr(0, slash), leaf = outputKeys[i].substr(slash + 1);
        auto holder = [&](const std::string& candidate) -> std::string {
            auto at = takenBy.find(dir + "/" + candidate);
            return at == takenBy.end() ? std::string() : at->second;
        };
        constexpr size_t kMostTries = 100000;
        size_t n = 0;
        while (n < kMostTries && !holder(numberedLeaf(leaf, n)).empty()) ++n;
        if (n == kMostTries) {
            job.problem = "no distinct name is left for its result";
            continue;
        }
        std::string chosen = numberedLeaf(leaf, n);
        outputKeys[i] = dir + "/" + chosen;
        takenBy.emplace(outputKeys[i], job.source);
        if (n == 0) continue;
        job.renamed = "named " + chosen + ", as " + leaf + " is that of " + holder(leaf);
        job.output = job.output.substr(0, job.output.size() - leaf.size()) + chosen;
    }
}

// A name's part of N: a hash of its bytes as given, the same on every machine.
uint32_t shardOf(const std::string& name, uint32_t count) {
    uint64_t hash = 14695981039346656037ULL;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    // FNV's low bits follow the last bytes closely: mixed, so that names that differ
    // only in a number spread evenly.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return static_cast<uint32_t>(hash % count);
}

// What earlier reports leave to do: of the names given, those no report says were
// saved or skipped; without names, those the reports failed and none saved. A report
// not there (its run killed before it was written) leaves everything to do.
std::vector<std::string> leftToDo(const Options& options, std::vector<std::string> names) {
    std::set<std::string> done;
    std::vector<std::string> failed;
    for (const std::string& path : options.retryFrom) {
        std::vector<ReportEntry> entries;
        size_t bad = 0;
        std::string error;
        if (!readReport(path, entries, bad, error)) {
            if (errno == ENOENT) continue;
            throw UsageError{"--retry-from " + path + ": " + error};
        }
        if (bad > 0 && entries.empty()) throw UsageError{"--retry-from " + path + ": not a report of qel --save"};
        for (const ReportEntry& entry : entries) {
            if (entry.status == "failed") {
                failed.push_back(entry.source);
            } else {
                done.insert(entry.source);
            }
        }
    }
    if (names.empty()) {
        std::set<std::string> taken;
        for (const std::string& name : failed) {
            if (!done.contains(name) && taken.insert(name).second) names.push_back(name);
        }
        return names;
    }
    std::erase_if(names, [&](const std::string& name) { return done.contains(name); });
    return names;
}

// True when the result is there and newer than its picture.
bool resultIsNewer(const Job& job) {
    struct stat source, result;
    if (stat(job.source.c_str(), &source) != 0 || stat(job.output.c_str(), &result) != 0) return false;
    if (!S_ISREG(result.st_mode)) return false;
    return result.st_mtim.tv_sec != source.st_mtim.tv_sec ? result.st_mtim.tv_sec > source.st_mtim.tv_sec
                                                          : result.st_mtim.tv_nsec > source.st_mtim.tv_nsec;
}

std::vector<std::string> allNames(const Options& options) {
    std::vector<std::string> names = options.files;
    for (const std::string& list : options.listFiles) {
        bool standardInput = list == "-";
        FILE* in = standardInput ? stdin : std::fopen(list.c_str(), "rb");
        if (in == nullptr) throw UsageError{"cannot read the list " + list + ": " + std::strerror(errno)};
        bool ok = readNames(in, options.nulSeparated, names);
        int error = errno;
        if (!standardInput) std::fclose(in);
        if (!ok) throw UsageError{"cannot read the list " + list + ": " + std::strerror(error)};
    }
    return names;
}

// mkdir -p: each missing directory of the path made in turn, and listed in `made`. An
// error text, empty on success.
std::string makeDirectories(const std::string& path, std::vector<std::string>& made) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0777) == 0) {
            made.push_back(part);
            continue;
        }
        if (errno == EEXIST) continue;
        return std::strerror(errno);
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
    return S_ISDIR(st.st_mode) ? std::string() : std::strerror(ENOTDIR);
}

// The temporary files a run of this user killed before it could remove them (SIGKILL
// leaves those its workers held back for their grouped commit) go from the folders this
// run writes in: the results' and the report's, each read once.
void removeLeftovers(Plan& plan, const std::vector<Job>& jobs) {
    std::set<std::string> folders;
    for (const Job& job : jobs) {
        if (job.problem.empty()) folders.insert(absoluteDirectory(plan, directoryOf(job.output)));
    }
    if (plan.options.report) folders.insert(absoluteDirectory(plan, directoryOf(*plan.options.report)));
    for (const std::string& folder : folders) pc::removeLeftStaged(folder);
}

}  // namespace

int runBatch(const std::vector<pc::CommandLineItem>& items) {
    EndSignals signals;
    Plan plan;
    std::vector<Job> jobs;
    FILE* report = nullptr;
    pc::StagedFile reportFile;
    std::vector<std::string> madeFolders;
    try {
        plan.options = parseOptions(items);
        const Options& options = plan.options;
        if (options.help) return printHelp(kHelp);
        if (options.outputType == 0) throw UsageError{"--save needs a type"};
        if (options.aspect && options.outputType != OutputType::Png) throw UsageError{"--aspect is for --save png"};
        if (options.allPages && options.page != 1) throw UsageError{"--page and --all-pages do not go together"};
        if (options.outGiven) {
            struct stat st;
            if (options.outDir.empty() || (stat(options.outDir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))) {
                throw UsageError{"--out needs a directory, not \"" + options.outDir + "\""};
            }
        }
        if (options.tmp) {
            std::string problem = workFolderProblem(*options.tmp);
            if (!problem.empty()) throw UsageError{"--tmp " + *options.tmp + ": " + problem};
            setWorkFolderParent(*options.tmp);
        }
        if (options.keepFolders && !options.outGiven) throw UsageError{"--keep-folders needs --out"};
        if (options.base && !options.keepFolders) throw UsageError{"--base is for --keep-folders"};
        if (options.base) {
            struct stat st;
            if (stat(options.base->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                throw UsageError{"--base needs a directory, not \"" + *options.base + "\""};
            }
        }
        plan.base = lexicalPath(options.base.value_or("."));
        plan.madeFolders = &madeFolders;
        std::vector<std::string> names = allNames(options);
        if (names.empty() && options.retryFrom.empty()) throw UsageError{"--save needs the files to convert"};
        if (!options.retryFrom.empty()) names = leftToDo(options, std::move(names));
        if (options.shardCount > 1) {
            std::erase_if(names, [&](const std::string& name) {
                return shardOf(name, options.shardCount) != options.shardIndex;
            });
        }
        // Made only once nothing before it refuses the run, and taken away again when the
        // name or the report refuses it, so that a mistake leaves no folder; a report may
        // go into the folder made for the results.
        if (options.outGiven) {
            if (std::string error = makeDirectories(options.outDir, madeFolders); !error.empty()) {
                throw UsageError{"cannot make the directory " + options.outDir + ": " + error};
            }
            plan.outShown = options.outDir.back() == '/' ? options.outDir : options.outDir + "/";
            plan.outDos = pc::dosPathFromHere(plan.outShown);
            if (plan.outDos.empty() || plan.outDos.back() != '\\') {
                throw UsageError{"--out " + options.outDir + " has no DOS name"};
            }
        }
        if (options.report) {
            std::string error = openReport(*options.report, reportFile, report);
            if (!error.empty()) throw UsageError{"cannot write the report " + *options.report + ": " + error};
        }
        std::vector<std::string> outputKeys, sourceKeys;
        for (std::string& name : names) {
            // Under --all-pages each page of a file of pages is a file of the run, under
            // --frames each frame of an animation.
            int pages = options.allPages ? pagesOf(name) : 0;
            int frames = options.frames ? framesOf(name) : 0;
            for (int n = 1; n <= std::max({pages, frames, 1}); ++n) {
                Job& job = jobs.emplace_back();
                job.source = name;
                job.page = pages > 0 ? static_cast<int16_t>(n) : options.page;
                job.frame = static_cast<uint16_t>(frames > 0 ? n : 1);
                char frame[16];
                std::snprintf(frame, sizeof frame, "%04d", n);
                std::string part = pages > 0 ? std::to_string(n) : frames > 0 ? frame : "";
                planJob(plan, job, outputKeys.emplace_back(), sourceKeys.emplace_back(), part);
            }
        }
        if (options.unique) makeUnique(jobs, outputKeys, sourceKeys);
        refuseClashes(jobs, outputKeys, sourceKeys);
        if (options.skipExisting) {
            for (Job& job : jobs) job.skip = job.problem.empty() && resultIsNewer(job);
        }
        removeLeftovers(plan, jobs);
    } catch (const UsageError& error) {
        if (report != nullptr) pc::abandonStagedStream(reportFile, report);
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder) rmdir(folder->c_str());
        std::fprintf(stderr, "qel: %s\nTry 'qel --save --help' for more information.\n",
                     EscapeControls(error.message).c_str());
        return 2;
    }

    const Options& options = plan.options;
    ConvertSettings settings{options.outputType, options.aspect, plan.outDos,
                             options.palette ? pc::dosCommandTail({*options.palette}) : std::string(), options.type};
    Reporter reporter(jobs, report, isatty(STDERR_FILENO) != 0 && options.verbosity != Verbosity::Quiet,
                      options.verbosity, options.nulSeparated, options.reportFormat);
    // The files skipped are told in their places; the workers get the rest.
    std::vector<Job> toDo;
    std::vector<size_t> places;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (jobs[i].skip) {
            reporter.add(i, Result{Status::Skipped, jobs[i].output, {}});
        } else {
            toDo.push_back(jobs[i]);
            places.push_back(i);
        }
    }
    bool complete = signals.received() == 0 &&
                    runWorkers(toDo, settings, options.processes > 0 ? options.processes : coreCount(),
                               [&](size_t index, const Result& result) { reporter.add(places[index], result); });
    bool allSaved = reporter.finish();
    if (!complete) {
        std::fprintf(stderr, "qel: interrupted; %zu of %zu files were not converted\n", jobs.size() - reporter.told(),
                     jobs.size());
    }
    // Standard output and the report are results too: one that is not whole is a failure.
    bool written = true;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        int err = reporter.namesError() != 0 ? reporter.namesError() : errno;
        std::fprintf(stderr, "qel: cannot write to standard output: %s\n", writeErrorText(err).c_str());
        written = false;
    }
    if (report != nullptr) {
        // The report of a stopped run tells the files it did, and stays. A write that
        // failed before the last says why (a full disk), not just that it failed (EIO).
        if (int err = pc::commitStagedStream(reportFile, report)) {
            if (reporter.reportError() != 0) err = reporter.reportError();
            std::fprintf(stderr, "qel: cannot write the report %s: %s\n", EscapeControls(*options.report).c_str(),
                         writeErrorText(err).c_str());
            written = false;
        }
    }
    if (!complete && signals.received() != 0) return 128 + signals.received();
    if (!written || reporter.runFailures() > 0) return kRunFailed;
    return allSaved && complete ? 0 : 1;
}

}  // namespace batch
