// SPDX-License-Identifier: MIT
#include "app/thumbnail/thumbnail.h"

#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text.h"
#include "batch/batch.h"
#include "batch/convert.h"
#include "batch/work_folder.h"
#include "loading/picture_types.h"
#include "platform/dos/dos.h"
#include "platform/dos/staging.h"
#include "platform/host_io.h"

namespace thumbnail {

// Makes one small PNG of a picture by having the batch converter render it and shrinking the
// result. runThumbnail checks the command line, then has lacksItsMark look at the file's first
// bytes, so a bad request ends before any folder is made. A WorkFolder then holds the rendered
// shown.png, which readRgbPng loads and shrinkToFit reduces for writing. readyToConvert must
// succeed before the conversion, and batch::finishConverter follows it. The folder has to outlive
// the reading back, as its destructor deletes the file.
bool readRgbPng(const std::string& path, pc::RgbImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Set before the buffer is sized, because PNG_IMAGE_SIZE reckons from it. libpng then converts
    // to three bytes a pixel whatever the file holds.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 packs the rows without gaps, as shrinkToBox indexes them. On failure the
    // image has already been resized, so callers must not use it after a false return.
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

// The file is opened as every user's file is, so that a FIFO is refused, never waited on.
bool lacksItsMark(const std::string& path, const std::string& given, bool& notAFile) {
    notAFile = false;
    size_t dot = path.rfind('.');
    // A dot followed by a slash belongs to a folder, as in "a.b/cat", and is no extension.
    if (given.empty() && (dot == std::string::npos || path.find('/', dot) != std::string::npos)) return false;
    std::string extension = given;
    if (extension.empty()) {
        // Raised to upper case for the lookup, so "cat.pcx" is looked up as ".PCX". A given type
        // is used as it stands.
        for (char c : path.substr(dot)) extension += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const PictureType* type = FindPictureType(extension);
    if (type == nullptr || type->mark.empty()) return false;
    pc::UniqueFd file = pc::openRegularFile(path.c_str(), notAFile);
    if (!file) return false;  // the conversion says why, when it is a file
    std::string head(std::max<size_t>(type->mark.size(), 16), '\0');
    ssize_t got = pc::readAll(file.get(), head.data(), head.size());
    // Cut to what was read, so an empty or unreadable file leaves an empty head, which cannot
    // start with the mark.
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // A file that is plainly another type's is shown as that type, as a view shows it,
    // unless a type was given for it.
    return !head.starts_with(type->mark) && (!given.empty() || TypeByContent(*type, head) == nullptr);
}

WorkFolder::WorkFolder() {
    std::string pattern = batch::workFolderParent() + "/qel-thumbnail-XXXXXX";
    // The ending signals are held back from before the folder is made until it is registered for
    // removal. One arriving between the two would otherwise end the process and leave the folder
    // behind.
    sigset_t ending, old;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
    sigprocmask(SIG_BLOCK, &ending, &old);
    if (mkdtemp(pattern.data()) != nullptr) {
        path = pattern;
        slot = pc::keepForRemoval(path, true);
    }
    // The old mask is put back rather than the three signals unblocked, so any the caller had
    // blocked stay so. A signal held back meanwhile arrives now, with the folder registered.
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

std::string readyToConvert(const WorkFolder& work) {
    // Tested first, since the WorkFolder constructor has no other way to report failure than an
    // empty path.
    if (work.path.empty()) return "cannot make a temporary folder in " + batch::workFolderParent();
    return batch::prepareConverter();
}

WorkFolder::~WorkFolder() {
    // With no folder made, slot is still -1 and the name below would be "/shown.png" in the root.
    if (path.empty()) return;
    pc::forgetRemoval(slot);
    unlink((path + "/shown.png").c_str());
    // rmdir removes only an empty folder, so any further file written into it must be unlinked
    // here as well.
    rmdir(path.c_str());
}

namespace {

constexpr int kUsageStatus = 2;
constexpr const char* kUsage = "Usage: qel --thumbnail SIZE [--palette FILE.PAL] [--page N] INPUT OUTPUT.png\n";

int usage(const std::string& message) {
    // Messages can quote what the user typed, so control characters are escaped before they reach
    // the terminal.
    std::fprintf(stderr, "qel: %s\n%sTry 'qel --help' for more information.\n", EscapeControls(message).c_str(),
                 kUsage);
    return kUsageStatus;
}

}  // namespace

pc::RgbImage shrinkToFit(const pc::RgbImage& image, int size) { return shrinkToBox(image, size, size); }

pc::RgbImage shrinkToBox(const pc::RgbImage& image, int width, int height) {
    if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return {};
    // A picture that already fits comes back at its own size. Past this line at least one side is
    // too long, so the factor is below 1.
    if (image.width <= width && image.height <= height) return image;
    // The factor is size / side of the side that limits it.
    const bool byWidth = int64_t{image.width} * height >= int64_t{image.height} * width;
    const int64_t size = byWidth ? width : height, side = byWidth ? image.width : image.height;
    pc::RgbImage out;
    // Rounded to the nearest: 320 x 240 at 100 / 320 gives 100 x 75. A very thin picture could
    // round to 0, as 1000 x 1 into 100 does, so each side is held to at least 1.
    out.width = std::max(1, static_cast<int>((image.width * size + side / 2) / side));
    out.height = std::max(1, static_cast<int>((image.height * size + side / 2) / side));
    // Both sizes are at least 1 here.
    const auto inWidth = static_cast<size_t>(image.width), inHeight = static_cast<size_t>(image.height);
    const auto outWidth = static_cast<size_t>(out.width), outHeight = static_cast<size_t>(out.height);
    out.rgb.resize(outWidth * outHeight * 3);
    for (size_t y = 0; y < outHeight; ++y) {
        // Each block ends where the next begins, so no source row is missed or counted twice. From
        // 240 rows to 75, output row 0 covers rows 0 to 2 and row 4 covers 12 to 15. The max keeps
        // a block from being empty, and so count from being 0.
        size_t y0 = y * inHeight / outHeight;
        size_t y1 = std::max(y0 + 1, (y + 1) * inHeight / outHeight);
        for (size_t x = 0; x < outWidth; ++x) {
            size_t x0 = x * inWidth / outWidth;
            size_t x1 = std::max(x0 + 1, (x + 1) * inWidth / outWidth);
            // 32 bits hold the sum for blocks of up to about 16.8 million pixels at 255.
            uint32_t sum[3] = {0, 0, 0};
            for (size_t sy = y0; sy < y1; ++sy) {
                const uint8_t* row = &image.rgb[(sy * inWidth + x0) * 3];
                for (size_t sx = x0; sx < x1; ++sx, row += 3) {
                    for (int c = 0; c < 3; ++c) sum[c] += row[c];
                }
            }
            uint32_t count = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
            uint8_t* px = &out.rgb[(y * outWidth + x) * 3];
            // Half the count is added so that the mean rounds to the nearest: a sum of 1004 over 9
            // pixels gives 112, not 111.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

int runThumbnail(const std::vector<pc::CommandLineItem>& items) {
    using Kind = pc::CommandLineItem::Kind;
    // Sizes, files and palettes are gathered first and counted after the loop, so one too many is
    // refused. A repeated --page or --type simply replaces the one before.
    std::vector<std::string> sizes, files, palettes;
    std::string type;  // the picture read as this type (".PCX"); empty: by its name
    int16_t page = 1;
    for (const pc::CommandLineItem& item : items) {
        if (item.kind == Kind::Unknown || item.kind == Kind::Ambiguous) {
            return usage("--thumbnail takes no other options but --palette, --type and --page");
        }
        if (item.kind == Kind::NeedsValue) {
            return usage(pc::names(item, "palette") ? "--palette needs a file"
                         : pc::names(item, "type")  ? "--type needs a picture type"
                         : pc::names(item, "page")  ? "--page needs a page number"
                                                    : "--thumbnail takes SIZE INPUT OUTPUT.png");
        }
        if (item.kind == Kind::Option && pc::names(item, "page")) {
            std::optional<int16_t> number = batch::pageNumber(*item.value);
            if (!number) return usage(batch::pageNumberError(*item.value));
            page = *number;
            continue;
        }
        if (item.kind == Kind::Option && pc::names(item, "type")) {
            type = PictureTypeNamed(item.value ? *item.value : std::string());
            if (type.empty()) {
                return usage("--type takes a picture type (" + PictureTypeNames() + "), not \"" +
                             item.value.value_or(std::string()) + "\"");
            }
            continue;
        }
        if (item.kind == Kind::Option && pc::names(item, "palette")) {
            palettes.push_back(*item.value);
            continue;
        }
        (item.kind == Kind::Option ? sizes : files).push_back(item.value ? *item.value : item.text);
    }
    if (palettes.size() > 1) return usage("--palette is given once");
    if (!palettes.empty() && !pc::readableFile(palettes[0])) {
        return usage("--palette: cannot read \"" + palettes[0] + "\"");
    }
    if (sizes.size() != 1 || files.size() != 2) return usage("--thumbnail takes SIZE INPUT OUTPUT.png");
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good size.
    errno = 0;
    long size = std::strtol(sizes[0].c_str(), &end, 10);
    // The end pointer catches trailing text, as in "64x", and words with no digits at all. The
    // upper limit also keeps the later cast to int exact.
    if (sizes[0].empty() || *end != '\0' || errno != 0 || size < 1 || size > 4096) {
        return usage("--thumbnail takes a SIZE of 1 to 4096 pixels, not \"" + sizes[0] + "\"");
    }
    const std::string& input = files[0];
    const std::string& output = files[1];

    bool notAFile = false;
    if (lacksItsMark(input, type, notAFile)) {
        std::fprintf(stderr, "qel: %s: not a picture of its type\n", EscapeControls(input).c_str());
        return 1;
    }
    if (notAFile) {
        std::fprintf(stderr, "qel: %s: not a file\n", EscapeControls(input).c_str());
        return 1;
    }
    // Lives to the end of the function, so each return below removes the folder and the picture in
    // it.
    WorkFolder work;
    if (std::string problem = readyToConvert(work); !problem.empty()) {
        std::fprintf(stderr, "qel: %s\n", EscapeControls(problem).c_str());
        return 1;
    }
    batch::Job job;
    job.source = input;
    // The name must stay the one the WorkFolder destructor unlinks.
    job.output = work.path + "/shown.png";
    job.page = page;
    batch::ConvertSettings settings;
    // The converter does the 4:3 stretch itself, so readRgbPng need not look at the shape of the
    // pixels.
    settings.aspect = true;
    if (!palettes.empty()) settings.paletteDos = pc::dosCommandTail({palettes[0]});
    settings.type = type;
    batch::Result result = batch::convertFile(job, settings);
    // Called before the result is looked at, so that a failed conversion ends the converter too.
    batch::finishConverter();
    if (result.output.empty()) {
        std::fprintf(stderr, "qel: %s: %s\n", EscapeControls(input).c_str(), EscapeControls(result.message).c_str());
        return 1;
    }
    pc::RgbImage shown;
    if (!readRgbPng(job.output, shown)) {
        std::fprintf(stderr, "qel: %s: the picture could not be read back\n", EscapeControls(input).c_str());
        return 1;
    }
    if (!pc::writePng(shrinkToFit(shown, static_cast<int>(size)), output)) {
        std::fprintf(stderr, "qel: cannot write %s\n", EscapeControls(output).c_str());
        return 1;
    }
    return 0;
}

}  // namespace thumbnail
