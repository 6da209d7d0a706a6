// SPDX-License-Identifier: MIT
#include "loading/picture_types.h"

#include <cctype>
#include <cstdio>

#include "loading/alb_reader.h"
#include "loading/bld_reader.h"
#include "loading/bmp_reader.h"
#include "loading/cut_reader.h"
#include "loading/dcx_reader.h"
#include "loading/fli_reader.h"
#include "loading/gem_reader.h"
#include "loading/gif_reader.h"
#include "loading/ico_reader.h"
#include "loading/jpeg_reader.h"
#include "loading/lbm_reader.h"
#include "loading/macpaint_reader.h"
#include "loading/msp_reader.h"
#include "loading/pcs_reader.h"
#include "loading/pcx_reader.h"
#include "loading/pic_reader.h"
#include "loading/pix_reader.h"
#include "loading/png_reader.h"
#include "loading/rgb_reader.h"
#include "loading/screen_image.h"
#include "loading/tga_reader.h"
#include "loading/vid_reader.h"

namespace {

// A screen image's header: FDh, the video segment, offset 0 and the length of its mode.
constexpr std::string_view kScreenImageMark = "\xfd";
using namespace std::string_view_literals;

// Lookups go through the rows from the top and take the first match, and the generated lists keep
// the same order, so moving a row can change both. Every row must fill its first extension,
// because PictureTypeNames cuts the dot from it unchecked. A byte string that holds a zero needs
// the sv suffix: a plain literal would end at its first zero, so GEM's magic would come out empty
// and count as none.
constexpr PictureType kPictureTypes[] = {
    {{".V00"},
     [](const std::string& name) { return ShowScreenImage(name, ScreenImageType::V00); },
     true,
     kScreenImageMark,
     "\xfd\x00\xb8\x00\x00\xa0\x0f"sv,
     "image/x-qel-v00",
     "PC text screen image (80x25, 16 colours)",
     {}},
    {{".V01"},
     [](const std::string& name) { return ShowScreenImage(name, ScreenImageType::V01); },
     true,
     kScreenImageMark,
     "\xfd\x00\xb8\x00\x00\x40\x3f"sv,
     "image/x-qel-v01",
     "CGA screen image (320x200, 4 colours)",
     {}},
    {{".V02"},
     [](const std::string& name) { return ShowScreenImage(name, ScreenImageType::V02); },
     true,
     kScreenImageMark,
     "\xfd\x00\xb8\x00\x00\x40\x3f"sv,
     "image/x-qel-v02",
     "CGA screen image (640x200, 2 colours)",
     {}},
    {{".V11"},
     [](const std::string& name) { return ShowScreenImage(name, ScreenImageType::V11); },
     true,
     kScreenImageMark,
     "\xfd\x00\xa0\x00\x00\x00\x96"sv,
     "image/x-qel-v11",
     "VGA screen image (640x480, 2 colours)",
     {}},
    {{".V13"},
     [](const std::string& name) { return ShowScreenImage(name, ScreenImageType::V13); },
     true,
     kScreenImageMark,
     "\xfd\x00\xa0\x00\x00\x00\xfa"sv,
     "image/x-qel-v13",
     "VGA screen image (320x200, 256 colours)",
     {}},
    {{".BLD"}, ReadBldPicture, true, {}, {}, "image/x-qel-bld", "VGA picture with its palette in a PLT file", {}},
    {{".CUT"}, ReadCutPicture, true, {}, {}, "image/x-qel-cut", "Dr. Halo picture (its palette in a PAL file)", {}},
    {{".PIC"}, ReadPicPicture, true, "\x34\x12", {}, "image/x-qel-pic", "PC Paint picture", {}},
    // A clip may have an older layout, which begins with its length.
    {{".CLP"}, ReadClpPicture, true, {}, {}, "image/x-qel-clp", "PC Paint clip", {}},
    {{".PIX"}, ReadPixPicture, true, {}, {}, "image/x-qel-pix", "PC text screen picture (80x25 cells)", {}},
    {{".SCN"}, ReadPixPicture, true, {}, {}, "image/x-qel-scn", "PC text screen picture (80x25 cells)", {}},
    {{".ALB"}, ReadAlbPicture, true, {}, {}, "image/x-qel-alb", "PC drawing of rectangles and lines, as text", {}},
    {{".PCS"}, ReadPcsPicture, true, {}, {}, "image/x-qel-pcs", "EGA screen planes (640x350, 16 colours)", {}},
    {{".VID"}, ReadVidPicture, true, {}, {}, "image/x-qel-vid", "grey picture in bit planes", {}},
    {{".RGB"}, ReadRgbPicture, true, {}, {}, "image/x-qel-rgb", "24-bit RGB picture of PC converters", {}},
    // GEM's header has no mark of one value (versions 1 to 3); the reader checks it whole.
    // Disk images share the name: the desktop takes the version 1 header over the name.
    {{".IMG"},
     ReadGemPicture,
     true,
     {},
     "\x00\x01\x00"sv,
     "image/x-qel-img",
     "GEM bit image (IMG, XIMG)",
     {},
     true,
     40},
    // MacPaint has no mark; the desktop already knows its name.
    {{".MAC", ".PNTG"}, ReadMacPaintPicture, true, {}, {}, "image/x-macpaint", "MacPaint picture (576x720)", {}},
    // BMP and PCX under the names the desktop already gives them.
    {{".BMP"}, ReadBmpPicture, true, "BM", {}, "image/bmp", "Windows BMP image", {}},
    {{".PCX"}, ReadPcxPicture, true, "\x0a", {}, "image/vnd.zbrush.pcx", "PCX image", "image/x-pcx"},
    // Deluxe Paint's pictures and brushes (.BBM), under the desktop's name.
    {{".LBM", ".IFF", ".BBM"},
     ReadLbmPicture,
     true,
     "FORM",
     {},
     "image/x-ilbm",
     "Deluxe Paint picture (LBM, IFF)",
     "image/x-iff",
     false},
    // Targa has no mark at its start; MSP has one of two ("DanM", "LinS"), which its reader checks.
    {{".TGA"}, ReadTgaPicture, true, {}, {}, "image/x-tga", "TGA image", {}},
    {{".MSP"}, ReadMspPicture, true, {}, {}, "image/x-msp", "Microsoft Paint picture", {}},
    {{".DCX"}, ReadDcxPicture, true, "\xb1\x68\xde\x3a"sv, {}, "image/x-qel-dcx", "PCX pages (DCX)", {}},
    {{".ICO"}, ReadIcoPicture, true, "\x00\x00\x01\x00"sv, {}, "image/vnd.microsoft.icon", "Windows icon", {}},
    {{".CUR"}, ReadCurPicture, true, "\x00\x00\x02\x00"sv, {}, "image/x-win-bitmap", "Windows cursor", {}},
    // Animator's animations, under the desktop's name; their mark stands after the size.
    {{".FLI", ".FLC"}, ReadFliPicture, true, {}, {}, "video/x-flic", "Animator animation (FLI, FLC)", {}, false},
    // The modern types: the mask leaves them out, the desktop knows them.
    {{".PNG"}, ReadPngPicture, false, {}, "\x89PNG\r\n\x1a\n", "image/png", {}, {}},
    {{".GIF"}, ReadGifPicture, false, {}, "GIF8", "image/gif", {}, {}},
    {{".JPG", ".JPEG"}, ReadJpegPicture, false, {}, "\xff\xd8\xff", "image/jpeg", {}, {}},
};

// The desktop's own types keep their own icons.
bool OwnMimeType(const PictureType& type) { return type.mimeType.starts_with("image/x-qel-"); }

// Changes only A to Z, whatever the locale, so the generated patterns come out the same on every
// machine: ".V00" gives ".v00".
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

// A match's value as shared-mime-info reads it: letters and digits as they are, other
// bytes escaped.
std::string MagicValue(std::string_view bytes) {
    std::string value;
    for (char c : bytes) {
        // Unsigned, so that a byte from 80h up prints as two hex digits and not as a sign-extended
        // int.
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
            value += c;
        } else {
            // Room for the backslash, the x, two digits and the closing zero. Escaping all but
            // letters and digits also keeps quotes, ampersands and angle brackets out of the XML
            // attribute. PIC's mark 34h 12h becomes the digit 4 followed by \x12.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            value += escaped;
        }
    }
    return value;
}

// A single byte is written as a numeric match (PCX's mark gives 0x0a), anything longer as an
// escaped string. The caller leaves out empty magic, which would otherwise become a string match
// with no value.
std::string MagicXml(std::string_view magic) {
    std::string match;
    if (magic.size() == 1) {
        char byte[5];
        std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(magic[0]));
        match = "<match type=\"byte\" offset=\"0\" value=\"" + std::string(byte) + "\"/>";
    } else {
        match = "<match type=\"string\" offset=\"0\" value=\"" + MagicValue(magic) + "\"/>";
    }
    return "    <magic priority=\"50\">\n      " + match + "\n    </magic>\n";
}

}  // namespace

// The view and the row pointers handed out elsewhere refer to the static table, so they stay valid
// for the whole run and nobody frees them.
std::span<const PictureType> PictureTypes() { return kPictureTypes; }

// Compares case as it stands, so the caller passes upper case with the dot. ".JPE" finds the
// ".JPEG" row, whose five characters are cut to four for the second comparison; ".JP" finds
// nothing.
const PictureType* FindPictureType(std::string_view extension) {
    for (const PictureType& type : kPictureTypes) {
        for (std::string_view own : type.extensions) {
            // Unused places are empty strings; without this skip a file name with no extension
            // would match the first row that has one.
            if (own.empty()) continue;
            // A host name's longer extension reaches the program as DOS cut it short.
            if (extension == own || (own.size() > 4 && extension == own.substr(0, 4))) return &type;
        }
    }
    return nullptr;
}

namespace {

// The magic goes first because it is the longer and surer of the two; the mark stands in where a
// row has no separate magic.
std::string_view Recognised(const PictureType& type) { return type.magic.empty() ? type.mark : type.magic; }

}  // namespace

// Works in two steps: first the bytes are held against the type the name gives, and only if they
// contradict it are the other rows tried. A null result means the named type stands, not that the
// file is sound. A head shorter than a row's bytes cannot match that row.
const PictureType* TypeByContent(const PictureType& named, std::string_view head) {
    // A type without a mark takes any bytes, and the screen images share theirs: a file
    // that begins with its name's mark is that type's, whatever else it may look like.
    std::string_view own = named.mark.empty() ? named.magic : named.mark;
    // The mark is preferred here, the reverse of Recognised: a .V00 file beginning with FDh keeps
    // its type even if the rest of its header is that of another screen mode.
    if (own.empty() || head.starts_with(own)) return nullptr;
    for (const PictureType& type : kPictureTypes) {
        std::string_view bytes = Recognised(type);
        // Rows with the same reader are passed over, since changing to one would show the same
        // thing. The limit of three bytes keeps BMP (two) and PCX (one) from claiming files by
        // chance. V01 and V02 have equal magic, so a .BMP file with that header is taken for V01,
        // the earlier row.
        if (&type != &named && type.read != named.read && bytes.size() >= 3 && head.starts_with(bytes)) return &type;
    }
    return nullptr;
}

// Adds the dot if it is lacking and upper-cases, then returns that spelling and not the row's:
// "jpeg" gives ".JPEG", while "jpe" gives ".JPE". An empty name becomes a lone dot, which no row
// has, and so gives an empty string.
std::string PictureTypeNamed(std::string_view name) {
    std::string extension = name.starts_with('.') ? std::string(name) : "." + std::string(name);
    // toupper is undefined for negative values, which a plain char above 7Fh may have, hence the
    // cast.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return FindPictureType(extension) != nullptr && extension.size() > 1 ? extension : std::string();
}

// Gives one name per row, its first extension, so "iff" and "jpeg" are accepted by
// PictureTypeNamed without being listed here.
std::string PictureTypeNames() {
    std::string names;
    for (const PictureType& type : kPictureTypes) {
        std::string name(type.extensions[0].substr(1));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

// Unlike PictureTypeNames this gives each extension of a row, at full length: the MacPaint row
// adds both MAC and PNTG.
std::vector<std::string> MaskedExtensions() {
    std::vector<std::string> masked;
    for (const PictureType& type : kPictureTypes) {
        if (!type.masked) continue;
        for (std::string_view extension : type.extensions) {
            // substr(1) throws on an empty view, so unused places have to be passed over first.
            if (!extension.empty()) masked.emplace_back(extension.substr(1));
        }
    }
    return masked;
}

// Builds the XML by joining strings. Only the magic is escaped, so a type name, alias or comment
// in the table must not contain characters special to XML.
std::string MimeXml() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!-- The picture types qel shows, made from its table of picture types. Screen images\n"
                      "     carry the FDh header with the video segment and length of their mode; BMP, PCX and\n"
                      "     TGA keep the names the desktop already gives them; the rest are known by their names. -->\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const PictureType& type : kPictureTypes) {
        // The same test as in MimeTypeList, so that the desktop entry offers just the types
        // described here.
        if (type.mimeComment.empty()) continue;
        xml += "  <mime-type type=\"" + std::string(type.mimeType) + "\">\n";
        xml += "    <comment>" + std::string(type.mimeComment) + "</comment>\n";
        if (!type.mimeAlias.empty()) xml += "    <alias type=\"" + std::string(type.mimeAlias) + "\"/>\n";
        if (OwnMimeType(type)) xml += "    <generic-icon name=\"image-x-generic\"/>\n";
        for (std::string_view extension : type.extensions) {
            if (extension.empty()) continue;
            // 50 is the weight shared-mime-info assumes when none is given, so it is left out; of
            // the rows only .IMG differs, with 40.
            std::string weight = type.globWeight == 50 ? "" : " weight=\"" + std::to_string(type.globWeight) + "\"";
            xml += "    <glob pattern=\"*" + Lower(extension) + "\"" + weight + "/>\n";
        }
        std::string_view magic = type.magic.empty() ? type.mark : type.magic;
        // A row can have a mark and still add no magic: "FORM" begins every IFF file, sound as
        // well as pictures, so the LBM row is known to the desktop by its names alone.
        if (!magic.empty() && type.mimeMagic) xml += MagicXml(magic);
        xml += "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

// Each type is closed by a semicolon, the last one too, as lists in desktop entries are written.
std::string MimeTypeList() {
    std::string list;
    for (const PictureType& type : kPictureTypes) {
        if (!type.mimeComment.empty()) list += std::string(type.mimeType) + ";";
    }
    return list;
}

// Takes in all rows, also PNG, GIF and JPEG, which the mask and the MIME list leave out.
std::string CompletionPattern(bool bothCases) {
    std::string lower, upper;
    for (const PictureType& type : kPictureTypes) {
        for (std::string_view extension : type.extensions) {
            if (extension.empty()) continue;
            lower += (lower.empty() ? "" : "|") + Lower(extension.substr(1));
            // Each upper-case name brings its own leading bar, so the two halves join without a
            // separator: "v00|...|jpeg" and "|V00|...|JPEG".
            upper += "|" + std::string(extension.substr(1));
        }
    }
    return bothCases ? lower + upper : lower;
}
