// SPDX-License-Identifier: MIT
#include "loading/show_picture.h"

#include <gtest/gtest.h>

#include "platform/pc/machine.h"

#include "loading/modern_fixture.h"
#include "loading/picture_types.h"
#include "loading/reader_fixture.h"
#include "browser/error_handler.h"
#include "state/error_handler.h"
#include "state/state.h"
#include "support/picture_files.h"

namespace {

using reader_test::Put16;
using reader_test::Put32;
using reader_test::ReaderTest;

// An 8-bit BMP of w x h pixels of colour 1 and a grey palette: small, so it is centred.
std::vector<uint8_t> SmallBmp(int w, int h) {
    int row = (w + 3) / 4 * 4;
    std::vector<uint8_t> file(54 + 1024 + row * h, 0);
    file[0] = 'B', file[1] = 'M';
    Put16(file, 10, 54 + 1024);
    Put16(file, 14, 40);
    Put16(file, 18, w);
    Put16(file, 22, h);
    Put16(file, 26, 1);
    Put16(file, 28, 8);
    for (int i = 0; i < 256; ++i) file[54 + 4 * i] = file[55 + 4 * i] = file[56 + 4 * i] = uint8_t(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) file[54 + 1024 + y * row + x] = 1;
    return file;
}

class ShowPictureTest : public ReaderTest {};

// A centred picture's margins belong to it alone: a full-screen picture shown after it
// is described from the top left, so that saving it takes the whole picture.
TEST_F(ShowPictureTest, EveryPictureStartsFromTheTopLeft) {
    Put("SMALL.BMP", SmallBmp(100, 50));
    Put("FULL.V13", testing_support::Mode13Image(4));
    for (const char* next : {"FULL.V13", "CARD.PCX", "DRAWING.ALB", "DUMP.PCS", "PLANES.VID"}) {
        SCOPED_TRACE(next);
        View("SMALL.BMP");
        ASSERT_GT(state.picture.minX, 0);
        ASSERT_GT(state.picture.minY, 0);
        View(next);
        EXPECT_EQ(state.picture.minX, 0);
        EXPECT_EQ(state.picture.minY, 0);
    }
}

// Under the program's own handler, an error raised by what a file holds (or by its
// absence) ends that picture: no program end, the reader's file closed, a status line
// that names the file, and no picture described for a save to take.
TEST_F(ShowPictureTest, ADamagedPictureEndsThePictureNotTheProgram) {
    std::vector<uint8_t> wide = SmallBmp(4, 4);
    Put32(wide, 18, 40000);  // more columns than a 16-bit number holds
    Put("WIDE.BMP", wide);
    PutText("BLANKEND.ALB", "0,0,0,0,0\n0,0,10,10,4\n\n");
    Put("EMPTY.V13", {});
    Put("SHORT.V13", testing_support::ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(100, 4)));
    Put("SHORT.BLD", testing_support::ScreenImageFile(0xA000, 64000, std::vector<uint8_t>(10, 4)));
    Put("BRIGHT.BLD", testing_support::Mode13Image(1));
    Put("BRIGHT.PLT", {1, 2, 3, 4, 5, 6, 7, 10, 20, 64});
    Put("GOOD.V13", testing_support::Mode13Image(4));
    const struct {
        const char* name;
        const char* status;
    } cases[] = {
        {"WIDE.BMP", "WIDE.BMP: not a picture of this type (a number out of range)"},
        {"BLANKEND.ALB", "BLANKEND.ALB: the file is cut short"},
        {"EMPTY.V13", "EMPTY.V13: the file is cut short"},
        {"SHORT.V13", "SHORT.V13: the file is cut short"},
        {"SHORT.BLD", "SHORT.BLD: the file is cut short"},
        {"BRIGHT.BLD", "BRIGHT.BLD: its palette BRIGHT.PLT is damaged (a value out of range)"},
        {"GONE.V13", "GONE.V13: cannot be read (file not found)"},
    };
    pc::setErrorHandler(HandleError);
    // More failures than DOS has file numbers: a file left open by one would fail the next.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            state.statusText.clear();
            bool shown = true;
            EXPECT_NO_THROW(shown = !ShowPicture(tree->Dos(c.name)).failed());
            EXPECT_FALSE(shown);
            EXPECT_EQ(state.statusText, c.status);
            EXPECT_EQ(state.picture.maxX, -1);
            EXPECT_EQ(state.picture.maxColour, -1);
            EXPECT_FALSE(WorkingOnUserFile());
        }
    }
    // The screen is as the reader left it: the bytes present were copied.
    ShowPicture(tree->Dos("SHORT.V13"));
    EXPECT_EQ(At(Screen(), 99, 0), 4);
    EXPECT_EQ(At(Screen(), 100, 0), 0);

    state.statusText.clear();
    EXPECT_TRUE(ShowPicture(tree->Dos("GOOD.V13")));
    EXPECT_EQ(state.statusText, "");
    EXPECT_EQ(state.picture.maxX, 319);
    EXPECT_EQ(At(Screen(), 0, 0), 4);
}

// The panel describes a refused file, not the picture shown before it: no size, no
// colours, and the mode the screen is in.
TEST_F(ShowPictureTest, ARefusedPictureKeepsNothingOfThePictureBefore) {
    Put("GOOD.V13", testing_support::Mode13Image(4));
    PutText("JUNK.PNG", "not a picture at all");
    PutText("ODD.TXT", "text");
    pc::setErrorHandler(HandleError);
    for (const char* refused : {"JUNK.PNG", "ODD.TXT"}) {
        SCOPED_TRACE(refused);
        ASSERT_EQ(ShowPicture(tree->Dos("GOOD.V13")).how, ::Shown::Picture);
        ASSERT_EQ(state.picture.maxColour, 255);
        ASSERT_EQ(ShowPicture(tree->Dos(refused)).how, ::Shown::Refused);
        const PictureState& pic = state.picture;
        EXPECT_EQ(pic.screenMode, pc::screenMode());
        EXPECT_EQ(pic.maxX, -1);
        EXPECT_EQ(pic.maxY, -1);
        EXPECT_EQ(pic.maxColour, -1);
    }
}

// A file whose first bytes are plainly another type's is read as that type, and the
// status line says so; a file with its name's mark, or of a type that takes any bytes,
// is its name's.
TEST_F(ShowPictureTest, AFileNamedForAnotherTypeIsReadByItsContent) {
    const std::vector<modern_test::Colour> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const std::vector<uint8_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};
    std::vector<uint8_t> png = modern_test::PalettePng(4, 2, palette, indices);
    std::vector<uint8_t> gif = modern_test::Gif(4, 2, palette, indices);
    std::vector<uint8_t> v13 = testing_support::Mode13Image(4);
    Put("PNG.BMP", png);
    Put("GIF.PCX", gif);
    Put("PNG.V01", png);
    Put("V13.V01", v13);  // a screen image of another mode: its name's, as its mark is
    Put("V13.BLD", v13);  // a BLD is a mode-13 screen image beside its palette
    Put("PNG.RGB", png);  // an RGB takes any bytes
    Put("GIF.PNG", gif);
    pc::setErrorHandler(HandleError);
    const struct {
        const char* name;
        int16_t mode;  // -1: the mode that suits a small picture of four colours
        const char* status;
    } cases[] = {
        {"PNG.BMP", -1, "INFO: PNG picture named .BMP - read as PNG"},
        {"GIF.PCX", -1, "INFO: GIF picture named .PCX - read as GIF"},
        {"PNG.V01", -1, "INFO: PNG picture named .V01 - read as PNG"},
        {"GIF.PNG", -1, "INFO: GIF picture named .PNG - read as GIF"},
        {"V13.V01", 1, ""},
        {"V13.BLD", 13, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.statusText.clear();
        ShowOutcome outcome = ShowPicture(tree->Dos(c.name));
        EXPECT_FALSE(outcome.failed());
        if (c.mode >= 0) {
            EXPECT_EQ(state.picture.screenMode, c.mode);
        }
        EXPECT_GE(state.picture.maxColour, 0);
        EXPECT_EQ(state.statusText, c.status);
    }
    // An RGB is read as one, whatever bytes it begins with.
    state.statusText.clear();
    ShowPicture(tree->Dos("PNG.RGB"));
    EXPECT_EQ(state.statusText.find("PNG"), std::string::npos) << state.statusText;
}

// A name that reaches no file is not found, whatever its type's reader would make of an
// empty file, and no file is made for it.
TEST_F(ShowPictureTest, AMissingFileOfEveryTypeIsNotFound) {
    pc::setErrorHandler(HandleError);
    for (const PictureType& type : PictureTypes()) {
        for (std::string_view extension : type.extensions) {
            if (extension.empty()) continue;
            const std::string name = "GONE" + std::string(extension);
            SCOPED_TRACE(name);
            ShowOutcome outcome = ShowPicture(tree->Dos(name));
            EXPECT_EQ(outcome.how, ::Shown::Failed);
            EXPECT_EQ(outcome.errorCode, 53);
            EXPECT_EQ(state.statusText, name + ": cannot be read (file not found)");
            EXPECT_EQ(NotShownText(tree->Dos(name), outcome), state.statusText);
            EXPECT_FALSE(testing_support::HostFileExists(Host(name)));
        }
    }
}

// The outcome tells the batch what the status line tells a person: shown, shown with a
// note or a warning, refused by the reader, or ended by an error and its code.
TEST_F(ShowPictureTest, TheOutcomeSaysHowThePictureCameOut) {
    std::vector<uint8_t> pointer = SmallBmp(8, 8);
    Put16(pointer, 10, 54 + 1024 + 2);  // the pixels are said to start past where they do
    Put("GOOD.V13", testing_support::Mode13Image(4));
    Put("LARGE.BMP", SmallBmp(400, 300));
    Put("POINTER.BMP", pointer);
    Put("EMPTY.PCS", {});
    PutText("ODD.TXT", "text");
    PutText("JUNK.PNG", "not a picture at all");
    const struct {
        const char* name;
        ::Shown how;
        int16_t code;
        const char* status;
        const char* notShown;  // where the file must be named, when it was not shown
    } cases[] = {
        {"GOOD.V13", ::Shown::Picture, 0, "before", ""},
        {"LARGE.BMP", ::Shown::WithNote, 0, "INFO: Auto scale set to accommodate large picture", ""},
        {"POINTER.BMP", ::Shown::WithWarning, 0, "WARNING: Bad header - Pointer to image data incorrect", ""},
        {"EMPTY.PCS", ::Shown::Refused, 0, "ERROR: File is zero bytes long ?", "EMPTY.PCS: file is zero bytes long ?"},
        {"JUNK.PNG", ::Shown::Refused, 0, "ERROR: Not a PNG file", "JUNK.PNG: not a PNG file"},
        {"ODD.TXT", ::Shown::Refused, 0, "before", "ODD.TXT: not a picture qel reads"},
        {"GONE.V13", ::Shown::Failed, 53, "GONE.V13: cannot be read (file not found)",
         "GONE.V13: cannot be read (file not found)"},
    };
    pc::setErrorHandler(HandleError);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.statusText = "before";
        ShowOutcome outcome = ShowPicture(tree->Dos(c.name));
        EXPECT_EQ(outcome.how, c.how);
        EXPECT_EQ(outcome.errorCode, c.code);
        EXPECT_EQ(static_cast<bool>(outcome), c.how != ::Shown::Failed);
        EXPECT_EQ(state.statusText, c.status);
        // The status line is made from the outcome: a reader that said nothing leaves it.
        EXPECT_EQ(outcome.message.value_or("before"), c.status);
        if (*c.notShown != 0) {
            EXPECT_EQ(NotShownText(tree->Dos(c.name), outcome), c.notShown);
        }
    }
}

// Two PCs in one process, each with its own picture: switching between them keeps each
// one's screen, keys and open files.
TEST_F(ShowPictureTest, TwoMachinesSideBySideKeepTheirOwnScreensKeysAndFiles) {
    Put("RED.V13", testing_support::Mode13Image(4));
    Put("SMALL.BMP", SmallBmp(100, 50));
    pc::Machine& first = pc::currentMachine();
    pc::Machine second(pc::DisksOf{first});
    ASSERT_TRUE(ShowPicture(tree->Dos("RED.V13")));
    pc::pushKey({'1', 0});
    pc::FileNumber file = pc::openInput(tree->Dos("RED.V13"));
    ASSERT_EQ(file, 1);
    {
        pc::MachineScope onSecond(second);
        EXPECT_EQ(pc::screenMode(), 0) << "the second machine is just switched on";
        ASSERT_TRUE(ShowPicture(tree->Dos("SMALL.BMP")));
        pc::pushKey({'2', 0});
        EXPECT_EQ(pc::fileLength(file), 0) << "no file is open on the second machine";
        EXPECT_EQ(reader_test::raised, std::vector<int>{52});
        reader_test::raised.clear();
    }
    const int mode = pc::screenMode();
    auto expectFirst = [&] {
        EXPECT_EQ(pc::screenMode(), 13);
        EXPECT_EQ(pc::peek(pc::kVgaSegment, 0), 4);
        EXPECT_EQ(pc::peek(pc::kVgaSegment, 63999), 4);
    };
    expectFirst();
    EXPECT_EQ(pc::fileLength(file), 64007);
    pc::Frame shownBySecond;
    {
        pc::MachineScope onSecond(second);
        EXPECT_NE(pc::screenMode(), 0);
        // The small picture is centred: its corner pixel is the screen's background.
        pc::captureFrame(shownBySecond);
        EXPECT_EQ(shownBySecond.pixels[0], 0);
        EXPECT_EQ(
            shownBySecond
                .pixels[static_cast<size_t>(shownBySecond.height / 2) * shownBySecond.width + shownBySecond.width / 2],
            1);
        EXPECT_EQ(pc::inkey(), "2");
        EXPECT_EQ(pc::inkey(), "");
    }
    expectFirst();
    EXPECT_EQ(pc::screenMode(), mode);
    EXPECT_EQ(pc::inkey(), "1");
    EXPECT_EQ(pc::inkey(), "");
    pc::closeFile(file);
    EXPECT_TRUE(reader_test::raised.empty());
}

}  // namespace
