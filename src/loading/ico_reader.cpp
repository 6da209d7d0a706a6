// SPDX-License-Identifier: MIT
#include "loading/ico_reader.h"

#include <algorithm>

#include "base/little_endian.h"
#include "loading/bmp_variants.h"
#include "loading/indexed_picture.h"
#include "loading/png_reader.h"

namespace {

// Entries follow the header back to back, so entry i starts at 6 + 16 * i: entry 2 at byte 38.
constexpr size_t kHeaderBytes = 6, kEntryBytes = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

namespace IconField {
constexpr LeField<uint16_t> Reserved{0};
constexpr LeField<uint16_t> Type{2};  // 1: icon, 2: cursor
constexpr LeField<uint16_t> Count{4};
// Of a directory entry.
constexpr LeField<uint32_t> Size{8};
// Size and Offset count from the start of a directory entry, so they are read through their
// .offset added to that start.
constexpr LeField<uint32_t> Offset{12};
// Of a picture's information header.
constexpr LeField<uint32_t> InfoSize{0};
// The 12-byte header has 16-bit sides at 4 and 6, where the longer ones have a 32-bit width:
// InfoSize has to be read before either set is used.
constexpr LeField<uint16_t> CoreWidth{4};
constexpr LeField<uint16_t> CoreHeight{6};
constexpr LeField<uint16_t> CoreBits{10};
constexpr LeField<int32_t> Width{4};
constexpr LeField<int32_t> Height{8};
constexpr LeField<uint16_t> Bits{14};
}  // namespace IconField

// PNG stores its numbers high byte first, unlike the rest of the file. Past the end it gives 0, a
// side for which IconPictures drops the picture.
uint32_t BigEndian32(std::span<const uint8_t> b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// The size and depth from the picture's own header; false when it is neither a PNG nor
// a BMP information header.
bool Describe(std::span<const uint8_t> picture, IconPicture& p) {
    // 26 bytes reach through the signature, the first chunk's length and type, the width at 16,
    // the height at 20, the bit depth at 24 and the colour type at 25.
    if (picture.size() >= 26 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), picture.begin())) {
        p.png = true;
        // Beyond the bounds either way; kept small enough to multiply.
        p.width = std::min<int64_t>(BigEndian32(picture, 16), kMaxPictureSide + 1);
        p.height = std::min<int64_t>(BigEndian32(picture, 20), kMaxPictureSide + 1);
        // Samples a pixel by PNG colour type: depth 8 of type 6 gives 8 * 4 = 32 bits, of type 3
        // (palette) 8. Types PNG does not define give 0 bits, which ranks the picture last but
        // does not drop it.
        int channels[7] = {1, 0, 3, 1, 2, 0, 4};
        uint8_t type = picture[25];
        p.bits = picture[24] * (type < 7 ? channels[type] : 0);
        return true;
    }
    LittleEndianBytes header(picture);
    uint32_t size = header[IconField::InfoSize];
    if (size == 12 && header.holds(0, 12)) {
        p.width = header[IconField::CoreWidth];
        // The stored height covers the colours and the AND mask below them: 64 means 32 rows.
        p.height = header[IconField::CoreHeight] / 2;
        p.bits = header[IconField::CoreBits];
        return true;
    }
    // 16 bytes are the least that reach the end of Bits, at 14.
    if (size < 16 || size > 124 || !header.holds(0, 16)) return false;
    p.width = header[IconField::Width];
    // A negative height marks rows stored top down. It is widened before abs because the lowest
    // 32-bit value has no positive counterpart in 32 bits.
    p.height = std::abs(int64_t{header[IconField::Height]}) / 2;
    p.bits = header[IconField::Bits];
    return true;
}

// Checks the header, lists the pictures, picks one and hands its bytes to the PNG or BMP decoder.
// `kind` only words the messages: either type number is accepted under either name.
ShowOutcome ReadIconFile(const std::string& fileName, const std::string& kind) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    LittleEndianBytes header(bytes);
    uint16_t type = header[IconField::Type];
    if (bytes.size() < kHeaderBytes || header[IconField::Reserved] != 0 || (type != 1 && type != 2)) {
        return UnreadablePicture("ERROR: Not " + std::string(kind == "ICO" ? "an " : "a ") + kind + " file");
    }
    if (header[IconField::Count] == 0) return UnreadablePicture(kind + " ERROR: No pictures in the directory");
    std::vector<IconPicture> pictures = IconPictures(bytes);
    if (pictures.empty()) {
        // Every picture starts past the end (or the directory does), or none is of a kind
        // there is.
        const size_t count = header[IconField::Count];
        // Holds until an entry is found that lies whole in the file and points inside it; that one
        // entry is enough to make the second message the right one.
        bool beyond = true;
        for (size_t i = 0; i < count && beyond; ++i) {
            size_t entry = kHeaderBytes + i * kEntryBytes;
            beyond = !header.holds(entry, kEntryBytes) ||
                     header.at<uint32_t>(entry + IconField::Offset.offset) >= bytes.size();
        }
        if (beyond) return UnreadablePicture("ERROR: File ends early - no picture in it");
        return UnreadablePicture(kind + " ERROR: No BMP or PNG picture in the directory");
    }
    const IconPicture& chosen = pictures[ChosenIconPicture(pictures)];
    // In range without a further check, as IconPictures has already clipped the size to the file's
    // end.
    std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(chosen.at, chosen.size);
    // Starts from what the directory showed; a decoder can still set it when the data itself runs
    // out.
    bool incomplete = chosen.cut;
    std::string damage;  // bad data that ended the picture early
    if (chosen.png) {
        PngDecoded d = DecodePngBytes(data);
        switch (d.outcome) {
            case PngOutcome::BadSize: return d.refusal;
            case PngOutcome::NotPng:  // its signature was there
            case PngOutcome::Bad: return UnreadablePicture(kind + " ERROR: Bad PNG picture - " + d.message);
            case PngOutcome::Incomplete:
                incomplete = true;
                if (!d.endReached) damage = d.message;
                break;
            case PngOutcome::Whole: break;
        }
        outcome = ShowDecodedPicture(d);
    } else {
        BmpDecoded d = DecodeIconDib(data);
        switch (d.outcome) {
            case BmpOutcome::Unsupported: return UnreadablePicture(kind + " ERROR: " + d.what + " not supported");
            case BmpOutcome::BadSize: return d.refusal;
            case BmpOutcome::NotBmp: return UnreadablePicture(kind + " ERROR: Bad BMP picture");
            case BmpOutcome::Incomplete: incomplete = true; break;
            case BmpOutcome::Whole: break;
        }
        // An incomplete picture may have no width at all: there is nothing to show, so it is
        // refused here.
        if (d.width == 0) return UnreadablePicture("ERROR: File ends early - no picture in it");
        outcome = ShowDecodedPicture(d);
    }
    // A refusal has to leave before the warnings below, which would replace it and report a
    // picture that was not shown.
    if (outcome.how == Shown::Refused) return outcome;
    if (!damage.empty()) {
        outcome = PictureWarning("WARNING: Bad PNG data - picture incomplete: " + damage);
    } else if (incomplete) {
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    }
    return outcome;
}

}  // namespace

std::vector<IconPicture> IconPictures(std::span<const uint8_t> bytes) {
    std::vector<IconPicture> pictures;
    LittleEndianBytes header(bytes);
    uint16_t type = header[IconField::Type];
    if (header[IconField::Reserved] != 0 || (type != 1 && type != 2)) return pictures;
    const size_t count = header[IconField::Count];
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeaderBytes + i * kEntryBytes;
        // Entries lie at rising places, so once one does not fit no later one does; a bad entry of
        // any other sort is only skipped.
        if (!header.holds(entry, kEntryBytes)) break;
        IconPicture p;
        p.at = header.at<uint32_t>(entry + IconField::Offset.offset);
        const size_t size = header.at<uint32_t>(entry + IconField::Size.offset);
        if (p.at >= bytes.size() || size == 0) continue;
        // In a file of 1000 bytes, an entry at 900 with size 200 keeps 100 bytes and is marked
        // cut.
        p.size = std::min(size, bytes.size() - p.at);
        p.cut = p.size < size;
        // A stored BMP height of 1 halves to 0 and is dropped here too.
        if (!Describe(bytes.subspan(p.at, p.size), p) || p.width <= 0 || p.height <= 0) continue;
        pictures.push_back(p);
    }
    return pictures;
}

size_t ChosenIconPicture(const std::vector<IconPicture>& pictures) {
    size_t best = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
        const IconPicture &p = pictures[i], &b = pictures[best];
        // Depth decides before area: 16 x 16 at 32 bits beats 48 x 48 at 8. Both comparisons are
        // strict, so the earlier of two equals stays.
        if (p.bits > b.bits || (p.bits == b.bits && p.width * p.height > b.width * b.height)) best = i;
    }
    return best;
}

ShowOutcome ReadIcoPicture(const std::string& fileName) { return ReadIconFile(fileName, "ICO"); }
ShowOutcome ReadCurPicture(const std::string& fileName) { return ReadIconFile(fileName, "CUR"); }
