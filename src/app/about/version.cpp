// SPDX-License-Identifier: MIT
#include "app/about/version.h"

#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>
#include <png.h>
#include <zlib.h>

#ifndef QEL_VERSION
#define QEL_VERSION "0"
#endif
#ifndef QEL_SDL2_VERSION
#define QEL_SDL2_VERSION "unknown"
#endif

namespace about {

// Builds the text that names the version, the licence and the libraries. The two QEL_ macros must
// be quoted literals, whether from the build or the fallbacks above, because they are joined to
// the neighbouring literals at compile time.
std::string versionText() {
    // The libraries as loaded, where they can say so; else as built against.
    char jpeg[16], gif[16];
    // The macro packs major and minor into one number: 62 gives "6.2", 80 gives "8.0".
    std::snprintf(jpeg, sizeof jpeg, "%d.%d", JPEG_LIB_VERSION / 10, JPEG_LIB_VERSION % 10);
    std::snprintf(gif, sizeof gif, "%d.%d.%d", GIFLIB_MAJOR, GIFLIB_MINOR, GIFLIB_RELEASE);
    return std::string("qel " QEL_VERSION "\n"
                       "A picture browser, viewer and converter for the pictures of CGA, EGA and VGA PCs.\n"
                       "Licence: MIT. There is no warranty.\n"
                       "Built with: libpng ") +
           png_get_libpng_ver(nullptr) + ", zlib " + zlibVersion() + ", libjpeg " + jpeg + " (API), giflib " + gif +
           ", libimagequant " + LIQ_VERSION_STRING + ", SDL2 " QEL_SDL2_VERSION " (the window module)\n";
}

}  // namespace about
