// SPDX-License-Identifier: MIT
#include "ui/directory_loader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "state/state.h"
#include "base/text.h"

namespace {

constexpr char kListingFile[] = "C:\\TMP\\QEL-TMP.$$$";

// Characters first..first+count-1 (1-based) of a line, fewer where it is shorter.
std::string Columns(const std::string& line, size_t first, size_t count) {
    if (line.size() < first) return {};
    return line.substr(first - 1, count);
}

bool IsPictureExtension(const std::string& extension) {
    return std::find(state.fileMask.begin(), state.fileMask.end(), extension) != state.fileMask.end();
}

// 1 a file to list, -1 a directory, 0 a line that is no entry.
int EntryKind(const std::string& line) {
    int kind = 0;
    if (state.fileMaskOn == 1) {
        if (IsPictureExtension(Columns(line, 10, 3))) kind = 1;
    } else {
        kind = 1;
    }
    if (line.find("<DIR>") != std::string::npos) kind = -1;
    if (line.compare(0, 2, ". ") == 0) kind = 0;
    if (!line.empty() && line[0] == ' ') kind = 0;
    return kind;
}

struct Count {
    long listed = 0;
    long found = 0;
};

constexpr std::string_view kUnlistedAdvice = " - switch the mask or use a subfolder";

// Says on the status line when the listing held more than the slots take; a note of
// an earlier listing goes when this one is shown whole.
void ReportUnlisted(const Count& files, const Count& folders) {
    std::string& status = state.statusText;
    const Count* cut = files.found > files.listed ? &files : folders.found > folders.listed ? &folders : nullptr;
    if (cut == nullptr) {
        if (status.size() >= kUnlistedAdvice.size() &&
            status.compare(status.size() - kUnlistedAdvice.size(), std::string::npos, kUnlistedAdvice) == 0) {
            status.clear();
        }
        return;
    }
    status = std::to_string(cut->listed) + " of " + std::to_string(cut->found) +
             (cut == &files ? " files" : " folders") + " listed" + std::string(kUnlistedAdvice);
}

// The first line of the last listing read: the command interpreter's own message when
// it refused to list the path (an absent drive, a name DOS cannot hold). A listing
// proper begins with a header line, which starts with a blank.
std::string listingFirstLine;

// The refusal last put on the status line: a folder listed later takes it away, as it
// no longer describes what is shown.
std::string refusalShown;

}  // namespace

void LoadDirectory(std::string& p) {
    // Whatever the command interpreter writes to the screen lands near the bottom.
    pc::locate(24, pc::cursorColumn());
    pc::runCommand("DIR " + p + "\\*.* > " + kListingFile);
    ReadDirectoryListing(kListingFile, p);
    // A path on a drive that is not there lists nothing: say so, naming it. The reason
    // first, so that a long path is what the room cuts.
    const std::string& first = listingFirstLine;
    if (!first.empty() && first[0] != ' ') {
        state.statusText = refusalShown = TrimRight(first) + ": " + p + "\\";
    } else if (!refusalShown.empty() && state.statusText == refusalShown) {
        state.statusText.clear();
    }
}

void ReadDirectoryListing(const std::string& listing, std::string& p) {
    FileList& list = state.fileList;
    list.entryName.fill(std::string(kEntryNameLength, ' '));
    list.entryType.fill(' ');

    pc::FileNumber file = pc::openInput(listing);
    int n = 0;
    // Every file and folder of the listing, the ones beyond the last slot too, so that
    // the status line can say when the list does not show them all.
    Count files, folders;
    listingFirstLine.clear();
    for (;;) {
        // A failed open that the handler resumed leaves file 0: asking it for its end
        // raises the error that ends the run, and in no case is it read from.
        bool end = pc::endOfFile(file);
        if (end || file == 0) break;
        std::string line = pc::readTextLine(file);
        bool full = n > kFileSlots - 1;
        if (listingFirstLine.empty()) listingFirstLine = line.empty() ? " " : line;
        if (line.find("Directory") != std::string::npos && p.empty() && !full) {
            p = NormalisePath(TrimRight(TrimLeft(Columns(line, 14, std::string::npos))));
        }
        int kind = EntryKind(line);
        // ".." is no folder of this one's, and a line with no name (the listing's empty
        // line, listed when the mask is off) is no file: neither is counted.
        if (kind != 0 && line.compare(0, 2, "..") != 0 && !TrimRight(Columns(line, 1, 12)).empty()) {
            Count& count = kind > 0 ? files : folders;
            ++count.found;
            if (!full) ++count.listed;
        }
        if (kind != 0 && !full) {
            std::string name = TrimRight(Columns(line, 1, 8));
            std::string extension = TrimRight(Columns(line, 10, 3));
            std::string entry = extension.empty() ? name : name + "." + extension;
            entry.resize(kEntryNameLength, ' ');
            const auto slot = static_cast<size_t>(n);
            list.entryName[slot] = entry;
            list.entryType[slot] = kind > 0 ? 'F' : 'D';
            ++n;
        }
    }
    if (file != 0) pc::closeFile(file);
    ReportUnlisted(files, folders);

    list.lastIndex = static_cast<int16_t>(n - 1);
    list.highlightRow = static_cast<int16_t>(std::min(list.lastIndex / 2, 9));
    list.listOffset = 0;
    list.slotMask = 31;
    if (list.lastIndex > 31) list.slotMask = 63;
    if (list.lastIndex > 63) list.slotMask = 127;
    if (list.lastIndex > 127) list.slotMask = 255;
}

std::string NormalisePath(const std::string& p) {
    std::string result;
    for (char c : p) {
        if (c == '/') {
            result += '\\';
        } else if (c != ' ' && c != '*' && c != '?') {
            result += c;
        }
    }
    if (!result.empty() && result.back() == '\\') result.pop_back();
    return UpperCase(result);
}

std::string DirectoryPart(const std::string& p) {
    size_t slash = p.rfind('\\');
    if (slash == std::string::npos) return {};
    return p.substr(0, slash + 1);
}
