// SPDX-License-Identifier: MIT
// PNG, GIF and JPEG files made in memory with known pixels, through the libraries the
// readers decode them with.
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace modern_test {

// Builds whole picture files as byte vectors, so a test can hand a reader input whose pixels,
// palette and defects it knows. The encoders take rows from the top with no padding, and the
// caller must size the pixel vector to match width and height. PNG goes through libpng's one-call
// writer, or is put together chunk by chunk where a test wants a file with no picture in it. GIF
// output gathers through a callback, and JPEG output lands in a buffer of the library's that is
// copied and released.
struct Colour {
    uint8_t red, green, blue;
};

// A palette PNG (bit depth chosen by libpng from the palette size); alpha per entry
// optional.
inline std::vector<uint8_t> PalettePng(int width, int height, const std::vector<Colour>& palette,
                                       const std::vector<uint8_t>& indices, const std::vector<uint8_t>& alpha = {}) {
    // Zeroed because libpng wants its opaque pointer null and the version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = alpha.empty() ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette.size());
    std::vector<uint8_t> map;
    for (size_t i = 0; i < palette.size(); ++i) {
        map.insert(map.end(), {palette[i].red, palette[i].green, palette[i].blue});
        // With alpha an entry is four bytes instead of three, matching the format chosen above, so
        // alpha needs a value for each palette entry.
        if (!alpha.empty()) map.push_back(alpha[i]);
    }
    png_alloc_size_t size = 0;
    // With no memory given, this pass only works out the size needed; the second one writes the
    // bytes. The row stride is width because an index takes one byte here, whatever depth the file
    // ends up with.
    png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), width, map.data());
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), width, map.data());
    png_image_free(&image);
    out.resize(size);
    return out;
}

// An 8-bit RGBA PNG.
inline std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The same two passes as in PalettePng, with a stride of four bytes a pixel and no colour map.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), width * 4, nullptr);
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), width * 4, nullptr);
    png_image_free(&image);
    out.resize(size);
    return out;
}

// A PNG chunk with its length and CRC.
inline std::vector<uint8_t> PngChunk(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunk;
    uint32_t n = static_cast<uint32_t>(data.size());
    // The length is big-endian and counts the data alone, not the type or the CRC: the 13 bytes of
    // an IHDR give 0, 0, 0, 13.
    chunk.insert(chunk.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence the four bytes skipped at the
    // start.
    uint32_t crc = static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
    chunk.insert(chunk.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    return chunk;
}

// The signature and an IHDR of an 8-bit RGB picture of that size, then an empty IDAT or
// nothing.
inline std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height, bool emptyData = false) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Sizes are big-endian: a width of 5000 is 0x1388, stored as 0, 0, 0x13, 0x88. Depth 8 and
    // colour type 2 follow, then zeros for compression, filter and no interlacing.
    std::vector<uint8_t> ihdr = {uint8_t(width >> 24),
                                 uint8_t(width >> 16),
                                 uint8_t(width >> 8),
                                 uint8_t(width),
                                 uint8_t(height >> 24),
                                 uint8_t(height >> 16),
                                 uint8_t(height >> 8),
                                 uint8_t(height),
                                 8,
                                 2,
                                 0,
                                 0,
                                 0};
    std::vector<uint8_t> chunk = PngChunk("IHDR", ihdr);
    file.insert(file.end(), chunk.begin(), chunk.end());
    // libpng reads header chunks until the first IDAT, so an empty one lets the header finish.
    // Without it the file ends while that search is still on. Neither form has an IEND.
    if (emptyData) {
        chunk = PngChunk("IDAT", {});
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

// A transparent index below 0 means none. A frame placed with left and top has to fit the screen
// given, as 2 x 2 at (2, 1) fits 6 x 4.
struct GifOptions {
    int transparent = -1;
    bool interlaced = false;
    int screenWidth = 0;  // 0: the frame's size, at (0, 0)
    int screenHeight = 0;
    int left = 0;
    int top = 0;
};

// giflib's output callback. It must return the full count, since a smaller one is taken as a
// failed write.
inline int WriteToVector(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A GIF of one frame, its colour table global.
inline std::vector<uint8_t> Gif(int width, int height, const std::vector<Colour>& palette,
                                const std::vector<uint8_t>& indices, GifOptions options = {}) {
    std::vector<uint8_t> out;
    int error = 0;
    // giflib keeps the address of out as UserData, so out must stay where it is until the file is
    // closed.
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    // A GIF colour table holds a power of two, and GifMakeMapObject refuses other sizes. Five
    // colours make a table of 8, whose three spare entries stay black.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size);
    for (size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    int sw = options.screenWidth > 0 ? options.screenWidth : width;
    int sh = options.screenHeight > 0 ? options.screenHeight : height;
    EGifPutScreenDesc(gif, sw, sh, 8, 0, map);
    // The control block applies to the image that follows it, so it has to be written before the
    // image descriptor.
    if (options.transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = options.transparent;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    EGifPutImageDesc(gif, options.left, options.top, width, height, options.interlaced, nullptr);
    std::vector<int> order;
    if (options.interlaced) {
        // giflib only sets the interlace flag; the rows must be sent in interlaced order by hand.
        // For 16 rows that is 0, 8, then 4, 12, then 2, 6, 10, 14, then the odd ones.
        for (int start : {0, 4, 2, 1}) {
            int step = start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2;
            for (int y = start; y < height; y += step) order.push_back(y);
        }
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }
    for (int y : order) EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + y * width), width);
    // Closing writes what is still pending and the trailer, so out is complete only after this.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The first `count` scans (1 to 379) of a progression that sends the DC of all three
// components, then each AC coefficient of each component on its own at half precision,
// then its last bit.
inline std::vector<jpeg_scan_info> ManyScans(int count) {
    std::vector<jpeg_scan_info> scans = {{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
    for (int refine = 0; refine < 2; ++refine) {
        for (int k = 1; k < 64; ++k) {
            // The first round sends bits above the lowest (Ah 0, Al 1), the second the lowest (Ah
            // 1, Al 0). With the DC scan that makes 1 + 2 * 63 * 3 = 379.
            for (int c = 0; c < 3; ++c) scans.push_back({1, {c, 0, 0, 0}, k, k, refine, 1 - refine});
        }
    }
    // A shortened list is still a valid script, because the DC of the three components comes
    // first. A count above 379 would add zeroed scans.
    scans.resize(static_cast<size_t>(count));
    return scans;
}

// A baseline JPEG of 8-bit RGB pixels, or a progressive one of that many scans.
inline std::vector<uint8_t> Jpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95,
                                 int progressiveScans = 0) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes the library allocate one with malloc, which the caller has
    // to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Declared outside the branch because cinfo only points at the list, which must live until
    // compression finishes. It is set after jpeg_set_defaults, which clears the scan script.
    std::vector<jpeg_scan_info> scans;
    if (progressiveScans > 0) {
        scans = ManyScans(progressiveScans);
        cinfo.scan_info = scans.data();
        cinfo.num_scans = progressiveScans;
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size hold their final values only once jpeg_finish_compress has run.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// Smooth colours everywhere, far more than 256 of them.
inline std::vector<uint8_t> Gradient(int width, int height, int channels) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The divisions need a width and height of at least 2. The last column reaches exactly
            // 255; at width 160, x = 80 gives 20400 / 159 = 128.
            pixels.push_back(uint8_t(x * 255 / (width - 1)));
            pixels.push_back(uint8_t(y * 255 / (height - 1)));
            pixels.push_back(uint8_t((x + y) * 255 / (width + height - 2)));
            if (channels == 4) pixels.push_back(255);
        }
    }
    return pixels;
}

}  // namespace modern_test
