// SPDX-License-Identifier: MIT
#include "app/sheet/sheet.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/sheet/gallery.h"
#include "app/sheet/sheet_png.h"
#include "app/sheet/tiles.h"
#include "app/thumbnail/thumbnail.h"
#include "batch/convert.h"
#include "batch/file_list.h"
#include "batch/job.h"
#include "batch/report.h"
#include "batch/work_folder.h"
#include "batch/workers.h"
#include "loading/picture_types.h"
#include "platform/dos/dos.h"
#include "platform/dos/staging.h"
#include "platform/frontends/common/screenshot.h"
#include "platform/host_io.h"
#include "saving/output_types.h"

namespace sheet {
namespace {

// The defaults and limits told here are set elsewhere, the defaults in Options and the accepted
// ranges in parseOptions, and have to be changed together with this text.
constexpr const char* kHelp = R"(Usage: qel --sheet OUT.png [OPTION]... [FILE | FOLDER]...
       qel --gallery DIR [OPTION]... [FILE | FOLDER]...

Shows a folder of pictures at a glance, each picture as the PC showed it on a 4:3
monitor (as a thumbnail draws it), converted in processes of their own as the
batch converts. A folder among the files stands for the pictures in it.

  --sheet OUT.png        a contact sheet: a grid of tiles, each labelled in the
                         PC's own font; past --max-size, pages OUT-1.png,
                         OUT-2.png, ...
  --gallery DIR          a page to browse them offline (DIR/index.html): the
                         thumbnails, a PNG of each picture at its own pixels (the
                         shape of its pixels recorded), pictures.json (name,
                         type, status, mode, size, colours); arrows move, Enter
                         shows the picture at 4:3, Esc goes back
Both may be given: the pictures are converted once.

Options:
  --label WHAT           what a tile's label tells, a list of name and mode
                         (the screen mode and the colours), or none (default:
                         name)
  --across N             tiles in a row (default: the sheet nearest 4:3)
  --tile W[xH]           the size of a tile (default 160x120; H is 3/4 of W
                         when left out)
  --background COLOUR    the sheet's colour: #rrggbb, black, white, grey or
                         navy (default grey)
  --max-size WxH         the largest page (default 8192x8192)
  --out DIR              put the sheet and the gallery in DIR, made when missing
  -j N, --jobs N         convert in N processes at once (default: one a core)
  --files-from FILE      also take the files named in FILE, one a line ("-":
                         standard input)
  -0, --null             the names in --files-from are separated by NUL bytes
  --report FILE          a line a picture: status (saved, warning or failed),
                         source, where its tile is ("OUT.png at X,Y WxH", the
                         picture centred in it) or its picture in the gallery,
                         and message, separated by tabs
  --palette FILE.PAL     the colours of the pictures that hold none of their own
                         (CUT, and PIC and CLP without one), as the batch's
  --type TYPE            read every picture as TYPE (pcx, bmp, png, ...) whatever
                         its name; a folder then stands for all its files
  --tmp DIR              make the work folders in DIR (a folder of yours, mode
                         0700) instead of $TMPDIR
  -q, --quiet            standard error tells failures only
  --help                 show this help and end

A picture that is not shown gets a tile that says why, and a line on standard
error. Each page and the gallery are written whole or not at all: under a
temporary name beside them, renamed once complete (a gallery replaces only a
gallery). The names written go to standard output.

Exit status: 0 when every picture was shown, 1 when one was not or an output
could not be written, 2 for a bad command line, 128 + the signal that stopped
the run.
)";

// Thrown for a bad option and for set-up that cannot be done. runSheet catches it before any
// picture is converted, undoes what was set up and returns 2.
struct UsageError {
    std::string message;
};

// What the command line asked for, with the defaults in place. An empty optional means the option
// was not given, which differs from an empty value: parseOptions refuses empty names for the
// outputs and folders.
struct Options {
    std::optional<std::string> sheet;
    std::optional<std::string> gallery;
    bool labelName = true;
    bool labelMode = false;
    // 0 leaves the number of tiles in a row to settleLayout.
    int across = 0;
    int tileWidth = 160, tileHeight = 120;
    Colour background{0x20, 0x20, 0x20};
    int maxWidth = 8192, maxHeight = 8192;
    std::optional<std::string> out;
    // 0 stands for one process a core, as coreCount finds them.
    int processes = 0;
    std::vector<std::string> listFiles;
    bool nulSeparated = false;
    std::optional<std::string> report;
    std::optional<std::string> tmp;
    std::optional<std::string> palette;
    std::string type;  // ".PCX"; empty: by the names
    bool quiet = false;
    bool help = false;
    std::vector<std::string> files;
};

// Reads a whole decimal number within the limits or throws. The first character must be a digit
// because strtol would also take leading spaces and a sign; *end refuses what follows the number,
// as in "12px"; and errno is cleared first because strtol leaves it alone on success.
long numberIn(const std::string& text, long low, long high, const std::string& what) {
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end != '\0' || errno != 0 || n < low ||
        n > high) {
        throw UsageError{what + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not \"" + text + "\""};
    }
    return n;
}

// "W" or "WxH".
void sizeIn(const std::string& text, long low, long high, const std::string& what, int& width, int& height,
            bool heightOptional) {
    // An upper-case X is taken too, so "320X240" is the same as "320x240".
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos && !heightOptional) throw UsageError{what + " takes WxH, not \"" + text + "\""};
    // Without an x the position is npos, and substr(0, npos) gives the whole text as the width.
    width = static_cast<int>(numberIn(text.substr(0, x), low, high, what));
    // A height left out is 3/4 of the width, but not below the lower limit: "160" gives 160x120,
    // while "16" would give 12 and is raised to 16.
    height = x == std::string::npos ? std::max<int>(static_cast<int>(low), width * 3 / 4)
                                    : static_cast<int>(numberIn(text.substr(x + 1), low, high, what));
}

// Reads the items in order, so the last of a repeated option holds, while the lists of
// --files-from add up. It checks each option by itself; what they need of each other is checked in
// runSheet.
Options parseOptions(const std::vector<pc::CommandLineItem>& items) {
    using Kind = pc::CommandLineItem::Kind;
    Options o;
    for (const pc::CommandLineItem& item : items) {
        if (item.kind == Kind::Argument) {
            o.files.push_back(item.text);
            continue;
        }
        if (std::string fault = pc::faultText(item, " (with --sheet or --gallery)"); !fault.empty()) {
            throw UsageError{fault};
        }
        // The options that take no value are dealt with here, so everything below can rely on
        // item.value.
        if (!item.value) {
            if (pc::names(item, "help")) o.help = true;
            if (pc::names(item, "null")) o.nulSeparated = true;
            if (pc::names(item, "quiet")) o.quiet = true;
            continue;
        }
        const std::string& value = *item.value;
        auto named = [&](const char* name) { return pc::names(item, name); };
        // Refusing empty names here is what lets within() look at the last character of --out
        // without a check of its own.
        if ((named("sheet") || named("gallery") || named("out") || named("report") || named("tmp")) && value.empty()) {
            throw UsageError{item.text + " needs a name"};
        }
        if (named("sheet")) {
            o.sheet = value;
        } else if (named("gallery")) {
            o.gallery = value;
        } else if (named("label")) {
            // The first --label clears the default, so "mode" shows the mode alone and "none"
            // shows nothing. In a list none adds nothing: "name,none" is the same as "name".
            o.labelName = o.labelMode = false;
            size_t start = 0;
            // The test is <= so that an empty part at the end is still seen: for "name," start
            // reaches 5, the length, the part is empty and the value is refused. An empty value is
            // refused the same way.
            while (start <= value.size()) {
                size_t comma = value.find(',', start);
                std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (part == "name") {
                    o.labelName = true;
                } else if (part == "mode") {
                    o.labelMode = true;
                } else if (part != "none") {
                    throw UsageError{"--label takes name, mode, name,mode or none, not \"" + value + "\""};
                }
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (named("across")) {
            o.across = static_cast<int>(numberIn(value, 1, 1000, "--across"));
        } else if (named("tile")) {
            sizeIn(value, 16, 2048, "--tile", o.tileWidth, o.tileHeight, true);
        } else if (named("background")) {
            if (!parseColour(value, o.background)) {
                throw UsageError{"--background takes #rrggbb, black, white, grey or navy, not \"" + value + "\""};
            }
        } else if (named("max-size")) {
            sizeIn(value, 64, 32768, "--max-size", o.maxWidth, o.maxHeight, false);
        } else if (named("out")) {
            o.out = value;
        } else if (named("jobs")) {
            o.processes = static_cast<int>(numberIn(value, 1, 4096, "-j"));
        } else if (named("files-from")) {
            o.listFiles.push_back(value);
        } else if (named("report")) {
            o.report = value;
        } else if (named("tmp")) {
            o.tmp = value;
        } else if (named("palette")) {
            // Tried now, so that a wrong name stops the run once instead of showing up in the
            // conversions.
            if (!pc::readableFile(value)) throw UsageError{"--palette: cannot read \"" + value + "\""};
            o.palette = value;
        } else if (named("type")) {
            o.type = PictureTypeNamed(value);
            if (o.type.empty()) {
                throw UsageError{"--type takes a picture type (" + PictureTypeNames() + "), not \"" + value + "\""};
            }
        }
    }
    return o;
}

// The affinity mask comes first because it counts the processors this process may run on, which
// can be fewer than the machine has. If it cannot be had, the processors online are counted, and
// the answer is at least 1.
int coreCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// The last part of a path, with slashes at its end ignored: "shots/" gives "shots", as the
// gallery's title and its temporary folder need. The root alone gives an empty name.
std::string leafOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The folder that holds the path: "a/b/" gives "a", "b" gives "." and "/b" gives "/". It is never
// empty, so it can be joined with a slash and a name.
std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// The extension is returned with its dot, as FindPictureType is given it: "photo.pcx" gives
// ".PCX". A dot at the very start marks a hidden file and makes no extension.
std::string upperExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

// The pictures of a folder, by the types qel reads (every file when all are read as one
// type), in the order of their names (as a listing sorts them, case aside); hidden files
// left out.
std::vector<std::string> picturesIn(const std::string& dir, bool everyFile) {
    std::vector<std::string> leaves;
    DIR* d = opendir(dir.c_str());
    // A folder that cannot be opened adds no pictures.
    if (d == nullptr) return leaves;
    while (dirent* e = readdir(d)) {
        std::string leaf = e->d_name;
        // This also drops "." and "..".
        if (leaf.empty() || leaf[0] == '.') continue;
        // When a type is forced the extension says nothing, so all but folders are taken. Some
        // file systems do not tell the kind of an entry; a folder that slips through is refused
        // later by planJobs, which asks stat. Subfolders are not entered.
        if (everyFile ? e->d_type == DT_DIR : FindPictureType(upperExtension(leaf)) == nullptr) continue;
        leaves.push_back(std::move(leaf));
    }
    closedir(d);
    auto folded = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Names that differ in case alone are ordered by their bytes. Without that tie-break their
    // order would hang on how readdir and the sort happened to leave them, and with it the numbers
    // of their tiles.
    std::sort(leaves.begin(), leaves.end(), [&](const std::string& a, const std::string& b) {
        std::string fa = folded(a), fb = folded(b);
        return fa != fb ? fa < fb : a < b;
    });
    std::string prefix = dir.back() == '/' ? dir : dir + "/";
    for (std::string& leaf : leaves) leaf = prefix + leaf;
    return leaves;
}

// The names of the command line come first, then those of the lists in the order given. A folder
// from either source is replaced, at its place, by the pictures in it.
std::vector<std::string> allNames(const Options& options) {
    std::vector<std::string> given = options.files;
    for (const std::string& list : options.listFiles) {
        bool standardInput = list == "-";
        FILE* in = standardInput ? stdin : std::fopen(list.c_str(), "rb");
        if (in == nullptr) throw UsageError{"cannot read the list " + list + ": " + std::strerror(errno)};
        bool ok = batch::readNames(in, options.nulSeparated, given);
        // Kept before fclose, which may change errno.
        int error = errno;
        if (!standardInput) std::fclose(in);
        if (!ok) throw UsageError{"cannot read the list " + list + ": " + std::strerror(error)};
    }
    std::vector<std::string> names;
    for (std::string& name : given) {
        struct stat st;
        // A name that stat cannot find is kept as it is: planJobs gives it its reason, and it gets
        // a tile that says so.
        if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::vector<std::string> inside = picturesIn(name, !options.type.empty());
            names.insert(names.end(), inside.begin(), inside.end());
        } else {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// The n-th page's name when there are several: OUT-1.png, OUT-2.png, ...
std::string pageName(const std::string& sheet, size_t page, size_t pages) {
    // A single page keeps the name as given, without a number.
    if (pages <= 1) return sheet;
    size_t slash = sheet.rfind('/');
    size_t dot = sheet.rfind('.');
    // A dot counts as the start of the extension when it is in the last part of the path and not
    // its first character. So "out.d/sheet" becomes "out.d/sheet-1" and ".sheet" becomes
    // ".sheet-1". Without a slash, slash + 1 wraps to 0, which makes the last test hold for a name
    // without folders too.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
        dot = sheet.size();
    }
    return sheet.substr(0, dot) + "-" + std::to_string(page + 1) + sheet.substr(dot);
}

// A private folder made with mkdtemp from the pattern and listed for removal; empty
// when it cannot be made.
std::string makeListedFolder(std::string pattern, int& slot) {
    // The signals are held back between making the folder and listing it; one that came in between
    // could end the run with a folder that nobody removes.
    sigset_t ending, old;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    sigprocmask(SIG_BLOCK, &ending, &old);
    // mkdtemp writes the name it chose over the X's, which is why the pattern is taken by value
    // and returned. slot is left alone when this fails.
    bool made = mkdtemp(pattern.data()) != nullptr;
    if (made) slot = pc::keepForRemoval(pattern, true);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return made ? pattern : std::string();
}

// A flat folder of ours, its files and then itself.
void removeFolder(const std::string& dir) {
    // Subfolders are not entered: one inside would stay, and rmdir would then leave the folder
    // too. Errors are not told, as this is tidying up.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string_view name = e->d_name;
            if (name != "." && name != "..") unlink((dir + "/" + e->d_name).c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

// What may stand at the gallery's name: nothing, an empty folder, or a gallery (which
// is replaced whole). An error text, empty when it may be written.
std::string galleryPlaceProblem(const std::string& dir) {
    struct stat st;
    // lstat looks at the name itself, so that a link is seen as a link and not as the folder it
    // leads to. A name that does not exist is free to be used.
    if (lstat(dir.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "it is a link";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    bool empty = true;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string_view name = e->d_name;
            if (name != "." && name != "..") empty = false;
        }
        closedir(d);
    }
    if (empty) return {};
    // These three names mark a folder as a gallery and so allow it to be replaced; they must stay
    // among those writeGallery writes, or a second run could not replace the first one's gallery.
    if (access((dir + "/index.html").c_str(), F_OK) == 0 && access((dir + "/pictures.json").c_str(), F_OK) == 0 &&
        access((dir + "/gallery.js").c_str(), F_OK) == 0) {
        return {};
    }
    return "it is a folder that holds other files than a gallery";
}

// Puts the finished folder at the gallery's name: renamed there, or exchanged with the
// folder there, which is then removed. 0, or the errno.
int placeGallery(const std::string& staging, const std::string& dir) {
    // This is enough when nothing is there or when the folder there is empty, which rename
    // replaces.
    if (rename(staging.c_str(), dir.c_str()) == 0) return 0;
    if (errno != EEXIST && errno != ENOTEMPTY) return errno;
    // A folder with files cannot be renamed over, so the two swap names in one step. A reader
    // finds either the old gallery or the new one at that name, with no moment when it is gone.
    if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, dir.c_str(), RENAME_EXCHANGE) != 0) return errno;
    // After the exchange the staging name holds the old gallery.
    removeFolder(staging);
    return 0;
}

// Counts from 1 with at least four digits: index 0 with prefix "p" is "p0001.png", index 9999 is
// "p10000.png". planJobs, makeTile and placeText all build the names through this, so the picture
// converted, its link and its place in the report agree.
std::string numbered(const char* prefix, size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%04zu.png", prefix, index + 1);
    return name;
}

// The second line of a tile's label. A failed result has no mode or colours to tell; its reason is
// drawn in the tile itself.
std::string modeLabel(const batch::Result& result) {
    if (result.status == batch::Status::Failed) return "not shown";
    return "mode " + std::to_string(result.mode) + ", " + std::to_string(result.colours) + " colours";
}

// All that one run shares. jobs and entries go by the same index, as do the results in runSheet
// and the tiles across the pages. runSheet fills this in before the tile threads start, and the
// vectors must not change size while they run.
struct Run {
    Options options;
    std::vector<batch::Job> jobs;
    Layout layout;
    int rowsPerPage = 1;
    std::vector<RgbImage> pages;
    std::vector<std::string> pageNames;
    // Empty when no sheet was asked for, and galleryPath likewise for the gallery; the code tests
    // these paths to know which outputs to make.
    std::string sheetPath;
    std::string galleryPath;
    // Cleared once the gallery stands at its own name, so that cleaning up does not touch it.
    std::string staging;  // the gallery being made
    std::string work;     // the pictures of a sheet alone
    std::vector<GalleryEntry> entries;
};

// Where a picture's result is, for the report: its tile's box on its page, or its
// picture in the gallery.
std::string placeText(const Run& run, size_t index) {
    // When both outputs are made the report tells the place on the sheet. For a gallery alone it
    // is the picture under its final name, though the file is still in the staging folder at that
    // time.
    if (run.sheetPath.empty()) return run.galleryPath + "/" + numbered("p", index);
    const Layout& layout = run.layout;
    TilePlace place = placeOf(layout, run.rowsPerPage, index);
    return run.pageNames[place.page] + " at " + std::to_string(place.x) + "," + std::to_string(place.y) + " " +
           std::to_string(layout.tileWidth) + "x" + std::to_string(layout.tileHeight);
}

// One picture's tile on its page, its thumbnail in the gallery, and its entry. False,
// with the result failed, when a picture converted cannot be read back or its thumbnail
// written.
bool makeTile(Run& run, size_t index, batch::Result& result) {
    // Kept because result may be turned into a failure below, and the return value has to tell a
    // failure found here from one of the conversion.
    const bool converted = result.status != batch::Status::Failed;
    const batch::Job& job = run.jobs[index];
    RgbImage shown;
    uint32_t aspectWidth = 1, aspectHeight = 1;
    // The conversion succeeded but its file cannot be used, so from here on the picture is treated
    // like any that failed, with this as its reason.
    if (result.status != batch::Status::Failed && !readShownPng(job.output, shown, &aspectWidth, &aspectHeight)) {
        result = batch::Result{batch::Status::Failed, {}, "the picture could not be read back"};
    }
    const bool failed = result.status == batch::Status::Failed;
    // Several threads run this at once. Each has an index of its own, and so its own entry, result
    // and tile, which is why nothing here is locked.
    GalleryEntry& entry = run.entries[index];
    entry.name = job.source;
    entry.type = upperExtension(leafOf(job.source));
    // The list has the type without its dot: ".PCX" becomes "PCX".
    if (!entry.type.empty()) entry.type.erase(0, 1);
    entry.shown = !failed;
    entry.warned = result.status == batch::Status::Warned;
    entry.message = result.message;
    if (!failed) {
        entry.mode = result.mode;
        entry.width = result.width;
        entry.height = result.height;
        entry.colours = result.colours;
        entry.aspectWidth = aspectWidth;
        entry.aspectHeight = aspectHeight;
    }
    RgbImage small;
    // The same small picture is the gallery's thumbnail and the sheet's tile, so it is made once
    // for both.
    if (!failed) small = thumbnail::shrinkToBox(shown, run.layout.tileWidth, run.layout.tileHeight);
    if (!run.galleryPath.empty() && !failed) {
        entry.picture = numbered("p", index);
        entry.thumbnail = numbered("t", index);
        entry.thumbnailWidth = small.width;
        entry.thumbnailHeight = small.height;
        if (!pc::writePng(small, run.staging + "/" + entry.thumbnail)) {
            // The entry was filled in as shown above, so it is taken back here; the page and the
            // JSON then list the picture as failed, with this message.
            result = batch::Result{batch::Status::Failed, {}, "cannot write its thumbnail"};
            entry.shown = false;
            entry.message = result.message;
        }
    }
    if (!run.sheetPath.empty()) {
        const Layout& layout = run.layout;
        TilePlace place = placeOf(layout, run.rowsPerPage, index);
        RgbImage& page = run.pages[place.page];
        if (failed) {
            placeFailedTile(page, place.x, place.y, layout, result.message);
        } else {
            placeTile(page, place.x, place.y, layout, small);
        }
        // A character is 8 pixels wide, so a tile of 160 pixels has room for 20 characters a line.
        const int columns = layout.tileWidth / 8;
        // The label starts 4 pixels below the tile. y moves on only past a line that was drawn, so
        // the mode takes the first line when the name is not asked for.
        int y = place.y + layout.tileHeight + 4;
        const Colour ink = failed ? Colour{0xFF, 0x55, 0x55} : Colour{0xFF, 0xFF, 0xFF};
        if (run.options.labelName) {
            drawText(page, place.x, y, leafOf(job.source), columns, layout.fontHeight, ink);
            y += layout.fontHeight;
        }
        if (run.options.labelMode) {
            drawText(page, place.x, y, modeLabel(result), columns, layout.fontHeight, {0xAA, 0xAA, 0xAA});
        }
    }
    // For a sheet alone the converted picture has served its purpose once its tile is drawn, and
    // removing it now keeps the work folder small. With a gallery the file is the gallery's own
    // picture and stays.
    if (run.galleryPath.empty()) unlink(job.output.c_str());
    // False only for a failure found here. One of the conversion gives true, because the reporter
    // has already told it.
    return !converted || result.status != batch::Status::Failed;
}

// The pages of the sheet, each staged and renamed only when all are written. The names
// written, or an error text.
std::string writePages(const Run& run, int threads) {
    // Two passes: first every page is written under a temporary name, then all are renamed. An
    // error while writing, such as a full disk, thus leaves the pages of an earlier run as they
    // were.
    std::vector<pc::StagedFile> files(run.pages.size());
    for (size_t i = 0; i < run.pages.size(); ++i) {
        std::vector<uint8_t> bytes = sheetPngBytes(run.pages[i], threads);
        mode_t mode = 0;
        // No bytes means the PNG could not be made, which is told as a lack of memory. Each
        // further step runs only while err is 0, so the first error is the one reported.
        int err = bytes.empty() ? ENOMEM : pc::replaceable(run.pageNames[i], mode);
        if (err == 0) err = pc::createStaged(run.pageNames[i], mode, files[i]);
        if (err == 0) err = pc::writeStaged(files[i], bytes.data(), bytes.size());
        if (err != 0) {
            // The pages staged before this one are dropped, so that none of them takes its name.
            for (size_t j = 0; j < i; ++j) pc::abandonStaged(files[j]);
            return "cannot write " + run.pageNames[i] + ": " + std::strerror(err);
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (int err = pc::commitStaged(files[i])) {
            // The pages renamed before this one keep their names; those still waiting are dropped.
            for (size_t j = i + 1; j < files.size(); ++j) pc::abandonStaged(files[j]);
            return "cannot write " + run.pageNames[i] + ": " + std::strerror(err);
        }
    }
    return {};
}

// Needs the entries complete, so it runs after the tile threads have been joined. The pictures and
// thumbnails are already in the staging folder; what is added here is the four files around them,
// and then the whole folder is moved into place.
std::string writeGallery(Run& run) {
    const std::string title = "Pictures: " + leafOf(run.galleryPath);
    const struct {
        const char* name;
        std::string text;
    } files[] = {{"index.html", galleryPage(run.entries, title, run.layout.tileWidth, run.layout.tileHeight)},
                 {"gallery.js", kGalleryScript},
                 {"gallery.css", kGalleryStyle},
                 {"pictures.json", galleryJson(run.entries)}};
    for (const auto& file : files) {
        if (int err = pc::writeWholeFile(run.staging + "/" + file.name, file.text)) {
            return "cannot write the gallery " + run.galleryPath + ": " + std::strerror(err);
        }
    }
    // mkdtemp made it private; a gallery is for reading.
    mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. It belongs to the whole
    // process: a file made by another thread in between would get the wrong mode, but no tile
    // thread is running by now.
    umask(mask);
    // With the common mask of 022 this gives 0755.
    chmod(run.staging.c_str(), 0777 & ~mask);
    if (int err = placeGallery(run.staging, run.galleryPath)) {
        return "cannot write the gallery " + run.galleryPath + ": " + std::strerror(err);
    }
    // The folder now has the gallery's name; an empty staging tells cleanUp that there is nothing
    // left to remove.
    run.staging.clear();
    return {};
}

// A name from the root ignores --out: with "pics", "a.png" becomes "pics/a.png" and "/tmp/a.png"
// stays. The last character of out can be read because an empty --out was refused.
std::string within(const std::optional<std::string>& out, const std::string& name) {
    if (!out || name.starts_with('/')) return name;
    return (out->back() == '/' ? *out : *out + "/") + name;
}

// The jobs: a name that cannot be a picture fails at once, with its reason.
void planJobs(Run& run, std::vector<std::string> names, const std::string& folder) {
    // One job for each name, also for those that cannot be converted, so that the indexes match
    // the tiles. The first test that applies gives the reason.
    run.jobs.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        batch::Job& job = run.jobs[i];
        job.source = std::move(names[i]);
        job.output = folder + "/" + numbered("p", i);
        struct stat st;
        if (job.source.find('\\') != std::string::npos) {
            job.problem = "the name holds a backslash, which DOS cannot name";
        } else if (stat(job.source.c_str(), &st) != 0) {
            job.problem = errno == ENOENT ? "file not found" : std::strerror(errno);
        } else if (S_ISDIR(st.st_mode)) {
            job.problem = "is a directory";
        } else if (bool notAFile = false; thumbnail::lacksItsMark(job.source, run.options.type, notAFile)) {
            // A tile is the picture's thumbnail: what the thumbnailer refuses has none.
            job.problem = "not a picture of its type";
        } else if (notAFile) {
            // notAFile was declared in the condition above and is still in scope here.
            // lacksItsMark sets it through its argument, apart from the answer it returns.
            job.problem = "not a file";
        }
    }
}

}  // namespace

// Runs in two parts. Inside the try everything is checked and set up, and any problem ends the run
// with status 2 before a picture is converted. After it the pictures are converted by worker
// processes, the tiles made by threads, the outputs written, and the status put together from how
// each of these went.
int runSheet(const std::vector<pc::CommandLineItem>& items) {
    // Declared first, so it is there before any folder is made and is destroyed after everything
    // else here.
    batch::EndSignals signals;
    Run run;
    FILE* report = nullptr;
    pc::StagedFile reportFile;
    int workSlot = -1, stagingSlot = -1;
    // Called on the way out of a failed set-up and at the end of the run. A slot is used only when
    // its folder was made, and each name is cleared, so whichever of the two folders is missing or
    // already in place is passed over.
    auto cleanUp = [&] {
        if (!run.work.empty()) {
            pc::forgetRemoval(workSlot);
            removeFolder(run.work);
            run.work.clear();
        }
        if (!run.staging.empty()) {
            pc::forgetRemoval(stagingSlot);
            removeFolder(run.staging);
            run.staging.clear();
        }
    };
    try {
        run.options = parseOptions(items);
        const Options& o = run.options;
        // Comes before the checks below, so that help can be had without naming an output.
        if (o.help) return batch::printHelp(kHelp);
        if (!o.sheet && !o.gallery) throw UsageError{"--sheet or --gallery needs its name"};
        if (o.tmp) {
            std::string problem = batch::workFolderProblem(*o.tmp);
            if (!problem.empty()) throw UsageError{"--tmp " + *o.tmp + ": " + problem};
            // Must be set before workFolderParent is asked for the work folder further down.
            batch::setWorkFolderParent(*o.tmp);
        }
        if (o.out) {
            struct stat st;
            // Makes the last folder of the path and not those above it. The second stat then
            // catches a name that exists but is a file.
            if (stat(o.out->c_str(), &st) != 0 && mkdir(o.out->c_str(), 0777) != 0) {
                throw UsageError{"cannot make the directory " + *o.out + ": " + std::strerror(errno)};
            }
            if (stat(o.out->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                throw UsageError{"--out needs a directory, not \"" + *o.out + "\""};
            }
        }
        std::vector<std::string> names = allNames(o);
        if (names.empty()) throw UsageError{"there are no pictures to show"};
        if (o.gallery) {
            run.galleryPath = within(o.out, *o.gallery);
            while (run.galleryPath.size() > 1 && run.galleryPath.back() == '/') run.galleryPath.pop_back();
            // Checked before any work, so that a long conversion does not end at a name that
            // cannot be used.
            if (std::string problem = galleryPlaceProblem(run.galleryPath); !problem.empty()) {
                throw UsageError{"cannot write the gallery " + run.galleryPath + ": " + problem};
            }
            std::string parent = parentOf(run.galleryPath);
            // The folders above it are made as --out makes its own.
            for (size_t at = 1; at < parent.size(); ++at) {
                // For a parent of "a/b/c" this makes "a" and "a/b", and the line after the loop
                // the whole. Starting at 1 skips the slash of a path from the root. Errors are
                // passed over since the folders may well exist; a real one shows when the staging
                // folder cannot be made.
                if (parent[at] == '/') mkdir(parent.substr(0, at).c_str(), 0777);
            }
            mkdir(parent.c_str(), 0777);
            // The staging folder stands beside the gallery, since rename works only within one
            // file system. "out/shots" is made as "out/.shots.qel-" and six characters; the dot
            // keeps it out of plain listings. For the root the parent is left out, so that the
            // path does not begin with two slashes.
            run.staging = makeListedFolder(
                (parent == "/" ? "" : parent) + "/." + leafOf(run.galleryPath) + ".qel-XXXXXX", stagingSlot);
            if (run.staging.empty()) {
                throw UsageError{"cannot write the gallery " + run.galleryPath + ": " + std::strerror(errno)};
            }
        }
        // Set for a gallery alone as well, which takes the size of its thumbnails from here.
        Layout& layout = run.layout;
        layout.tileWidth = o.tileWidth;
        layout.tileHeight = o.tileHeight;
        layout.across = o.across;
        layout.labelLines = (o.labelName ? 1 : 0) + (o.labelMode ? 1 : 0);
        // Tiles from 240 pixels of height have the 16-line font, smaller ones the 8-line one.
        layout.fontHeight = o.tileHeight >= 240 ? 16 : 8;
        layout.maxWidth = o.maxWidth;
        layout.maxHeight = o.maxHeight;
        layout.background = o.background;
        if (layout.cellWidth() + Layout::kGap > o.maxWidth || layout.cellHeight() + Layout::kGap > o.maxHeight) {
            throw UsageError{"--max-size is smaller than one tile"};
        }
        if (o.sheet) {
            run.sheetPath = within(o.out, *o.sheet);
            // Settles the tiles in a row and the rows of a page; both are needed for the division
            // below, so this has to come first.
            settleLayout(layout, names.size(), run.rowsPerPage);
            const size_t perPage = static_cast<size_t>(layout.across) * static_cast<size_t>(run.rowsPerPage);
            // Rounded up: 25 pictures at 12 a page give (25 + 11) / 12 = 3 pages.
            const size_t pages = (names.size() + perPage - 1) / perPage;
            for (size_t p = 0; p < pages; ++p) {
                run.pageNames.push_back(pageName(run.sheetPath, p, pages));
                mode_t mode = 0;
                // Every page's name is tried now, while nothing has been converted; writePages
                // asks again when it writes, as things may have changed by then.
                if (int err = pc::replaceable(run.pageNames.back(), mode)) {
                    throw UsageError{"cannot write " + run.pageNames.back() + ": " +
                                     (err == ELOOP ? std::string("it is a link") : std::strerror(err))};
                }
            }
        }
        if (o.report) {
            std::string error = batch::openReport(*o.report, reportFile, report);
            if (!error.empty()) throw UsageError{"cannot write the report " + *o.report + ": " + error};
        }
        // With a gallery the pictures are converted straight into it, under the names they keep. A
        // work folder is made only for a sheet alone.
        std::string folder = run.staging;
        if (folder.empty()) {
            run.work = makeListedFolder(batch::workFolderParent() + "/qel-sheet-XXXXXX", workSlot);
            if (run.work.empty()) throw UsageError{"cannot make a folder in " + batch::workFolderParent()};
            folder = run.work;
        }
        planJobs(run, std::move(names), folder);
    } catch (const UsageError& error) {
        // The report may have been opened before a later step failed; its temporary file is
        // dropped, so an earlier report stays as it was.
        if (report != nullptr) pc::abandonStagedStream(reportFile, report);
        cleanUp();
        std::fprintf(stderr, "qel: %s\nTry 'qel --sheet --help' for more information.\n", error.message.c_str());
        return 2;
    }

    const Options& o = run.options;
    // Sized before the threads start, as each writes to its entry by index.
    run.entries.resize(run.jobs.size());
    if (!run.sheetPath.empty()) {
        const size_t perPage = static_cast<size_t>(run.layout.across) * static_cast<size_t>(run.rowsPerPage);
        for (size_t p = 0; p < run.pageNames.size(); ++p) {
            RgbImage page;
            // The last page is made for the pictures left: of 25 at 12 a page it holds one.
            pageSize(run.layout, std::min(perPage, run.jobs.size() - p * perPage), page.width, page.height);
            page.rgb.resize(static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 3);
            // The gaps and whatever the tiles leave bare show this colour.
            for (size_t i = 0; i < page.rgb.size(); i += 3) {
                page.rgb[i] = run.layout.background.red;
                page.rgb[i + 1] = run.layout.background.green;
                page.rgb[i + 2] = run.layout.background.blue;
            }
            run.pages.push_back(std::move(page));
        }
    }
    batch::Reporter reporter(run.jobs, report, isatty(STDERR_FILENO) != 0 && !o.quiet,
                             o.quiet ? batch::Verbosity::Quiet : batch::Verbosity::Normal);
    reporter.withoutNames();
    // The workers' results are told as they come; the tiles are made once the last has
    // come, in threads of this process: no worker is started while a thread runs.
    std::vector<batch::Result> results(run.jobs.size());
    const int processes = o.processes > 0 ? o.processes : coreCount();
    batch::ConvertSettings settings;  // the batch's PNG: own pixels, their shape recorded
    settings.paletteDos = o.palette ? pc::dosCommandTail({*o.palette}) : std::string();
    settings.type = o.type;
    // A signal that came during the set-up is noticed here, before any worker is started.
    bool complete = signals.received() == 0 &&
                    batch::runWorkers(run.jobs, settings, processes, [&](size_t index, const batch::Result& result) {
                        results[index] = result;
                        // The report tells where the picture will be found and not the file the
                        // worker wrote. makeTile can do without that path in the result, as it
                        // reads the file named in the job.
                        results[index].output = placeText(run, index);
                        reporter.add(index, results[index]);
                    });
    bool allShown = reporter.finish();
    // Shared by all tile threads: each takes the next index and moves it on in one step, so no
    // picture is done twice or left out.
    std::atomic<size_t> next{0};
    std::atomic<bool> tilesWhole{true};
    auto makeTiles = [&] {
        for (size_t i = next++; i < run.jobs.size(); i = next++) {
            if (makeTile(run, i, results[i])) continue;
            tilesWhole = false;
            // The reporter has already finished, so a failure that came up while making the tile
            // is told here.
            std::fprintf(stderr, "qel: %s: %s\n", run.jobs[i].source.c_str(), results[i].message.c_str());
        }
    };
    if (complete) {
        std::vector<std::thread> makers;
        // Counting starts at 1 because this thread makes tiles too. No more threads are used than
        // there are pictures: 8 processes and 3 pictures give two threads besides this one.
        for (int t = 1; t < processes && static_cast<size_t>(t) < run.jobs.size(); ++t) makers.emplace_back(makeTiles);
        makeTiles();
        // The pages and the entries are complete only when all threads have ended, and both are
        // read next.
        for (std::thread& maker : makers) maker.join();
    }
    allShown = allShown && tilesWhole;

    bool written = true;
    if (complete) {
        if (!run.sheetPath.empty()) {
            if (std::string error = writePages(run, processes); !error.empty()) {
                std::fprintf(stderr, "qel: %s\n", error.c_str());
                written = false;
            } else {
                // The names go out only once the pages are in place, so a program that reads them
                // can open each one.
                for (const std::string& name : run.pageNames) std::printf("%s\n", name.c_str());
            }
        }
        // Tried even when the sheet could not be written: the two outputs do not depend on each
        // other, and either failure makes the status 1.
        if (!run.galleryPath.empty()) {
            if (std::string error = writeGallery(run); !error.empty()) {
                std::fprintf(stderr, "qel: %s\n", error.c_str());
                written = false;
            } else {
                std::printf("%s/index.html\n", run.galleryPath.c_str());
            }
        }
    } else {
        std::fprintf(stderr, "qel: interrupted; nothing was written\n");
    }
    // Removes the work folder, or a staging folder that did not become the gallery because the run
    // was interrupted or its writing failed.
    cleanUp();
    // The names printed may still be in the buffer, so an error in writing them may show only at
    // this flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "qel: cannot write to standard output: %s\n", std::strerror(errno));
        written = false;
    }
    if (report != nullptr) {
        if (int err = pc::commitStagedStream(reportFile, report)) {
            std::fprintf(stderr, "qel: cannot write the report %s: %s\n", o.report->c_str(), std::strerror(err));
            written = false;
        }
    }
    // A run stopped by a signal has this status before all others: 130 for SIGINT, which is 2.
    if (!complete && signals.received() != 0) return 128 + signals.received();
    if (!written) return 1;
    return allShown && complete ? 0 : 1;
}

}  // namespace sheet
