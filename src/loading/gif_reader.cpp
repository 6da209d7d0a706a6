// SPDX-License-Identifier: MIT
#include "loading/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "loading/indexed_picture.h"
#include "loading/palette_tables.h"

namespace {

// The byte source giflib reads from.
struct GifSource {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
    bool endReached = false;
};

// A read that meets the end gets what is left and zeros, so that the rows in a cut data
// block still decode; only a read from the end itself comes up short.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    size_t left = source->bytes->size() - source->position;
    size_t wanted = static_cast<size_t>(std::max(count, 0));
    if (wanted > left) {
        source->endReached = true;
        if (left == 0) return 0;
        std::memset(out + left, 0, wanted - left);
    }
    size_t n = std::min(left, wanted);
    std::memcpy(out, source->bytes->data() + source->position, n);
    source->position += n;
    return static_cast<int>(wanted);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

std::string ErrorText(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "unknown error";
}

// The index that shows black where the first frame leaves the logical screen uncovered:
// the transparent one, else a black entry, else a black entry added.
uint8_t UncoveredIndex(std::vector<Rgb8>& palette, int transparent, int background) {
    if (transparent >= 0) return static_cast<uint8_t>(transparent);
    for (size_t i = 0; i < palette.size(); ++i) {
        if (palette[i].red == 0 && palette[i].green == 0 && palette[i].blue == 0) return static_cast<uint8_t>(i);
    }
    if (palette.size() < 256) {
        palette.push_back({});
        return static_cast<uint8_t>(palette.size() - 1);
    }
    return static_cast<uint8_t>(std::clamp(background, 0, 255));
}

}  // namespace

ShowOutcome ReadGifPicture(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    ShowOutcome outcome;
    if (!ReadPictureFile(fileName, bytes, outcome)) return outcome;

    GifSource source{&bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadFromMemory, &error));
    if (!gif) {
        return UnreadablePicture(error == D_GIF_ERR_NOT_GIF_FILE ? "ERROR: Not a GIF file"
                                 : source.endReached             ? "ERROR: GIF file ends early"
                                                                 : "ERROR: Bad GIF file - " + ErrorText(error));
    }

    // Up to the first frame: its graphics control block gives the transparent colour.
    int transparent = -1;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    bool ok = true;
    while (ok && record != IMAGE_DESC_RECORD_TYPE) {
        ok = DGifGetRecordType(gif.get(), &record) == GIF_OK;
        if (!ok || record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            ok = DGifGetExtension(gif.get(), &code, &block) == GIF_OK;
            if (ok && code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    transparent = control.TransparentColor;
                }
            }
            while (ok && block != nullptr) ok = DGifGetExtensionNext(gif.get(), &block) == GIF_OK;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            ok = DGifGetImageDesc(gif.get()) == GIF_OK;
        }
    }
    if (!ok || record != IMAGE_DESC_RECORD_TYPE) {
        if (source.endReached) return UnreadablePicture("ERROR: GIF file ends early");
        if (ok) return UnreadablePicture("ERROR: GIF file holds no picture");
        return UnreadablePicture("ERROR: Bad GIF file - " + ErrorText(gif->Error));
    }

    const GifImageDesc& frame = gif->Image;
    int width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) {  // no logical screen: the frame is the picture
        width = frame.Width;
        height = frame.Height;
    }
    // The frame's rows are read into a line of its width, wherever they land on the canvas;
    // a large canvas is shrunk as they come, never held.
    const bool shrunk = ShrunkOnLoad(width, height);
    std::optional<size_t> canvasBytes;
    if (shrunk) {
        if (!CheckedShrunkPicture(width, height, outcome) ||
            !CheckedShrunkPicture(frame.Width, frame.Height, outcome)) {
            return outcome;
        }
    } else {
        canvasBytes = CheckedPictureBytes(width, height, 1, outcome);
        if (!canvasBytes || !CheckedPictureBytes(frame.Width, frame.Height, 1, outcome)) return outcome;
    }

    IndexedPicture picture{width, height, {}, {}};
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    bool defaultColours = map == nullptr;
    if (map != nullptr) {
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
            picture.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
        }
    } else {
        // No colour table at all: the PC's default colours, 6-bit widened to 8.
        for (const PaletteColour& c : DefaultVgaPalette) {
            auto wide = [](int v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
            picture.palette.push_back({wide(c.red), wide(c.green), wide(c.blue)});
        }
    }
    if (transparent >= 0 && static_cast<size_t>(transparent) < picture.palette.size()) {
        picture.palette[static_cast<size_t>(transparent)] = {};
    }
    uint8_t uncovered = UncoveredIndex(picture.palette, transparent, gif->SBackGroundColor);
    const auto canvasWidth = static_cast<size_t>(width);
    ShrinkingPicture shrink;
    if (shrunk) {
        StartShrinking(width, height, true, shrink, uncovered);
        shrink.palette = picture.palette;
    } else {
        picture.pixels.assign(*canvasBytes, uncovered);
    }

    // Rows in file order; an interlaced frame sends every 8th row from 0, every 8th from 4,
    // every 4th from 2, then every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    int passes = frame.Interlace ? 4 : 1;
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    bool complete = true;
    for (int pass = 0; pass < passes && complete; ++pass) {
        int start = frame.Interlace ? kStart[pass] : 0, step = frame.Interlace ? kStep[pass] : 1;
        for (int row = start; row < frame.Height && complete; row += step) {
            complete = DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_OK;
            if (!complete) break;
            int y = frame.Top + row;
            if (y < 0 || y >= height) continue;
            if (shrunk) {
                ShrinkRow(shrink, y, frame.Left, 1, line.data(), frame.Width);
                continue;
            }
            uint8_t* canvasRow = picture.pixels.data() + static_cast<size_t>(y) * canvasWidth;
            // giflib reads the frame's offsets as unsigned 16-bit words.
            for (size_t x = 0, canvasX = static_cast<size_t>(frame.Left); x < line.size(); ++x, ++canvasX) {
                if (canvasX >= canvasWidth) break;
                canvasRow[canvasX] = line[x];
            }
        }
    }
    int lineError = gif->Error;

    if (shrunk) {
        std::vector<uint8_t>().swap(bytes);  // assigning {} would keep its memory
        outcome = ShowShrunkPicture(shrink);
    } else {
        outcome = ShowIndexedPicture(picture);
    }
    if (!complete) {
        outcome =
            PictureWarning(source.endReached ? "WARNING: File ends early - picture incomplete"
                                             : "WARNING: Bad GIF data - picture incomplete: " + ErrorText(lineError));
    } else if (defaultColours) {
        outcome = PictureWarning("WARNING: No colour table - shown in the default colours");
    }
    return outcome;
}
