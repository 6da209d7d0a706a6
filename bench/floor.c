/* SPDX-License-Identifier: MIT */
/* The least a conversion can cost: read a plain BMP (1, 4 or 8 bits a pixel) or a PCX
 * (one plane of 1 or 8 bits, or four planes of 1 bit), and write its rows as a palette
 * PNG, deflated at level 3 with no filter, at the fewest bits a pixel its colours need,
 * or as a BMP of the same depth. Rows stay packed wherever the source's packing is the
 * output's. No checks beyond staying inside the buffers: the bench feeds it the pictures
 * it makes.
 *
 *   qel_floor [--safe] IN OUT.png|OUT.bmp [WIDTHxHEIGHT[d]]
 *       (shrunk onto a screen of that size, sampled at the middles or, with d, drawn;
 *       --safe: written under a temporary name, flushed to the disk and renamed, so
 *       that the file is whole or absent after a power cut, as qel writes its files)
 */
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

typedef struct {
    int width, height, depth, colours;
    size_t stride;   /* bytes a row: (width * depth + 7) / 8 */
    uint8_t palette[768];
    uint8_t *rows;   /* packed, top row first, leftmost pixel in the high bits */
    int bottomUp;    /* the file's rows bottom first */
} Picture;

static unsigned le16(const uint8_t *p) { return p[0] | (unsigned)p[1] << 8; }
static uint32_t le32(const uint8_t *p) { return le16(p) | (uint32_t)le16(p + 2) << 16; }

static void allocate(Picture *pic) {
    pic->stride = ((size_t)pic->width * pic->depth + 7) / 8;
    pic->rows = calloc(pic->stride * pic->height, 1);
}

static int readBmp(const uint8_t *f, size_t n, Picture *pic) {
    if (n < 54 || f[0] != 'B' || f[1] != 'M') return 0;
    uint32_t offset = le32(f + 10), header = le32(f + 14);
    pic->depth = (int)le16(f + 28);
    pic->width = (int)le32(f + 18);
    pic->height = (int)le32(f + 22);
    if (pic->depth != 1 && pic->depth != 4 && pic->depth != 8) return 0;
    uint32_t used = le32(f + 46);
    pic->colours = used ? (int)used : 1 << pic->depth;
    const uint8_t *table = f + 14 + header;
    for (int i = 0; i < pic->colours && i < 256 && table + 4 * i + 3 <= f + n; ++i) {
        pic->palette[3 * i] = table[4 * i + 2];
        pic->palette[3 * i + 1] = table[4 * i + 1];
        pic->palette[3 * i + 2] = table[4 * i];
    }
    allocate(pic);
    pic->bottomUp = 1;
    size_t fileStride = ((size_t)pic->width * pic->depth + 31) / 32 * 4;
    for (int y = 0; y < pic->height; ++y) {
        const uint8_t *row = f + offset + (size_t)(pic->height - 1 - y) * fileStride;
        if (row + pic->stride <= f + n) memcpy(pic->rows + (size_t)y * pic->stride, row, pic->stride);
    }
    return 1;
}

static int readPcx(const uint8_t *f, size_t n, Picture *pic) {
    if (n < 128 || f[0] != 10) return 0;
    int bits = f[3], planes = f[65];
    size_t line = le16(f + 66);
    pic->width = (int)le16(f + 8) - (int)le16(f + 4) + 1;
    pic->height = (int)le16(f + 10) - (int)le16(f + 6) + 1;
    if (!((planes == 1 && (bits == 1 || bits == 8)) || (planes == 4 && bits == 1))) return 0;
    if (bits == 8) {
        pic->depth = 8, pic->colours = 256;
        if (n >= 769 && f[n - 769] == 12) memcpy(pic->palette, f + n - 768, 768);
    } else if (planes == 1) {
        pic->depth = 1, pic->colours = 2;  /* black and white, whatever the header's palette */
        memset(pic->palette + 3, 255, 3);
    } else {
        pic->depth = 4, pic->colours = 16;
        memcpy(pic->palette, f + 16, 48);
    }
    allocate(pic);
    /* A byte of each plane's bits spread into the nibbles of four bytes: bit k of the
     * byte to bit 0 of the nibble of pixel 7 - k. */
    static uint32_t spread[256];
    for (unsigned b = 0; b < 256 && planes == 4; ++b) {
        uint32_t v = 0;
        for (int k = 0; k < 8; ++k) {
            if (b & (0x80u >> k)) v |= 1u << ((k / 2) * 8 + (k % 2 ? 0 : 4));
        }
        spread[b] = v;
    }
    size_t total = planes * line;
    uint8_t *scan = calloc(total, 1);
    size_t at = 128;
    for (int y = 0; y < pic->height; ++y) {
        for (size_t got = 0; got < total && at < n;) {
            uint8_t b = f[at++];
            size_t count = 1;
            if (b >= 0xC0) {
                count = b & 0x3F;
                if (at >= n) break;
                b = f[at++];
            }
            if (count > total - got) count = total - got;
            memset(scan + got, b, count);
            got += count;
        }
        uint8_t *out = pic->rows + (size_t)y * pic->stride;
        if (planes == 1) {
            memcpy(out, scan, pic->stride < line ? pic->stride : line);
            continue;
        }
        for (size_t i = 0; i < line && i * 4 < pic->stride; ++i) {
            uint32_t v = spread[scan[i]] | spread[scan[line + i]] << 1 | spread[scan[2 * line + i]] << 2 |
                         spread[scan[3 * line + i]] << 3;
            uint8_t four[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
            size_t left = pic->stride - i * 4;
            memcpy(out + i * 4, four, left < 4 ? left : 4);
        }
    }
    free(scan);
    return 1;
}

/* Shown on a smaller screen (8 bits a pixel): each screen pixel the source pixel under
 * its middle, or, drawn point by point, the source pixel drawn onto it last (the rows in
 * the file's order, the columns left to right, each place rounded to the nearest). */
static void fit(Picture *pic, int width, int height, int drawn) {
    int *fromX = malloc(sizeof(int) * (size_t)width), *fromY = malloc(sizeof(int) * (size_t)height);
    if (drawn) {
        for (int x = 0; x < pic->width; ++x) fromX[(int)nearbyint((double)x * (width - 1) / (pic->width - 1))] = x;
        for (int i = 0; i < pic->height; ++i) {
            int y = pic->bottomUp ? pic->height - 1 - i : i;
            fromY[(int)nearbyint((double)y * (height - 1) / (pic->height - 1))] = y;
        }
    } else {
        for (int x = 0; x < width; ++x) fromX[x] = (int)((2LL * x + 1) * pic->width / (2LL * width));
        for (int y = 0; y < height; ++y) fromY[y] = (int)((2LL * y + 1) * pic->height / (2LL * height));
    }
    uint8_t *rows = malloc((size_t)width * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t *in = pic->rows + (size_t)fromY[y] * pic->stride;
        for (int x = 0; x < width; ++x) rows[(size_t)y * width + x] = in[fromX[x]];
    }
    free(pic->rows);
    free(fromX);
    free(fromY);
    pic->rows = rows, pic->width = width, pic->height = height, pic->stride = (size_t)width;
}

/* Eight bits a pixel of no more than 16 colours in use: packed two pixels a byte. */
static void narrow(Picture *pic) {
    if (pic->depth != 8) return;
    uint8_t highest = 0;
    for (size_t i = 0; i < pic->stride * pic->height; ++i) highest |= pic->rows[i];
    if (highest >= 16) return;
    size_t stride = ((size_t)pic->width + 1) / 2;
    uint8_t *rows = calloc(stride * pic->height, 1);
    for (int y = 0; y < pic->height; ++y) {
        const uint8_t *in = pic->rows + (size_t)y * pic->stride;
        uint8_t *out = rows + (size_t)y * stride;
        for (int x = 0; x + 1 < pic->width; x += 2) out[x / 2] = (uint8_t)(in[x] << 4 | in[x + 1]);
        if (pic->width & 1) out[stride - 1] = (uint8_t)(in[pic->width - 1] << 4);
    }
    free(pic->rows);
    pic->rows = rows, pic->stride = stride, pic->depth = 4, pic->colours = 16;
}

static void put32(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24), p[1] = (uint8_t)(v >> 16), p[2] = (uint8_t)(v >> 8), p[3] = (uint8_t)v;
}

static void chunk(int fd, const char *type, const uint8_t *data, uint32_t length) {
    uint8_t head[8], tail[4];
    put32(head, length);
    memcpy(head + 4, type, 4);
    uLong crc = crc32(crc32(0, head + 4, 4), data, length);
    put32(tail, (uint32_t)crc);
    if (write(fd, head, 8) != 8 || (length && write(fd, data, length) != (ssize_t)length) || write(fd, tail, 4) != 4) exit(1);
}

static void writePng(const Picture *pic, int fd) {
    size_t rawSize = (pic->stride + 1) * pic->height;
    uint8_t *raw = malloc(rawSize);
    for (int y = 0; y < pic->height; ++y) {
        uint8_t *out = raw + y * (pic->stride + 1);
        out[0] = 0; /* filter: none */
        memcpy(out + 1, pic->rows + (size_t)y * pic->stride, pic->stride);
    }
    uLongf packedSize = compressBound(rawSize);
    uint8_t *packed = malloc(packedSize);
    if (compress2(packed, &packedSize, raw, rawSize, 3) != Z_OK) exit(1);
    static const uint8_t signature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (write(fd, signature, 8) != 8) exit(1);
    uint8_t ihdr[13] = {0};
    put32(ihdr, (uint32_t)pic->width);
    put32(ihdr + 4, (uint32_t)pic->height);
    ihdr[8] = (uint8_t)pic->depth, ihdr[9] = 3;
    chunk(fd, "IHDR", ihdr, 13);
    int entries = pic->colours < (1 << pic->depth) ? pic->colours : 1 << pic->depth;
    chunk(fd, "PLTE", pic->palette, (uint32_t)(3 * entries));
    chunk(fd, "IDAT", packed, (uint32_t)packedSize);
    chunk(fd, "IEND", NULL, 0);
    free(raw);
    free(packed);
}

static void writeBmp(const Picture *pic, int fd) {
    int entries = 1 << pic->depth;
    size_t stride = ((size_t)pic->width * pic->depth + 31) / 32 * 4;
    size_t offset = 54 + 4 * (size_t)entries, size = offset + stride * pic->height;
    uint8_t *out = calloc(size, 1);
    out[0] = 'B', out[1] = 'M';
    uint32_t fields[][2] = {{2, (uint32_t)size}, {10, (uint32_t)offset}, {14, 40}, {18, (uint32_t)pic->width},
                            {22, (uint32_t)pic->height}, {34, (uint32_t)(stride * pic->height)}, {46, (uint32_t)entries}};
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        uint32_t v = fields[i][1];
        uint8_t *p = out + fields[i][0];
        p[0] = (uint8_t)v, p[1] = (uint8_t)(v >> 8), p[2] = (uint8_t)(v >> 16), p[3] = (uint8_t)(v >> 24);
    }
    out[26] = 1, out[28] = (uint8_t)pic->depth;
    for (int i = 0; i < entries; ++i) {
        out[54 + 4 * i] = pic->palette[3 * i + 2];
        out[55 + 4 * i] = pic->palette[3 * i + 1];
        out[56 + 4 * i] = pic->palette[3 * i];
    }
    for (int y = 0; y < pic->height; ++y) {
        memcpy(out + offset + (size_t)(pic->height - 1 - y) * stride, pic->rows + (size_t)y * pic->stride, pic->stride);
    }
    if (write(fd, out, size) != (ssize_t)size) exit(1);
    free(out);
}

int main(int argc, char **argv) {
    int safe = argc > 1 && strcmp(argv[1], "--safe") == 0;
    if (safe) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    int fitWidth = 0, fitHeight = 0;
    char rule = 0;
    if (argc != 3 && !(argc == 4 && sscanf(argv[3], "%dx%d%c", &fitWidth, &fitHeight, &rule) >= 2 && fitWidth > 1 &&
                       fitHeight > 1)) {
        fprintf(stderr, "usage: qel_floor [--safe] IN OUT.png|OUT.bmp [WIDTHxHEIGHT[d]]\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    off_t n = lseek(in, 0, SEEK_END);
    uint8_t *file = malloc((size_t)n + 1);
    if (n < 0 || pread(in, file, (size_t)n, 0) != n) return 1;
    close(in);
    Picture pic = {0};
    if (!readBmp(file, (size_t)n, &pic) && !readPcx(file, (size_t)n, &pic)) {
        fprintf(stderr, "qel_floor: %s is neither a plain BMP nor a PCX\n", argv[1]);
        return 1;
    }
    if (fitWidth && pic.depth == 8 && (pic.width > fitWidth || pic.height > fitHeight)) {
        fit(&pic, fitWidth, fitHeight, rule == 'd');
    }
    narrow(&pic);
    char part[4096];
    if (snprintf(part, sizeof part, "%s.part", argv[2]) >= (int)sizeof part) return 1;
    int out = open(safe ? part : argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return 1;
    size_t length = strlen(argv[2]);
    if (length > 4 && strcasecmp(argv[2] + length - 4, ".bmp") == 0) {
        writeBmp(&pic, out);
    } else {
        writePng(&pic, out);
    }
    if (safe && (fdatasync(out) != 0 || rename(part, argv[2]) != 0)) return 1;
    close(out);
    free(pic.rows);
    free(file);
    return 0;
}
