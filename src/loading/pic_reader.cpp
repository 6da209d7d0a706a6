// SPDX-License-Identifier: MIT
#include "loading/pic_reader.h"

#include <algorithm>
#include <array>

#include "base/little_endian.h"
#include "loading/halo_palette.h"
#include "loading/pc_colours.h"
#include "platform/screen_modes.h"

namespace {

constexpr uint16_t kMark = 0x1234;
// Byte 11 of the header: the video mode and the palette follow.
constexpr uint8_t kModeFollows = 0xFF;

namespace PicField {
constexpr LeField<uint16_t> Mark{0};
constexpr LeField<uint16_t> Width{2};
constexpr LeField<uint16_t> Height{4};
constexpr LeField<uint8_t> PlaneInfo{10};  // bits a pixel in a plane, then the planes less one
constexpr LeField<uint8_t> ModeFlag{11};
constexpr LeField<uint8_t> VideoMode{12};
constexpr LeField<uint16_t> PaletteType{13};
constexpr LeField<uint16_t> PaletteSize{15};
}  // namespace PicField
constexpr size_t kHeaderSize = 17;  // the palette and the count of blocks follow

// The older clip: its length, the size, the place it was cut from, then the planes, or
// FFh with the planes and a run marker after it when the rest is one run-length stream.
namespace ClipField {
constexpr LeField<uint16_t> Length{0};
constexpr LeField<uint16_t> Width{2};
constexpr LeField<uint16_t> Height{4};
constexpr LeField<uint8_t> PlaneInfo{10};
constexpr LeField<uint8_t> RunPlaneInfo{11};
constexpr LeField<uint8_t> RunMarker{12};
}  // namespace ClipField
constexpr size_t kClipHeaderSize = 11;
constexpr size_t kRunClipHeaderSize = 13;
constexpr uint8_t kClipRuns = 0xFF;

// A block: its size with this header, the size it expands to, and its run marker.
constexpr size_t kBlockHeaderSize = 5;

enum PaletteType : int {
    kNoPalette = 0,
    kCgaPalette = 1,   // the CGA palette number (0-5) and the border colour
    kPcjrPalette = 2,  // 16 of the CGA's colours
    kEgaPalette = 3,   // 16 EGA colour numbers
    kVgaPalette = 4,   // triples of 0-63
    kVga16Palette = 5,
};

// The CGA's colours 1-3 for each palette number: palette 1 and palette 0, then the third
// of the colour-burst-off mode, each dim and then bright.
constexpr std::array<std::array<uint8_t, 3>, 6> kCgaPalettes = {{
    {3, 5, 7},
    {2, 4, 6},
    {3, 4, 7},
    {11, 13, 15},
    {10, 12, 14},
    {11, 12, 15},
}};

enum class Coding { Raw, Blocks, ClipRuns };

struct Layout {
    int width = 0;
    int height = 0;
    int bits = 0;  // a pixel's in a plane
    int planes = 0;
    int videoMode = 0;  // the header's letter; 0: none
    int paletteType = kNoPalette;
    std::span<const uint8_t> palette;
    size_t dataAt = 0;
    Coding coding = Coding::Raw;
    size_t blocks = 0;
    uint8_t clipMarker = 0;

    int depth() const { return bits * planes; }
    // A plane's row: whole bytes, as the adapter's memory holds it.
    size_t rowBytes() const { return (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8; }
    size_t dataBytes() const { return rowBytes() * static_cast<size_t>(height) * static_cast<size_t>(planes); }
};

bool TakenPlanes(int bits, int planes) {
    if (planes == 1) return bits == 1 || bits == 2 || bits == 4 || bits == 8;
    return bits == 1 && planes <= 4;
}

std::string PlanesText(int bits, int planes) {
    return std::to_string(planes) + (planes == 1 ? " plane of " : " planes of ") + std::to_string(bits) +
           (bits == 1 ? " bit" : " bits");
}

void SetPlanes(Layout& l, uint8_t info) {
    l.bits = info & 0x0F;
    l.planes = (info >> 4) + 1;
}

// The layout of the file, or why it is refused.
std::string ReadLayout(std::span<const uint8_t> bytes, bool clip, Layout& l) {
    LittleEndianBytes file(bytes);
    l = {};
    // A clip of exactly 1234h bytes begins like a picture: the run flag tells them apart.
    bool pictureLayout =
        file[PicField::Mark] == kMark && !(clip && bytes.size() == kMark && file[ClipField::PlaneInfo] == kClipRuns);
    if (!pictureLayout) {
        if (!clip || file[ClipField::Length] != bytes.size() || bytes.size() < kClipHeaderSize) {
            return "ERROR: Not a PC Paint file";
        }
        l.width = file[ClipField::Width];
        l.height = file[ClipField::Height];
        if (file[ClipField::PlaneInfo] == kClipRuns) {
            if (bytes.size() < kRunClipHeaderSize) return "PIC ERROR: Bad header - file ends in the header";
            SetPlanes(l, file[ClipField::RunPlaneInfo]);
            l.coding = Coding::ClipRuns;
            l.clipMarker = file[ClipField::RunMarker];
            l.dataAt = kRunClipHeaderSize;
        } else {
            SetPlanes(l, file[ClipField::PlaneInfo]);
            l.dataAt = kClipHeaderSize;
        }
    } else {
        if (bytes.size() > PicField::ModeFlag.offset && file[PicField::ModeFlag] != kModeFollows) {
            return "PIC ERROR: Headers without a video mode not supported";
        }
        if (bytes.size() < kHeaderSize) return "PIC ERROR: Bad header - file ends in the header";
        l.width = file[PicField::Width];
        l.height = file[PicField::Height];
        SetPlanes(l, file[PicField::PlaneInfo]);
        l.videoMode = file[PicField::VideoMode];
        l.paletteType = file[PicField::PaletteType];
        const size_t paletteSize = file[PicField::PaletteSize];
        if (!file.holds(kHeaderSize, paletteSize + 2)) return "PIC ERROR: Bad header - file ends in the header";
        l.palette = bytes.subspan(kHeaderSize, paletteSize);
        l.blocks = file.at<uint16_t>(kHeaderSize + paletteSize);
        l.coding = l.blocks == 0 ? Coding::Raw : Coding::Blocks;
        l.dataAt = kHeaderSize + paletteSize + 2;
    }
    if (l.videoMode >= '0' && l.videoMode <= '3') return "PIC ERROR: Text screens not supported";
    if (!TakenPlanes(l.bits, l.planes)) return "PIC ERROR: " + PlanesText(l.bits, l.planes) + " not supported";
    if (l.width == 0 || l.height == 0) return "PIC ERROR: Bad header - picture is empty";
    return {};
}

// The screen the header's letter names: the PC's mode for it where it has one (else
// -1: the colours choose), and the screen's pixels, which filled a 4:3 monitor.
struct VideoMode {
    int16_t mode;
    int width, height;
};

VideoMode VideoModeOf(int letter) {
    using namespace pc::ScreenMode;
    switch (letter) {
        case 'A': return {Cga320x200x4, 320, 200};
        case 'B':  // the PCjr's and Tandy's 16 colours
        case 'I':
        case 'J': return {Ega320x200x16, 320, 200};
        case 'C': return {Cga640x200x2, 640, 200};
        case 'D': return {Ega640x200x16, 640, 200};
        case 'E':  // the EGA's 2 and 4 colours of 640 x 350
        case 'F':
        case 'G': return {Ega640x350x16, 640, 350};
        case 'H':  // Hercules, and its 16 colours
        case 'N': return {-1, 720, 348};
        case 'K': return {Vga640x480x2, 640, 400};
        case 'L': return {Vga320x200x256, 320, 200};
        case 'M': return {Vga640x480x16, 640, 480};
        case 'O': return {Vga640x480x2, 640, 480};
        default: return {-1, 0, 0};
    }
}

// The header's palette; empty when it holds none, or one of a kind that does not suit the
// picture's colours.
std::vector<Rgb8> PaletteOf(const Layout& l) {
    const size_t colours = size_t{1} << l.depth();
    const std::span<const uint8_t> p = l.palette;
    std::vector<Rgb8> palette;
    switch (l.paletteType) {
        case kCgaPalette:
            // Colour 0 is the background, which the CGA shows in the border's colour.
            if (colours > 4 || p.empty() || p[0] >= kCgaPalettes.size()) break;
            palette.push_back(CgaColour(p.size() > 1 ? p[1] : 0));
            for (uint8_t number : kCgaPalettes[p[0]]) palette.push_back(CgaColour(number));
            break;
        case kPcjrPalette:
        case kEgaPalette:
            for (size_t i = 0; i < std::min({p.size(), colours, size_t{16}}); ++i) {
                palette.push_back(l.paletteType == kEgaPalette ? EgaColour(p[i]) : CgaColour(p[i]));
            }
            break;
        case kVgaPalette:
        case kVga16Palette: {
            const size_t entries = std::min(p.size() / 3, colours);
            // The VGA's 6 bits; a writer that stored 8 gives values above 63.
            const bool eightBits = std::any_of(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(3 * entries),
                                               [](uint8_t v) { return v > 63; });
            for (size_t i = 0; i < entries; ++i) {
                auto c = [&](size_t k) { return eightBits ? p[3 * i + k] : EightBit(p[3 * i + k]); };
                palette.push_back({c(0), c(1), c(2)});
            }
            break;
        }
        default: break;
    }
    return palette;
}

// Runs of [at, end): a byte other than the marker stands for itself; the marker is
// followed by a count (0: a 16-bit count follows) and the byte to repeat.
void ExpandRuns(std::span<const uint8_t> bytes, size_t at, size_t end, uint8_t marker, std::vector<uint8_t>& data,
                size_t& filled) {
    LittleEndianBytes file(bytes);
    while (at < end && filled < data.size()) {
        const uint8_t value = bytes[at++];
        if (value != marker) {
            data[filled++] = value;
            continue;
        }
        if (at >= end) return;
        size_t count = bytes[at++];
        if (count == 0) {
            if (end - at < 2) return;
            count = file.at<uint16_t>(at);
            at += 2;
        }
        if (at >= end) return;
        const size_t n = std::min(count, data.size() - filled);
        std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(filled), n, bytes[at++]);
        filled += n;
    }
}

// The picture's bytes as the adapter's memory held them; false when the file ended first.
bool Expand(std::span<const uint8_t> bytes, const Layout& l, std::vector<uint8_t>& data) {
    LittleEndianBytes file(bytes);
    size_t filled = 0;
    switch (l.coding) {
        case Coding::Raw:
            filled = std::min(data.size(), bytes.size() - std::min(bytes.size(), l.dataAt));
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(l.dataAt), filled, data.begin());
            break;
        case Coding::ClipRuns: ExpandRuns(bytes, l.dataAt, bytes.size(), l.clipMarker, data, filled); break;
        case Coding::Blocks: {
            size_t at = l.dataAt;
            for (size_t block = 0; block < l.blocks && filled < data.size(); ++block) {
                if (!file.holds(at, kBlockHeaderSize)) break;
                // A size below the header's own is taken as the header alone.
                const size_t size = std::max<size_t>(file.at<uint16_t>(at), kBlockHeaderSize);
                const size_t end = std::min(at + size, bytes.size());
                ExpandRuns(bytes, at + kBlockHeaderSize, end, bytes[at + 4], data, filled);
                at += size;
            }
            break;
        }
    }
    return filled == data.size();
}

// The rows as the picture shows them, top first, from the stored ones, bottom first.
void Unpack(const Layout& l, const std::vector<uint8_t>& data, std::vector<uint8_t>& pixels) {
    const auto width = static_cast<size_t>(l.width), height = static_cast<size_t>(l.height);
    const size_t rowBytes = l.rowBytes(), planeBytes = rowBytes * height;
    for (size_t stored = 0; stored < height; ++stored) {
        uint8_t* out = pixels.data() + (height - 1 - stored) * width;
        const uint8_t* row = data.data() + stored * rowBytes;
        if (l.planes > 1) {
            for (size_t x = 0; x < width; ++x) {
                uint8_t value = 0;
                for (size_t p = 0; p < static_cast<size_t>(l.planes); ++p) {
                    value |= static_cast<uint8_t>(((row[p * planeBytes + x / 8] >> (7 - x % 8)) & 1) << p);
                }
                out[x] = value;
            }
        } else if (l.bits == 8) {
            std::copy_n(row, width, out);
        } else {
            const auto bits = static_cast<size_t>(l.bits);
            const size_t perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (size_t x = 0; x < width; ++x) {
                const auto shift = static_cast<unsigned>(8 - bits * (x % perByte + 1));
                out[x] = static_cast<uint8_t>((unsigned{row[x / perByte]} >> shift) & mask);
            }
        }
    }
}

// The palette a mode of the picture's colours starts with.
std::vector<Rgb8> DefaultFor(int depth) {
    return ModeDefaultPalette(depth == 1 ? 2 : depth == 2 ? 4 : depth <= 4 ? 16 : 256);
}

ShowOutcome ReadPictureOf(const std::string& fileName, bool clip) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    Layout l;
    if (std::string refusal = ReadLayout(bytes, clip, l); !refusal.empty()) return UnreadablePicture(refusal);
    // Refused here with its size on the screen.
    if (!CheckedPictureBytes(l.width, l.height, 1, outcome)) return outcome;
    PicPicture decoded;
    const PicDecodeResult result = DecodePic(bytes, clip, decoded);
    if (result == PicDecodeResult::Refused) return UnreadablePicture(decoded.refusal);

    IndexedPicture& picture = decoded.picture;
    if (picture.palette.empty()) {
        if (std::optional<std::vector<Rgb8>> named = NamedPalette()) picture.palette = std::move(*named);
    }
    // Entries the palette does not reach keep the mode's.
    std::vector<Rgb8> own = DefaultFor(l.depth());
    for (size_t i = picture.palette.size(); i < own.size(); ++i) picture.palette.push_back(own[i]);

    outcome = ShowIndexedPicture(picture, decoded.mode);
    if (result == PicDecodeResult::Incomplete)
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    return outcome;
}

}  // namespace

PicDecodeResult DecodePic(std::span<const uint8_t> bytes, bool clip, PicPicture& out) {
    out = {};
    Layout l;
    out.refusal = ReadLayout(bytes, clip, l);
    if (!out.refusal.empty()) return PicDecodeResult::Refused;
    const std::optional<size_t> size = CheckedPictureBytes(l.width, l.height, 1);
    if (!size) {
        out.refusal = "PIC ERROR: Bad header - picture too large";
        return PicDecodeResult::Refused;
    }
    std::vector<uint8_t> data(l.dataBytes(), 0);
    const bool whole = Expand(bytes, l, data);
    out.picture = IndexedPicture{l.width, l.height, PaletteOf(l), std::vector<uint8_t>(*size, 0)};
    Unpack(l, data, out.picture.pixels);
    const VideoMode video = VideoModeOf(l.videoMode);
    out.mode = video.mode;
    // The pixels of the screen it was drawn on, as that screen's 4:3 showed them.
    if (video.width > 0) out.picture.pixelAspect = 4.0 * video.height / (3.0 * video.width);
    return whole ? PicDecodeResult::Complete : PicDecodeResult::Incomplete;
}

ShowOutcome ReadPicPicture(const std::string& fileName) { return ReadPictureOf(fileName, false); }
ShowOutcome ReadClpPicture(const std::string& fileName) { return ReadPictureOf(fileName, true); }
