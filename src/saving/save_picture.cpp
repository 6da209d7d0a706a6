// SPDX-License-Identifier: MIT
#include "saving/save_picture.h"

#include "platform/platform.h"
#include "saving/bmp_writer.h"
#include "saving/rgb_writer.h"
#include "saving/screen_image_writer.h"
#include "shell/state.h"

namespace {

// A picture without pixels (a reader found none in its file) is not saved as a blank
// file: nothing is written, the name becomes the output's, and the reader's reason
// stays on the status line.
bool RefusedAsEmpty(std::string& name, int16_t outputType) {
    const PictureState& pic = state.picture;
    if (pc::screenMode() == 0 || (pic.maxX >= pic.minX && pic.maxY >= pic.minY)) return false;
    static constexpr std::string_view kExtensions[] = {".BMP", ".RGB", ".V13", ".V11", ".V02", ".V01"};
    ApplyOutputExtension(name, kExtensions[outputType - OutputType::Bmp]);
    pc::beep();
    if (state.statusText.rfind("ERROR:", 0) != 0)
        state.statusText = "ERROR: The picture holds no pixels - nothing saved";
    return true;
}

}  // namespace

void SavePicture(std::string& name, int16_t outputType) {
    if (outputType < OutputType::Bmp || outputType > OutputType::V01) return pc::raiseError(5);
    if (RefusedAsEmpty(name, outputType)) return;
    // An error that the handler let pass (a file that could not be written, code 75)
    // leaves the file missing or incomplete, and the status line must not call it saved.
    int16_t earlierError = state.lastError;
    state.lastError = 0;
    switch (outputType) {
        case OutputType::Bmp: WriteBmpPicture(name); break;
        case OutputType::Rgb: WriteRgbPicture(name); break;
        case OutputType::V13: SaveScreenImage(name, 13); break;
        case OutputType::V11: SaveScreenImage(name, 11); break;
        case OutputType::V02: SaveScreenImage(name, 2); break;
        case OutputType::V01: SaveScreenImage(name, 1); break;
    }
    if (state.lastError != 0) {
        state.statusText = "Could not save " + name;
        return;
    }
    state.lastError = earlierError;
    state.statusText = "Last file was saved as " + name;
}

std::string TimeStampName(const std::string& prefix) {
    std::string date = pc::dateText();   // MM-DD-YYYY
    std::string time = pc::timeOfDay();  // HH:MM:SS
    return prefix + date.substr(3, 2) + time.substr(0, 2) + time.substr(3, 2);
}

void ApplyOutputExtension(std::string& name, std::string_view extension) {
    size_t start = name.rfind('\\');
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < start) {
        name += extension;
    } else {
        name.replace(dot, std::string::npos, extension);
    }
}
