// SPDX-License-Identifier: MIT
// The save dispatcher, the names the writers give their files and the time-stamp names.
#include "saving/save_picture.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "loading/show_picture.h"
#include "platform/frontend.h"
#include "saving/conversion_fixture.h"
#include "browser/error_handler.h"
#include "state/error_handler.h"
#include "ui/directory_loader.h"

namespace {

using testing_support::HostFileExists;
using testing_support::WriteHostFile;

class SavePictureTest : public conversion_test::ConversionTest {
protected:
    // The quiet front-end's clock, local time counted like UTC.
    static void SetClock(double localSeconds) {
        auto* quiet = dynamic_cast<pc::QuietFrontend*>(&pc::frontend());
        ASSERT_NE(quiet, nullptr);
        quiet->setClock(localSeconds);
    }
};

TEST_F(SavePictureTest, TimeStampNameIsDayHourAndMinuteOfTheNearestSecond) {
    struct Case {
        double clock;
        const char* name;
    } cases[] = {
        {1797863700, "FX211435"},    // 2026-12-21 14:35:00
        {1797863730, "FX211435"},    // 14:35:30: the minute as it stands
        {1796461660, "FX050907"},    // 2026-12-05 09:07:40
        {1796461679.4, "FX050907"},  // 09:07:59.4 is 09:07:59 to the second
        {1796461679.6, "FX050908"},  // 09:07:59.6 is 09:08:00: the carry into the minute
        {1797850799.5, "FX211100"},  // 10:59:59.5, a half to the even second, into the hour
        {1797850798.5, "FX211059"},  // 10:59:58.5 stays on the even 58
        {1798761570, "FX312359"},    // 2026-12-31 23:59:30
        {1798761599.7, "FX010000"},  // 23:59:59.7 is midnight: the 1st of the next month
        {1797897599.7, "FX220000"},  // 2026-12-21 23:59:59.7: the next day
        {1777593599.7, "FX010000"},  // 2026-04-30 23:59:59.7: April has 30 days
        {1803859199.7, "FX010000"},  // 2027-02-28 23:59:59.7: no leap year
        {1835395199.7, "FX290000"},  // 2028-02-28 23:59:59.7: a leap year
    };
    for (const Case& c : cases) {
        SetClock(c.clock);
        EXPECT_EQ(TimeStampName("FX"), c.name) << std::fixed << c.clock;
    }
}

TEST_F(SavePictureTest, AnEffectPictureIsNamedInTheSourcesDirectory) {
    tree.AddDirectory("PIC.DIR");
    SetClock(1796461620);  // the 5th at 09:07
    ShowBlank(13);
    std::string name = DirectoryPart("D:\\PIC.DIR\\CAT.PCX") + TimeStampName("FX");
    SavePicture(name, OutputType::V01);
    EXPECT_EQ(name, "D:\\PIC.DIR\\FX050907.V01");
    EXPECT_TRUE(HostFileExists(Host("PIC.DIR/FX050907.V01")));
}

TEST_F(SavePictureTest, EachScreenImageTypeGoesToItsModeAndIsReported) {
    struct Case {
        int16_t type;
        const char* file;
        int16_t mode;
    } cases[] = {{OutputType::V13, "CAT.V13", 13},
                 {OutputType::V11, "CAT.V11", 11},
                 {OutputType::V02, "CAT.V02", 2},
                 {OutputType::V01, "CAT.V01", 1}};
    tree.AddDirectory("PICS");
    for (const Case& c : cases) {
        ShowBlank(12);
        std::string name = "D:\\PICS\\CAT.PCX";
        SavePicture(name, c.type);
        EXPECT_EQ(name, std::string("D:\\PICS\\") + c.file);
        EXPECT_EQ(state.statusText, "Last file was saved as " + name);
        EXPECT_EQ(state.picture.screenMode, c.mode);
        EXPECT_TRUE(HostFileExists(Host(std::string("PICS/") + c.file))) << c.file;
    }
}

// The browser asks about the name OutputFileName gives before anything is written: it
// must be the name the writer then uses.
TEST_F(SavePictureTest, OutputFileNameIsTheNameEachWriterWrites) {
    tree.AddDirectory("PICS");
    for (int16_t type = OutputType::Bmp; type <= OutputType::V01; ++type) {
        SCOPED_TRACE(type);
        ShowBlank(13);
        std::string name = "D:\\PICS\\CAT.PCX";
        std::string predicted = OutputFileName(name, type);
        SavePicture(name, type);
        EXPECT_EQ(predicted, name);
        EXPECT_TRUE(HostFileExists(Host("PICS/" + name.substr(8))));
    }
}

// The PNG export is the batch's: SavePicture has no writer for it, as for a number that
// is no type at all.
TEST_F(SavePictureTest, ATypeWithoutAWriterIsAnIllegalFunctionCall) {
    tree.AddDirectory("PICS");
    for (int16_t type : {int16_t{0}, OutputType::Png, int16_t{8}}) {
        SCOPED_TRACE(type);
        ShowBlank(13);
        std::string name = "D:\\PICS\\CAT.PCX";
        SaveOutcome outcome = SavePicture(name, type);
        EXPECT_EQ(outcome.how, Saved::Failed);
        EXPECT_EQ(takeErrors(), std::vector<int>{5});
        EXPECT_EQ(name, "D:\\PICS\\CAT.PCX");
        EXPECT_TRUE(std::filesystem::is_empty(Host("PICS")));
    }
}

TEST_F(SavePictureTest, AFileThatCouldNotBeWrittenIsNotReportedAsSaved) {
    pc::setErrorHandler(HandleError);
    state.lastError = 53;  // an earlier error, kept when a save goes well
    ShowBlank(13);
    std::string name = "D:\\CAT.V13";
    SavePicture(name, OutputType::V13);
    EXPECT_EQ(state.statusText, "Last file was saved as D:\\CAT.V13");
    EXPECT_EQ(state.lastError, 53);

    chmod(Host("CAT.V13").c_str(), 0444);
    pc::pushKey({'x', 0});  // for the yellow box
    SavePicture(name, OutputType::V13);
    EXPECT_EQ(state.statusText, "Could not save D:\\CAT.V13");
    EXPECT_EQ(state.lastError, 75);
}

// The outcome tells the batch what the status line tells a person: written, refused for
// a picture without pixels, or failed with the code that stopped the writer.
TEST_F(SavePictureTest, TheOutcomeSaysWhetherTheFileWasWritten) {
    pc::setErrorHandler(HandleError);
    ShowBlank(13);
    std::string name = "D:\\CAT.V13";
    SaveOutcome saved = SavePicture(name, OutputType::V13);
    EXPECT_EQ(saved.how, Saved::File);
    EXPECT_EQ(saved.errorCode, 0);

    chmod(Host("CAT.V13").c_str(), 0444);
    pc::pushKey({'x', 0});  // for the yellow box
    saved = SavePicture(name, OutputType::V13);
    EXPECT_EQ(saved.how, Saved::Failed);
    EXPECT_EQ(saved.errorCode, 75);

    state.picture.maxY = static_cast<int16_t>(state.picture.minY - 1);
    std::string empty = "D:\\EMPTY.V13";
    saved = SavePicture(empty, OutputType::Rgb);
    EXPECT_EQ(saved.how, Saved::Refused);
    EXPECT_EQ(state.statusText, "ERROR: The picture holds no pixels - nothing saved");
    EXPECT_FALSE(HostFileExists(Host("EMPTY.RGB")));
}

// A BMP header of w x h pixels at 8 bits, with its palette and no pixel data.
std::string EmptyBmp(int w, int h) {
    std::string file(54 + 1024, '\0');
    auto put32 = [&](size_t at, int v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    file[0] = 'B', file[1] = 'M';
    put32(2, static_cast<int>(file.size()));
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    file[26] = 1;
    file[28] = 8;
    return file;
}

TEST_F(SavePictureTest, APictureWithoutPixelsIsNotSavedAndTheReasonStays) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* status;
    } cases[] = {
        {"EMPTY.PCX", "", "ERROR: File is zero bytes long ?"},
        {"EMPTY.PCS", "", "ERROR: File is zero bytes long ?"},
        {"NONE.BMP", EmptyBmp(0, 0), "ERROR: Picture size 0 X 0 holds no pixels"},
        {"FLAT.BMP", EmptyBmp(7, 0), "ERROR: Picture size 7 X 0 holds no pixels"},
        {"THIN.BMP", EmptyBmp(0, 3), "ERROR: Picture size 0 X 3 holds no pixels"},
    };
    const char* outputs[] = {"", ".BMP", ".RGB", ".V13", ".V11", ".V02", ".V01"};
    for (const Case& c : cases) {
        tree.AddFile(std::string("PICS/") + c.file, c.bytes);
        const std::string stem = std::string(c.file).substr(0, std::string(c.file).find('.'));
        for (int16_t type = OutputType::Bmp; type <= OutputType::V01; ++type) {
            SCOPED_TRACE(std::string(c.file) + " as " + outputs[type]);
            state.statusText = "Last file was saved as D:\\OLD.BMP";  // an earlier save's
            std::string name = tree.Dos(std::string("PICS/") + c.file);
            ShowOutcome shown = ShowPicture(name);
            SavePicture(name, type, shown);
            EXPECT_TRUE(takeErrors().empty());
            EXPECT_EQ(state.statusText, c.status);
            if (std::string(c.file).find(outputs[type]) == std::string::npos) {
                EXPECT_FALSE(HostFileExists(Host("PICS/" + stem + outputs[type])));
            }
        }
        EXPECT_EQ(testing_support::ReadHostFile(Host(std::string("PICS/") + c.file)), c.bytes);
    }
}

TEST_F(SavePictureTest, AnEmptyRectangleWithoutAReasonSaysWhyNothingWasSaved) {
    ShowBlank(13);
    PictureState& pic = state.picture;
    pic.minY = 100;
    pic.maxY = 99;  // a BMP of negative height draws no row
    state.statusText = "Last file was saved as D:\\OLD.BMP";
    std::string name = tree.Dos("TOPDOWN.BMP");
    SavePicture(name, OutputType::Rgb);
    EXPECT_EQ(state.statusText, "ERROR: The picture holds no pixels - nothing saved");
    EXPECT_EQ(name, tree.Dos("TOPDOWN.RGB"));  // the name of the file that was not written
    EXPECT_FALSE(HostFileExists(Host("TOPDOWN.RGB")));
}

}  // namespace
