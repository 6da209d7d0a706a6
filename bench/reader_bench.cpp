// SPDX-License-Identifier: MIT
// How long the BMP, PCX and RGB readers take for a full-screen picture, file services
// included: the file is opened, read and closed through DOS on every iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loading/bmp_reader.h"
#include "loading/pcx_reader.h"
#include "loading/rgb_reader.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, size_t at, int v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, (v >> 16) & 0xFFFF);
}

uint8_t Pattern(int x, int y) { return uint8_t((x * 7) ^ (y * 3) ^ (x * y >> 5)); }

std::vector<uint8_t> Bmp(int bits, int width, int height) {
    int entries = 1 << bits, rowBytes = (width * bits + 31) / 32 * 4;
    std::vector<uint8_t> file(54 + entries * 4 + static_cast<size_t>(rowBytes) * height);
    file[0] = 'B', file[1] = 'M';
    Put32(file, 10, 54 + entries * 4);
    Put32(file, 18, width);
    Put32(file, 22, height);
    Put16(file, 28, bits);
    for (int i = 0; i < entries * 4; ++i) file[54 + i] = uint8_t(i * 37);
    for (size_t i = 54 + entries * 4; i < file.size(); ++i) file[i] = Pattern(int(i % 640), int(i / 640));
    return file;
}

std::vector<uint8_t> Pcx() {
    std::vector<uint8_t> file(128);
    file[65] = 1;
    Put16(file, 66, 80);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 80;) {
            // Runs where the pattern gives them, single bytes elsewhere.
            uint8_t v = Pattern(x / 4, y);
            if (x % 8 == 0 && x + 4 <= 80) {
                file.insert(file.end(), {uint8_t(0xC4), v});
                x += 4;
            } else {
                if (v > 191) file.push_back(0xC1);
                file.push_back(v);
                ++x;
            }
        }
    }
    return file;
}

std::vector<uint8_t> Rgb(int width, int height) {
    std::vector<uint8_t> file(4 + static_cast<size_t>(width) * height * 3);
    Put16(file, 0, width);
    Put16(file, 2, height);
    for (size_t i = 4; i < file.size(); ++i) file[i] = Pattern(int(i % 1920), int(i / 1920));
    return file;
}

// A host folder mounted as D:, holding the benchmark's pictures.
struct Pictures {
    Pictures() {
        root = std::filesystem::temp_directory_path() / ("qel-bench-" + std::to_string(std::rand()));
        std::filesystem::create_directories(root);
        Write("B1.BMP", Bmp(1, 640, 480));
        Write("B4.BMP", Bmp(4, 640, 480));
        Write("B8.BMP", Bmp(8, 320, 200));
        Write("B8BIG.BMP", Bmp(8, 640, 480));
        Write("FULL.PCX", Pcx());
        Write("SMALL.RGB", Rgb(320, 200));
        Write("FULL.RGB", Rgb(640, 480));
    }
    ~Pictures() { std::filesystem::remove_all(root); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path root;
};

void Read(benchmark::State& run, void (*reader)(const std::string&), const char* name) {
    static Pictures pictures;
    pc::resetMachine();
    pc::resetDos();
    pc::mountDrive('D', pictures.root.string());
    ResetState();
    InitialiseState();
    std::string dosName = std::string("D:\\") + name;
    for (auto _ : run) {
        pc::setScreenMode(0);
        reader(dosName);
        benchmark::DoNotOptimize(pc::peek(pc::kVgaSegment, 100));
    }
    pc::resetDos();
}

BENCHMARK_CAPTURE(Read, bmp_1bit_640x480, ReadBmpPicture, "B1.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, bmp_4bit_640x480, ReadBmpPicture, "B4.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, bmp_8bit_320x200, ReadBmpPicture, "B8.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, bmp_8bit_640x480_scaled, ReadBmpPicture, "B8BIG.BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, pcx_640x480, ReadPcxPicture, "FULL.PCX")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, rgb_320x200, ReadRgbPicture, "SMALL.RGB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, rgb_640x480, ReadRgbPicture, "FULL.RGB")->Unit(benchmark::kMillisecond);

}  // namespace
