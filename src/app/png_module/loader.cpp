// SPDX-License-Identifier: MIT
// libpng and zlib for the program, opened the first time a picture is read or written as
// PNG (or compressed for a terminal), so that a run that needs neither, --help or one
// that finds no file, never maps them: Debian's shared libraries, taken through the PNG
// module beside the window module (bin/../lib/qel), which needs them. Each function the
// program calls is defined here with libpng's or zlib's own declaration and forwards to
// the library's (entry.c lists it too); the tests link the libraries directly. A function
// missing here keeps the libraries among the program's needed ones, which the install
// test sees.
#include <dlfcn.h>
#include <limits.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef QEL_MODULE_FROM_BIN
// Relative to the program's own directory, because PngModule joins it straight after the last
// slash: with the program at /usr/bin/qel the module is /usr/bin/../lib/qel/qel-png.so. A build
// that defines another value has to keep to that form, as an absolute path would also be appended
// to the directory.
#define QEL_MODULE_FROM_BIN "../lib/qel"
#endif

namespace {

// Without the module nothing can be read or written: ended as the loader ends a program
// whose library is missing.
[[noreturn]] void Missing(const std::string &why) {
    // stderr is unbuffered by default, so the message is out before _exit, which flushes no stdio
    // buffers.
    std::fprintf(stderr, "qel: %s\n", why.c_str());
    // Leaves at once, without atexit handlers or static destructors: this can run in the middle of
    // a library call, while the statics in Symbol and in the forwarder are still being
    // initialised.
    _exit(127);
}

// Opens the module and returns its handle, which is never null: each failure ends in Missing.
// Symbol calls it for the initial value of a static, so the module is opened once per run.
void *PngModule() {
    char self[PATH_MAX];
    // readlink writes no terminating null, so the length it returns is what bounds the string
    // below. The link gives the program's real path, so a program started through a symbolic link
    // still looks beside the real file.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) Missing("the program's own path is unknown: no PNG module");
    std::string path = std::string(self, static_cast<size_t>(n));
    // The + 1 keeps the slash itself: "/usr/bin/qel" is cut to "/usr/bin/" before the rest is
    // added.
    path = path.substr(0, path.rfind('/') + 1) + QEL_MODULE_FROM_BIN "/qel-png.so";
    // Never closed: the libraries' state lives until the program ends.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's functions while it opens, so a library that is absent or
    // lacks one of them shows here and not halfway through a picture.
    if (handle == nullptr) {
        // dlerror clears its message as it returns it, so it is called once and the result kept.
        const char *error = dlerror();
        Missing(error != nullptr ? error : "there is no PNG module " + path);
    }
    return handle;
}

// The library's address for a name, looked up through the module's handle. A search of the global
// scope could find the forwarder of the same name defined below, which would then call itself.
void *Symbol(const char *name) {
    // Initialised by the first call only, and C++ makes other threads wait for it, so the module
    // is not mapped until some forwarded function is used.
    static void *module = PngModule();
    // The module's own scope: the libraries it needs.
    void *symbol = dlsym(module, name);
    // A function's address is not null, so null can only mean that the name was not found.
    if (symbol == nullptr) Missing(std::string("the PNG module lacks ") + name);
    return symbol;
}

// Function is the pointer type of the declaration in png.h or zlib.h. dlsym knows nothing of
// types, so the cast is only as good as the match between those headers and the library loaded.
template <typename Function>
Function Forward(const char *name) {
    return reinterpret_cast<Function>(Symbol(name));
}

}  // namespace

// Defines one forwarder. The parameter and argument lists come in their own parentheses, so their
// commas do not split the macro's arguments: (z_streamp strm) and (strm) for deflateEnd give int
// deflateEnd(z_streamp strm) with return target(strm). The static looks the name up on the first
// call and later calls go straight through the pointer. It is complete before the library runs, so
// an error that jumps out of the call does not leave it half initialised. Returning a void
// expression is legal C++, so void functions use the same form.
#define QEL_FORWARD(ret, name, params, args)                          \
    ret name params {                                                 \
        static const auto target = Forward<decltype(&(name))>(#name); \
        return target args;                                           \
    }

extern "C" {

// C linkage makes these definitions the ones the headers declare. deflateInit2_ stands in the list
// because deflateInit2 is a zlib macro that calls it, adding the version and the size of the
// stream structure.
QEL_FORWARD(int, compress2, (Bytef * dest, uLongf *destLen, const Bytef *source, uLong sourceLen, int level),
            (dest, destLen, source, sourceLen, level))
QEL_FORWARD(uLong, compressBound, (uLong sourceLen), (sourceLen))
QEL_FORWARD(uLong, adler32, (uLong adler, const Bytef *buf, uInt len), (adler, buf, len))
QEL_FORWARD(uLong, adler32_combine, (uLong adler1, uLong adler2, z_off_t len2), (adler1, adler2, len2))
QEL_FORWARD(int, deflate, (z_streamp strm, int flush), (strm, flush))
QEL_FORWARD(uLong, deflateBound, (z_streamp strm, uLong sourceLen), (strm, sourceLen))
QEL_FORWARD(int, deflateEnd, (z_streamp strm), (strm))
QEL_FORWARD(int, deflateInit2_,
            (z_streamp strm, int level, int method, int windowBits, int memLevel, int strategy, const char *version,
             int stream_size),
            (strm, level, method, windowBits, memLevel, strategy, version, stream_size))
QEL_FORWARD(uLong, crc32, (uLong crc, const Bytef *buf, uInt len), (crc, buf, len))
QEL_FORWARD(png_infop, png_create_info_struct, (png_const_structrp png_ptr), (png_ptr))
QEL_FORWARD(png_structp, png_create_read_struct,
            (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn),
            (user_png_ver, error_ptr, error_fn, warn_fn))
QEL_FORWARD(png_structp, png_create_write_struct,
            (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn),
            (user_png_ver, error_ptr, error_fn, warn_fn))
QEL_FORWARD(void, png_destroy_read_struct,
            (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr, png_infopp end_info_ptr_ptr),
            (png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr))
QEL_FORWARD(void, png_destroy_write_struct, (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr),
            (png_ptr_ptr, info_ptr_ptr))
void png_error(png_const_structrp png_ptr, png_const_charp error_message) {
    // Written out because png_error is declared never to return, which does not suit the macro's
    // return statement. The error handler may leave by longjmp across this frame, so no object
    // with a destructor should be alive here during the call.
    Forward<decltype(&png_error)>("png_error")(png_ptr, error_message);
    // Not reached in practice, but the pointer's type does not carry the promise not to return, so
    // this keeps it for the compiler.
    std::abort();
}
// Output pointers pass through unchanged, so libpng writes straight into the caller's variables.
// The png_ptr and info_ptr were made by the module's libpng and have to go back to that same
// library.
QEL_FORWARD(png_uint_32, png_get_PLTE,
            (png_const_structrp png_ptr, png_inforp info_ptr, png_colorp *palette, int *num_palette),
            (png_ptr, info_ptr, palette, num_palette))
QEL_FORWARD(png_byte, png_get_color_type, (png_const_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr))
QEL_FORWARD(png_voidp, png_get_error_ptr, (png_const_structrp png_ptr), (png_ptr))
QEL_FORWARD(png_uint_32, png_get_image_height, (png_const_structrp png_ptr, png_const_inforp info_ptr),
            (png_ptr, info_ptr))
QEL_FORWARD(png_uint_32, png_get_image_width, (png_const_structrp png_ptr, png_const_inforp info_ptr),
            (png_ptr, info_ptr))
QEL_FORWARD(png_voidp, png_get_io_ptr, (png_const_structrp png_ptr), (png_ptr))
QEL_FORWARD(png_uint_32, png_get_pHYs,
            (png_const_structrp png_ptr, png_const_inforp info_ptr, png_uint_32 *res_x, png_uint_32 *res_y,
             int *unit_type),
            (png_ptr, info_ptr, res_x, res_y, unit_type))
QEL_FORWARD(png_const_charp, png_get_libpng_ver, (png_const_structrp png_ptr), (png_ptr))
QEL_FORWARD(size_t, png_get_rowbytes, (png_const_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr))
QEL_FORWARD(png_uint_32, png_get_tRNS,
            (png_const_structrp png_ptr, png_inforp info_ptr, png_bytep *trans_alpha, int *num_trans,
             png_color_16p *trans_color),
            (png_ptr, info_ptr, trans_alpha, num_trans, trans_color))
QEL_FORWARD(int, png_image_begin_read_from_file, (png_imagep image, const char *file_name), (image, file_name))
QEL_FORWARD(int, png_image_finish_read,
            (png_imagep image, png_const_colorp background, void *buffer, png_int_32 row_stride, void *colormap),
            (image, background, buffer, row_stride, colormap))
QEL_FORWARD(void, png_image_free, (png_imagep image), (image))
QEL_FORWARD(int, png_image_write_to_memory,
            (png_imagep image, void *memory, png_alloc_size_t *PNG_RESTRICT memory_bytes, int convert_to_8_bit,
             const void *buffer, png_int_32 row_stride, const void *colormap),
            (image, memory, memory_bytes, convert_to_8_bit, buffer, row_stride, colormap))
QEL_FORWARD(void, png_init_io, (png_structrp png_ptr, png_FILE_p fp), (png_ptr, fp))
void png_longjmp(png_const_structrp png_ptr, int val) {
    // Jumps to the caller's setjmp point, over this frame, so the rule for png_error holds here
    // too.
    Forward<decltype(&png_longjmp)>("png_longjmp")(png_ptr, val);
    // As in png_error, for the compiler's sake.
    std::abort();
}
// An error during these calls can jump back to the program through its forwarder, whose frame
// holds nothing to destroy. The png_jmpbuf macro expands to png_set_longjmp_fn, which is why that
// function is forwarded although callers may never write its name.
QEL_FORWARD(void, png_read_info, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr))
QEL_FORWARD(void, png_read_row, (png_structrp png_ptr, png_bytep row, png_bytep display_row),
            (png_ptr, row, display_row))
QEL_FORWARD(void, png_read_update_info, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr))
QEL_FORWARD(void, png_set_IHDR,
            (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height, int bit_depth,
             int color_type, int interlace_method, int compression_method, int filter_method),
            (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method,
             filter_method))
QEL_FORWARD(void, png_set_PLTE, (png_structrp png_ptr, png_inforp info_ptr, png_const_colorp palette, int num_palette),
            (png_ptr, info_ptr, palette, num_palette))
QEL_FORWARD(void, png_set_compression_level, (png_structrp png_ptr, int level), (png_ptr, level))
QEL_FORWARD(void, png_set_expand, (png_structrp png_ptr), (png_ptr))
QEL_FORWARD(void, png_set_filler, (png_structrp png_ptr, png_uint_32 filler, int flags), (png_ptr, filler, flags))
QEL_FORWARD(void, png_set_filter, (png_structrp png_ptr, int method, int filters), (png_ptr, method, filters))
QEL_FORWARD(void, png_set_gray_to_rgb, (png_structrp png_ptr), (png_ptr))
QEL_FORWARD(int, png_set_interlace_handling, (png_structrp png_ptr), (png_ptr))
QEL_FORWARD(jmp_buf *, png_set_longjmp_fn, (png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size),
            (png_ptr, longjmp_fn, jmp_buf_size))
QEL_FORWARD(void, png_set_pHYs,
            (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 res_x, png_uint_32 res_y, int unit_type),
            (png_ptr, info_ptr, res_x, res_y, unit_type))
QEL_FORWARD(void, png_set_packing, (png_structrp png_ptr), (png_ptr))
QEL_FORWARD(void, png_set_read_fn, (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr read_data_fn),
            (png_ptr, io_ptr, read_data_fn))
QEL_FORWARD(void, png_set_rows, (png_const_structrp png_ptr, png_inforp info_ptr, png_bytepp row_pointers),
            (png_ptr, info_ptr, row_pointers))
QEL_FORWARD(void, png_set_scale_16, (png_structrp png_ptr), (png_ptr))
QEL_FORWARD(int, png_sig_cmp, (png_const_bytep sig, size_t start, size_t num_to_check), (sig, start, num_to_check))
QEL_FORWARD(void, png_write_png, (png_structrp png_ptr, png_inforp info_ptr, int transforms, png_voidp params),
            (png_ptr, info_ptr, transforms, params))
QEL_FORWARD(const char *, zlibVersion, (void), ())

}  // extern "C"
