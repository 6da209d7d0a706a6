// SPDX-License-Identifier: MIT
#include "loading/cut_reader.h"

#include <algorithm>

#include "base/bit_rows.h"
#include "base/little_endian.h"
#include "loading/halo_palette.h"
#include "loading/last_dot_position.h"
#include "loading/pc_colours.h"
#include "platform/platform.h"

namespace {

namespace CutField {
constexpr LeField<uint16_t> Width{0};
constexpr LeField<uint16_t> Height{2};
}  // namespace CutField
constexpr size_t kHeaderSize = 6;  // the width, the height and a word that is 0

// A count byte: its high bit a run of the next byte, else that many bytes as they are;
// a count of 0 ends the row.
constexpr uint8_t kRunBit = 0x80;
constexpr uint8_t kCountBits = 0x7F;

// One row's runs into out (width bytes); false when the data ended inside the row.
bool DecodeRow(std::span<const uint8_t> bytes, size_t& at, uint8_t* out, size_t width) {
    size_t filled = 0;
    while (at < bytes.size()) {
        const uint8_t code = bytes[at++];
        const size_t count = code & kCountBits;
        if (count == 0) return true;
        if ((code & kRunBit) != 0) {
            if (at == bytes.size()) return false;
            const uint8_t value = bytes[at++];
            const size_t n = std::min(count, width - filled);
            std::fill(out + filled, out + filled + n, value);
            filled += n;
        } else {
            const size_t present = std::min(count, bytes.size() - at);
            const size_t n = std::min(present, width - filled);
            std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + n), out + filled);
            filled += n;
            at += present;
            if (present < count) return false;
        }
    }
    return false;
}

}  // namespace

CutDecodeResult DecodeCut(std::span<const uint8_t> bytes, IndexedPicture& picture) {
    LittleEndianBytes header(bytes);
    if (bytes.size() < kHeaderSize) return CutDecodeResult::BadHeader;
    const int width = header[CutField::Width], height = header[CutField::Height];
    const std::optional<size_t> size = CheckedPictureBytes(width, height, 1);
    if (!size) return CutDecodeResult::BadHeader;
    picture = IndexedPicture{width, height, {}, std::vector<uint8_t>(*size, 0)};
    const auto across = static_cast<size_t>(width);
    // Each row's length word is read past: the runs end the row, as the writers end them.
    size_t at = kHeaderSize;
    for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
        if (!header.holds(at, 2)) return CutDecodeResult::Incomplete;
        at += 2;
        if (!DecodeRow(bytes, at, picture.pixels.data() + row * across, across)) return CutDecodeResult::Incomplete;
    }
    return CutDecodeResult::Complete;
}

ShowOutcome ReadCutPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    LittleEndianBytes header(bytes);
    if (bytes.size() < kHeaderSize) return UnreadablePicture("CUT ERROR: Bad header - file ends in the header");
    const int width = header[CutField::Width], height = header[CutField::Height];
    if (width == 0 || height == 0) return UnreadablePicture("CUT ERROR: Bad header - picture is empty");
    if (!CheckedPictureBytes(width, height, 1, outcome)) return outcome;
    IndexedPicture picture;
    const CutDecodeResult result = DecodeCut(bytes, picture);

    // The colours: the palette named for every such picture, else the one beside it,
    // else the mode's own. The mode is the one its indices pick.
    std::string besideName = fileName.substr(0, static_cast<size_t>(LastDotPosition(fileName))) + "PAL";
    if (std::optional<std::vector<Rgb8>> named = NamedPalette()) {
        picture.palette = std::move(*named);
    } else if (pc::fileExists(besideName)) {
        picture.palette = ReadHaloPalette(besideName);
    }
    const unsigned bits = base::bitsOf(picture.pixels.data(), picture.pixels.size());
    std::vector<Rgb8> own = ModeDefaultPalette(bits < 2 ? 2 : bits < 16 ? 16 : 256);
    // Entries a palette file does not reach keep the mode's.
    for (size_t i = picture.palette.size(); i < own.size(); ++i) picture.palette.push_back(own[i]);

    outcome = ShowIndexedPicture(picture);
    if (result == CutDecodeResult::Incomplete)
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    return outcome;
}
