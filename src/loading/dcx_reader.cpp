// SPDX-License-Identifier: MIT
#include "loading/dcx_reader.h"

#include "base/little_endian.h"
#include "loading/indexed_picture.h"
#include "loading/pcx_decoder.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// Picks one page out of the table and hands its bytes to the PCX code as a picture of its own.
// DcxPageOffsets gives the page starts just as the table holds them, without testing that they lie
// within the file. ReadDcxPicture therefore checks the chosen start and the page's own header
// before ShowPcx gets the page.
constexpr uint32_t kDcxMark = 0x3ADE68B1;

}  // namespace

std::vector<uint32_t> DcxPageOffsets(std::span<const uint8_t> bytes) {
    std::vector<uint32_t> offsets;
    LittleEndianBytes table(bytes);
    if (!table.holds(0, 4) || table.at<uint32_t>(0) != kDcxMark) return offsets;
    // The table follows the 4-byte mark, so page 1's offset is at byte 4 and page 2's at byte 8.
    for (size_t i = 0; i < kMostDcxPages && table.holds(4 + 4 * i, 4); ++i) {
        uint32_t offset = table.at<uint32_t>(4 + 4 * i);
        if (offset == 0) break;
        offsets.push_back(offset);
    }
    return offsets;
}

ShowOutcome ReadDcxPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    if (bytes.size() < 4 || LittleEndianBytes(bytes).at<uint32_t>(0) != kDcxMark) {
        return UnreadablePicture("ERROR: Not a DCX file");
    }
    const std::vector<uint32_t> offsets = DcxPageOffsets(bytes);
    if (offsets.empty()) return UnreadablePicture("DCX ERROR: No pages in the file");
    // Pages count from 1; a wanted page of 0 or less means the first.
    const auto page = static_cast<size_t>(std::max<int16_t>(state.pageWanted, 1));
    if (page > offsets.size()) {
        return UnreadablePicture("DCX ERROR: No page" + pc::numberText(static_cast<long>(page)) + " - the file has" +
                                 pc::numberText(static_cast<long>(offsets.size())) +
                                 (offsets.size() == 1 ? " page" : " pages"));
    }
    // A page ends where the next page in the file begins, whatever the table's order.
    const size_t at = offsets[page - 1];
    // With offsets 4100, 9000 and 6000, page 1 ends at 6000. An equal offset is passed over, so a
    // repeated entry does not make the page empty.
    size_t end = bytes.size();
    for (uint32_t other : offsets) {
        if (other > at && other < end) end = other;
    }
    // This also turns away an offset past the end of the file, before end - at could wrap round.
    if (at + kPcxHeaderSize > end) return UnreadablePicture("ERROR: File ends early - no picture in it");
    const std::span<const uint8_t> pcx = std::span<const uint8_t>(bytes).subspan(at, end - at);
    LittleEndianBytes header(pcx);
    if (header[PcxField::Manufacturer] != kPcxManufacturer) {
        return UnreadablePicture("DCX ERROR: Page" + pc::numberText(static_cast<long>(page)) + " is not a PCX picture");
    }
    if (!IsPcxPage(pcx)) {
        return UnreadablePicture("DCX ERROR: PCX of" + pc::numberText(header[PcxField::Planes]) + " planes of" +
                                 pc::numberText(header[PcxField::BitsPerPixel]) + " bits not supported");
    }
    outcome = ShowPcx(pcx, true);
    // A message from ShowPcx is kept; the page count is told only where there is none.
    if (!outcome.message && offsets.size() > 1) {
        outcome = Noted("INFO: Page" + pc::numberText(static_cast<long>(page)) + " of" +
                        pc::numberText(static_cast<long>(offsets.size())));
    }
    return outcome;
}
