// SPDX-License-Identifier: MIT
#include "loading/cut_reader.h"

#include <gtest/gtest.h>

#include "loading/pic_cut_files.h"
#include "loading/reader_fixture.h"

namespace {

using namespace pic_cut_files;
using reader_test::ReaderTest;

// Colours change every 5 pixels and x % 7 == 0 bumps single pixels, so a row holds both repeats
// and lone bytes for the encoder. The sum passes 255 in the sizes used here, so each index below
// `colours` occurs and the highest one is colours - 1.
std::vector<uint8_t> Pattern(int width, int height, int colours) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint8_t((x / 5 + 3 * y + (x % 7 == 0)) % colours);
    return pixels;
}

// 120 entries: the record boundary falls after the 78th.
std::vector<HaloColour> Ramp(int top) {
    // Red climbs from 0 to top while green falls. Blue need not reach top: for 1000 its highest
    // value is 119 * 7 = 833, so the palette's largest values must be given apart from the
    // colours.
    std::vector<HaloColour> colours;
    for (int i = 0; i < 120; ++i) colours.push_back({i * top / 119, top - i * top / 119, (i * 7) % (top + 1)});
    return colours;
}

class CutReader : public ReaderTest {
protected:
    // The expected DAC colour, scaled to 8 bits and then cut to 6, truncating both times: 500 of
    // 1000 gives 127, then 31. `top` must not be 0.
    static pc::Rgb6 Six(const HaloColour& c, int top) {
        auto s = [top](int v) { return uint8_t(v * 255 / top / 4); };
        return {s(c.red), s(c.green), s(c.blue)};
    }
};

TEST_F(CutReader, RowsOfRunsAndBytesGiveThePixels) {
    const std::vector<uint8_t> pixels = Pattern(320, 200, 200);
    IndexedPicture decoded;
    ASSERT_EQ(DecodeCut(CutFile(320, 200, pixels), decoded), CutDecodeResult::Complete);
    EXPECT_EQ(decoded.pixels, pixels);
    // Runs longer than the row is wide are cut at its end.
    std::vector<uint8_t> wide = {4, 0, 2, 0, 0, 0, 3, 0, 0x86, 9, 0, 4, 0, 2, 1, 2, 0};
    // A 4 x 2 picture. The first row's 3 bytes ask for six 9s (0x86) and four fit; the second
    // gives 1 and 2 and then ends, so its last two pixels stay 0.
    ASSERT_EQ(DecodeCut(wide, decoded), CutDecodeResult::Complete);
    EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{9, 9, 9, 9, 1, 2, 0, 0}));
}

TEST_F(CutReader, ThePaletteBesideItScaledFromItsLargestValues) {
    const std::vector<uint8_t> pixels = Pattern(320, 200, 120);
    // 1000 does not fit in a byte, so this pass needs both bytes of each palette value.
    for (int top : {63, 255, 1000}) {
        SCOPED_TRACE(top);
        Put("RAMP.CUT", CutFile(320, 200, pixels));
        Put("RAMP.PAL", HaloPalette(Ramp(top), top, top, top));
        View("RAMP.CUT");
        EXPECT_EQ(state.statusText, "");
        ASSERT_EQ(state.picture.screenMode, 13);
        pc::Frame frame = Screen();
        const std::vector<HaloColour> ramp = Ramp(top);
        // Entries 77 and 78 lie on either side of the 512-byte boundary: 40 header bytes and 78
        // entries of 6 make 508, and another would not fit.
        for (int i : {0, 1, 77, 78, 79, 119}) EXPECT_EQ(frame.palette[i], Six(ramp[i], top)) << i;
        EXPECT_EQ(At(frame, 17, 3), pixels[3 * 320 + 17]);
    }
}

TEST_F(CutReader, WithoutAPaletteItTakesTheDefaultOfTheModeItsIndicesPick) {
    // Entry 1 is the same in modes 12 and 13, so only the mode check tells those two apart.
    const struct {
        int colours;
        int16_t mode;
        pc::Rgb6 colourOne;
    } cases[] = {{2, 11, {63, 63, 63}}, {16, 12, {0, 0, 42}}, {256, 13, {0, 0, 42}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        Put("PLAIN.CUT", CutFile(300, 180, Pattern(300, 180, c.colours)));
        View("PLAIN.CUT");
        EXPECT_EQ(state.picture.screenMode, c.mode);
        EXPECT_EQ(Screen().palette[1], c.colourOne);
    }
}

TEST_F(CutReader, TheNamedPaletteGoesBeforeTheOneBeside) {
    Put("TWO.CUT", CutFile(320, 200, Pattern(320, 200, 4)));
    Put("TWO.PAL", HaloPalette({{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}}));
    Put("NAMED.PAL", HaloPalette({{0, 0, 0}, {10, 20, 30}}));
    state.paletteFile = tree->Dos("NAMED.PAL");
    View("TWO.CUT");
    pc::Frame frame = Screen();
    EXPECT_EQ(frame.palette[1], (pc::Rgb6{10, 20, 30}));
    // Entries it does not reach keep the mode's.
    EXPECT_EQ(frame.palette[2], (pc::Rgb6{0, 42, 0}));
}

TEST_F(CutReader, ADamagedPaletteIsNamedAndThePictureNotShown) {
    std::vector<uint8_t> good = HaloPalette({{0, 0, 0}, {63, 63, 63}});
    // Changes one byte in a copy, so each case has a single fault. Byte 46 is the second entry's
    // red, 64 against a largest value of 63; byte 13 is a high byte, so 1 there adds 256.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> file = good;
        file[at] = value;
        return file;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> palette;
        std::string reason;
    } cases[] = {
        {"no AH", with(0, 'B'), "a value out of range"},
        {"a value above its largest", with(46, 64), "a value out of range"},
        {"a largest value of 0", with(14, 0), "a value out of range"},
        {"more than 256 entries", with(13, 1), "a value out of range"},
        {"cut in the entries", std::vector<uint8_t>(good.begin(), good.begin() + 45), "cut short"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20), "cut short"},
    };
    Put("SHOT.CUT", CutFile(320, 200, Pattern(320, 200, 2)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put("SHOT.PAL", c.palette);
        ShowOutcome shown = ShowPicture(tree->Dos("SHOT.CUT"));
        EXPECT_TRUE(shown.failed());
        EXPECT_EQ(state.statusText, "SHOT.CUT: its palette SHOT.PAL is damaged (" + c.reason + ")");
        EXPECT_EQ(state.picture.maxX, -1);
    }
    // The last SHOT.PAL still lies beside the picture, yet the message must name GONE.PAL: a
    // missing named palette does not fall back to it.
    state.paletteFile = tree->Dos("GONE.PAL");
    ShowPicture(tree->Dos("SHOT.CUT"));
    EXPECT_EQ(state.statusText, "SHOT.CUT: its palette GONE.PAL is damaged (file not found)");
}

TEST_F(CutReader, AFileCutShortShowsItsRowsAndABadHeaderIsRefused) {
    std::vector<uint8_t> file = CutFile(320, 200, Pattern(320, 200, 16));
    file.resize(file.size() / 3);
    Put("CUT.CUT", file);
    View("CUT.CUT");
    EXPECT_EQ(state.statusText, "WARNING: File ends early - picture incomplete");
    // Row 0 alone runs through all 16 colours, so the rows that are left still pick mode 12.
    EXPECT_EQ(state.picture.screenMode, 12);

    const struct {
        std::vector<uint8_t> file;
        std::string status;
    } refused[] = {
        {{1, 0, 1}, "CUT ERROR: Bad header - file ends in the header"},
        {{0, 0, 5, 0, 0, 0}, "CUT ERROR: Bad header - picture is empty"},
        {{0xFF, 0xFF, 5, 0, 0, 0}, "ERROR: Picture size 65535 X 5 is beyond 16777216 pixels"},
    };
    for (const auto& r : refused) {
        Put("BAD.CUT", r.file);
        View("BAD.CUT");
        EXPECT_EQ(state.statusText, r.status);
        // CUT.CUT was shown before these, so -1 also proves that a refused file leaves no earlier
        // picture in the state.
        EXPECT_EQ(state.picture.maxX, -1);
    }
}

}  // namespace
