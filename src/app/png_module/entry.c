// SPDX-License-Identifier: MIT
// The module that brings libpng and zlib: no code of its own, only the functions of
// theirs that the program calls (png_module/loader.cpp), so that opening it maps Debian's
// shared libpng and zlib, and so that dpkg-shlibdeps, seeing which of their symbols it
// takes, works out the versions the package needs.
#include <png.h>
#include <zlib.h>

typedef void (*QelFunction)(void);

const QelFunction qelPngModuleFunctions[] = {
    (QelFunction)compress2,
    (QelFunction)compressBound,
    (QelFunction)adler32,
    (QelFunction)adler32_combine,
    (QelFunction)deflate,
    (QelFunction)deflateBound,
    (QelFunction)deflateEnd,
    (QelFunction)deflateInit2_,
    (QelFunction)crc32,
    (QelFunction)png_create_info_struct,
    (QelFunction)png_create_read_struct,
    (QelFunction)png_create_write_struct,
    (QelFunction)png_destroy_read_struct,
    (QelFunction)png_destroy_write_struct,
    (QelFunction)png_error,
    (QelFunction)png_get_PLTE,
    (QelFunction)png_get_color_type,
    (QelFunction)png_get_error_ptr,
    (QelFunction)png_get_image_height,
    (QelFunction)png_get_image_width,
    (QelFunction)png_get_io_ptr,
    (QelFunction)png_get_pHYs,
    (QelFunction)png_get_libpng_ver,
    (QelFunction)png_get_rowbytes,
    (QelFunction)png_get_tRNS,
    (QelFunction)png_image_begin_read_from_file,
    (QelFunction)png_image_finish_read,
    (QelFunction)png_image_free,
    (QelFunction)png_image_write_to_memory,
    (QelFunction)png_init_io,
    (QelFunction)png_longjmp,
    (QelFunction)png_read_info,
    (QelFunction)png_read_row,
    (QelFunction)png_read_update_info,
    (QelFunction)png_set_IHDR,
    (QelFunction)png_set_PLTE,
    (QelFunction)png_set_compression_level,
    (QelFunction)png_set_expand,
    (QelFunction)png_set_filler,
    (QelFunction)png_set_filter,
    (QelFunction)png_set_gray_to_rgb,
    (QelFunction)png_set_interlace_handling,
    (QelFunction)png_set_longjmp_fn,
    (QelFunction)png_set_pHYs,
    (QelFunction)png_set_packing,
    (QelFunction)png_set_read_fn,
    (QelFunction)png_set_rows,
    (QelFunction)png_set_scale_16,
    (QelFunction)png_sig_cmp,
    (QelFunction)png_write_png,
    (QelFunction)zlibVersion,
};
