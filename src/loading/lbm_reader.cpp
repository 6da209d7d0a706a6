// SPDX-License-Identifier: MIT
#include "loading/lbm_reader.h"

#include <algorithm>
#include <cstring>

#include "loading/colour_cycling.h"
#include "platform/platform.h"

namespace {

// IFF numbers are big-endian; a field past the bytes given reads as 0.
class BigEndianBytes {
public:
    BigEndianBytes(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
        : bytes_(bytes), begin_(begin), end_(end) {}
    bool holds(size_t offset, size_t length) const {
        return offset <= end_ - begin_ && length <= end_ - begin_ - offset;
    }
    uint32_t at(size_t offset, size_t length) const {
        if (!holds(offset, length)) return 0;
        uint32_t value = 0;
        for (size_t i = 0; i < length; ++i) value = (value << 8) | bytes_[begin_ + offset + i];
        return value;
    }
    uint8_t u8(size_t offset) const { return static_cast<uint8_t>(at(offset, 1)); }
    uint16_t u16(size_t offset) const { return static_cast<uint16_t>(at(offset, 2)); }
    int16_t i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    int32_t i32(size_t offset) const { return static_cast<int32_t>(at(offset, 4)); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t begin_, end_;
};

bool IdIs(const std::vector<uint8_t>& b, size_t at, const char* id) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, id, 4) == 0;
}

// A chunk or form name as text, for a message; bytes that are no letters as dots.
std::string IdText(const std::vector<uint8_t>& b, size_t at) {
    std::string id;
    for (size_t i = at; i < at + 4 && i < b.size(); ++i) id += b[i] >= 0x20 && b[i] < 0x7F ? char(b[i]) : '.';
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
}

// BMHD, 20 bytes.
struct Header {
    int width = 0, height = 0, planes = 0, masking = 0, compression = 0;
    bool fullBytePalette = false;  // the flag newer writers set in the pad byte: CMAP is 8 bits
    int transparentColour = 0, xAspect = 0, yAspect = 0;
};
constexpr size_t kHeaderBytes = 20;
constexpr uint8_t kFullBytePaletteFlag = 0x80;

// One row of `count` bytes from ByteRun1 data: n of 0 to 127 copies n + 1 bytes, -1 to
// -127 repeats the next byte 1 - n times, -128 is nothing. A run that goes past the row
// is cut at its end. False when the data ended first; the bytes not reached are zero.
bool UnpackRow(const uint8_t* data, size_t size, size_t& at, uint8_t* row, size_t count) {
    size_t out = 0;
    while (out < count) {
        if (at >= size) {
            std::fill(row + out, row + count, uint8_t{0});
            return false;
        }
        auto n = static_cast<int8_t>(data[at++]);
        if (n >= 0) {
            size_t literal = static_cast<size_t>(n) + 1;
            size_t held = std::min(literal, size - at);
            size_t taken = std::min(held, count - out);
            std::memcpy(row + out, data + at, taken);
            out += taken;
            at += held;
            if (held < literal && out < count) {
                std::fill(row + out, row + count, uint8_t{0});
                return false;
            }
        } else if (n != -128) {
            if (at >= size) {
                std::fill(row + out, row + count, uint8_t{0});
                return false;
            }
            size_t repeat = std::min(static_cast<size_t>(1 - n), count - out);
            std::memset(row + out, data[at++], repeat);
            out += repeat;
        }
    }
    return true;
}

// The palette from CMAP: entries whose components all have a low nibble of 0 are the
// 4-bit values old writers stored shifted up, widened to the whole range.
std::vector<Rgb8> TakePalette(const BigEndianBytes& cmap, size_t length, bool fullBytes) {
    std::vector<Rgb8> palette;
    for (size_t i = 0; i + 3 <= length && palette.size() < 256; i += 3) {
        palette.push_back({cmap.u8(i), cmap.u8(i + 1), cmap.u8(i + 2)});
    }
    bool nibbles = !fullBytes && !palette.empty() && std::all_of(palette.begin(), palette.end(), [](Rgb8 c) {
        return ((c.red | c.green | c.blue) & 0x0F) == 0;
    });
    if (nibbles) {
        for (Rgb8& c : palette) {
            c = {uint8_t(c.red | c.red >> 4), uint8_t(c.green | c.green >> 4), uint8_t(c.blue | c.blue >> 4)};
        }
    }
    return palette;
}

// The colours a picture of that many planes shows: CMAP's, black where it ends, or
// greys from black to white without one; extra half-brite's upper 32 are the lower
// 32 at half their brightness.
std::vector<Rgb8> PictureColours(std::vector<Rgb8> palette, bool haveCmap, int bits, bool halfBrite) {
    const size_t count = size_t{1} << bits;
    if (!haveCmap) {
        palette.clear();
        for (size_t i = 0; i < count; ++i) {
            auto grey = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
            palette.push_back({grey, grey, grey});
        }
    }
    palette.resize(count);
    if (halfBrite && count == 64) {
        for (size_t i = 0; i < 32; ++i) {
            const Rgb8& c = palette[i];
            palette[i + 32] = {uint8_t(c.red >> 1), uint8_t(c.green >> 1), uint8_t(c.blue >> 1)};
        }
    }
    return palette;
}

// The decoder's work on BODY, once BMHD is known.
struct Body {
    const Header& h;
    bool chunky;
    bool ham;
    std::vector<Rgb8> colours;  // of an indexed picture, or HAM's base colours
    LbmDecoded& d;

    // Bytes of one row of one plane (a word's multiple), or of a PBM row (even).
    size_t planeRowBytes() const {
        auto w = static_cast<size_t>(h.width);
        return chunky ? w + (w & 1) : (w + 15) / 16 * 2;
    }
    size_t lineBytes() const {
        if (chunky) return planeRowBytes();
        bool mask = h.masking == static_cast<int>(LbmMasking::HasMask);
        return planeRowBytes() * static_cast<size_t>(h.planes + (mask ? 1 : 0));
    }

    void putRow(const uint8_t* line, size_t y) {
        const auto w = static_cast<size_t>(h.width);
        if (chunky) {
            std::memcpy(d.pixels.data() + y * w, line, w);
            return;
        }
        const size_t stride = planeRowBytes();
        if (h.planes == 24) {
            uint8_t* out = d.pixels.data() + y * w * 4;
            for (size_t x = 0; x < w; ++x) {
                uint32_t v = 0;
                for (int p = 0; p < 24; ++p) v |= uint32_t((line[size_t(p) * stride + x / 8] >> (7 - x % 8)) & 1) << p;
                out[4 * x] = uint8_t(v), out[4 * x + 1] = uint8_t(v >> 8), out[4 * x + 2] = uint8_t(v >> 16);
                out[4 * x + 3] = 255;
            }
            return;
        }
        // The plane bits of each pixel, plane 0 the lowest.
        uint8_t indices[8];
        std::vector<uint8_t> row(w);
        for (size_t x0 = 0; x0 < w; x0 += 8) {
            std::fill(std::begin(indices), std::end(indices), uint8_t{0});
            for (int p = 0; p < h.planes; ++p) {
                uint8_t byte = line[size_t(p) * stride + x0 / 8];
                for (int b = 0; b < 8; ++b) indices[b] |= uint8_t(((byte >> (7 - b)) & 1) << p);
            }
            for (size_t b = 0; b < 8 && x0 + b < w; ++b) row[x0 + b] = indices[b];
        }
        if (!ham) {
            std::memcpy(d.pixels.data() + y * w, row.data(), w);
            return;
        }
        // Hold and modify: the top two bits say what the rest is, a base colour or the top
        // bits of a new blue, red or green, its low bits kept from the pixel to the left
        // (as the later chips and ilbmtoppm do); each row starts from base colour 0.
        const int valueBits = h.planes - 2;
        const uint8_t valueMask = static_cast<uint8_t>((1 << valueBits) - 1);
        const auto keptMask = static_cast<uint8_t>(0xFF >> valueBits);
        auto modified = [valueBits, keptMask](uint8_t old, uint8_t v) {
            return static_cast<uint8_t>((old & keptMask) | (v << (8 - valueBits)));
        };
        Rgb8 colour = colours[0];
        uint8_t* out = d.pixels.data() + y * w * 4;
        for (size_t x = 0; x < w; ++x) {
            uint8_t value = row[x] & valueMask;
            switch (row[x] >> valueBits) {
                case 0: colour = colours[value]; break;
                case 1: colour.blue = modified(colour.blue, value); break;
                case 2: colour.red = modified(colour.red, value); break;
                default: colour.green = modified(colour.green, value); break;
            }
            out[4 * x] = colour.red, out[4 * x + 1] = colour.green, out[4 * x + 2] = colour.blue, out[4 * x + 3] = 255;
        }
    }

    // True when every row was there.
    bool decode(const uint8_t* data, size_t size) {
        const size_t count = lineBytes();
        std::vector<uint8_t> line(count);
        size_t at = 0;
        for (size_t y = 0; y < static_cast<size_t>(h.height); ++y) {
            const size_t rowStart = at;
            bool whole = true;
            if (h.compression == 1) {
                whole = UnpackRow(data, size, at, line.data(), count);
            } else {
                size_t held = at < size ? std::min(count, size - at) : 0;
                std::memcpy(line.data(), data + at, held);
                std::fill(line.begin() + static_cast<std::ptrdiff_t>(held), line.end(), uint8_t{0});
                at += held;
                whole = held == count;
            }
            if (!whole && at == rowStart) return false;  // not a byte of the row
            putRow(line.data(), y);
            if (!whole) return false;
        }
        return true;
    }
};

// What BMHD says, checked; false with the outcome set when it is not taken.
bool CheckHeader(const Header& h, bool chunky, bool ham, LbmDecoded& d) {
    auto refuse = [&d](LbmOutcome outcome, std::string what) {
        d.outcome = outcome;
        d.what = std::move(what);
        return false;
    };
    if (h.width == 0 || h.height == 0) return refuse(LbmOutcome::NoPixels, {});
    if (h.planes == 0) return refuse(LbmOutcome::BadHeader, "no planes");
    if (chunky ? h.planes > 8 : h.planes > 8 && h.planes != 24) {
        return refuse(LbmOutcome::Unsupported, std::to_string(h.planes) + " planes");
    }
    if (ham && !chunky && (h.planes < 3 || h.planes > 8)) {
        return refuse(LbmOutcome::Unsupported, "HAM of " + std::to_string(h.planes) + " planes");
    }
    if (h.masking > 3) return refuse(LbmOutcome::Unsupported, "masking " + std::to_string(h.masking));
    if (h.compression > 1) return refuse(LbmOutcome::Unsupported, "compression " + std::to_string(h.compression));
    return true;
}

// The chunks of one FORM ILBM or PBM between begin (its type) and end.
void DecodeForm(const std::vector<uint8_t>& b, size_t begin, size_t end, LbmDecoded& d) {
    d.chunky = IdIs(b, begin, "PBM ");
    Header h;
    bool haveHeader = false;
    size_t cmapAt = 0, cmapBytes = 0;  // read once the header's flag is known
    bool cut = false;                  // a chunk runs past the end
    size_t at = begin + 4;
    while (at + 8 <= end) {
        const uint64_t length = BigEndianBytes(b, at + 4, end).at(0, 4);
        const size_t data = at + 8;
        const size_t held = static_cast<size_t>(std::min<uint64_t>(length, end - data));
        const BigEndianBytes chunk(b, data, data + held);
        if (IdIs(b, at, "BMHD")) {
            if (held < kHeaderBytes) {
                d.outcome = length < kHeaderBytes ? LbmOutcome::BadHeader : LbmOutcome::Cut;
                d.what = "BMHD of " + std::to_string(length) + " bytes";
                return;
            }
            h.width = chunk.u16(0), h.height = chunk.u16(2);
            h.planes = chunk.u8(8), h.masking = chunk.u8(9), h.compression = chunk.u8(10);
            h.fullBytePalette = (chunk.u8(11) & kFullBytePaletteFlag) != 0;
            h.transparentColour = chunk.u16(12);
            h.xAspect = chunk.u8(14), h.yAspect = chunk.u8(15);
            haveHeader = true;
            d.width = h.width, d.height = h.height, d.planes = h.planes;
            d.masking = static_cast<LbmMasking>(std::min(h.masking, 3));
            d.compression = h.compression, d.transparentColour = h.transparentColour;
            d.xAspect = h.xAspect, d.yAspect = h.yAspect;
        } else if (IdIs(b, at, "CMAP")) {
            cmapAt = data, cmapBytes = held;
        } else if (IdIs(b, at, "CAMG") && held >= 4) {
            d.viewModes = chunk.at(0, 4);
        } else if (IdIs(b, at, "CRNG") && held >= 8) {
            const int16_t flags = chunk.i16(4);
            d.ranges.push_back(
                {false, chunk.u8(6), chunk.u8(7), (flags & 1) != 0, (flags & 2) != 0, chunk.i16(2), 0, 0});
        } else if (IdIs(b, at, "CCRT") && held >= 14) {
            const int16_t direction = chunk.i16(0);
            d.ranges.push_back(
                {true, chunk.u8(2), chunk.u8(3), direction != 0, direction < 0, 0, chunk.i32(4), chunk.i32(8)});
        } else if (IdIs(b, at, "DCOL")) {
            d.outcome = LbmOutcome::Unsupported;
            d.what = "direct colour (DCOL)";
            return;
        } else if (IdIs(b, at, "BODY") && d.pixels.empty()) {
            if (!haveHeader) {
                d.outcome = LbmOutcome::BadHeader;
                d.what = "BODY before BMHD";
                return;
            }
            const bool ham = (d.viewModes & kLbmHoldAndModify) != 0 && !d.chunky && h.planes <= 8;
            const bool halfBrite = (d.viewModes & kLbmExtraHalfBrite) != 0 && !ham && h.planes == 6;
            if (!CheckHeader(h, d.chunky, ham, d)) return;
            d.indexed = h.planes <= 8 && !ham;
            const std::optional<size_t> pictureBytes =
                CheckedPictureBytes(h.width, h.height, d.indexed ? 1 : 4, d.refusal);
            if (!pictureBytes) {
                d.outcome = LbmOutcome::BadSize;
                return;
            }
            const int colourBits = ham ? h.planes - 2 : d.chunky ? 8 : std::min(h.planes, 8);
            const bool haveCmap = cmapBytes >= 3;
            std::vector<Rgb8> cmap =
                TakePalette(BigEndianBytes(b, cmapAt, cmapAt + cmapBytes), cmapBytes, h.fullBytePalette);
            Body body{h, d.chunky, ham, PictureColours(std::move(cmap), haveCmap, colourBits, halfBrite), d};
            d.pixels.assign(*pictureBytes, 0);
            if (d.indexed) d.palette = body.colours;
            d.outcome = body.decode(b.data() + data, held) ? LbmOutcome::Whole : LbmOutcome::Incomplete;
            // The colour ranges may follow the body.
        }
        if (length > end - data) {
            cut = true;
            break;
        }
        at = data + static_cast<size_t>(length) + (length & 1);
    }
    if (d.outcome == LbmOutcome::Whole || d.outcome == LbmOutcome::Incomplete) return;
    // Fewer bytes than a chunk's header left over are a cut chunk too.
    cut = cut || (at < end && at + 8 > end);
    if (!haveHeader) {
        d.outcome = cut ? LbmOutcome::Cut : LbmOutcome::BadHeader;
        d.what = "no BMHD";
        return;
    }
    d.outcome = cut ? LbmOutcome::Cut : LbmOutcome::NoPicture;
}

}  // namespace

LbmDecoded DecodeLbm(const std::vector<uint8_t>& bytes) {
    LbmDecoded d;
    if (bytes.size() < 12 || !IdIs(bytes, 0, "FORM")) return d;
    // A FORM that claims more than the file holds is a cut file: its chunks up to the end.
    auto formEnd = [&bytes](size_t at) {
        uint64_t length = BigEndianBytes(bytes, at + 4, bytes.size()).at(0, 4);
        if (length < 4) return bytes.size();  // no length a writer meant
        return static_cast<size_t>(std::min<uint64_t>(bytes.size(), at + 8 + length));
    };
    size_t begin = 8, end = formEnd(0);
    // An animation's first frame is a FORM of its own at the start.
    if (IdIs(bytes, 8, "ANIM") && IdIs(bytes, 12, "FORM")) begin = 20, end = std::min(end, formEnd(12));
    if (IdIs(bytes, begin, "ILBM") || IdIs(bytes, begin, "PBM ")) {
        DecodeForm(bytes, begin, end, d);
    } else {
        d.outcome = LbmOutcome::Unsupported;
        d.what = "FORM " + IdText(bytes, begin);
    }
    return d;
}

std::vector<CycledRange> LbmCycledRanges(const LbmDecoded& decoded) {
    std::vector<CycledRange> ranges;
    for (const LbmColourRange& r : decoded.ranges) {
        if (!r.active || r.low >= r.high) continue;
        // CRNG: 16384 is 60 steps a second; CCRT: the time of a step.
        double seconds = r.timed ? r.seconds + r.microseconds / 1e6 : r.rate > 0 ? 16384.0 / (60.0 * r.rate) : 0;
        if (seconds > 0) ranges.push_back({r.low, r.high, r.reverse, seconds});
    }
    return ranges;
}

double LbmPixelAspect(const LbmDecoded& decoded) {
    if (decoded.xAspect == 0 || decoded.yAspect == 0) return 1.0;
    double aspect = double(decoded.xAspect) / decoded.yAspect;
    return aspect < 0.125 || aspect > 8 ? 1.0 : aspect;
}

ShowOutcome ReadLbmPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    LbmDecoded d = DecodeLbm(bytes);
    switch (d.outcome) {
        case LbmOutcome::NotLbm: return UnreadablePicture("ERROR: Not an LBM file");
        case LbmOutcome::Unsupported: return UnreadablePicture("LBM ERROR: " + d.what + " not supported");
        case LbmOutcome::BadHeader: return UnreadablePicture("LBM ERROR: Bad header - " + d.what);
        case LbmOutcome::BadSize: return d.refusal;
        case LbmOutcome::NoPicture: return UnreadablePicture("LBM ERROR: No BODY - no picture in it");
        case LbmOutcome::Cut: return UnreadablePicture("ERROR: File ends early - no picture in it");
        case LbmOutcome::NoPixels:
            return UnreadablePicture("ERROR: Picture size" + pc::numberText(d.width) + " X" + pc::numberText(d.height) +
                                     " holds no pixels");
        default: break;
    }
    const double aspect = LbmPixelAspect(d);
    IndexedPicture picture;
    if (d.indexed) {
        picture = IndexedPicture{d.width, d.height, std::move(d.palette), std::move(d.pixels), aspect};
    } else if (!IndexedFromRgba(d.width, d.height, d.pixels, picture, outcome, aspect)) {
        return outcome;
    }
    // The colour ranges that cycle need their entries on the screen, whatever the pixels use.
    std::vector<CycledRange> ranges = LbmCycledRanges(d);
    int leastColours = 0;
    for (const CycledRange& range : ranges) leastColours = std::max(leastColours, range.high + 1);
    outcome = ShowIndexedPictureOfColours(picture, d.indexed ? leastColours : 0);
    if (d.outcome == LbmOutcome::Incomplete) outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    if (d.indexed) outcome.animation = CyclePalette(ranges);
    return outcome;
}
