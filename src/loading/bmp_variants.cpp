// SPDX-License-Identifier: MIT
#include "loading/bmp_variants.h"

#include <algorithm>
#include <bit>

#include "loading/bmp_fields.h"

namespace {

// Decodes the BMP forms that the plain reader leaves out, and the bitmaps of icons, which have no
// file header, into palette indices or RGBA pixels in memory. IsPlainBmp makes the choice from the
// header; ReadBmpVariantPicture loads the whole file, decodes it and only then shows it. Both
// decoding entries meet in DecodeDib, which settles a Layout, refuses what it cannot read, has the
// size checked and allocates the pixels before DecodeRle or DecodeRows fills them. An icon's mask
// comes last, as it lies behind the colour rows. Pixel data that end early keep what was decoded
// and are marked Incomplete.
constexpr size_t kFileHeader = BmpField::FileHeaderSize;

// Compression codes of the Windows headers; OS/2 2.x gives 3 and 4 other meanings.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

// One component of a bit-field pixel, widened to 8 bits.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Field(uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        // The mask 0x7C00 gives a shift of 10 and a max of 31. A zero mask has returned by now:
        // its shift would be 32, which is undefined for a 32-bit value.
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    uint8_t operator()(uint32_t pixel) const {
        // A component without a mask reads as 0, and the division below never meets a zero
        // divisor.
        if (max == 0) return 0;
        uint64_t v = (pixel & mask) >> shift;
        // Adding half of max rounds to the nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The sum
        // is done in 64 bits because a mask may cover all 32.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// The header's facts in one form, whichever header they came from. The height has 64 bits so that
// negating the lowest 32-bit value does not overflow.
struct Layout {
    bool os2 = false;
    int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    // Red, green, blue and alpha, in that order; 0 means the pixel has no such component.
    uint32_t masks[4] = {0, 0, 0, 0};
    bool hasAlpha = false;
    size_t paletteAt = 0, paletteEntrySize = 4, paletteCount = 0;
    size_t dataAt = 0;
};

// Where the rows of an RLE picture go: y counts from the first row of the file.
struct Canvas {
    // Its pixels must already be allocated at one byte each; DecodeDib lets run lengths through
    // only at 4 or 8 bits a pixel, so they are.
    BmpDecoded& d;
    bool topDown;
    void put(int64_t x, int64_t y, uint8_t v) {
        // Runs and jumps may lead outside the picture. Such pixels are dropped here while the
        // caller's position still moves on, which keeps the stream in step.
        if (x < 0 || y < 0 || x >= d.width || y >= d.height) return;
        int64_t row = topDown ? y : d.height - 1 - y;
        d.pixels[static_cast<size_t>(row * d.width + x)] = v;
    }
};

// True when the stream reached its end-of-bitmap code or filled the picture.
bool DecodeRle(std::span<const uint8_t> b, size_t at, bool four, Canvas& canvas) {
    int64_t x = 0, y = 0;
    const int64_t h = canvas.d.height;
    while (y < h) {
        if (at + 2 > b.size()) return false;
        uint8_t count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i, ++x) {
                // A 4-bit run alternates two colours, high half first: count 5 with value 0x12
                // gives 1 2 1 2 1.
                uint8_t v = four ? ((i & 1) ? value & 0x0F : value >> 4) : value;
                canvas.put(x, y, v);
            }
            continue;
        }
        // After a count of 0 the second byte is a code: 0 ends the row, 1 the picture, 2 moves the
        // position by the next two bytes, and 3 or more is a number of literal pixels. Pixels
        // passed over keep the index 0 they were allocated with.
        if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > b.size()) return false;
            x += b[at], y += b[at + 1];
            at += 2;
        } else {
            // Five 4-bit pixels take 3 bytes, and the position then moves on by 4. Only the pixel
            // bytes are checked here; if the padding is missing, the test at the top of the loop
            // finds the end.
            size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > b.size()) return false;
            for (size_t i = 0; i < value; ++i, ++x) {
                uint8_t byte = b[at + (four ? i / 2 : i)];
                canvas.put(x, y, four ? ((i & 1) ? byte & 0x0F : byte >> 4) : byte);
            }
            at += (bytes + 1) / 2 * 2;  // runs are padded to whole words
        }
    }
    return true;
}

// True when every row was in the file.
bool DecodeRows(std::span<const uint8_t> b, const Layout& l, BmpDecoded& d) {
    // Rows fill whole 4-byte units: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 * 4 = 12
    // bytes.
    const int64_t stride = (l.width * l.bits + 31) / 32 * 4;
    Field red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]), alpha(l.masks[3]);
    const int step = l.bits / 8;
    for (int64_t row = 0; row < l.height; ++row) {
        int64_t start = static_cast<int64_t>(l.dataAt) + row * stride;
        int64_t outRow = l.topDown ? row : l.height - 1 - row;
        // A cut row keeps the pixels it has.
        int64_t have = std::max<int64_t>(0, std::min<int64_t>(stride, static_cast<int64_t>(b.size()) - start));
        // With nothing left of the row, start may lie past the end of the data, so no pointer is
        // formed from it; n is then 0 and p is not read.
        const uint8_t* p = b.data() + (have > 0 ? start : 0);
        int64_t pixels = l.bits >= 8 ? have / step : have * 8 / l.bits;
        // Padding can hold whole pixels, which must not run over into the next output row.
        int64_t n = std::min(pixels, l.width);
        if (d.indexed) {
            uint8_t* out = d.pixels.data() + outRow * l.width;
            for (int64_t x = 0; x < n; ++x) {
                int64_t bit = x * l.bits;
                // The leftmost pixel sits in the highest bits. At 2 bits a pixel, x = 5 starts at
                // bit 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked with 3.
                out[x] = static_cast<uint8_t>((p[bit / 8] >> (8 - l.bits - bit % 8)) & ((1 << l.bits) - 1));
            }
        } else {
            uint8_t* out = d.pixels.data() + outRow * l.width * 4;
            for (int64_t x = 0; x < n; ++x) {
                const uint8_t* q = p + x * step;
                if (l.bits == 24) {
                    out[4 * x] = q[2], out[4 * x + 1] = q[1], out[4 * x + 2] = q[0], out[4 * x + 3] = 255;
                    continue;
                }
                // The bytes are made unsigned before the shift by 24, since a top byte of 0x80 or
                // more would not fit a signed int there.
                uint32_t v = l.bits == 16 ? uint32_t(q[0] | (q[1] << 8))
                                          : uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) |
                                                (uint32_t(q[3]) << 24);
                out[4 * x] = red(v), out[4 * x + 1] = green(v), out[4 * x + 2] = blue(v);
                out[4 * x + 3] = l.hasAlpha ? alpha(v) : 255;
            }
        }
        // The rows after a cut keep the fill DecodeDib gave them. A row that lacks only its
        // padding counts as cut too.
        if (have < stride) return false;
    }
    return true;
}

// The text ends up inside "BMP ERROR: ... not supported", so it has to be a phrase that fits
// there.
BmpDecoded Refuse(const std::string& what) {
    BmpDecoded d;
    d.outcome = BmpOutcome::Unsupported;
    d.what = what;
    return d;
}

// An icon's AND mask, one bit a pixel after the colour rows: a pixel it sets is
// transparent, shown over black. A 32-bit icon's alpha takes its place, unless every
// alpha is 0 (writers before alpha left it so). True when the file held the whole mask.
bool ApplyIconMask(std::span<const uint8_t> b, const Layout& l, BmpDecoded& d) {
    const auto width = static_cast<size_t>(d.width), height = static_cast<size_t>(d.height);
    const size_t count = width * height;
    if (!d.indexed && l.bits == 32) {
        bool anyAlpha = false;
        for (size_t i = 3; i < d.pixels.size() && !anyAlpha; i += 4) anyAlpha = d.pixels[i] != 0;
        if (anyAlpha) return true;
        // Left at 0, these alphas would make the whole picture transparent.
        for (size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = 255;
    }
    const int64_t stride = (l.width * l.bits + 31) / 32 * 4, maskStride = (l.width + 31) / 32 * 4;
    // The height is already that of the colour rows alone. For 32 x 32 at 4 bits a row takes 16
    // bytes, so the mask starts 512 bytes after the data, with 4 bytes to a row.
    const int64_t maskAt = static_cast<int64_t>(l.dataAt) + stride * l.height;
    std::vector<bool> hidden(count, false);
    bool whole = true, any = false;
    for (int64_t row = 0; row < l.height; ++row) {
        int64_t start = maskAt + row * maskStride;
        // A mask row is used whole or not at all; those read before the cut still hide their
        // pixels.
        if (start + maskStride > static_cast<int64_t>(b.size())) {
            whole = false;
            break;
        }
        size_t outRow = static_cast<size_t>(l.topDown ? row : l.height - 1 - row);
        for (size_t x = 0; x < width; ++x) {
            if ((b[static_cast<size_t>(start) + x / 8] >> (7 - x % 8)) & 1) hidden[outRow * width + x] = any = true;
        }
    }
    if (!any) return whole;
    if (d.indexed) {
        auto black = std::find_if(d.palette.begin(), d.palette.end(),
                                  [](const Rgb8& c) { return c.red == 0 && c.green == 0 && c.blue == 0; });
        // Taken before push_back, which may move the palette and invalidate the iterator. Without
        // a black entry this is the old size, just where the new one lands.
        size_t index = static_cast<size_t>(black - d.palette.begin());
        if (black == d.palette.end() && d.palette.size() < 256) d.palette.push_back({});
        if (index < d.palette.size()) {
            // Black becomes colour 0, the screen's around the picture: the icon over black.
            std::swap(d.palette[0], d.palette[index]);
            const auto blackIndex = static_cast<uint8_t>(index);
            for (size_t i = 0; i < count; ++i) {
                uint8_t& p = d.pixels[i];
                // The indices follow the swap of the two entries. With black at 3, a 3 becomes 0,
                // a 0 becomes 3 and a 5 stays; hidden pixels become 0.
                p = hidden[i] || p == blackIndex ? 0 : p == 0 ? blackIndex : p;
            }
            return whole;
        }
        // 256 colours and none black: the picture in RGBA, the hidden pixels transparent.
        std::vector<uint8_t> rgba(count * 4);
        for (size_t i = 0; i < count; ++i) {
            // The palette has all 256 entries on this path, so every byte is a valid index.
            Rgb8 c = d.palette[d.pixels[i]];
            rgba[4 * i] = c.red, rgba[4 * i + 1] = c.green, rgba[4 * i + 2] = c.blue, rgba[4 * i + 3] = 255;
        }
        d.pixels = std::move(rgba);
        d.palette.clear();
        d.indexed = false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (hidden[i]) d.pixels[4 * i + 3] = 0;
    }
    return whole;
}

// The information header at infoAt, the rows at dataOffset (0: after the palette). An
// icon's header gives the height of its colour rows and its mask together; the mask
// follows the rows, and a 32-bit icon's fourth byte is alpha.
BmpDecoded DecodeDib(std::span<const uint8_t> b, size_t infoAt, uint32_t dataOffset, bool icon) {
    BmpDecoded d;
    LittleEndianBytes bytes(b);
    // BmpField offsets count from the start of a file, so the 14 bytes of the file header come
    // off: Width at 18 is read at infoAt + 4.
    auto info = [&]<typename T>(LeField<T> field) { return bytes.at<T>(infoAt + field.offset - kFileHeader); };
    uint32_t headerSize = info(BmpField::InfoSize);
    // A header cut short leaves nothing to show.
    if (b.size() < infoAt + std::max<uint32_t>(headerSize, 12)) {
        d.outcome = BmpOutcome::Incomplete;
        return d;
    }
    Layout l;
    if (headerSize == 12) {
        l.os2 = true;
        l.width = info(BmpField::CoreWidth);
        l.height = info(BmpField::CoreHeight);
        l.bits = info(BmpField::CoreBitsPerPixel);
        l.paletteEntrySize = 3;
    } else if (headerSize >= 16 && headerSize <= 124) {
        // Sizes other than these five count as OS/2, so 64 is accepted as such and 100 is refused
        // below.
        l.os2 = headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124;
        if (l.os2 && headerSize > 64) return Refuse("Header of " + std::to_string(headerSize) + " bytes");
        l.width = info(BmpField::Width);
        l.height = info(BmpField::Height);
        l.bits = info(BmpField::BitsPerPixel);
        // The field occupies bytes 16 to 19 of the header; a 16-byte header ends before it and
        // stays uncompressed.
        if (headerSize >= 20) l.compression = info(BmpField::Compression);
    } else {
        return Refuse("Header of " + std::to_string(headerSize) + " bytes");
    }
    if (l.height < 0) l.topDown = true, l.height = -l.height;
    // A 32 x 32 icon states a height of 64. Halving must come before the size check and before the
    // mask is located.
    if (icon) l.height /= 2;
    size_t headerEnd = infoAt + headerSize;

    // These two tests have to come before the general ones, which would take an OS/2 3 for bit
    // fields and a 4 for JPEG.
    if (l.os2 && l.compression == 3) return Refuse("Huffman 1D compression");
    if (l.os2 && l.compression == 4) return Refuse("24-bit run-length compression");
    if (l.compression == kJpeg) return Refuse("JPEG compression");
    if (l.compression == kPng) return Refuse("PNG compression");
    if (l.compression > kAlphaBitFields) return Refuse("Compression " + std::to_string(l.compression));
    if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
        return Refuse(std::to_string(l.bits) + " bits a pixel");
    if ((l.compression == kRle8 && l.bits != 8) || (l.compression == kRle4 && l.bits != 4))
        return Refuse((l.compression == kRle8 ? "RLE8 of " : "RLE4 of ") + std::to_string(l.bits) + " bits a pixel");
    bool fields = l.compression == kBitFields || l.compression == kAlphaBitFields;
    if (fields && l.bits != 16 && l.bits != 32) {
        // A 40-byte header is not counted as OS/2 above, so here the depth of 1 bit is what tells
        // this compression from bit fields.
        if (l.bits == 1) return Refuse("Huffman 1D compression");
        return Refuse("Bit fields of " + std::to_string(l.bits) + " bits a pixel");
    }

    // Defaults for pixels without masks of their own, five bits a component at 16 bits; bit fields
    // overwrite them below.
    if (l.bits == 16) {
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (l.bits == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
    }
    size_t paletteAt = headerEnd;
    if (fields) {
        // The masks are in the longer headers, or follow the 40-byte one.
        size_t at = headerSize >= 52 ? infoAt + BmpField::Masks - kFileHeader : headerEnd;
        // With a 40-byte header and three masks, the palette position moves on by 12 bytes.
        size_t count = l.compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
        for (size_t i = 0; i < count; ++i) l.masks[i] = bytes.at<uint32_t>(at + 4 * i);
        if (headerSize < 52) paletteAt = headerEnd + 4 * count;
    }
    // Only an icon's fourth byte is taken as alpha without a mask; in a plain 32-bit BMP it is
    // ignored and the pixels are opaque.
    if (icon && l.bits == 32 && !fields) l.masks[3] = 0xFF000000;
    l.hasAlpha = (fields || icon) && l.masks[3] != 0;

    // The size must pass before anything is allocated from it. On failure d.refusal holds the
    // outcome that ReadBmpVariantPicture returns.
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(l.width, l.height, l.bits <= 8 ? 1 : 4, d.refusal);
    if (!pictureBytes) {
        d.outcome = BmpOutcome::BadSize;
        return d;
    }
    d.width = static_cast<int>(l.width), d.height = static_cast<int>(l.height);
    d.indexed = l.bits <= 8;
    if (d.indexed) {
        // The count lies in bytes 32 to 35 of the header. A count of 0, or one above what the
        // depth allows, means the full palette: 4 entries at 2 bits.
        uint32_t used = headerSize >= 36 ? static_cast<uint32_t>(info(BmpField::ColoursUsed)) : 0;
        size_t most = size_t(1) << l.bits;
        size_t count = used >= 1 && used <= most ? used : most;
        for (size_t i = 0; i < count; ++i) {
            size_t at = paletteAt + i * l.paletteEntrySize;
            // Three bytes are enough, as the fourth of a longer entry is not used. A cut palette
            // stays short.
            if (at + 3 > b.size()) break;
            d.palette.push_back({b[at + 2], b[at + 1], b[at]});
        }
        d.pixels.assign(*pictureBytes, 0);
        paletteAt += count * l.paletteEntrySize;
    } else {
        d.pixels.assign(*pictureBytes, 0);
        // Opaque black from the start, so that rows the file does not reach are black and not
        // transparent.
        for (size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = 255;
    }
    l.dataAt = dataOffset != 0 ? dataOffset : paletteAt;
    // An offset past the end leaves no data, and the picture comes out Incomplete.
    if (l.dataAt > b.size()) l.dataAt = b.size();

    bool whole;
    if (l.compression == kRle8 || l.compression == kRle4) {
        Canvas canvas{d, l.topDown};
        whole = DecodeRle(b, l.dataAt, l.compression == kRle4, canvas);
    } else {
        whole = DecodeRows(b, l, d);
    }
    // The mask is found by counting rows of fixed length, which run-length data do not have.
    if (icon && whole && (l.compression == kRgb || fields)) whole = ApplyIconMask(b, l, d);
    d.outcome = whole ? BmpOutcome::Whole : BmpOutcome::Incomplete;
    return d;
}

}  // namespace

// Tells whether ReadBmpPicture can decode the file itself, judging by the first 54 bytes; a
// shorter header is filled up with zeros. The signature is not tested, since that reader only
// warns about it. A header size outside the list, such as 100, does not rule a file out, and a
// negative height does.
bool IsPlainBmp(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> h(bytes);
    if (h.size() < 54) h.resize(54, 0);
    LittleEndianBytes bmp(h);
    uint16_t bits = bmp[BmpField::BitsPerPixel];
    uint32_t size = bmp[BmpField::InfoSize];
    // The OS/2 1.x core header, the OS/2 2.x and Windows ones up to 64 bytes, V4 and V5.
    bool otherHeader = size != 40 && (size == 12 || (size >= 16 && size <= 64) || size == 108 || size == 124);
    return !otherHeader && (bits == 1 || bits == 4 || bits == 8) && bmp[BmpField::Compression] == kRgb &&
           bmp[BmpField::Height] >= 0;
}

BmpDecoded DecodeBmpVariant(const std::vector<uint8_t>& b) {
    LittleEndianBytes bmp(b);
    if (bmp[BmpField::Magic0] != 'B' || bmp[BmpField::Magic1] != 'M') return {};
    // The data offset counts from the start of the file, as b does, so it goes on unchanged.
    return DecodeDib(b, kFileHeader, static_cast<uint32_t>(bmp[BmpField::DataOffset]), false);
}

// The bytes begin at the information header and carry no data offset; the 0 places the rows after
// the palette.
BmpDecoded DecodeIconDib(std::span<const uint8_t> dib) { return DecodeDib(dib, 0, 0, true); }

ShowOutcome ReadBmpVariantPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    BmpDecoded d = DecodeBmpVariant(bytes);
    switch (d.outcome) {
        case BmpOutcome::NotBmp: return UnreadablePicture("ERROR: Not a BMP file");
        case BmpOutcome::Unsupported: return UnreadablePicture("BMP ERROR: " + d.what + " not supported");
        case BmpOutcome::BadSize: return d.refusal;
        default: break;
    }
    // DecodeDib also gives Incomplete for a header cut short, before it has set any size; there
    // are no pixels to show then.
    if (d.width == 0) return UnreadablePicture("ERROR: File ends early - no picture in it");
    outcome = ShowDecodedPicture(d);
    if (outcome.how == Shown::Refused) return outcome;
    // A refusal has to win, so this comes after it; the warning replaces whatever message showing
    // the picture gave.
    if (d.outcome == BmpOutcome::Incomplete) outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    return outcome;
}
