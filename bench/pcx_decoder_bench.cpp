// SPDX-License-Identifier: MIT
// The PCX decoder of several planes and depths: a 640 x 480 picture of 16 colours in
// four planes and one of 256 colours, decoded from bytes in memory, and the same files
// shown through ShowPicture (file services, decoding and drawing).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_pictures.h"
#include "loading/pcx_decoder.h"

namespace {

// 640 x 480 in planes of bytesPerLine bytes, runs where the pattern gives them.
std::vector<uint8_t> Pcx(int bits, int planes, int bytesPerLine) {
    std::vector<uint8_t> file(128, 0);
    PutLittleEndian(file, PcxField::Manufacturer, kPcxManufacturer);
    PutLittleEndian(file, PcxField::Version, 5);
    PutLittleEndian(file, PcxField::Encoding, 1);
    PutLittleEndian(file, PcxField::BitsPerPixel, uint32_t(bits));
    PutLittleEndian(file, PcxField::XMax, 639);
    PutLittleEndian(file, PcxField::YMax, 479);
    for (int i = 0; i < 48; ++i) file[16 + i] = uint8_t(i * 5);
    PutLittleEndian(file, PcxField::Planes, uint32_t(planes));
    PutLittleEndian(file, PcxField::BytesPerLine, uint32_t(bytesPerLine));
    AppendPcxRows(file, bytesPerLine * planes);
    if (bits == 8) {
        file.push_back(0x0C);
        for (int i = 0; i < 768; ++i) file.push_back(uint8_t(i));
    }
    return file;
}

const std::vector<uint8_t>& Sixteen() {
    static const std::vector<uint8_t> file = Pcx(1, 4, 80);
    return file;
}
const std::vector<uint8_t>& TwoFiftySix() {
    static const std::vector<uint8_t> file = Pcx(8, 1, 640);
    return file;
}

void Decode(benchmark::State& run, const std::vector<uint8_t>& (*file)()) {
    const std::vector<uint8_t>& bytes = file();
    for (auto _ : run) {
        PcxPicture picture;
        if (DecodePcx(bytes, picture) != PcxDecodeResult::Complete) run.SkipWithError("not decoded whole");
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}
BENCHMARK_CAPTURE(Decode, pcx_16_colours_640x480, Sixteen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, pcx_256_colours_640x480, TwoFiftySix)->Unit(benchmark::kMillisecond);

const BenchPictures& Pictures() {
    static BenchPictures pictures;
    static bool made = false;
    if (!made) {
        pictures.Write("EGA.PCX", Sixteen());
        pictures.Write("VGA.PCX", TwoFiftySix());
        made = true;
    }
    return pictures;
}

void Show(benchmark::State& run, const char* name) { ShowRepeatedly(run, Pictures(), name); }
BENCHMARK_CAPTURE(Show, pcx_16_colours_640x480, "EGA.PCX")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, pcx_256_colours_640x480, "VGA.PCX")->Unit(benchmark::kMillisecond);

}  // namespace
