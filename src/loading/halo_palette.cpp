// SPDX-License-Identifier: MIT
#include "loading/halo_palette.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/little_endian.h"
#include "platform/platform.h"
#include "state/error_handler.h"
#include "state/state.h"

namespace {

// A 40-byte header: "AH", version, size, file type, subtype, board, mode, then the
// largest index and the largest red, green and blue; then 16-bit triples, which never
// run across the end of a 512-byte record.
namespace HaloField {
constexpr LeField<uint16_t> MaxIndex{12};
constexpr LeField<uint16_t> MaxRed{14};
constexpr LeField<uint16_t> MaxGreen{16};
constexpr LeField<uint16_t> MaxBlue{18};
}  // namespace HaloField
constexpr size_t kHeaderSize = 40;
constexpr size_t kRecordSize = 512;
constexpr size_t kTripleSize = 6;
// 256 triples and the records' slack fit in four records.
constexpr size_t kMostBytes = 4 * kRecordSize;

[[noreturn]] void Damaged(int code, const std::string& name) {
    pc::raiseError(code);  // the handler ends the picture; a handler that goes on is ended here
    throw FileFailure{code, name};
}

}  // namespace

std::vector<Rgb8> ReadHaloPalette(const std::string& dosName) {
    try {
        if (!pc::fileExists(dosName)) Damaged(pc::DosError::FileNotFound, dosName);
        std::array<uint8_t, kMostBytes> bytes{};
        pc::FileNumber file = pc::openRead(dosName);
        if (file == 0) Damaged(pc::DosError::FileNotFound, dosName);  // the open failed and was reported
        int32_t got = pc::readBytes(file, bytes.data(), static_cast<int32_t>(bytes.size()));
        pc::closeFile(file);
        LittleEndianBytes palette(std::span<const uint8_t>(bytes.data(), static_cast<size_t>(std::max(got, 0))));

        if (palette.size() < kHeaderSize) Damaged(pc::DosError::InputPastEndOfFile, dosName);
        if (bytes[0] != 'A' || bytes[1] != 'H') Damaged(pc::DosError::IllegalFunctionCall, dosName);
        const int most[3] = {palette[HaloField::MaxRed], palette[HaloField::MaxGreen], palette[HaloField::MaxBlue]};
        const int entries = palette[HaloField::MaxIndex] + 1;
        if (entries > 256 || most[0] == 0 || most[1] == 0 || most[2] == 0) {
            Damaged(pc::DosError::IllegalFunctionCall, dosName);
        }

        std::vector<Rgb8> colours(static_cast<size_t>(entries));
        size_t at = kHeaderSize;
        for (Rgb8& colour : colours) {
            if (at % kRecordSize > kRecordSize - kTripleSize) at += kRecordSize - at % kRecordSize;
            if (!palette.holds(at, kTripleSize)) Damaged(pc::DosError::InputPastEndOfFile, dosName);
            uint8_t* component[3] = {&colour.red, &colour.green, &colour.blue};
            for (size_t c = 0; c < 3; ++c) {
                int value = palette.at<uint16_t>(at + 2 * c);
                if (value > most[c]) Damaged(pc::DosError::IllegalFunctionCall, dosName);
                // Down, as 8-bit values come down to the VGA's 6: a value of a largest of 255
                // shows as an 8-bit palette's.
                *component[c] = static_cast<uint8_t>(value * 255 / most[c]);
            }
            at += kTripleSize;
        }
        return colours;
    } catch (FileFailure& failure) {
        failure.file = dosName;  // the picture may be whole; its palette is what failed
        throw;
    }
}

std::optional<std::vector<Rgb8>> NamedPalette() {
    if (state.paletteFile.empty()) return std::nullopt;
    return ReadHaloPalette(state.paletteFile);
}
