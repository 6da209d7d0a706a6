// SPDX-License-Identifier: MIT
#include "loading/fli_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/little_endian.h"
#include "loading/animation.h"
#include "loading/indexed_picture.h"
#include "platform/platform.h"

namespace {

constexpr LeField<uint16_t> kMagic{4}, kFrames{6}, kWidth{8}, kHeight{10}, kDepth{12};
constexpr LeField<uint16_t> kFliSpeed{16};
constexpr LeField<uint32_t> kFlcSpeed{16};
// A speed of 0 is a writer's default: five ticks of 1/70 s.
constexpr double kDefaultSeconds = 5.0 / 70;
// FLC's frame header: a delay of its own in milliseconds where it is not 0.
constexpr size_t kFrameDelay = 8;
// The most frames a file's header can count, and the ring frame.
constexpr size_t kMostFrames = 65536;

// The bytes of one chunk, read in order; a read past them marks the chunk bad and gives 0.
class ChunkReader {
public:
    ChunkReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool bad() const { return bad_; }
    bool holds(size_t count) const { return !bad_ && count <= size_ - at_; }
    uint8_t byte() {
        if (!holds(1)) return fail();
        return data_[at_++];
    }
    uint16_t word() {
        if (!holds(2)) return fail();
        uint16_t value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    const uint8_t* take(size_t count) {
        if (!holds(count)) {
            fail();
            return nullptr;
        }
        const uint8_t* bytes = data_ + at_;
        at_ += count;
        return bytes;
    }

private:
    uint8_t fail() {
        bad_ = true;
        return 0;
    }
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool bad_ = false;
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size()
               ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
               : 0;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

// Palette packets: entries skipped, then a count of entries (0 for 256) of three
// components; an index past the last entry goes round to the first.
bool Colours(ChunkReader& in, FliCanvas& canvas, bool sixBits) {
    const uint16_t packets = in.word();
    size_t index = 0;
    for (uint16_t p = 0; p < packets && !in.bad(); ++p) {
        index += in.byte();
        size_t count = in.byte();
        if (count == 0) count = 256;
        const uint8_t* rgb = in.take(count * 3);
        if (rgb == nullptr) return false;
        for (size_t i = 0; i < count; ++i, ++index) {
            Rgb8& c = canvas.palette[index & 0xFF];
            auto wide = [](uint8_t v) {
                v &= 0x3F;
                return static_cast<uint8_t>(v << 2 | v >> 4);
            };
            c = sixBits ? Rgb8{wide(rgb[3 * i]), wide(rgb[3 * i + 1]), wide(rgb[3 * i + 2])}
                        : Rgb8{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        }
    }
    return !in.bad();
}

// Every row in runs: a count byte the format no longer uses, then runs until the row is
// full, a positive count repeating one byte, a negative one copying that many.
bool ByteRun(ChunkReader& in, FliCanvas& canvas) {
    const auto w = static_cast<size_t>(canvas.width);
    for (size_t y = 0; y < static_cast<size_t>(canvas.height); ++y) {
        uint8_t* row = canvas.pixels.data() + y * w;
        in.byte();
        size_t x = 0;
        while (x < w) {
            auto n = static_cast<int8_t>(in.byte());
            if (in.bad()) return false;
            size_t count = n < 0 ? size_t(-n) : size_t(n);
            if (count > w - x) return false;
            if (n >= 0) {
                std::memset(row + x, in.byte(), count);
            } else if (const uint8_t* bytes = in.take(count)) {
                std::memcpy(row + x, bytes, count);
            }
            if (in.bad()) return false;
            x += count;
        }
    }
    return true;
}

// FLI's delta: the first line changed and the count of lines; on each, packets of a
// column skip and a run, a positive count copying that many bytes, a negative one
// repeating one byte.
bool DeltaBytes(ChunkReader& in, FliCanvas& canvas) {
    const auto w = static_cast<size_t>(canvas.width), h = static_cast<size_t>(canvas.height);
    size_t y = in.word();
    const uint16_t lines = in.word();
    for (uint16_t line = 0; line < lines; ++line, ++y) {
        const uint8_t packets = in.byte();
        if (in.bad() || y >= h) return false;
        uint8_t* row = canvas.pixels.data() + y * w;
        size_t x = 0;
        for (uint8_t p = 0; p < packets; ++p) {
            x += in.byte();
            auto n = static_cast<int8_t>(in.byte());
            size_t count = n < 0 ? size_t(-n) : size_t(n);
            if (in.bad() || x > w || count > w - x) return false;
            if (n < 0) {
                std::memset(row + x, in.byte(), count);
            } else if (const uint8_t* bytes = in.take(count)) {
                std::memcpy(row + x, bytes, count);
            }
            if (in.bad()) return false;
            x += count;
        }
    }
    return !in.bad();
}

// FLC's delta of words: the count of lines changed; each line's words first say lines
// skipped (the top two bits set) or the last byte of an odd-width line (the top bit
// alone), then the count of packets of a column skip and a run, a positive count copying
// that many words, a negative one repeating one word.
bool DeltaWords(ChunkReader& in, FliCanvas& canvas) {
    const auto w = static_cast<size_t>(canvas.width), h = static_cast<size_t>(canvas.height);
    const uint16_t lines = in.word();
    size_t y = 0;
    for (uint16_t line = 0; line < lines; ++line, ++y) {
        uint16_t op = in.word();
        for (;;) {
            if (in.bad()) return false;
            if ((op & 0xC000) == 0xC000) {
                y += 0x10000 - op;
            } else if ((op & 0xC000) == 0x8000) {
                if (y >= h) return false;
                canvas.pixels[y * w + w - 1] = static_cast<uint8_t>(op);
            } else if (op & 0x4000) {
                return false;  // no meaning given to it
            } else {
                break;
            }
            op = in.word();
        }
        if (y >= h) return false;
        uint8_t* row = canvas.pixels.data() + y * w;
        size_t x = 0;
        for (uint16_t p = 0; p < op; ++p) {
            x += in.byte();
            auto n = static_cast<int8_t>(in.byte());
            size_t count = 2 * (n < 0 ? size_t(-n) : size_t(n));
            if (in.bad() || x > w || count > w - x) return false;
            if (n < 0) {
                const uint8_t* word = in.take(2);
                if (word == nullptr) return false;
                for (size_t i = 0; i < count; i += 2) row[x + i] = word[0], row[x + i + 1] = word[1];
            } else if (const uint8_t* bytes = in.take(count)) {
                std::memcpy(row + x, bytes, count);
            } else {
                return false;
            }
            x += count;
        }
    }
    return !in.bad();
}

// The whole frame as it is: rows of the width, or rows padded to four bytes as some
// writers store them (known by the chunk's size).
bool CopyChunk(ChunkReader& in, FliCanvas& canvas) {
    const auto w = static_cast<size_t>(canvas.width), h = static_cast<size_t>(canvas.height);
    const size_t padded = (w + 3) / 4 * 4;
    const size_t stride = w != padded && in.holds(padded * h) ? padded : w;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = in.take(y + 1 < h ? stride : w);
        if (row == nullptr) return false;
        std::memcpy(canvas.pixels.data() + y * w, row, w);
    }
    return true;
}

bool ApplyChunk(uint16_t type, ChunkReader& in, FliCanvas& canvas) {
    switch (type) {
        case kFliColour256: return Colours(in, canvas, false);
        case kFliColour64: return Colours(in, canvas, true);
        case kFliByteRun: return ByteRun(in, canvas);
        case kFliDeltaBytes: return DeltaBytes(in, canvas);
        case kFliDeltaWords: return DeltaWords(in, canvas);
        case kFliBlack: std::fill(canvas.pixels.begin(), canvas.pixels.end(), uint8_t{0}); return true;
        case kFliCopy: return CopyChunk(in, canvas);
        default: return true;  // a stamp, a chunk of another kind: nothing of the picture
    }
}

// A frame's time: its own delay (FLC) where it has one, else the file's.
double FrameSeconds(const std::vector<uint8_t>& bytes, const FliFile& file, size_t index) {
    if (!file.flc || index >= file.frameAt.size()) return file.seconds;
    uint16_t delay = Le16(bytes, file.frameAt[index] + kFrameDelay);
    return delay != 0 ? delay / 1000.0 : file.seconds;
}

// The frames after the first, round and round: the ring frame leads back to the first,
// else the first is made again from black.
class FliPlayer : public Animation {
public:
    FliPlayer(std::vector<uint8_t> bytes, FliFile file, FliCanvas canvas)
        : bytes_(std::move(bytes)), file_(std::move(file)), canvas_(std::move(canvas)) {
        shown_.width = canvas_.width, shown_.height = canvas_.height;
    }
    double wait() const override { return FrameSeconds(bytes_, file_, current_); }
    bool step() override {
        size_t next = current_ + 1;
        bool ok = true;
        if (next < static_cast<size_t>(file_.played())) {
            ok = ApplyFliFrame(bytes_, file_, next, canvas_);
        } else if (file_.outcome == FliOutcome::Cut) {
            // The frames the header counts past the file's end are not there to play.
            ended_ = PictureWarning("WARNING: File ends early - picture incomplete");
            return false;
        } else if (file_.ringFrame()) {
            ok = ApplyFliFrame(bytes_, file_, static_cast<size_t>(file_.frames), canvas_);
            next = 0;
        } else {
            canvas_ = StartFliCanvas(file_);
            ok = ApplyFliFrame(bytes_, file_, 0, canvas_);
            next = 0;
        }
        if (!ok) {
            ended_ =
                PictureWarning(std::string(file_.flc ? "FLC" : "FLI") + " WARNING: Frame" +
                               pc::numberText(static_cast<long>(next) + 1) + " is damaged - the playing ends there");
            return false;
        }
        current_ = next;
        shown_.palette.assign(canvas_.palette.begin(), canvas_.palette.end());
        shown_.pixels = canvas_.pixels;
        RedrawIndexedPicture(shown_);
        return true;
    }
    ShowOutcome ended() const override { return ended_; }

private:
    std::vector<uint8_t> bytes_;
    FliFile file_;
    FliCanvas canvas_;
    IndexedPicture shown_;
    size_t current_ = 0;
    ShowOutcome ended_;
};

}  // namespace

int FliFile::played() const { return std::min(frames, static_cast<int>(frameAt.size())); }

FliFile ScanFli(const std::vector<uint8_t>& bytes) {
    FliFile file;
    const LittleEndianBytes header(bytes);
    const uint16_t magic = header[kMagic];
    if (bytes.size() < kFliHeaderBytes || (magic != kFliMagic && magic != kFlcMagic)) {
        // The compressed and deep kinds of Animator Pro's later files.
        if (bytes.size() >= 6 && (magic == 0xAF44 || magic == 0xAF30 || magic == 0xAF31)) {
            file.outcome = FliOutcome::Unsupported;
            file.flc = true;
            file.what = "compressed or deep-colour FLC";
        }
        return file;
    }
    file.flc = magic == kFlcMagic;
    file.width = header[kWidth], file.height = header[kHeight];
    file.frames = header[kFrames];
    const uint16_t depth = header[kDepth];
    if (depth != 0 && depth != 8) {
        file.outcome = FliOutcome::Unsupported;
        file.what = std::to_string(depth) + "-bit colour";
        return file;
    }
    // Old FLI writers leave the size out: the format has only one.
    if (!file.flc && (file.width == 0 || file.height == 0)) file.width = 320, file.height = 200;
    if (file.width == 0 || file.height == 0) {
        file.outcome = FliOutcome::NoPixels;
        return file;
    }
    const uint32_t speed = file.flc ? header[kFlcSpeed] : header[kFliSpeed];
    file.seconds = speed == 0 ? kDefaultSeconds : file.flc ? speed / 1000.0 : speed / 70.0;
    // The frame chunks in turn; other chunks (FLC's prefix) are stepped over by their
    // sizes. A chunk that reaches past the file ends the frames there.
    const size_t wanted = std::min<size_t>(static_cast<size_t>(file.frames) + 1, kMostFrames);
    size_t at = kFliHeaderBytes;
    bool cut = false;
    while (file.frameAt.size() < wanted && at < bytes.size()) {
        const uint32_t size = Le32(bytes, at);
        if (at + 6 > bytes.size() || size < 6 || size > bytes.size() - at) {
            cut = true;
            break;
        }
        if (Le16(bytes, at + 4) == kFliFrameType) {
            if (size < kFliFrameHeaderBytes) {
                cut = true;
                break;
            }
            file.frameAt.push_back(at);
        }
        at += size;
    }
    // A header that counts no frames: those the file holds, without a ring.
    if (file.frames == 0 && !cut) file.frames = static_cast<int>(file.frameAt.size());
    if (file.frameAt.empty()) {
        file.outcome = FliOutcome::NoFrames;
        return file;
    }
    file.outcome = static_cast<int>(file.frameAt.size()) < file.frames ? FliOutcome::Cut : FliOutcome::Whole;
    return file;
}

FliCanvas StartFliCanvas(const FliFile& file) {
    FliCanvas canvas;
    canvas.width = file.width, canvas.height = file.height;
    canvas.pixels.assign(static_cast<size_t>(file.width) * static_cast<size_t>(file.height), 0);
    return canvas;
}

bool ApplyFliFrame(const std::vector<uint8_t>& bytes, const FliFile& file, size_t index, FliCanvas& canvas) {
    if (index >= file.frameAt.size()) return false;
    const size_t frame = file.frameAt[index];
    const size_t end = frame + Le32(bytes, frame);  // within the file: ScanFli saw to it
    const uint16_t chunks = Le16(bytes, frame + 6);
    size_t at = frame + kFliFrameHeaderBytes;
    for (uint16_t c = 0; c < chunks; ++c) {
        if (at + 6 > end) return false;
        const uint32_t size = Le32(bytes, at);
        if (size < 6 || size > end - at) return false;
        ChunkReader in(bytes.data() + at + 6, size - 6);
        if (!ApplyChunk(Le16(bytes, at + 4), in, canvas)) return false;
        at += size;
    }
    return true;
}

ShowOutcome ReadFliPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    FliFile file = ScanFli(bytes);
    const std::string kind = file.flc ? "FLC" : "FLI";
    switch (file.outcome) {
        case FliOutcome::NotFli: return UnreadablePicture("ERROR: Not an FLI or FLC file");
        case FliOutcome::Unsupported: return UnreadablePicture(kind + " ERROR: " + file.what + " not supported");
        case FliOutcome::NoPixels:
            return UnreadablePicture("ERROR: Picture size" + pc::numberText(file.width) + " X" +
                                     pc::numberText(file.height) + " holds no pixels");
        case FliOutcome::NoFrames: return UnreadablePicture("ERROR: File ends early - no picture in it");
        default: break;
    }
    if (!CheckedPictureBytes(file.width, file.height, 1, outcome)) return outcome;
    FliCanvas canvas = StartFliCanvas(file);
    const bool whole = ApplyFliFrame(bytes, file, 0, canvas);
    IndexedPicture picture{file.width, file.height, {canvas.palette.begin(), canvas.palette.end()}, canvas.pixels};
    // Every colour may come into use in a later frame: the 256-colour mode.
    outcome = ShowIndexedPicture(picture, pc::ScreenMode::Vga320x200x256);
    if (!whole) {
        return PictureWarning(kind + " WARNING: Frame 1 is damaged - picture incomplete");
    }
    if (file.outcome == FliOutcome::Cut) outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    // One frame alone, with no ring frame, does not move.
    if (file.played() > 1 || file.ringFrame()) {
        outcome.animation = std::make_shared<FliPlayer>(std::move(bytes), std::move(file), std::move(canvas));
    }
    return outcome;
}
