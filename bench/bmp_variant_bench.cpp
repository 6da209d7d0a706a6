// SPDX-License-Identifier: MIT
// The BMP variants: a 320 x 200 RLE8 file decoded from memory, and a 2400 x 1800 24-bit
// photo from its file to the screen (shrunk to mode 13, then reduced to 256 colours).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "bench_pictures.h"
#include "loading/bmp_variants.h"
#include "loading/indexed_picture.h"
#include "state/state.h"

namespace {

// Appends v as `bytes` little-endian bytes; a run longer than 4 bytes is zeros.
void Le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    b.resize(b.size() + size_t(bytes));
    PutLittleEndian(b, b.size() - size_t(bytes), v, size_t(bytes));
}

// A 40-byte header and the data; a palette of 256 greys for 8 bits.
std::vector<uint8_t> BmpFile(int width, int height, int bits, uint32_t compression, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> info;
    Le(info, 40, 4), Le(info, width, 4), Le(info, height, 4), Le(info, 1, 2), Le(info, bits, 2);
    Le(info, compression, 4), Le(info, uint32_t(data.size()), 4), Le(info, 0, 16);
    if (bits == 8)
        for (int i = 0; i < 256; ++i) Le(info, uint32_t(i * 0x010101), 4);
    std::vector<uint8_t> file = {'B', 'M'};
    Le(file, uint32_t(14 + info.size() + data.size()), 4), Le(file, 0, 4), Le(file, uint32_t(14 + info.size()), 4);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Bands of a plasma in runs of 1 to 40 pixels, as a drawing coded with runs has.
std::vector<uint8_t> Rle8() {
    std::vector<uint8_t> data;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320;) {
            int v = int(std::lround(120 + 60 * std::sin(x / 37.0) + 60 * std::sin(y / 23.0)));
            int run = std::min(320 - x, 1 + (x * 7 + y * 3) % 40);
            data.push_back(uint8_t(run)), data.push_back(uint8_t(v / 8 * 8));
            x += run;
        }
        data.push_back(0), data.push_back(0);
    }
    data.back() = 1;
    return BmpFile(320, 200, 8, 1, data);
}

void DecodeRle8(benchmark::State& run) {
    std::vector<uint8_t> file = Rle8();
    for (auto _ : run) {
        BmpDecoded d = DecodeBmpVariant(file);
        benchmark::DoNotOptimize(d.pixels.data());
        if (d.outcome != BmpOutcome::Whole) run.SkipWithError("not decoded");
    }
}
BENCHMARK(DecodeRle8)->Unit(benchmark::kMillisecond);

void ShowPhoto2400x1800(benchmark::State& run) {
    static BenchPictures pictures;
    static bool made = false;
    if (!made) {
        const int w = 2400, h = 1800;
        std::vector<uint8_t> data;
        data.reserve(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                data.push_back(uint8_t(127 + 127 * std::cos((x + y) / 260.0)));
                data.push_back(uint8_t(127 + 127 * std::sin(y / 160.0 + x / 360.0)));
                data.push_back(uint8_t(127 + 127 * std::sin(x / 200.0)));
            }
        pictures.Write("PHOTO.BMP", BmpFile(w, h, 24, 0, data));
        made = true;
    }
    ShowRepeatedly(run, pictures, "PHOTO.BMP");
    if (state.picture.screenMode != 13) run.SkipWithError(state.statusText.c_str());
}
BENCHMARK(ShowPhoto2400x1800)->Unit(benchmark::kMillisecond);

}  // namespace
