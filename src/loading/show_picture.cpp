// SPDX-License-Identifier: MIT
#include "loading/show_picture.h"

#include <cctype>

#include "loading/last_dot_position.h"
#include "loading/palette_tables.h"
#include "loading/picture_types.h"
#include "platform/platform.h"
#include "state/error_handler.h"
#include "state/state.h"
#include "base/text.h"

namespace {

// "PNG" for the row of .PNG: its first extension without the dot.
std::string TypeName(const PictureType& type) { return std::string(type.extensions[0].substr(1)); }

ShowOutcome ReadPicture(const std::string& fileName) {
    PictureState& pic = state.picture;
    pic.newPalette = 0;
    pic.monochrome = 0;
    pic.autoScale = 0;
    // A centred picture's margins are its own: the readers that fill the screen leave the
    // corner alone, and a save would otherwise take only part of their picture.
    pic.minX = 0;
    pic.minY = 0;
    // Nothing of the picture before stays: a file refused before its reader set them
    // describes no picture in the mode the screen is in, not the last one's size and
    // colours.
    pic.maxX = -1;
    pic.maxY = -1;
    pic.maxColour = -1;
    pic.screenMode = static_cast<int16_t>(pc::screenMode());
    pc::clearScreen();
    for (size_t i = 0; i < 256; ++i) {
        pic.paletteRed[i] = DefaultVgaPalette[i].red;
        pic.paletteGreen[i] = DefaultVgaPalette[i].green;
        pic.paletteBlue[i] = DefaultVgaPalette[i].blue;
    }

    int16_t p = LastDotPosition(fileName);
    std::string extension = p > 0 ? TrimRight(UpperCase(fileName.substr(static_cast<size_t>(p - 1)))) : "";
    // A type given for every picture stands, whatever the name and the first bytes say.
    const bool given = !state.givenType.empty();
    if (given) extension = state.givenType;
    std::string name = UpperCase(fileName);

    ShowOutcome outcome;
    if (const PictureType* type = FindPictureType(extension)) {
        // A name that reaches no file is no picture of any type, though a byte-access
        // open would make it an empty one.
        if (!pc::fileExists(name)) {
            pc::raiseError(pc::DosError::FileNotFound);
            throw FileFailure{pc::DosError::FileNotFound, {}};  // ended, whatever the handler
        }
        // A file whose bytes are plainly another type's is read as that type, and the
        // panel says so, as image tools go by content.
        const PictureType* actual = given ? nullptr : TypeByContent(*type, pc::fileHead(name, 16));
        outcome = (actual != nullptr ? actual : type)->read(name);
        if (actual != nullptr && !outcome.message && outcome.how == Shown::Picture) {
            outcome =
                Noted("INFO: " + TypeName(*actual) + " picture named " + extension + " - read as " + TypeName(*actual));
        }
    } else {
        pc::beep();
        pc::print(extension + " Not supported. Press any key");
        pc::newLine();
        outcome.how = Shown::Refused;  // said on the screen; the status line stays
    }

    if (pic.paletteScale == 0) pic.paletteScale = 63;

    // Every colour in use a grey: the picture is monochrome.
    int coloured = 0;
    for (int i = 0; i <= pic.maxColour && i < 256; ++i) {
        const auto at = static_cast<size_t>(i);
        if (pic.paletteRed[at] != pic.paletteGreen[at] || pic.paletteGreen[at] != pic.paletteBlue[at]) {
            ++coloured;
        }
    }
    if (pic.maxColour > 255) pc::raiseError(pc::DosError::SubscriptOutOfRange);
    if (coloured == 0) pic.monochrome = 1;

    SetScreenDimensions(pic.screenMode);
    return outcome;
}

// What a failed read leaves is no picture: nothing to describe, save or give an effect.
void ForgetPicture() {
    PictureState& pic = state.picture;
    pic.screenMode = 0;
    pic.minX = 0;
    pic.minY = 0;
    pic.maxX = -1;
    pic.maxY = -1;
    pic.maxColour = -1;
    pic.monochrome = 0;
    pic.newPalette = 0;
    pic.autoScale = 0;
    SetScreenDimensions(pic.screenMode);
}

std::string LeafName(const std::string& fileName) {
    size_t slash = fileName.find_last_of("\\:");
    return UpperCase(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
}

}  // namespace

namespace {

ShowOutcome PictureFailed(const std::string& fileName, const FileFailure& failure) {
    // No caller holds a file open across a picture load: what is open now is the
    // reader's, left open by the error that ended it. Closing it as failed work raises
    // nothing more.
    pc::abandonAllFiles();
    ForgetPicture();
    std::string message = failure.file.empty() ? FileFailureText(LeafName(fileName), failure.code, "cannot be read")
                                               : LeafName(fileName) + ": its palette " + LeafName(failure.file) +
                                                     " is damaged (" + FailureReason(failure.code) + ")";
    return {Shown::Failed, message, static_cast<int16_t>(failure.code)};
}

// The status line says what the reader said, if it said anything.
ShowOutcome Told(ShowOutcome outcome) {
    if (outcome.message) state.statusText = *outcome.message;
    return outcome;
}

}  // namespace

ShowOutcome ShowPicture(const std::string& fileName) {
    PassedErrors passed;
    ShowOutcome outcome;
    try {
        UserFileWork work;
        outcome = ReadPicture(fileName);
    } catch (const FileFailure& failure) {
        return Told(PictureFailed(fileName, failure));
    }
    // A file the disk would not give (75: no right to read it, no plain file) has had its
    // box and the reader went on with nothing read: there is no picture to save or to
    // work on.
    if (passed.last() == pc::DosError::PathFileAccessError)
        return Told(PictureFailed(fileName, FileFailure{pc::DosError::PathFileAccessError, {}}));
    return Told(outcome);
}

std::string NotShownText(const std::string& fileName, const ShowOutcome& outcome) {
    if (outcome.failed() && outcome.message) return *outcome.message;  // it names the file
    std::string reason = outcome.message.value_or(std::string());
    // "ERROR: Not a BMP file", "BMP ERROR: ... not supported": the words after the mark,
    // as a clause after the file's name.
    if (size_t mark = reason.find("ERROR: "); mark != std::string::npos && mark <= 4) reason.erase(0, mark + 7);
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        std::islower(static_cast<unsigned char>(reason[1])))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    if (reason.empty()) reason = "not a picture qel reads";
    return LeafName(fileName) + ": " + reason;
}
