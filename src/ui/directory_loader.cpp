// SPDX-License-Identifier: MIT
#include "ui/directory_loader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "shell/state.h"
#include "shell/text.h"

namespace {

constexpr char kListingFile[] = "C:\\TMP\\QEL-TMP.$$$";

// The picture types the mask lets through, as the listing spells them in columns 10-12.
constexpr std::string_view kPictureExtensions[] = {
    "V00", "V01", "V02", "V11", "V13", "BLD", "PIX",
    "BMP", "ALB", "PCS", "PCX", "VID", "RGB", "SCN",
};

// Characters first..first+count-1 (1-based) of a line, fewer where it is shorter.
std::string Columns(const std::string& line, size_t first, size_t count) {
    if (line.size() < first) return {};
    return line.substr(first - 1, count);
}

bool IsPictureExtension(const std::string& extension) {
    return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) !=
           std::end(kPictureExtensions);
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

// The first line of the last listing read: the command interpreter's own message when
// it refused to list the path (an absent drive, a name DOS cannot hold). A listing
// proper begins with a header line, which starts with a blank.
std::string listingFirstLine;

// Room on the status line before the file list's column, after its two blanks.
constexpr size_t kStatusRoom = 62;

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
        state.statusText = refusalShown = (TrimRight(first) + ": " + p + "\\").substr(0, kStatusRoom);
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
    listingFirstLine.clear();
    for (;;) {
        // A failed open that the handler resumed leaves file 0: asking it for its end
        // raises the error that ends the run, and in no case is it read from.
        bool end = pc::endOfFile(file);
        if (end || file == 0) break;
        std::string line = pc::readTextLine(file);
        if (listingFirstLine.empty()) listingFirstLine = line.empty() ? " " : line;
        if (line.find("Directory") != std::string::npos && p.empty()) {
            p = NormalisePath(TrimRight(TrimLeft(Columns(line, 14, std::string::npos))));
        }
        int kind = EntryKind(line);
        if (kind != 0) {
            std::string name = TrimRight(Columns(line, 1, 8));
            std::string extension = TrimRight(Columns(line, 10, 3));
            std::string entry = extension.empty() ? name : name + "." + extension;
            entry.resize(kEntryNameLength, ' ');
            list.entryName[n] = entry;
            list.entryType[n] = kind > 0 ? 'F' : 'D';
            ++n;
            if (n > kFileSlots - 1) break;
        }
    }
    if (file != 0) pc::closeFile(file);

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
