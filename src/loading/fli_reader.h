// SPDX-License-Identifier: MIT
// Animator's animations: FLI (320 x 200, its speed in 1/70 s) and FLC (any size, its
// speed in milliseconds), 256 colours. The first frame is the picture; a view plays the
// rest at the file's speed, round again from the first. A bounded decoder of our own:
// every frame, chunk, line and run is checked against the bytes and the picture there
// are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loading/indexed_picture_type.h"
#include "loading/reader_outcome.h"

// The chunks of a frame that the decoder applies; the others are stepped over.
enum FliChunk : uint16_t {
    kFliColour256 = 4,    // palette packets of 8-bit components
    kFliDeltaWords = 7,   // FLC's line delta of words (SS2)
    kFliColour64 = 11,    // palette packets of 6-bit components
    kFliDeltaBytes = 12,  // FLI's line delta of bytes (LC)
    kFliBlack = 13,
    kFliByteRun = 15,  // the whole frame in byte runs (BRUN)
    kFliCopy = 16,     // the whole frame uncompressed
};
constexpr uint16_t kFliMagic = 0xAF11, kFlcMagic = 0xAF12;
constexpr uint16_t kFliFrameType = 0xF1FA;
constexpr size_t kFliHeaderBytes = 128;
constexpr size_t kFliFrameHeaderBytes = 16;

enum class FliOutcome { Whole, Cut, NotFli, Unsupported, NoPixels, NoFrames };

// The file's frames as its header and chunks give them, before any is decoded.
struct FliFile {
    FliOutcome outcome = FliOutcome::NotFli;
    std::string what;  // for Unsupported
    bool flc = false;
    int width = 0, height = 0;
    int frames = 0;      // as the header counts them, without the ring frame
    double seconds = 0;  // a frame's time
    // Where each whole frame chunk begins, in order: the header's frames, then the ring
    // frame that leads from the last back to the first, where the file has it.
    std::vector<size_t> frameAt;
    // The frames a player shows before it goes round: the header's, or fewer when the
    // file ends first (Cut).
    int played() const;
    bool ringFrame() const { return static_cast<int>(frameAt.size()) > frames; }
};

// The header and the frame chunks, each within the bytes there are.
FliFile ScanFli(const std::vector<uint8_t>& bytes);

// The picture a frame leaves, made by applying the frames in turn to it: indices, top
// row first, and the palette (8-bit components; a 6-bit palette widened as the VGA
// shows it).
struct FliCanvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::array<Rgb8, 256> palette{};
};
// A black canvas of the file's size, with a black palette.
FliCanvas StartFliCanvas(const FliFile& file);
// Applies frame `index` of frameAt. False when one of its chunks reaches past its frame,
// its data or the picture: the canvas then holds what came before the fault.
bool ApplyFliFrame(const std::vector<uint8_t>& bytes, const FliFile& file, size_t index, FliCanvas& canvas);

// Called by ShowPicture with the upper-cased file name.
ShowOutcome ReadFliPicture(const std::string& fileName);
