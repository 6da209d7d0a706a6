// SPDX-License-Identifier: MIT
#include "loading/jpeg_reader.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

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
};

// False when libjpeg gave up; the rows decoded until then stay in d.
bool DecodeJpeg(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::vector<uint8_t>& bytes, JpegDecode& d) {
    if (setjmp(errors.jump)) return false;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    d.width = static_cast<int>(cinfo.image_width);
    d.height = static_cast<int>(cinfo.image_height);
    const std::optional<size_t> pictureBytes = CheckedPictureBytes(cinfo.image_width, cinfo.image_height, 4, d.refusal);
    if (!pictureBytes) {
        d.refused = true;
        return true;
    }
    d.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    d.invertedCmyk = cinfo.saw_Adobe_marker;
    cinfo.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 4) ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);

    size_t rowBytes = static_cast<size_t>(d.width) * 4;
    d.rgba.assign(*pictureBytes, 0);
    d.started = true;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = d.rgba.data() + rowBytes * cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    return true;
}

// CMYK as the decoder gives it (inverted when an Adobe marker says so) to opaque RGB.
void CmykToRgba(JpegDecode& d) {
    for (size_t i = 0; i + 3 < d.rgba.size(); i += 4) {
        int c = d.rgba[i], m = d.rgba[i + 1], y = d.rgba[i + 2], k = d.rgba[i + 3];
        if (!d.invertedCmyk) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        d.rgba[i] = static_cast<uint8_t>((c * k + 127) / 255);
        d.rgba[i + 1] = static_cast<uint8_t>((m * k + 127) / 255);
        d.rgba[i + 2] = static_cast<uint8_t>((y * k + 127) / 255);
        d.rgba[i + 3] = 255;
    }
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

    if (d.cmyk) CmykToRgba(d);
    IndexedPicture picture;
    if (!IndexedFromRgba(d.width, d.height, d.rgba, picture, outcome)) return outcome;
    outcome = ShowIndexedPicture(picture);
    if (errors.endReached) {
        outcome = PictureWarning("WARNING: File ends early - picture incomplete");
    } else if (!complete || errors.warned) {
        outcome = PictureWarning(std::string("WARNING: Bad JPEG data - ") + errors.message);
    }
    return outcome;
}
