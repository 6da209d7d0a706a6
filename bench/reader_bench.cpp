// SPDX-License-Identifier: MIT
// How long the readers take for a full-screen picture, file services included: the file
// is opened, read and closed through DOS on every iteration.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/little_endian.h"
#include "bench_machine.h"
#include "bench_pictures.h"
#include "loading/bmp_reader.h"
#include "loading/pcx_reader.h"
#include "loading/rgb_reader.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

// The last argument is the field's width in bytes: 2 here, 4 in Put32. The builders below give the
// vector its header's length before the first call, so a field lands on bytes that already exist.
void Put16(std::vector<uint8_t>& b, size_t at, int v) { PutLittleEndian(b, at, uint32_t(v), 2); }
void Put32(std::vector<uint8_t>& b, size_t at, int v) { PutLittleEndian(b, at, uint32_t(v), 4); }

// Builds an uncompressed BMP: 54 bytes of headers, a palette of four bytes per entry, then the
// rows. The vector starts zeroed, so the header fields that are not written, compression among
// them, stay 0.
std::vector<uint8_t> Bmp(int bits, int width, int height) {
    // BMP rows are padded to four bytes, hence the rounding up: 640 pixels of 1 bit give (640 +
    // 31) / 32 * 4 = 80 bytes, and of 4 bits 320.
    int entries = 1 << bits, rowBytes = (width * bits + 31) / 32 * 4;
    std::vector<uint8_t> file(54 + entries * 4 + static_cast<size_t>(rowBytes) * height);
    file[0] = 'B', file[1] = 'M';
    // Where the pixels start, after the palette: 62 for 1 bit, 118 for 4 bits, 1078 for 8 bits. It
    // must agree with the size above and the fill below.
    Put32(file, 10, 54 + entries * 4);
    Put32(file, 14, 40);  // the header's size: a reader refuses a file without it
    Put32(file, 18, width);
    Put32(file, 22, height);
    Put16(file, 26, 1);
    Put16(file, 28, bits);
    // The product wraps at 256; as 37 is odd, 256 bytes in a row all differ.
    for (int i = 0; i < entries * 4; ++i) file[54 + i] = uint8_t(i * 37);
    // Position is counted from the start of the file, headers included, and folded at 640 whatever
    // the picture's width.
    for (size_t i = 54 + entries * 4; i < file.size(); ++i) file[i] = BenchPattern(int(i % 640), int(i / 640));
    return file;
}

std::vector<uint8_t> Pcx() {
    std::vector<uint8_t> file(128);
    file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 1;  // a PCX file, run-length coded, 1 bit
    // The corners are inclusive, so 639 and 479 with a zero origin make 640 x 480.
    Put16(file, 8, 639);
    Put16(file, 10, 479);
    file[65] = 1;
    // One plane of 640 pixels at 1 bit takes 80 bytes a row, the length passed to AppendPcxRows as
    // well.
    Put16(file, 66, 80);
    AppendPcxRows(file, 80);
    return file;
}

std::vector<uint8_t> Rgb(int width, int height) {
    // Four bytes for width and height, then three per pixel: 320 x 200 makes 192004 bytes.
    std::vector<uint8_t> file(4 + static_cast<size_t>(width) * height * 3);
    Put16(file, 0, width);
    Put16(file, 2, height);
    for (size_t i = 4; i < file.size(); ++i) file[i] = BenchPattern(int(i % 1920), int(i / 1920));
    return file;
}

// The benchmark's pictures, made once.
const BenchPictures& Pictures() {
    static BenchPictures pictures;
    // Google Benchmark may call a benchmark function several times while it settles the iteration
    // count; the flag keeps the files from being built again each time.
    static bool made = false;
    if (!made) {
        pictures.Write("B1.BMP", Bmp(1, 640, 480));
        pictures.Write("B4.BMP", Bmp(4, 640, 480));
        pictures.Write("B8.BMP", Bmp(8, 320, 200));
        pictures.Write("B8BIG.BMP", Bmp(8, 640, 480));
        pictures.Write("FULL.PCX", Pcx());
        pictures.Write("SMALL.RGB", Rgb(320, 200));
        pictures.Write("FULL.RGB", Rgb(640, 480));
        // A row of one plane is 1024 / 8 = 128 bytes; four planes of 768 rows follow the 32 bytes
        // of header.
        std::vector<uint8_t> vid(32 + 4 * 768 * 128);
        vid[8] = 0x00, vid[9] = 0x04, vid[10] = 0x00, vid[11] = 0x03, vid[12] = 4;  // 1024 x 768, 4 planes
        for (size_t i = 32; i < vid.size(); ++i) vid[i] = uint8_t(i * 37);
        pictures.Write("WIDE.VID", vid);
        std::vector<uint8_t> pcs(112000);
        for (size_t i = 0; i < pcs.size(); ++i) pcs[i] = uint8_t(i * 13);
        pictures.Write("DUMP.PCS", pcs);
        // A BSAVE header: the mark FD, segment A000, offset 0 and the length, low byte first, FA00
        // = 64000. The resize below must add exactly that many bytes.
        std::vector<uint8_t> bld = {0xFD, 0, 0xA0, 0, 0, 0x00, 0xFA};
        bld.resize(7 + 64000, 5);
        pictures.Write("PIC.BLD", bld);
        std::vector<uint8_t> plt(7 + 768, 30);
        pictures.Write("PIC.PLT", plt);
        pictures.Write("SCREEN.PIX", std::vector<uint8_t>(4000, 0x41));
        std::string alb = "0,0,0,0,0\r\n";
        // The remainders keep the numbers in range and vary them from record to record: the first
        // is -150,-100,100,80,-15, and the last field runs from -15 to 15.
        for (int i = 0; i < 1000; ++i)
            alb += std::to_string(i % 300 - 150) + "," + std::to_string(i % 200 - 100) + ",100,80," +
                   std::to_string(i % 31 - 15) + "\r\n";
        pictures.Write("DRAW.ALB", std::vector<uint8_t>(alb.begin(), alb.end()));
        made = true;
    }
    return pictures;
}

// Calls one reader directly, without ShowPicture; name must be one of the files that Pictures()
// writes.
void Read(benchmark::State& run, ShowOutcome (*reader)(const std::string&), const char* name) {
    Pictures().Mount();
    std::string dosName = std::string("D:\\") + name;
    ShowOutcome outcome;
    for (auto _ : run) {
        // Inside the loop, so its cost is part of the time; each pass then starts in mode 0,
        // whatever the last one left.
        pc::setScreenMode(0);
        outcome = reader(dosName);
        benchmark::DoNotOptimize(pc::peek(pc::kVgaSegment, 100));
    }
    // A picture the reader refuses would time the refusal.
    if (outcome.how == Shown::Refused) run.SkipWithError(outcome.message.value_or("refused").c_str());
    // Every call mounts the pictures for itself, so nothing here relies on the drive outlasting
    // this.
    bench::SwitchOnAnew();
}

BENCHMARK_CAPTURE(Read, bmp_1bit_640x480, ReadBmpPicture, "B1.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, bmp_4bit_640x480, ReadBmpPicture, "B4.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, bmp_8bit_320x200, ReadBmpPicture, "B8.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, bmp_8bit_640x480_scaled, ReadBmpPicture, "B8BIG.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, pcx_640x480, ReadPcxPicture, "FULL.PCX")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, rgb_320x200, ReadRgbPicture, "SMALL.RGB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, rgb_640x480, ReadRgbPicture, "FULL.RGB")->Unit(benchmark::kMillisecond);

// The planar, text, palette and drawing types, through ShowPicture.
void Show(benchmark::State& run, const char* name) { ShowRepeatedly(run, Pictures(), name); }
BENCHMARK_CAPTURE(Show, Vid1024x768, "WIDE.VID")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, Pcs, "DUMP.PCS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, BldWithPlt, "PIC.BLD")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, Pix, "SCREEN.PIX")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, Alb1000Records, "DRAW.ALB")->Unit(benchmark::kMillisecond);

}  // namespace
