// SPDX-License-Identifier: MIT
#include "loading/tga_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "loading/reader_fixture.h"
#include "state/state.h"

namespace {

using reader_test::raised;
using reader_test::ReaderTest;
using reader_test::Told;

// A file's fields: the picture's, then what a case adds (a colour map, an ID, the
// version-2 footer).
struct Tga {
    // The cases use these bits of descriptor: 0x20 puts the top row first, 0x10 runs each row
    // right to left, 0x40 marks interleaved rows, and the low four bits count the alpha bits, as
    // in 0x28 for eight.
    int imageType, bits, descriptor, width, height;
    std::vector<uint8_t> data;  // the pixel data as stored
    // A map's entries are numbered from mapFirst: with mapFirst 2 and mapLength 2, they answer to
    // the pixel values 2 and 3.
    int mapType = 0, mapFirst = 0, mapLength = 0, mapBits = 0;
    std::vector<uint8_t> map;  // the colour map as stored
    std::string id;
    int attributes = -1;  // the extension area's attributes type; -1: no version-2 footer

    // Left implicit so that a braced list such as {2, 24, 0x20, 2, 2, rgbw} turns into a Tga in a
    // case table or as the argument of Make. The pixels are not measured against the size and
    // depth, which lets a case describe a file that ends early.
    Tga(int type, int pixelBits, int desc, int w, int h, std::vector<uint8_t> pixels)
        : imageType(type), bits(pixelBits), descriptor(desc), width(w), height(h), data(std::move(pixels)) {}
    // Changes a copy and returns it, so calls can be chained on a temporary and the picture they
    // start from stays as it was. The length is written to the header as given, whatever the
    // number of bytes in entries.
    Tga Map(int first, int length, int entryBits, std::vector<uint8_t> entries) const {
        Tga t = *this;
        t.mapType = 1, t.mapFirst = first, t.mapLength = length, t.mapBits = entryBits, t.map = std::move(entries);
        return t;
    }
    Tga Id(std::string text) const {
        Tga t = *this;
        t.id = std::move(text);
        return t;
    }
    // Any type from 0 up makes Make append the extension area and the footer; type 0 is therefore
    // different from not calling this at all.
    Tga Attributes(int type) const {
        Tga t = *this;
        t.attributes = type;
        return t;
    }
};

// Appends the low bytes of v, lowest first, and drops the rest: Le(b, 495, 2) adds 0xEF and then
// 0x01.
void Le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Lays the file out in the order a TGA reader walks it: the 18-byte header, the ID, the colour
// map, the pixels and, if asked for, the extension area and footer. Nothing is checked, so
// contradictory or short files can be built as easily as good ones.
std::vector<uint8_t> Make(const Tga& t) {
    std::vector<uint8_t> b;
    Le(b, static_cast<uint32_t>(t.id.size()), 1), Le(b, t.mapType, 1), Le(b, t.imageType, 1);
    // The two zeros after the map's fields are the picture's x and y origin. They must be written
    // even though no case uses them, or the width and height would land at the wrong offsets.
    Le(b, t.mapFirst, 2), Le(b, t.mapLength, 2), Le(b, t.mapBits, 1), Le(b, 0, 2), Le(b, 0, 2);
    Le(b, t.width, 2), Le(b, t.height, 2), Le(b, t.bits, 1), Le(b, t.descriptor, 1);
    b.insert(b.end(), t.id.begin(), t.id.end());
    b.insert(b.end(), t.map.begin(), t.map.end());
    b.insert(b.end(), t.data.begin(), t.data.end());
    if (t.attributes >= 0) {
        // Taken before the area is appended, so this size is the file offset at which the area
        // will start; the footer refers to it.
        auto extension = static_cast<uint32_t>(b.size());
        std::vector<uint8_t> area(495, 0);
        // The area begins with its own length, low byte first (495 is 0x01EF), and its last byte,
        // at 494, holds the attributes type. All the other fields stay zero.
        area[0] = 495 & 0xFF, area[1] = 495 >> 8, area[494] = static_cast<uint8_t>(t.attributes);
        b.insert(b.end(), area.begin(), area.end());
        // The footer is 26 bytes: the extension area's offset, the developer directory's offset (0
        // for none), then the 17 characters of the signature and a zero byte. It has to be the
        // very end of the file, because a reader finds it by counting back from there.
        Le(b, extension, 4), Le(b, 0, 4);
        for (char c : std::string("TRUEVISION-XFILE.")) b.push_back(static_cast<uint8_t>(c));
        b.push_back(0);
    }
    return b;
}

// The decoded picture as 0xAARRGGBB, top row first.
std::vector<uint32_t> Colours(const TgaDecoded& d) {
    std::vector<uint32_t> out;
    // The width is widened first so that the product is computed as size_t.
    for (size_t i = 0; i < size_t(d.width) * d.height; ++i) {
        if (d.indexed) {
            uint8_t p = d.pixels[i];
            // An index past the palette's end gives a value-initialised colour instead of a read
            // outside the vector. The case with index 9 expects black for it.
            Rgb8 c = p < d.palette.size() ? d.palette[p] : Rgb8{};
            // Indexed pictures are given full alpha here, as their palette has none. A map entry
            // of blue at alpha 128 must therefore already be composed over black in the palette:
            // 0xFF000080.
            out.push_back(0xFF000000u | (uint32_t(c.red) << 16) | (c.green << 8) | c.blue);
        } else {
            // Pictures that are not indexed hold four bytes a pixel in the order red, green, blue,
            // alpha; the shifts move alpha to the top.
            const uint8_t* q = &d.pixels[4 * i];
            out.push_back((uint32_t(q[3]) << 24) | (uint32_t(q[0]) << 16) | (q[1] << 8) | q[2]);
        }
    }
    return out;
}

// All five are opaque, so a case that expects one of them also expects alpha 255.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;

// 24-bit pixels as stored (blue, green, red).
std::vector<uint8_t> Bgr(std::initializer_list<uint32_t> colours) {
    std::vector<uint8_t> b;
    // The lowest byte of 0xAARRGGBB is blue, so R is stored as 0, 0, 255. The alpha byte is
    // dropped.
    for (uint32_t c : colours) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    return b;
}

// Each picture is built by Make, decoded from memory and compared through Colours, so palette and
// direct-colour results can share one form of expected value. With descriptor 0x00 the stored rows
// R G / B W come out as B W / R G; with 0x10 each row is reversed as well, giving W B / G R.
TEST(TgaDecoder, EachVariantGivesItsColoursTopRowFirst) {
    // Stored rows: R G / B W, in the order the origin bits say.
    const std::vector<uint8_t> rgbw = Bgr({R, G, B, W});
    // Besides the colours, a case fixes whether the decoder keeps a palette. The 16-bit indices do
    // not: their map starts at 256, and the stored values 257 and 256 come out as the direct
    // colours R and G. In the case of 5 to 8 bits, 0x4210 holds level 16 in each channel, which
    // widens to 132, or 0x84.
    struct Case {
        const char* what;
        Tga tga;
        std::vector<uint32_t> want;
        bool indexed = false;
    } cases[] = {
        {"24 bits, bottom row first", {2, 24, 0x00, 2, 2, rgbw}, {B, W, R, G}},
        {"24 bits, top row first", {2, 24, 0x20, 2, 2, rgbw}, {R, G, B, W}},
        {"24 bits, right to left", {2, 24, 0x10, 2, 2, rgbw}, {W, B, G, R}},
        {"24 bits, top row first, right to left", {2, 24, 0x30, 2, 2, rgbw}, {G, R, W, B}},
        {"the ID field is passed over", Tga{2, 24, 0x20, 2, 1, Bgr({R, G})}.Id("HELLO"), {R, G}},
        {"a colour map of a true-colour picture is passed over",
         Tga{2, 24, 0x20, 2, 1, Bgr({R, G})}.Map(0, 2, 24, Bgr({W, W})),
         {R, G}},
        {"32 bits, alpha kept", {2, 32, 0x28, 2, 1, {0, 0, 255, 128, 255, 0, 0, 255}}, {0x80FF0000, B}},
        {"32 bits, alpha all clear and no alpha bits: opaque",
         {2, 32, 0x20, 2, 1, {0, 0, 255, 0, 255, 0, 0, 0}},
         {R, B}},
        {"32 bits, the extension area says no alpha",
         Tga{2, 32, 0x28, 2, 1, {0, 0, 255, 0, 255, 0, 0, 9}}.Attributes(0),
         {R, B}},
        {"32 bits, premultiplied: the colours as they are",
         Tga{2, 32, 0x28, 2, 1, {0, 0, 128, 128, 255, 0, 0, 255}}.Attributes(4),
         {0xFF800000, B}},
        {"32 bits, the extension area says useful alpha",
         Tga{2, 32, 0x28, 1, 1, {0, 0, 255, 64}}.Attributes(3),
         {0x40FF0000}},
        // 0x7C00 red, 0x03E0 green, 0x001F blue, bit 15 the attribute.
        {"15 bits", {2, 15, 0x20, 3, 1, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x80}}, {R, G, B}},
        {"16 bits, no alpha bits: bit 15 unused", {2, 16, 0x20, 2, 1, {0x00, 0x7C, 0x1F, 0x80}}, {R, B}},
        {"16 bits, one alpha bit", {2, 16, 0x21, 2, 1, {0x00, 0x7C, 0x1F, 0x80}}, {0x00FF0000, B}},
        {"16 bits, 5 to 8 bits", {2, 16, 0x20, 1, 1, {0x10, 0x42}}, {0xFF848484}},
        {"grey", {3, 8, 0x20, 3, 1, {0, 128, 255}}, {K, 0xFF808080, W}},
        {"grey and alpha", {3, 16, 0x28, 2, 1, {255, 255, 200, 0}}, {W, 0x00C8C8C8}},
        // Indices 2 and 3 name the map's entries; 0 and 1 lie before it, 9 beyond it.
        {"colour-mapped, the map at an offset",
         Tga{1, 8, 0x20, 4, 1, {2, 3, 0, 9}}.Map(2, 2, 24, Bgr({R, G})),
         {R, G, K, K},
         true},
        {"colour map of 15 bits", Tga{1, 8, 0x20, 2, 1, {0, 1}}.Map(0, 2, 15, {0x00, 0x7C, 0x1F, 0x00}), {R, B}, true},
        {"colour map of 16 bits", Tga{1, 8, 0x20, 2, 1, {1, 0}}.Map(0, 2, 16, {0x00, 0x7C, 0xE0, 0x83}), {G, R}, true},
        {"colour map of 8-bit greys", Tga{1, 8, 0x20, 2, 1, {1, 0}}.Map(0, 2, 8, {0, 255}), {W, K}, true},
        {"colour map of 32 bits, alpha over black",
         Tga{1, 8, 0x28, 2, 1, {0, 1}}.Map(0, 2, 32, {0, 0, 255, 255, 255, 0, 0, 128}),
         {R, 0xFF000080},
         true},
        {"16-bit indices", Tga{1, 16, 0x20, 2, 1, {1, 1, 0, 1}}.Map(256, 2, 24, Bgr({G, R})), {R, G}},
        // A run of 3 red crossing into the second row, then 3 raw pixels.
        {"run-length true colour, a run across rows",
         {10, 24, 0x20, 3, 2,
          [] {
              // A packet's high bit marks a run and its low seven bits hold the count less one:
              // 0x82 is a run of three, followed by a single value.
              std::vector<uint8_t> d = {0x82};
              for (uint8_t v : Bgr({R})) d.push_back(v);
              // With the high bit clear the packet is raw: 0x02 announces three pixels, each with
              // its own value.
              d.push_back(0x02);
              for (uint8_t v : Bgr({G, B, W})) d.push_back(v);
              return d;
          }()},
         {R, R, R, G, B, W}},
        {"run-length grey, a run past the last pixel ends there",
         {11, 8, 0x20, 2, 2, {0x81, 0, 0x85, 255, 0x00, 7}},
         {K, K, W, W}},
        {"run-length colour-mapped", Tga{9, 8, 0x20, 3, 1, {0x82, 1}}.Map(0, 2, 24, Bgr({R, B})), {B, B, B}, true},
    };
    // In the grey case whose run is too long, 0x81 gives two blacks and 0x85 six whites, of which
    // only two fit into 2 x 2 pixels. The raw pixel of value 7 after them must not show, and the
    // outcome is still Whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = Make(c.tga);
        TgaDecoded d = DecodeTga(file);
        EXPECT_EQ(d.outcome, TgaOutcome::Whole);
        EXPECT_EQ(d.indexed, c.indexed);
        EXPECT_EQ(Colours(d), c.want);
    }
}

TEST(TgaDecoder, ACutFileKeepsThePixelsItHolds) {
    // Bottom row first: the rows held are the bottom ones; the rest black.
    Tga t{2, 24, 0x00, 2, 3, Bgr({R, G, B, W, G, G})};
    // Of 18 bytes, 10 are left: six for R G, three for B and a single byte of W. A pixel that is
    // not complete is not used, so W's place is expected to be black.
    t.data.resize(10);  // the bottom row and a third of the next
    TgaDecoded d = DecodeTga(Make(t));
    EXPECT_EQ(d.outcome, TgaOutcome::Incomplete);
    // The missing pixels are opaque black, not transparent, and the rows are already turned over:
    // the top row, stored last, is the one wholly missing.
    EXPECT_EQ(Colours(d), (std::vector<uint32_t>{K, K, B, K, R, G}));
    // A run-length file cut inside a run's value.
    Tga rle{10, 24, 0x20, 2, 1, {0x81, 0, 0}};
    // 0x81 promises a run of two with a three-byte value, but only two bytes follow. Only the
    // outcome is tested.
    EXPECT_EQ(DecodeTga(Make(rle)).outcome, TgaOutcome::Incomplete);
}

// The tests on this fixture go through ReadTgaPicture and look at the shared state it leads to,
// while the TgaDecoder tests call DecodeTga on bytes and need no fixture.
class TgaReader : public ReaderTest {};

// The whole message is compared, including its start: "TGA ERROR:" for a kind of TGA that is not
// supported, "ERROR:" for a file that is bad, not a TGA, without a picture or beyond the size
// limit, and "WARNING:" for a picture that is cut short but still shown.
TEST_F(TgaReader, WhatCannotBeShownIsSaidByName) {
    // The cases hold finished bytes and not a Tga, because some files are altered after Make or
    // written out by hand, such as the ten-byte header.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        std::string status;
    } cases[] = {
        {"a 12-bit colour map", Make(Tga{1, 8, 0, 2, 1, {0, 0}}.Map(0, 2, 12, {0, 0, 0})),
         "TGA ERROR: 12-bit colour maps not supported"},
        {"4-bit indices", Make(Tga{1, 4, 0, 2, 1, {0}}.Map(0, 2, 24, Bgr({R, G}))),
         "TGA ERROR: 4-bit colour-mapped pixels not supported"},
        {"8-bit true colour", Make({2, 8, 0, 2, 1, {0, 0}}), "TGA ERROR: 8-bit true-colour pixels not supported"},
        {"1-bit grey", Make({3, 1, 0, 8, 1, {0}}), "TGA ERROR: 1-bit grey pixels not supported"},
        {"Huffman", Make({32, 8, 0, 2, 1, {0, 0}}), "TGA ERROR: Huffman compression not supported"},
        {"interleaved", Make({2, 24, 0x40, 2, 1, Bgr({R, G})}), "TGA ERROR: Interleaved rows not supported"},
        {"colour-mapped without a map", Make({1, 8, 0, 2, 1, {0, 0}}),
         "ERROR: Bad TGA file - colour-mapped without a colour map"},
        {"no picture in it", Make({0, 0, 0, 0, 0, {}}), "ERROR: Bad TGA file - no picture in it"},
        {"image type 7", Make({7, 24, 0, 2, 1, Bgr({R, G})}), "ERROR: Not a TGA file"},
        {"colour map type 5",
         [] {
             std::vector<uint8_t> f = Make({2, 24, 0, 2, 1, Bgr({R, G})});
             // Byte 1 of the header is the colour map type, which Map would set to 1.
             f[1] = 5;
             return f;
         }(),
         "ERROR: Not a TGA file"},
        {"cut in the header", std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
         "ERROR: File ends early - no picture in it"},
        {"a side of 0", Make({2, 24, 0, 0, 5, {}}), "ERROR: Picture size 0 X 5 is beyond 16777216 pixels"},
        {"too many pixels", Make({2, 24, 0, 65535, 65535, {}}),
         "ERROR: Picture size 65535 X 65535 is beyond 16777216 pixels"},
        {"cut in the pixels", Make({2, 24, 0, 2, 2, Bgr({R, G})}), "WARNING: File ends early - picture incomplete"},
    };
    // The limit of 16777216 pixels is 4096 x 4096. The case of 65535 x 65535 comes to 4294836225,
    // more than a signed 32-bit product can hold, so the limit has to be tested without
    // overflowing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message left by the case before could pass for this one's.
        ResetState();
        Told(ReadTgaPicture(Put("BAD.TGA", c.file)));
        EXPECT_EQ(state.statusText, c.status);
        // A bad file is reported by the status text alone; no error may be raised for it.
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(TgaReader, ColoursChooseTheModeAndAlphaIsComposedOverBlack) {
    // Black and white grey: two colours, mode 11, though the grey levels are 0 and 255.
    Told(ReadTgaPicture(Put("MONO.TGA", Make({3, 8, 0x20, 4, 2, {0, 255, 255, 0, 255, 0, 0, 255}}))));
    // What counts is the number of different colours in the picture, here two, and not the 256
    // levels that its depth allows.
    EXPECT_EQ(state.picture.screenMode, 11);
    EXPECT_EQ(state.statusText, "");
    // Red at half alpha and opaque blue.
    Told(ReadTgaPicture(Put("ALPHA.TGA", Make({2, 32, 0x28, 2, 1, {0, 0, 255, 128, 255, 0, 0, 255}}))));
    EXPECT_EQ(state.picture.screenMode, 11);
    // maxY is counted upwards from the bottom of the 480 rows, so it is subtracted from 479 to get
    // the screen row of the picture's top.
    int x = state.picture.minX, y = 479 - state.picture.maxY;
    pc::Rgb6 left = Shown(x, y), right = Shown(x + 1, y);
    // Red 255 at alpha 128 over black is 128, which is 32 on the palette's scale of 0 to 63.
    EXPECT_EQ((std::vector<int>{left.red, left.green, left.blue}), (std::vector<int>{32, 0, 0}));
    EXPECT_EQ((std::vector<int>{right.red, right.green, right.blue}), (std::vector<int>{0, 0, 63}));
    // A colour map of 16 entries at 320 x 200: mode 12, the picture's own palette.
    std::vector<uint8_t> indices(320 * 200);
    // The indices run through 0 to 15 again and again, so every entry of the map is in use and the
    // picture really has 16 colours.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i % 16);
    std::vector<uint8_t> map;
    // Each entry is stored blue, green, red and differs from the others: entry 15 is blue 240,
    // green 120, red 60.
    for (int i = 0; i < 16; ++i) map.insert(map.end(), {uint8_t(i * 16), uint8_t(i * 8), uint8_t(i * 4)});
    Told(ReadTgaPicture(Put("MAP.TGA", Make(Tga{1, 8, 0x20, 320, 200, indices}.Map(0, 16, 24, map)))));
    EXPECT_EQ(state.picture.screenMode, 12);
}

// Debian's gdk-pixbuf tests ship Targa files: pictures of every depth and origin with
// reference PNGs, and hostile ones (no colour map, runs past the end, huge sizes, a
// header alone). Skipped without the package.
constexpr const char* kGdkPictures = "/usr/libexec/installed-tests/gdk-pixbuf/test-images";

// Gives the full paths of the names that end in ".tga", in lower case only. An empty result is
// what the tests below take as a sign to skip.
std::vector<std::string> GdkTargaFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const std::string& name : testing_support::HostFolderNames(folder)) {
        // The length is tested first because substr would throw on a name shorter than four
        // characters.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".tga") files.push_back(folder + "/" + name);
    }
    return files;
}

TEST(TgaDecoder, GdkPixbufsReferencePicturesAreMatchedOverBlack) {
    const std::string folder = std::string(kGdkPictures) + "/reftests/tga";
    std::vector<std::string> files = GdkTargaFiles(folder);
    // Both the pictures and a Python with Pillow are needed, since the references are PNGs that
    // Pillow turns into raw bytes.
    if (files.empty() || std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "needs gdk-pixbuf-tests and Pillow";
    testing_support::TempDir dir;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The reference's colours over black, as 0xRRGGBB bytes: R, G, B.
        std::string reference = file + ".ref.png";
        // A picture without a reference beside it has nothing to be compared with and is passed
        // over.
        if (!testing_support::HostFileExists(reference)) continue;
        // The script composes each channel over black as (value * alpha + 127) // 255 and writes
        // three bytes a pixel. The step is asserted because ref.rgb is reused: after a failed run
        // the loop would compare against the previous picture's bytes.
        ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                               "im = Image.open(sys.argv[1]).convert('RGBA'); "
                               "open(sys.argv[2], 'wb').write(bytes((p[k] * p[3] + 127) // 255 "
                               "for p in im.getdata() for k in range(3)))\" '" +
                               reference + "' '" + (dir / "ref.rgb") + "'")
                                  .c_str()),
                  0);
        std::string want = testing_support::ReadHostFile(dir / "ref.rgb");
        std::string bytes = testing_support::ReadHostFile(file);
        TgaDecoded d = DecodeTga(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_EQ(d.outcome, TgaOutcome::Whole);
        // Three bytes a pixel are needed for the indexing below to stay inside want, so a
        // difference in size ends the test.
        ASSERT_EQ(want.size(), size_t(d.width) * d.height * 3);
        int differ = 0;
        std::vector<uint32_t> colours = Colours(d);
        for (size_t i = 0; i < colours.size(); ++i) {
            uint32_t c = colours[i], a = c >> 24;
            for (int k = 0; k < 3; ++k) {
                // Composes with the same rounding as the script; k takes red, green and blue from
                // shifts of 16, 8 and 0. An alpha of 255 leaves the value unchanged.
                int ours = int(((c >> (16 - 8 * k) & 0xFF) * a + 127) / 255);
                // A difference of one level is accepted. The byte goes through uint8_t because
                // char may be signed, which would turn 200 into -56.
                differ += std::abs(ours - int(uint8_t(want[3 * i + k]))) > 1;
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// Files from the fail folder must produce a message, whether refused or shown in part. The others,
// though some were modified at random, must show as whole pictures.
TEST_F(TgaReader, GdkPixbufsHostileFilesEachGiveAMessageOrShow) {
    std::vector<std::string> failing = GdkTargaFiles(std::string(kGdkPictures) + "/fail");
    if (failing.empty()) GTEST_SKIP() << "needs gdk-pixbuf-tests";
    std::vector<std::string> others = GdkTargaFiles(std::string(kGdkPictures) + "/reftests");
    for (const std::string& file : GdkTargaFiles(std::string(kGdkPictures) + "/randomly-modified"))
        others.push_back(file);
    for (const std::string& file : failing) {
        SCOPED_TRACE(file);
        ResetState();
        std::string bytes = testing_support::ReadHostFile(file);
        ShowOutcome shown = Told(ReadTgaPicture(Put("HOSTILE.TGA", std::vector<uint8_t>(bytes.begin(), bytes.end()))));
        // Shown::Picture would fail here: a file from this folder must not pass for a whole
        // picture without a word.
        EXPECT_TRUE(shown.how == Shown::Refused || shown.how == Shown::WithWarning) << state.statusText;
        EXPECT_NE(state.statusText, "");
        EXPECT_TRUE(raised.empty());
    }
    for (const std::string& file : others) {
        SCOPED_TRACE(file);
        ResetState();
        std::string bytes = testing_support::ReadHostFile(file);
        ShowOutcome shown = Told(ReadTgaPicture(Put("OTHER.TGA", std::vector<uint8_t>(bytes.begin(), bytes.end()))));
        EXPECT_EQ(shown.how, Shown::Picture) << state.statusText;
    }
}

// Runs the program itself over both sets of files in one go, so a crash on any of them would show
// in the exit status or as lines missing from the report.
TEST(TgaBatch, GdkPixbufsHostileFilesEachGiveALineAndNoCrash) {
    std::vector<std::string> files = GdkTargaFiles(std::string(kGdkPictures) + "/fail");
    if (files.empty()) GTEST_SKIP() << "needs gdk-pixbuf-tests";
    for (const std::string& file : GdkTargaFiles(std::string(kGdkPictures) + "/reftests")) files.push_back(file);
    testing_support::TempDir dir;
    std::vector<std::string> args = {"--save", "png", "--out", dir.path(), "--report", dir / "report.txt"};
    args.insert(args.end(), files.begin(), files.end());
    auto run = testing_support::RunQel(args);
    EXPECT_EQ(run.status, 1) << run.err;  // some are refused
    std::string report = testing_support::ReadHostFile(dir / "report.txt");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // The path is looked for with a tab on both sides, so a path that is merely part of a
        // longer one does not match.
        size_t at = report.find("\t" + file + "\t");
        ASSERT_NE(at, std::string::npos);
        // Cuts out the line around the path: with line breaks at 50 and 90 it starts at 51 and is
        // 39 long. On the first line rfind gives npos, and the unsigned sums wrap round to start 0
        // and the right length.
        std::string line =
            report.substr(report.rfind('\n', at) + 1, report.find('\n', at) - report.rfind('\n', at) - 1);
        // A hostile file is refused or shown in part, with its message; the others are saved.
        if (file.find("/fail/") != std::string::npos) {
            // rfind with position 0 can match only at the start, so this asks whether the line
            // begins with the word.
            EXPECT_TRUE(line.rfind("failed\t", 0) == 0 || line.rfind("warning\t", 0) == 0) << line;
            // The message is the last field, after the final tab.
            EXPECT_NE(line.substr(line.rfind('\t') + 1), "") << line;
        } else {
            EXPECT_EQ(line.rfind("saved\t", 0), 0u) << line;
        }
    }
}

}  // namespace
