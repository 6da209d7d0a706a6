// SPDX-License-Identifier: MIT
#include "loading/jpeg_reader.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "loading/indexed_picture.h"
#include "platform/platform.h"

namespace {

// A progressive file may hold any number of scans, each a pass over the whole picture;
// encoders write about ten, so a file of many more is refused rather than decoded for
// seconds on end.
constexpr int kMaxScans = 100;

// libjpeg's error manager, extended by where to jump on an error and what was said.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    bool endReached = false;
    bool warned = false;
    bool tooManyScans = false;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (level -1) are corrupt data the decoder worked round; the first is kept.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) errors->endReached = true;
    if (!errors->warned) (*cinfo->err->format_message)(cinfo, errors->message);
    errors->warned = true;
}

void OnProgress(j_common_ptr cinfo) {
    auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (info->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        errors->tooManyScans = true;
        std::longjmp(errors->jump, 1);
    }
}

// Where the decoder writes. It lives outside the function that calls setjmp, so that
// what was decoded before a longjmp is still there after it.
struct JpegDecode {
    bool refused = false;  // a size beyond the bounds: refusal says so
    ShowOutcome refusal;
    bool started = false;  // the rows are being decoded into rgba
    bool cmyk = false;
    bool invertedCmyk = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool shrunk = false;  // the rows went to shrink, not rgba
    ShrinkingPicture shrink;
};

// The largest of the 1/2 to 1/8 scales libjpeg decodes at whose picture is at least the
// size the picture takes in the 2- and 16-colour modes (the largest it is shrunk to), so
// that the exact shrink still has whole pixels to take each cell from.
void ChooseScale(jpeg_decompress_struct& cinfo) {
    const int64_t width = cinfo.image_width, height = cinfo.image_height;
    // FittedSize for a 640 x 480 screen of square pixels, rounded up.
    const double k = std::min(640.0 / double(width), 480.0 / double(height));
    const auto columns = static_cast<int64_t>(std::ceil(double(width) * k)),
               rows = static_cast<int64_t>(std::ceil(double(height) * k));
    for (unsigned denominator = 8; denominator > 1; denominator /= 2) {
        if ((width + denominator - 1) / denominator >= columns && (height + denominator - 1) / denominator >= rows) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = denominator;
            return;
        }
    }
}

// CMYK as the decoder gives it (inverted when an Adobe marker says so) to opaque RGB.
void CmykToRgba(uint8_t* pixels, size_t bytes, bool inverted) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        int c = pixels[i], m = pixels[i + 1], y = pixels[i + 2], k = pixels[i + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixels[i] = static_cast<uint8_t>((c * k + 127) / 255);
        pixels[i + 1] = static_cast<uint8_t>((m * k + 127) / 255);
        pixels[i + 2] = static_cast<uint8_t>((y * k + 127) / 255);
        pixels[i + 3] = 255;
    }
}

// False when libjpeg gave up; the rows decoded until then stay in d.
bool DecodeJpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::vector<uint8_t>& bytes, JpegDecode& d) {
    if (setjmp(errors.jump)) return false;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    d.width = static_cast<int>(cinfo.image_width);
    d.height = static_cast<int>(cinfo.image_height);
    d.shrunk = ShrunkOnLoad(d.width, d.height);
    const std::optional<size_t> pictureBytes =
        d.shrunk ? (CheckedShrunkPicture(d.width, d.height, d.refusal) ? std::optional<size_t>(0) : std::nullopt)
                 : CheckedPictureBytes(cinfo.image_width, cinfo.image_height, 4, d.refusal);
    if (!pictureBytes) {
        d.refused = true;
        return true;
    }
    d.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    d.invertedCmyk = cinfo.saw_Adobe_marker;
    cinfo.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // Pictures the whole decoding took before keep its pixels.
    if (d.shrunk && int64_t(d.width) * d.height > kMaxPicturePixels) ChooseScale(cinfo);
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    if (d.shrunk) {
        const auto width = static_cast<int>(cinfo.output_width);
        StartShrinking(width, static_cast<int>(cinfo.output_height), false, d.shrink);
        d.rgba.assign(static_cast<size_t>(width) * 4, 0);
        d.started = true;
        while (cinfo.output_scanline < cinfo.output_height) {
            const auto y = static_cast<int>(cinfo.output_scanline);
            JSAMPROW row = d.rgba.data();
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
            if (d.cmyk) CmykToRgba(d.rgba.data(), d.rgba.size(), d.invertedCmyk);
            ShrinkRow(d.shrink, y, 0, 1, d.rgba.data(), width);
        }
        return true;
    }

    size_t rowBytes = static_cast<size_t>(d.width) * 4;
    d.rgba.assign(*pictureBytes, 0);
    d.started = true;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.rgba.data() + rowBytes * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    return true;
}

}  // namespace

ShowOutcome ReadJpegPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
        return UnreadablePicture("ERROR: Not a JPEG file");
    }

    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    JpegDecode d;
    volatile bool complete = false;  // set between setjmp and a possible longjmp
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        cinfo.progress = &progress;
        complete = DecodeJpeg(cinfo, errors, bytes, d);
    }
    jpeg_destroy_decompress(&cinfo);
    if (d.refused) return d.refusal;
    if (errors.tooManyScans) {
        return UnreadablePicture("ERROR: JPEG file of more than" + pc::numberText(kMaxScans) + " scans");
    }
    if (!d.started) {
        return UnreadablePicture(errors.endReached ? "ERROR: JPEG file ends early"
                                                   : std::string("ERROR: Bad JPEG file - ") + errors.message);
    }

    // Decoded: the file is not held beside the pixels (assigning {} would keep its memory).
    std::vector<uint8_t>().swap(bytes);
    if (d.shrunk) {
        std::vector<uint8_t>().swap(d.rgba);
        outcome = ShowShrunkPicture(d.shrink);
        if (outcome.how == Shown::Refused) return outcome;
    } else {
        if (d.cmyk) CmykToRgba(d.rgba.data(), d.rgba.size(), d.invertedCmyk);
        IndexedPicture picture;
        if (!IndexedFromRgba(d.width, d.height, d.rgba, picture, outcome)) return outcome;
        outcome = ShowIndexedPicture(picture);
    }
    if (errors.endReached) {
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    } else if (!complete || errors.warned) {
        outcome = PictureWarning(std::string("WARNING: Bad JPEG data - ") + errors.message);
    }
    return outcome;
}
