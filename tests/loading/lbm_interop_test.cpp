// SPDX-License-Identifier: MIT
// ILBM files netpbm's ppmtoilbm writes (1 to 8 planes, packed and plain, HAM6, HAM8, 24
// bits), compared with its own ilbmtoppm: the decoded colours exactly, and the picture
// saved from the screen exactly as the 6-bit palette shows them where it has at most 256
// colours, within 8 of 255 on the mean where they were reduced. Skipped without netpbm.
#include <gtest/gtest.h>

#include <cstdlib>

#include "loading/lbm_reader.h"
#include "support/qel_run.h"

namespace {

using testing_support::Image;
using testing_support::ReadHostFile;
using testing_support::ReadPng;
using testing_support::RunQel;
using testing_support::TempDir;
using testing_support::WriteHostFile;

using testing_support::Sh;

// A P6 picture of an odd size (rows padded to a word): "mono" of black and white, "few"
// of 12 colours, "many" of 200, "photo" of smooth gradients (more than 256 colours).
void WriteSource(const std::string& path, const std::string& kind) {
    // 37 pixels take 5 bytes in a plane and 6 once padded to a word, so a reader that forgets the
    // padding goes wrong from the second row on.
    const int w = 37, h = 23;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            if (kind == "mono") {
                r = g = b = ((x / 3 + y / 2) % 2) ? 255 : 0;
            } else if (kind == "few") {
                // The division comes first, so y / 3 * 3 shifts the pattern by three colours every
                // three rows. i runs from 0 to 11, and red, i * 21 + 3, differs for each and ends
                // at 234: 12 colours, which need 4 planes.
                int i = (x / 4 + y / 3 * 3) % 12;
                r = i * 21 + 3, g = 255 - i * 17, b = (i * 97 + 5) % 256;
            } else if (kind == "many") {
                // Red is i itself, so each i is a colour of its own. There are more than 128 of
                // them and fewer than 256, which takes all 8 planes and needs no reduction.
                int i = (x / 2 + y * 7) % 200;
                r = i, g = (i * 37) % 256, b = (i * 91 + 1) % 256;
            } else {
                // The largest values are 252, 242 and 232, so no component wraps and the gradients
                // stay smooth. Red and green together are unique to a pixel, which gives 37 * 23 =
                // 851 colours.
                r = x * 7, g = y * 11, b = (x + y) * 4;
            }
            ppm += char(r), ppm += char(g), ppm += char(b);
        }
    }
    WriteHostFile(path, ppm);
}

// One run of the tool: options go into its command line as they stand, and source is a kind that
// WriteSource knows. The decoder test checks planes, the saved-screen test picks its tolerance by
// reduced.
struct Case {
    const char* options;
    const char* source;
    int planes;    // what ppmtoilbm chose
    bool reduced;  // more than 256 colours on the screen
};

const Case kCases[] = {
    {"", "mono", 1, false},
    {"-maxplanes 2", "mono", 1, false},
    {"", "few", 4, false},
    {"-nocompress", "few", 4, false},
    {"-fixplanes 6", "few", 6, false},
    {"-maxplanes 8", "many", 8, false},
    {"-maxplanes 8 -nocompress", "many", 8, false},
    {"-hamforce", "photo", 6, true},
    {"-ham8", "photo", 8, true},
    {"-24force", "photo", 24, true},
    {"-24force -nocompress", "photo", 24, true},
};

// All three must be found, as the reference picture reaches ReadPng only by way of pnmtopng.
bool HaveNetpbm() { return Sh("command -v ppmtoilbm && command -v ilbmtoppm && command -v pnmtopng") == 0; }

// The file and ilbmtoppm's decoding of it, in dir.
bool Write(const TempDir& dir, const Case& c, std::string& lbm, Image& theirs) {
    // lbm and theirs are complete only when this returns true. The name PIC.LBM matters to the
    // caller: the saved screen is looked for as PIC.png in the same directory.
    WriteSource(dir / "source.ppm", c.source);
    lbm = dir / "PIC.LBM";
    if (Sh("ppmtoilbm " + std::string(c.options) + " " + (dir / "source.ppm") + " > " + lbm) != 0) return false;
    if (Sh("ilbmtoppm " + lbm + " | pnmtopng > " + (dir / "theirs.png")) != 0) return false;
    theirs = ReadPng(dir / "theirs.png");
    return true;
}

TEST(LbmInterop, TheToolsFilesDecodeToItsOwnColours) {
    if (!HaveNetpbm()) GTEST_SKIP() << "needs netpbm";
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.options);
        TempDir dir;
        std::string lbm;
        Image theirs;
        ASSERT_TRUE(Write(dir, c, lbm, theirs));
        std::string bytes = ReadHostFile(lbm);
        LbmDecoded d = DecodeLbm(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_EQ(d.outcome, LbmOutcome::Whole);
        EXPECT_EQ(d.planes, c.planes) << "the tool chose other planes";
        ASSERT_EQ(d.width, theirs.width);
        ASSERT_EQ(d.height, theirs.height);
        // Differing components are counted and checked once, so a bad decoding gives one failure
        // with its extent, not one for each of up to 2553 components.
        int differ = 0;
        for (int i = 0; i < d.width * d.height; ++i) {
            const size_t at = static_cast<size_t>(i);
            uint8_t ours[3];
            if (d.indexed) {
                // An index past the end of the palette is compared as a default Rgb8, so a short
                // palette cannot make the test read out of bounds.
                Rgb8 p = d.pixels[at] < d.palette.size() ? d.palette[d.pixels[at]] : Rgb8{};
                ours[0] = p.red, ours[1] = p.green, ours[2] = p.blue;
            } else {
                // Direct colour has four bytes a pixel here and three in the reference, hence the
                // two strides; the fourth byte is not compared.
                for (size_t k = 0; k < 3; ++k) ours[k] = d.pixels[4 * at + k];
            }
            for (size_t k = 0; k < 3; ++k) differ += ours[k] != theirs.rgb[3 * at + k];
        }
        EXPECT_EQ(differ, 0);
    }
}

TEST(LbmInterop, TheSavedScreenIsTheToolsPicture) {
    if (!HaveNetpbm()) GTEST_SKIP() << "needs netpbm";
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.options);
        TempDir dir;
        std::string lbm;
        Image theirs;
        ASSERT_TRUE(Write(dir, c, lbm, theirs));
        auto run = RunQel({"--save", "png", "--out", dir.path(), lbm});
        ASSERT_EQ(run.status, 0) << run.err;
        Image shown = ReadPng(dir / "PIC.png");
        ASSERT_EQ(shown.width, theirs.width);
        ASSERT_EQ(shown.height, theirs.height);
        // differ counts components whose top 6 bits disagree: 255 and 252 both give 63 and match,
        // 252 and 251 do not. total sums the full 8-bit distances, for the mean over all
        // components.
        long differ = 0, total = 0;
        for (size_t i = 0; i < shown.rgb.size(); ++i) {
            differ += (shown.rgb[i] >> 2) != (theirs.rgb[i] >> 2);
            total += std::abs(int(shown.rgb[i]) - int(theirs.rgb[i]));
        }
        if (c.reduced) {
            EXPECT_LE(double(total) / double(shown.rgb.size()), 8.0);
        } else {
            EXPECT_EQ(differ, 0);
        }
    }
}

// Hostile files in batch and in a view: each a message, no crash, nothing saved.
TEST(LbmBatch, HostileFilesEachGiveTheirMessage) {
    TempDir dir;
    // Appends the low n bytes of v, highest first, as IFF numbers are stored: 8 in 4 bytes becomes
    // 0, 0, 0, 8.
    auto be = [](std::string& s, uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) s += char(v >> (8 * i));
    };
    // A length of -1 means the true size of data; any other is written as given, so a chunk can
    // claim more than it holds. The pad byte follows the true size.
    auto chunk = [&](const std::string& id, const std::string& data, int64_t length = -1) {
        std::string c = id;
        be(c, static_cast<uint32_t>(length < 0 ? int64_t(data.size()) : length), 4);
        return c + data + (data.size() % 2 ? std::string(1, '\0') : "");
    };
    auto bmhd = [&](int w, int h, int planes, int compression) {
        std::string b;
        be(b, w, 2), be(b, h, 2), be(b, 0, 4);
        b += char(planes), b += '\0', b += char(compression), b += '\0';
        be(b, 0, 2), b += "\x0a\x0a", be(b, w, 2), be(b, h, 2);
        return chunk("BMHD", b);
    };
    // The FORM's length counts the 4 bytes of the type and the chunks, but not the 8 bytes before
    // them.
    auto form = [&](const std::string& type, const std::string& chunks) {
        std::string f = "FORM";
        be(f, static_cast<uint32_t>(4 + chunks.size()), 4);
        return f + type + chunks;
    };
    // Byte 0x81 as a packed run means 128 copies of the next byte. The 40 bytes in runs.lbm are
    // thus 20 runs, at most 2560 of the 4096 bytes its picture needs, so it ends early but still
    // shows something.
    struct File {
        const char* name;
        std::string bytes;
        const char* report;  // what the batch's report says
    } files[] = {
        {"length.lbm", form("ILBM", bmhd(8, 8, 1, 0) + chunk("CMAP", "abcdef", 0x7FFFFFFF)),
         "failed\tLENGTH.LBM: file ends early - no picture in it"},
        {"huge.lbm", form("ILBM", bmhd(32767, 32767, 8, 1) + chunk("BODY", std::string(64, '\x81'))),
         "failed\tHUGE.LBM: picture size 32767 X 32767 is beyond 16777216 pixels"},
        {"zero.lbm", form("ILBM", bmhd(8, 8, 0, 0) + chunk("BODY", std::string(16, '\0'))),
         "failed\tZERO.LBM: bad header - no planes"},
        {"runs.lbm", form("ILBM", bmhd(64, 64, 8, 1) + chunk("BODY", std::string(40, '\x81'))),
         "warning\tWARNING: File ends early - picture incomplete"},
        {"sound.iff", form("8SVX", chunk("VHDR", std::string(20, '\0'))), "failed\tSOUND.IFF: FORM 8SVX not supported"},
    };
    std::vector<std::string> args = {"--save", "png", "--out", dir.path(), "--report", dir / "report.tsv"};
    std::vector<std::string> view = {"--frontend", "headless", "--keys", "xxxxx"};
    for (const File& f : files) {
        WriteHostFile(dir / f.name, f.bytes);
        args.push_back(dir / f.name);
        view.push_back(dir / f.name);
    }
    auto run = RunQel(args);
    // One failed file is enough for status 1, and the batch must still go on to report the others.
    EXPECT_EQ(run.status, 1);
    std::string report = ReadHostFile(dir / "report.tsv");
    for (const File& f : files) {
        std::string want = f.report;
        std::string kind = want.substr(0, want.find('\t')), message = want.substr(want.find('\t') + 1);
        // The path is sought with a tab on both sides, so only a whole field matches. From there
        // the line is cut out between the newlines around it; the first line has none before it
        // and starts at 0.
        size_t at = report.find("\t" + (dir / f.name) + "\t");
        ASSERT_NE(at, std::string::npos) << f.name << "\n" << report;
        size_t start = report.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        std::string line = report.substr(start, report.find('\n', at) - start);
        EXPECT_EQ(line.rfind(kind + "\t", 0), 0u) << line;
        EXPECT_NE(line.find(message), std::string::npos) << line;
    }
    auto shown = RunQel(view);
    EXPECT_EQ(shown.status, 1) << shown.err;  // pictures it did not show, each named
    // RUNS.LBM is not in this list because an incomplete picture is a warning and is shown. The
    // names are upper case, as the program's messages give them, though the files were written in
    // lower case.
    for (const char* name : {"LENGTH.LBM", "HUGE.LBM", "ZERO.LBM", "SOUND.IFF"}) {
        EXPECT_NE(shown.err.find(name), std::string::npos) << name << "\n" << shown.err;
    }
}

}  // namespace
