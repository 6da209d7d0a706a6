// SPDX-License-Identifier: MIT
#include "loading/gem_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/platform.h"

namespace {

// Header words, by index.
constexpr size_t kVersion = 0, kHeaderWords = 1, kPlanes = 2, kPatternLength = 3, kPixelWidth = 4, kPixelHeight = 5,
                 kLineWidth = 6, kLines = 7;
// XIMG: the mark in words 8 and 9, the colour model in word 10, then red, green and blue
// (0 to 1000) of each colour.
constexpr size_t kXimgMark = 16, kXimgModel = 10, kXimgPalette = 11;
constexpr int kMostPlanes = 8;
constexpr int kXimgFullScale = 1000;
constexpr double kMostAspect = 1.0 / 8;

uint16_t Word(std::span<const uint8_t> bytes, size_t index) {
    size_t at = 2 * index;
    return at + 1 < bytes.size() ? static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]) : 0;
}

// GEM's own colours in pixel order, as its 16-colour screens and netpbm show them: white
// first, the bright colours, greys, the dark ones and black last.
constexpr std::array<Rgb8, 16> kGemColours = {{{255, 255, 255},
                                               {255, 0, 0},
                                               {0, 255, 0},
                                               {255, 255, 0},
                                               {0, 0, 255},
                                               {255, 0, 255},
                                               {0, 255, 255},
                                               {170, 170, 170},
                                               {85, 85, 85},
                                               {170, 0, 0},
                                               {0, 170, 0},
                                               {170, 170, 0},
                                               {0, 0, 170},
                                               {170, 0, 170},
                                               {0, 170, 170},
                                               {0, 0, 0}}};

// A file without a palette: white paper and black ink for one plane; up to four, the
// first of GEM's colours and black for the highest pixel value; more, the greys from
// black to white that greyscale writers mean.
std::vector<Rgb8> DefaultPalette(int planes) {
    const size_t count = size_t{1} << planes;
    std::vector<Rgb8> palette(count);
    if (planes <= 4) {
        std::copy(kGemColours.begin(), kGemColours.begin() + static_cast<std::ptrdiff_t>(count - 1), palette.begin());
        palette[count - 1] = kGemColours[15];
        return palette;
    }
    for (size_t i = 0; i < count; ++i) {
        auto v = static_cast<uint8_t>(i * 255 / (count - 1));
        palette[i] = {v, v, v};
    }
    return palette;
}

bool IsXimg(std::span<const uint8_t> bytes) {
    return Word(bytes, kHeaderWords) > kXimgModel && bytes.size() >= kXimgMark + 4 &&
           std::equal(bytes.begin() + kXimgMark, bytes.begin() + kXimgMark + 4, "XIMG");
}

// The XIMG palette's colours the header holds; the rest as a file without one.
std::vector<Rgb8> XimgPalette(std::span<const uint8_t> bytes, int planes) {
    std::vector<Rgb8> palette = DefaultPalette(planes);
    const size_t headerWords = Word(bytes, kHeaderWords);
    auto component = [&](size_t word) {
        int v = std::min<int>(Word(bytes, word), kXimgFullScale);
        return static_cast<uint8_t>((v * 255 + kXimgFullScale / 2) / kXimgFullScale);
    };
    for (size_t i = 0; i < palette.size(); ++i) {
        size_t at = kXimgPalette + 3 * i;
        if (at + 3 > headerWords) break;
        palette[i] = {component(at), component(at + 1), component(at + 2)};
    }
    return palette;
}

// The packed lines: each record fills its plane's line and stops at its end.
class Records {
public:
    Records(std::span<const uint8_t> data, size_t patternLength) : data_(data), patternLength_(patternLength) {}

    // How many times the next scan line is used: a replication record before its first
    // plane, else once.
    size_t lineCount() {
        if (left() >= 4 && data_[at_] == 0 && data_[at_ + 1] == 0 && data_[at_ + 2] == 0xFF) {
            size_t count = data_[at_ + 3];
            at_ += 4;
            return std::max<size_t>(count, 1);
        }
        return 1;
    }

    // Fills one plane's line; false when the data ended or went wrong first (the rest
    // of the line stays zeros), which ended() and bad() tell apart.
    bool line(uint8_t* out, size_t length) {
        std::fill(out, out + length, uint8_t{0});
        size_t filled = 0;
        while (filled < length) {
            if (left() == 0) return end();
            uint8_t code = data_[at_++];
            if (code == 0x00) {
                if (left() == 0) return end();
                size_t repeats = data_[at_++];
                if (repeats == 0) return wrong();  // a replication inside a line
                if (left() < patternLength_) return end();
                const uint8_t* pattern = data_.data() + at_;
                at_ += patternLength_;
                for (size_t r = 0; r < repeats && filled < length && patternLength_ > 0; ++r) {
                    size_t n = std::min(patternLength_, length - filled);
                    std::copy(pattern, pattern + n, out + filled);
                    filled += n;
                }
            } else if (code == 0x80) {
                if (left() == 0) return end();
                size_t count = data_[at_++];
                size_t have = std::min(count, left());
                size_t n = std::min(have, length - filled);
                std::copy(data_.data() + at_, data_.data() + at_ + n, out + filled);
                filled += n;
                at_ += have;
                if (have < count) return end();
            } else {
                size_t n = std::min<size_t>(code & 0x7F, length - filled);
                std::fill(out + filled, out + filled + n, uint8_t((code & 0x80) != 0 ? 0xFF : 0x00));
                filled += n;
            }
        }
        return true;
    }

    bool ended() const { return ended_; }

private:
    size_t left() const { return data_.size() - at_; }
    bool end() {
        ended_ = true;
        return false;
    }
    bool wrong() { return false; }

    std::span<const uint8_t> data_;
    size_t patternLength_;
    size_t at_ = 0;
    bool ended_ = false;
};

// One scan line of planes (plane 0 the lowest bit) into pixel values.
void PlanesToPixels(const std::vector<uint8_t>& planes, size_t lineBytes, int count, uint8_t* out, size_t width) {
    std::fill(out, out + width, uint8_t{0});
    for (int p = 0; p < count; ++p) {
        const uint8_t* plane = planes.data() + lineBytes * static_cast<size_t>(p);
        const auto bit = static_cast<uint8_t>(1u << p);
        for (size_t x = 0; x < width; ++x) {
            if ((plane[x >> 3] & (0x80 >> (x & 7))) != 0) out[x] |= bit;
        }
    }
}

}  // namespace

bool IsGemImage(std::span<const uint8_t> bytes) {
    if (bytes.size() < kGemHeaderBytes) return false;
    uint16_t version = Word(bytes, kVersion), headerWords = Word(bytes, kHeaderWords), planes = Word(bytes, kPlanes);
    return version >= 1 && version <= 3 && headerWords >= 8 && size_t{headerWords} * 2 <= bytes.size() && planes >= 1 &&
           planes <= 32 && Word(bytes, kLineWidth) >= 1 && Word(bytes, kLines) >= 1;
}

GemDecodeResult DecodeGem(std::span<const uint8_t> bytes, GemPicture& gem) {
    gem = {};
    const int planes = Word(bytes, kPlanes);
    if (planes > kMostPlanes) {
        gem.what = pc::numberText(planes).substr(1) + " planes";
        return GemDecodeResult::Unsupported;
    }
    const bool ximg = IsXimg(bytes);
    if (ximg && Word(bytes, kXimgModel) != 0) {
        gem.what = "XIMG colour model" + pc::numberText(Word(bytes, kXimgModel));
        return GemDecodeResult::Unsupported;
    }
    const int width = Word(bytes, kLineWidth), height = Word(bytes, kLines);
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(width, height, 1);
    if (!pictureBytes) return GemDecodeResult::BadSize;

    const int pixelWidth = Word(bytes, kPixelWidth), pixelHeight = Word(bytes, kPixelHeight);
    IndexedPicture& picture = gem.picture;
    // A ratio beyond 1:8 is no screen's or printer's: taken as square.
    const double aspect = pixelWidth > 0 && pixelHeight > 0 ? double(pixelWidth) / pixelHeight : 1.0;
    if (aspect >= kMostAspect && aspect <= 1 / kMostAspect) picture.pixelAspect = aspect;
    picture.width = width;
    picture.height = height;
    picture.palette = ximg ? XimgPalette(bytes, planes) : DefaultPalette(planes);
    picture.pixels.assign(*pictureBytes, 0);

    const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const size_t lineBytes = (w + 7) / 8;
    std::vector<uint8_t> line(lineBytes * static_cast<size_t>(planes));
    Records records(bytes.subspan(size_t{Word(bytes, kHeaderWords)} * 2), Word(bytes, kPatternLength));
    for (size_t y = 0; y < h;) {
        size_t count = std::min(records.lineCount(), h - y);
        bool whole = true;
        for (int p = 0; p < planes && whole; ++p) {
            whole = records.line(line.data() + lineBytes * static_cast<size_t>(p), lineBytes);
        }
        uint8_t* row = picture.pixels.data() + y * w;
        PlanesToPixels(line, lineBytes, planes, row, w);
        if (!whole) return records.ended() ? GemDecodeResult::Incomplete : GemDecodeResult::BadData;
        for (size_t k = 1; k < count; ++k) std::copy(row, row + w, row + k * w);
        y += count;
    }
    return GemDecodeResult::Complete;
}

ShowOutcome ReadGemPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    if (!IsGemImage(bytes)) return UnreadablePicture("ERROR: Not a GEM IMG file");
    GemPicture gem;
    GemDecodeResult result = DecodeGem(bytes, gem);
    if (result == GemDecodeResult::Unsupported) return UnreadablePicture("IMG ERROR: " + gem.what + " not supported");
    if (result == GemDecodeResult::BadSize) {
        CheckedPictureBytes(Word(bytes, kLineWidth), Word(bytes, kLines), 1, outcome);
        return outcome;
    }
    outcome = ShowIndexedPicture(gem.picture);
    if (result == GemDecodeResult::Incomplete)
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    if (result == GemDecodeResult::BadData) outcome = PictureWarning("WARNING: Bad IMG data - picture incomplete");
    return outcome;
}
