// SPDX-License-Identifier: MIT
#include "loading/pcx_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr size_t kVgaPaletteBytes = 769;  // the 0Ch marker, then 256 RGB triples
constexpr uint8_t kVgaPaletteMarker = 0x0C;
constexpr int kHeaderPaletteAt = 16;

struct Layout {
    int bits = 0;  // a pixel in one plane
    int planes = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;  // a plane's line, padding included
    int version = 0;
    bool runLength = true;
};

Layout LayoutOf(std::span<const uint8_t> bytes) {
    LittleEndianBytes header(bytes);
    Layout l;
    l.version = header[PcxField::Version];
    l.runLength = header[PcxField::Encoding] != 0;
    l.bits = header[PcxField::BitsPerPixel];
    l.planes = header[PcxField::Planes];
    // The window may start anywhere; only its size matters here.
    l.width = header[PcxField::XMax] - header[PcxField::XMin] + 1;
    l.height = header[PcxField::YMax] - header[PcxField::YMin] + 1;
    l.bytesPerLine = header[PcxField::BytesPerLine];
    return l;
}

bool Indexed(const Layout& l) { return l.bits * l.planes <= 8; }

// The colours of the CGA: the 16 of the text modes.
constexpr std::array<Rgb8, 16> kCgaColours = {{{0, 0, 0},
                                               {0, 0, 170},
                                               {0, 170, 0},
                                               {0, 170, 170},
                                               {170, 0, 0},
                                               {170, 0, 170},
                                               {170, 85, 0},
                                               {170, 170, 170},
                                               {85, 85, 85},
                                               {85, 85, 255},
                                               {85, 255, 85},
                                               {85, 255, 255},
                                               {255, 85, 85},
                                               {255, 85, 255},
                                               {255, 255, 85},
                                               {255, 255, 255}}};

std::vector<Rgb8> Greys(int count) {
    std::vector<Rgb8> greys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto v = static_cast<uint8_t>(count > 1 ? i * 255 / (count - 1) : 0);
        greys[static_cast<size_t>(i)] = {v, v, v};
    }
    return greys;
}

// A 2-bit picture's header holds a CGA setting, not colours: the background in the top
// half of the first byte, the palette and its intensity in the fourth.
std::vector<Rgb8> CgaPalette(const uint8_t* header) {
    uint8_t setting = header[kHeaderPaletteAt + 3];
    size_t first = (setting & 0x40) != 0 ? 3 : 2;  // cyan-magenta-white, else green-red-brown
    size_t bright = (setting & 0x20) != 0 ? 8 : 0;
    return {kCgaColours[header[kHeaderPaletteAt] >> 4], kCgaColours[first + bright], kCgaColours[first + 2 + bright],
            kCgaColours[first + 4 + bright]};
}

// Writers of the CGA's time put only the setting there; later ones put four colours,
// which leave bytes other than the setting's two non-zero.
bool CgaSetting(const Layout& l, const uint8_t* header) {
    const uint8_t* map = header + kHeaderPaletteAt;
    bool colours = map[1] != 0 || map[2] != 0 || std::any_of(map + 4, map + 12, [](uint8_t b) { return b != 0; });
    return l.version < 5 || !colours;
}

bool HasVgaPalette(std::span<const uint8_t> bytes) {
    return bytes.size() >= kPcxHeaderSize + kVgaPaletteBytes &&
           bytes[bytes.size() - kVgaPaletteBytes] == kVgaPaletteMarker;
}

std::vector<Rgb8> PaletteOf(const Layout& l, std::span<const uint8_t> bytes) {
    int count = 1 << (l.bits * l.planes);
    const uint8_t* header = bytes.data();
    if (l.bits == 2 && l.planes == 1 && CgaSetting(l, header)) return CgaPalette(header);
    if (count == 256) {
        if (!HasVgaPalette(bytes)) return Greys(count);
        std::vector<Rgb8> palette(256);
        const uint8_t* at = bytes.data() + bytes.size() - kVgaPaletteBytes + 1;
        for (auto& c : palette) c = {at[0], at[1], at[2]}, at += 3;
        return palette;
    }
    // Version 3 says there is no palette; a header map of zeros says so too.
    const uint8_t* map = header + kHeaderPaletteAt;
    bool empty = std::all_of(map, map + 3 * count, [](uint8_t b) { return b == 0; });
    if (l.version == 3 || empty) return Greys(count);
    std::vector<Rgb8> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) palette[static_cast<size_t>(i)] = {map[3 * i], map[3 * i + 1], map[3 * i + 2]};
    // Two bits the same colour would show nothing: a writer that meant black and white.
    const Rgb8 &a = palette.front(), &b = palette.back();
    if (count == 2 && a.red == b.red && a.green == b.green && a.blue == b.blue) return Greys(count);
    return palette;
}

// The coded data, a run carried over from one line to the next.
class Runs {
public:
    Runs(const uint8_t* begin, const uint8_t* end, bool runLength) : at_(begin), end_(end), runLength_(runLength) {}

    // Fills the line; false when the data ended first (the rest is zeros).
    bool line(uint8_t* out, size_t count) {
        size_t filled = 0;
        while (filled < count) {
            if (left_ == 0) {
                if (at_ == end_) {
                    std::fill(out + filled, out + count, uint8_t{0});
                    return false;
                }
                uint8_t code = *at_++;
                if (runLength_ && code >= 0xC0) {
                    if (at_ == end_) {
                        std::fill(out + filled, out + count, uint8_t{0});
                        return false;
                    }
                    value_ = *at_++;
                    left_ = code & 0x3F;
                    continue;
                }
                value_ = code;
                left_ = 1;
            }
            size_t n = std::min(left_, count - filled);
            std::fill(out + filled, out + filled + n, value_);
            filled += n;
            left_ -= n;
        }
        return true;
    }

private:
    const uint8_t* at_;
    const uint8_t* end_;
    bool runLength_;
    uint8_t value_ = 0;
    size_t left_ = 0;
};

// One line of planes into pixels.
void LineToPixels(const Layout& l, const uint8_t* line, uint8_t* out) {
    const size_t stride = static_cast<size_t>(l.bytesPerLine);
    const auto w = static_cast<size_t>(l.width);  // a layout's width is at least 1
    if (!Indexed(l)) {
        // Planes of red, green, blue and perhaps alpha, to RGBA.
        for (size_t x = 0; x < w; ++x) {
            out[4 * x] = line[x];
            out[4 * x + 1] = line[stride + x];
            out[4 * x + 2] = line[2 * stride + x];
            out[4 * x + 3] = l.planes == 4 ? line[3 * stride + x] : 255;
        }
    } else if (l.planes == 1) {
        if (l.bits == 8) {
            std::copy(line, line + w, out);
            return;
        }
        const auto bits = static_cast<size_t>(l.bits);
        const size_t perByte = 8 / bits;
        const int mask = (1 << l.bits) - 1;
        for (size_t x = 0; x < w; ++x) {
            size_t shift = 8 - bits * (x % perByte + 1);
            out[x] = static_cast<uint8_t>((line[x / perByte] >> shift) & mask);
        }
    } else {
        // One bit of each pixel in each plane, plane 0 the lowest: eight pixels at a time,
        // each plane byte spread to eight bytes of 0 or 1.
        static const std::array<uint64_t, 256> spread = [] {
            std::array<uint64_t, 256> t{};
            for (int b = 0; b < 256; ++b)
                for (int i = 0; i < 8; ++i)
                    if (b & (0x80 >> i)) t[static_cast<size_t>(b)] |= uint64_t{1} << (8 * i);
            return t;
        }();
        for (size_t x = 0; x < w; x += 8) {
            uint64_t eight = 0;
            for (int p = 0; p < l.planes; ++p) eight |= spread[line[stride * static_cast<size_t>(p) + (x >> 3)]] << p;
            if (std::endian::native == std::endian::little && w - x >= 8) {
                std::memcpy(out + x, &eight, 8);  // pixel i is byte i
                continue;
            }
            uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(eight >> (8 * i));
            std::copy(bytes, bytes + std::min<size_t>(8, w - x), out + x);
        }
    }
}

}  // namespace

bool IsPcxVariant(std::span<const uint8_t> bytes) {
    LittleEndianBytes header(bytes);
    if (header[PcxField::Manufacturer] != kPcxManufacturer) return false;
    int bits = header[PcxField::BitsPerPixel], planes = header[PcxField::Planes];
    if (bits == 1) return planes >= 2 && planes <= 4;
    if (bits == 2 || bits == 4) return planes == 1;
    if (bits == 8) return planes == 1 || planes == 3 || planes == 4;
    return false;
}

bool IsPcxPage(std::span<const uint8_t> bytes) {
    LittleEndianBytes header(bytes);
    return IsPcxVariant(bytes) || (header[PcxField::Manufacturer] == kPcxManufacturer &&
                                   header[PcxField::BitsPerPixel] == 1 && header[PcxField::Planes] == 1);
}

PcxDecodeResult DecodePcx(std::span<const uint8_t> bytes, PcxPicture& picture, bool onePlaneOfOneBit) {
    if (bytes.size() < kPcxHeaderSize || !(onePlaneOfOneBit ? IsPcxPage(bytes) : IsPcxVariant(bytes)))
        return PcxDecodeResult::BadHeader;
    Layout l = LayoutOf(bytes);
    const size_t pixelBytes = Indexed(l) ? 1 : 4;
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(l.width, l.height, static_cast<int64_t>(pixelBytes));
    if (!pictureBytes) return PcxDecodeResult::BadHeader;
    // Bytes a line beyond the width are padding; fewer than the width needs is no layout.
    if (int64_t{l.bytesPerLine} * 8 < int64_t{l.width} * l.bits) return PcxDecodeResult::BadHeader;

    picture = {};
    picture.width = l.width;
    picture.height = l.height;
    picture.trueColour = !Indexed(l);
    if (!picture.trueColour) picture.palette = PaletteOf(l, bytes);
    const size_t rowBytes = pixelBytes * static_cast<size_t>(l.width);
    picture.pixels.assign(*pictureBytes, 0);

    const uint8_t* end = bytes.data() + bytes.size();
    if (l.bits == 8 && l.planes == 1 && HasVgaPalette(bytes)) end -= kVgaPaletteBytes;
    Runs runs(bytes.data() + kPcxHeaderSize, end, l.runLength);
    std::vector<uint8_t> line(static_cast<size_t>(l.bytesPerLine) * static_cast<size_t>(l.planes));
    for (int y = 0; y < l.height; ++y) {
        bool whole = runs.line(line.data(), line.size());
        LineToPixels(l, line.data(), picture.pixels.data() + rowBytes * static_cast<size_t>(y));
        if (!whole) return PcxDecodeResult::Incomplete;
    }
    return PcxDecodeResult::Complete;
}

ShowOutcome ShowPcx(std::span<const uint8_t> bytes, bool onePlaneOfOneBit) {
    if (bytes.size() < kPcxHeaderSize || !(onePlaneOfOneBit ? IsPcxPage(bytes) : IsPcxVariant(bytes)))
        return UnreadablePicture("ERROR: Not a PCX file");
    Layout l = LayoutOf(bytes);
    if (l.width <= 0 || l.height <= 0) return UnreadablePicture("PCX ERROR: Bad header - picture window is empty");
    // Refused here with its size on the screen; the decoder only says the header is bad.
    ShowOutcome outcome;
    if (!CheckedPictureBytes(l.width, l.height, Indexed(l) ? 1 : 4, outcome)) return outcome;
    PcxPicture decoded;
    PcxDecodeResult result = DecodePcx(bytes, decoded, onePlaneOfOneBit);
    if (result == PcxDecodeResult::BadHeader) {
        return UnreadablePicture("PCX ERROR: Bad header - bytes per line too few for the width");
    }
    IndexedPicture shown;
    if (decoded.trueColour) {
        if (!IndexedFromRgba(decoded.width, decoded.height, decoded.pixels, shown, outcome)) return outcome;
    } else {
        shown = {decoded.width, decoded.height, std::move(decoded.palette), std::move(decoded.pixels)};
    }
    outcome = ShowIndexedPicture(shown);
    if (result == PcxDecodeResult::Incomplete)
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    return outcome;
}

ShowOutcome ReadPcxVariant(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    return ShowPcx(bytes, false);
}
