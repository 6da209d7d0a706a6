// SPDX-License-Identifier: MIT
// The entries of the module of the JPEG and GIF readers and the colour quantiser, built
// apart so that libjpeg, giflib and libimagequant (with its OpenMP runtime) are loaded
// only for a picture that needs them. The module takes the emulated PC and the program's
// state from the program that opens it.
#include <string>
#include <vector>

#include "loading/gif_reader.h"
#include "loading/jpeg_reader.h"
#include "loading/quantiser.h"

extern "C" {

void qelReadJpegPicture(const std::string* fileName, ShowOutcome* outcome) { *outcome = ReadJpegPicture(*fileName); }
void qelReadGifPicture(const std::string* fileName, ShowOutcome* outcome) { *outcome = ReadGifPicture(*fileName); }
bool qelQuantisedRgba(int width, int height, const std::vector<uint8_t>* rgba, IndexedPicture* picture) {
    return QuantisedRgba(width, height, *rgba, *picture);
}
void qelSetQuantiserThreads(int threads) { SetQuantiserThreads(threads); }

}  // extern "C"
