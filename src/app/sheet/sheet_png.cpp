// SPDX-License-Identifier: MIT
#include "app/sheet/sheet_png.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace sheet {
namespace {

// Encodes an RGB image as an in-memory PNG, deflating bands of rows on several threads. Each band
// is filtered and compressed into its own slot of a shared vector, with threads taking band
// numbers from an atomic counter. Once they have joined, the bands are strung together in order as
// one zlib stream, their checksums merged into its trailer. The bands depend on image height
// alone, so the thread count does not change how rows are split.
constexpr int kBandRows = 64;

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts the data alone, while the CRC covers the type and the data; hence start
// is taken after the length is written.
void putChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

// Ties go to a, then b, then c, the order PNG decoders repeat. With a=10, b=20, c=15, p is 15 and
// the distances are 5, 5 and 0, so c is returned.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row filtered the way that leaves the smallest sum of its bytes taken as signed,
// the usual guess at what deflates best; out gets the filter byte and the row.
void filterRow(const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* out, std::vector<uint8_t>& trial) {
    trial.resize(bytes);
    long best = -1;
    for (uint8_t type = 0; type < 5; ++type) {
        if (type == 3) continue;  // Average rarely wins on pictures of few colours
        long sum = 0;
        for (size_t i = 0; i < bytes; ++i) {
            // Three bytes back is the same colour channel of the pixel to the left; neighbours
            // outside the image count as 0.
            int left = i >= 3 ? row[i - 3] : 0, up = above != nullptr ? above[i] : 0;
            int corner = i >= 3 && above != nullptr ? above[i - 3] : 0;
            int predicted = type == 0 ? 0 : type == 1 ? left : type == 2 ? up : paeth(left, up, corner);
            auto v = static_cast<uint8_t>(row[i] - predicted);
            trial[i] = v;
            // A byte of 255 stands for -1 and so adds 1, not 255.
            sum += v < 128 ? v : 256 - v;
        }
        if (best < 0 || sum < best) {
            best = sum;
            out[0] = type;
            std::memcpy(out + 1, trial.data(), bytes);
        }
    }
}

struct Band {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    // adler32_combine needs this length to merge the band's checksum with those before it.
    size_t length = 0;  // of the filtered bytes
    bool ok = false;
};

// Takes rows from first up to but not including last. On an early return band.ok stays false.
void makeBand(const pc::RgbImage& image, int first, int last, bool final, Band& band) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> filtered((rowBytes + 1) * static_cast<size_t>(last - first));
    std::vector<uint8_t> trial;
    for (int y = first; y < last; ++y) {
        const uint8_t* row = image.rgb.data() + static_cast<size_t>(y) * rowBytes;
        // The row above comes from the unfiltered image, even across a band's edge, so no band
        // waits for another.
        filterRow(row, y > 0 ? row - rowBytes : nullptr, rowBytes,
                  filtered.data() + static_cast<size_t>(y - first) * (rowBytes + 1), trial);
    }
    band.length = filtered.size();
    band.adler = adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream z{};
    // Negative window bits give raw deflate, without a header or checksum per band, which would
    // break the joined stream.
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    band.deflated.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    // A band ends on a byte boundary, so that the next one's blocks follow it; the last
    // ends the stream.
    int status = deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = final ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band.deflated.resize(band.deflated.size() - z.avail_out);
    deflateEnd(&z);
}

}  // namespace

std::vector<uint8_t> sheetPngBytes(const pc::RgbImage& image, int threads) {
    std::vector<uint8_t> out;
    // The width limit also keeps a full band's filtered size, at most (3 * 2^24 + 1) * 64 bytes,
    // within a 32-bit uInt.
    if (image.width <= 0 || image.height <= 0 || image.width > (1 << 24) ||
        image.rgb.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return out;
    }
    // Rounds up: 130 rows make 3 bands, the last of 2 rows.
    const int bandCount = (image.height + kBandRows - 1) / kBandRows;
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int b = next++; b < bandCount; b = next++) {
            makeBand(image, b * kBandRows, std::min(image.height, (b + 1) * kBandRows), b + 1 == bandCount,
                     bands[static_cast<size_t>(b)]);
        }
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread works too: 8 threads for 3 bands start 2 helpers.
    for (int t = 1; t < std::clamp(threads, 1, bandCount); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();

    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(kSignature, kSignature + sizeof kSignature);
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filtered rows, no interlace
    putChunk(out, "IHDR", header.data(), header.size());
    // The zlib header (a 32 KiB window, no dictionary), then each band as a chunk.
    static constexpr uint8_t kZlibHeader[] = {0x78, 0x9C};
    putChunk(out, "IDAT", kZlibHeader, sizeof kZlibHeader);
    uLong adler = 1;
    for (const Band& band : bands) {
        // One failed band discards the whole output, so the caller gets an empty vector.
        if (!band.ok) return {};
        putChunk(out, "IDAT", band.deflated.data(), band.deflated.size());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    }
    std::vector<uint8_t> trailer;
    // The zlib stream ends with the Adler-32 of all the filtered bytes, high byte first.
    putBigEndian(trailer, static_cast<uint32_t>(adler));
    putChunk(out, "IDAT", trailer.data(), trailer.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace sheet
