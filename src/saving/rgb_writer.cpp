// SPDX-License-Identifier: MIT
#include "saving/rgb_writer.h"

#include <cstdint>
#include <vector>

#include "loading/rgb_reader.h"
#include "platform/platform.h"
#include "saving/bmp_writer.h"
#include "saving/crop_to_content.h"
#include "saving/output_types.h"
#include "state/error_handler.h"
#include "state/state.h"

void WriteRgbPicture(std::string& name) {
    name = OutputFileName(name, OutputType::Rgb);
    PictureState& pic = state.picture;
    // A text screen has no pixels: it is saved as the BMP writer saves it, redrawn as
    // white characters on black. That includes the text screen still up where a picture
    // was expected, whatever mode the last picture had.
    if (pic.screenMode == pc::ScreenMode::Text || pc::screenMode() == pc::ScreenMode::Text) RedrawTextScreenInMode11();
    CropToContent();

    UserFileWork output;  // from here on a failure is the output's: it ends the save
    pc::FileNumber file = pc::openBinary(name);
    if (file == 0) return;  // the failed open has been reported; there is nothing to write to
    const int width = pic.maxX - pic.minX + 1;
    const int height = pic.maxY - pic.minY + 1;
    uint8_t header[kRgbHeaderSize] = {};
    PutLittleEndian(header, RgbField::Width, static_cast<uint32_t>(width));
    PutLittleEndian(header, RgbField::Height, static_cast<uint32_t>(height));
    pc::writeBytes(file, header, kRgbHeaderSize);

    // Rows from the top, each pixel in the colour the screen shows for it; each row
    // blanked on the screen once written, where someone sees it (as the BMP's rows).
    const bool blank = pc::screenSeen();
    ShownRgb shown[256] = {};
    for (int i = 0; i < ColoursOfMode(pc::screenMode()); ++i) shown[i] = ShownColour(i);
    std::vector<uint8_t> row;
    for (int y = pic.minY; y <= pic.maxY; ++y) {
        pc::PixelBlock block = pc::copyRect(pic.minX, y, pic.maxX, y);
        row.clear();
        for (uint8_t c : block.pixels) {
            row.insert(row.end(), {shown[c].red, shown[c].green, shown[c].blue});
        }
        pc::writeBytes(file, row.data(), static_cast<int32_t>(row.size()));
        if (blank) pc::drawLine(pic.minX, y, pic.maxX, y, 0);
    }

    // Written over a longer file, the file ends where its pixels end.
    pc::truncateFile(file);
    pc::closeFile(file);
}
