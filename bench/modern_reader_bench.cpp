// SPDX-License-Identifier: MIT
// How long a 640 x 480 photo takes from a PNG or JPEG file to the screen through
// ShowPicture (decoding, reduction to 256 colours with dithering, drawing scaled onto
// mode 13), and the reduction on its own.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench_pictures.h"
#include "loading/indexed_picture.h"
#include "loading/show_picture.h"
#include "platform/dos/dos.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "shell/state.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Waves of colour: every pixel a colour of its own, as in a photo.
std::vector<uint8_t> Photo(int channels) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            pixels.push_back(uint8_t(127 + 127 * std::sin(x / 50.0)));
            pixels.push_back(uint8_t(127 + 127 * std::sin(y / 40.0 + x / 90.0)));
            pixels.push_back(uint8_t(127 + 127 * std::cos((x + y) / 70.0)));
            if (channels == 4) pixels.push_back(255);
        }
    }
    return pixels;
}

std::vector<uint8_t> PngOf(const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::vector<uint8_t> JpegOf(const std::vector<uint8_t>& rgb) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * kWidth * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

void ShowModern(benchmark::State& run, const char* name) {
    static BenchPictures photos;
    static bool made = false;
    if (!made) {
        photos.Write("PHOTO.PNG", PngOf(Photo(4)));
        photos.Write("PHOTO.JPG", JpegOf(Photo(3)));
        made = true;
    }
    ShowRepeatedly(run, photos, name);
    if (state.picture.screenMode != 13) run.SkipWithError(state.statusText.c_str());
}
BENCHMARK_CAPTURE(ShowModern, Png640x480, "PHOTO.PNG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ShowModern, Jpeg640x480, "PHOTO.JPG")->Unit(benchmark::kMillisecond);

void ReduceTo256(benchmark::State& run) {
    std::vector<uint8_t> rgba = Photo(4);
    IndexedPicture picture;
    for (auto _ : run) {
        IndexedFromRgba(kWidth, kHeight, rgba, picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}
BENCHMARK(ReduceTo256)->Unit(benchmark::kMillisecond);

}  // namespace
