// SPDX-License-Identifier: MIT
#include "loading/tga_reader.h"

#include <algorithm>

#include "base/little_endian.h"

namespace {

namespace TgaField {
constexpr LeField<uint8_t> IdLength{0};
constexpr LeField<uint8_t> MapType{1};
constexpr LeField<uint8_t> ImageType{2};
constexpr LeField<uint16_t> MapFirst{3};
constexpr LeField<uint16_t> MapLength{5};
constexpr LeField<uint8_t> MapEntryBits{7};
constexpr LeField<uint16_t> Width{12};
constexpr LeField<uint16_t> Height{14};
constexpr LeField<uint8_t> PixelBits{16};
constexpr LeField<uint8_t> Descriptor{17};
}  // namespace TgaField

constexpr size_t kHeader = 18;
// The version-2 footer: the extension area's offset, the developer area's, the signature.
constexpr size_t kFooter = 26;
constexpr std::string_view kSignature = "TRUEVISION-XFILE.";
// In the extension area: its own size, and what the alpha of the pixels means.
constexpr size_t kExtensionSize = 495;
constexpr size_t kAttributesType = 494;
enum : uint8_t { kNoAlpha = 0, kUndefinedAlpha = 1, kRetainedAlpha = 2, kAlpha = 3, kPremultiplied = 4 };

enum class Kind { Mapped, TrueColour, Grey };

// How the pixels' (or the map's) extra bits are taken.
struct AlphaRule {
    bool sixteenBit = false;  // bit 15 of a 16-bit colour is alpha only when the descriptor says so
    bool wide = true;         // the fourth byte of a 32-bit colour, the second of grey
};

uint8_t Five(uint32_t v) { return static_cast<uint8_t>((v * 255 + 15) / 31); }

// One colour of `bits` bits (15, 16, 24, 32, or grey 8 and 16) as RGBA.
void ToRgba(const uint8_t* p, int bits, bool grey, const AlphaRule& alpha, uint8_t* out) {
    if (grey) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = bits == 16 && alpha.wide ? p[1] : 255;
        return;
    }
    switch (bits) {
        case 15:
        case 16: {
            uint32_t v = p[0] | (uint32_t(p[1]) << 8);
            out[0] = Five(v >> 10 & 31), out[1] = Five(v >> 5 & 31), out[2] = Five(v & 31);
            out[3] = bits == 16 && alpha.sixteenBit && (v & 0x8000) == 0 ? 0 : 255;
            return;
        }
        case 24: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255; return;
        default: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = alpha.wide ? p[3] : 255; return;
    }
}

// The attributes type of the version-2 extension area, or none.
int AttributesType(const std::vector<uint8_t>& b) {
    if (b.size() < kHeader + kFooter) return -1;
    size_t footer = b.size() - kFooter;
    if (!std::equal(kSignature.begin(), kSignature.end(), b.begin() + static_cast<long>(footer + 8))) return -1;
    LittleEndianBytes bytes(b);
    size_t at = bytes.at<uint32_t>(footer);
    if (at < kHeader || !bytes.holds(at, kExtensionSize) || at + kExtensionSize > footer) return -1;
    if (bytes.at<uint16_t>(at) < kExtensionSize) return -1;
    return b[at + kAttributesType];
}

// The file's pixels in their order, put where the origin bits say.
struct Cursor {
    int64_t width, height;
    bool topDown, rightToLeft;
    int64_t x = 0, y = 0;
    bool done() const { return y >= height; }
    size_t index() const {
        int64_t row = topDown ? y : height - 1 - y;
        int64_t column = rightToLeft ? width - 1 - x : x;
        return static_cast<size_t>(row * width + column);
    }
    void next() {
        if (++x == width) x = 0, ++y;
    }
};

TgaDecoded Refuse(TgaOutcome outcome, std::string what) {
    TgaDecoded d;
    d.outcome = outcome;
    d.what = std::move(what);
    return d;
}

// An alpha of zero everywhere, where the descriptor names no alpha bits, is a writer's
// unused byte: the colours are then shown as they are.
void OpaqueWhereAllClear(std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) return;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

}  // namespace

TgaDecoded DecodeTga(const std::vector<uint8_t>& b) {
    LittleEndianBytes tga(b);
    const uint8_t mapType = tga[TgaField::MapType], imageType = tga[TgaField::ImageType];
    if (b.size() >= 3) {
        if (imageType == 32 || imageType == 33) return Refuse(TgaOutcome::Unsupported, "Huffman compression");
        if (mapType > 1) return Refuse(TgaOutcome::NotTga, {});
        if (imageType == 0) return Refuse(TgaOutcome::Bad, "no picture in it");
        if ((imageType & 7) == 0 || (imageType & 7) > 3 || imageType > 11) return Refuse(TgaOutcome::NotTga, {});
    }
    if (b.size() < kHeader) {
        TgaDecoded d;
        d.outcome = TgaOutcome::Incomplete;
        return d;
    }
    const Kind kind = (imageType & 7) == 1 ? Kind::Mapped : (imageType & 7) == 2 ? Kind::TrueColour : Kind::Grey;
    const bool rle = imageType >= 9;
    const int bits = tga[TgaField::PixelBits], mapBits = tga[TgaField::MapEntryBits];
    const uint8_t descriptor = tga[TgaField::Descriptor];
    const int alphaBits = descriptor & 15;
    const std::string depth = std::to_string(bits) + "-bit ";
    if (kind == Kind::Mapped) {
        if (mapType != 1) return Refuse(TgaOutcome::Bad, "colour-mapped without a colour map");
        if (bits != 8 && bits != 16) return Refuse(TgaOutcome::Unsupported, depth + "colour-mapped pixels");
    } else if (kind == Kind::TrueColour) {
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
            return Refuse(TgaOutcome::Unsupported, depth + "true-colour pixels");
    } else if (bits != 8 && bits != 16) {
        return Refuse(TgaOutcome::Unsupported, depth + "grey pixels");
    }
    const bool mapUsed = kind == Kind::Mapped;
    // Grey maps of 8 bits are netpbm's, beside the standard 15 to 32.
    if (mapUsed && mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return Refuse(TgaOutcome::Unsupported, std::to_string(mapBits) + "-bit colour maps");
    if ((descriptor >> 6) != 0) return Refuse(TgaOutcome::Unsupported, "Interleaved rows");

    TgaDecoded d;
    const bool indexed = mapUsed && bits == 8;
    const int64_t width = tga[TgaField::Width], height = tga[TgaField::Height];
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(width, height, indexed ? 1 : 4, d.refusal);
    if (!pictureBytes) {
        d.outcome = TgaOutcome::BadSize;
        return d;
    }
    d.width = static_cast<int>(width), d.height = static_cast<int>(height);
    d.indexed = indexed;
    d.pixels.assign(*pictureBytes, 0);
    if (!indexed) {
        for (size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = 255;
    }

    // What the extra bits mean: the extension area says, where there is one; else bit 15 of
    // a 16-bit colour is alpha only when the descriptor names an alpha bit, and the wider
    // alpha bytes are alpha as the tools read them.
    AlphaRule alpha{alphaBits >= 1, true};
    const int attributes = AttributesType(b);
    if (attributes == kNoAlpha || attributes == kUndefinedAlpha || attributes == kRetainedAlpha ||
        attributes == kPremultiplied) {
        alpha = {false, false};  // premultiplied colours are already over black
    }

    bool whole = true;
    size_t at = kHeader + tga[TgaField::IdLength];
    const size_t mapEntryBytes = mapType == 1 ? (static_cast<size_t>(mapBits) + 7) / 8 : 0;
    const size_t mapFirst = tga[TgaField::MapFirst], mapLength = mapType == 1 ? tga[TgaField::MapLength] : 0;
    // The map as RGBA, from index 0: the entries before its first are black.
    std::vector<uint8_t> map;
    if (mapUsed) {
        map.assign((mapFirst + mapLength) * 4, 0);
        for (size_t i = 0; i < mapLength; ++i) {
            size_t from = at + i * mapEntryBytes;
            if (!tga.holds(from, mapEntryBytes)) {
                whole = false;
                break;
            }
            ToRgba(b.data() + from, mapBits, mapBits == 8, alpha, map.data() + (mapFirst + i) * 4);
        }
        if (mapBits == 32 && alphaBits == 0 && alpha.wide) OpaqueWhereAllClear(map);
        for (size_t i = 0; i < mapFirst; ++i) map[i * 4 + 3] = 255;
        if (indexed) {
            for (size_t i = 0; i < std::min<size_t>(256, mapFirst + mapLength); ++i) {
                const uint8_t* c = map.data() + i * 4;
                auto over = [&](uint8_t v) { return static_cast<uint8_t>((v * c[3] + 127) / 255); };
                d.palette.push_back({over(c[0]), over(c[1]), over(c[2])});
            }
        }
    }
    at += mapLength * mapEntryBytes;

    const size_t pixelBytes = (static_cast<size_t>(bits) + 7) / 8;
    Cursor cursor{width, height, (descriptor & 0x20) != 0, (descriptor & 0x10) != 0};
    uint8_t* out = d.pixels.data();
    auto put = [&](const uint8_t* p) {
        size_t i = cursor.index();
        if (indexed) {
            out[i] = p[0];
        } else if (mapUsed) {
            size_t entry = p[0] | (size_t(p[1]) << 8);
            if (entry < mapFirst + mapLength) std::copy_n(map.data() + entry * 4, 4, out + 4 * i);
        } else {
            ToRgba(p, bits, kind == Kind::Grey, alpha, out + 4 * i);
        }
        cursor.next();
    };
    while (!cursor.done()) {
        if (!tga.holds(at, rle ? 1 : pixelBytes)) {
            whole = false;
            break;
        }
        if (!rle) {
            put(b.data() + at);
            at += pixelBytes;
            continue;
        }
        // A packet may run on into the next row; one that runs past the last pixel ends there.
        const uint8_t head = b[at++];
        const int count = (head & 0x7F) + 1;
        if (head & 0x80) {
            if (!tga.holds(at, pixelBytes)) {
                whole = false;
                break;
            }
            const uint8_t* p = b.data() + at;
            at += pixelBytes;
            for (int k = 0; k < count && !cursor.done(); ++k) put(p);
        } else {
            for (int k = 0; k < count && !cursor.done(); ++k) {
                if (!tga.holds(at, pixelBytes)) {
                    whole = false;
                    break;
                }
                put(b.data() + at);
                at += pixelBytes;
            }
            if (!whole) break;
        }
    }
    if (!indexed && !mapUsed && alphaBits == 0 && alpha.wide && (bits == 32 || kind == Kind::Grey)) {
        OpaqueWhereAllClear(d.pixels);
    }
    d.outcome = whole ? TgaOutcome::Whole : TgaOutcome::Incomplete;
    return d;
}

ShowOutcome ReadTgaPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    TgaDecoded d = DecodeTga(bytes);
    switch (d.outcome) {
        case TgaOutcome::NotTga: return UnreadablePicture("ERROR: Not a TGA file");
        case TgaOutcome::Unsupported: return UnreadablePicture("TGA ERROR: " + d.what + " not supported");
        case TgaOutcome::Bad: return UnreadablePicture("ERROR: Bad TGA file - " + d.what);
        case TgaOutcome::BadSize: return d.refusal;
        default: break;
    }
    if (d.width == 0) return UnreadablePicture("ERROR: File ends early - no picture in it");
    outcome = ShowDecodedPicture(d);
    if (outcome.how == Shown::Refused) return outcome;
    if (d.outcome == TgaOutcome::Incomplete) outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    return outcome;
}
