#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Write src/platform/pc/font_data.cpp: the 8x8, 8x14 and 8x16 glyphs of the 256 CP437
codes, taken from Debian's public-domain console-setup fonts through each font's Unicode
map.

    python3 tools/make_font_table.py [FONT_DIR] [OUTPUT]

FONT_DIR defaults to /usr/share/consolefonts (package console-setup-linux), OUTPUT to
src/platform/pc/font_data.cpp beside this tool. The CP437 -> Unicode table is read from
src/platform/cp437.cpp, so the glyphs always match what the front-ends show as text.

Glyphs made here rather than taken as they are (the tool prints every one it makes):
  - code 0 (NUL) is blank, as on the PC;
  - a character a font lacks is, in this order: a look-alike character of the same font
    (LOOKALIKES); a block element drawn from its definition (BLOCKS); the mirror image of
    another glyph of the font (MIRRORS: the reversed not sign); the same character of
    another size of the family, fitted by adding or dropping blank rows above and below
    (shades are tiled instead, so that their pattern runs through the cell); else a
    blank cell. A few 8x8 glyphs are our own drawings (DRAWN8), before any other size.
"""

import gzip
import os
import re
import struct
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

FONTS = [  # (table name, file, rows)
    ("kFont8x8", "Uni2-VGA8.psf.gz", 8),
    ("kFont8x14", "Uni2-VGA14.psf.gz", 14),
    ("kFont8x16", "Uni2-VGA16.psf.gz", 16),
]

# Characters that look the same, for a font that lacks the first.
LOOKALIKES = {
    0x25BA: [0x25B6, 0x25B8],  # black right-pointing pointer
    0x25C4: [0x25C0, 0x25C2],  # black left-pointing pointer
    0x2219: [0x00B7, 0x2022],  # bullet operator
    0x00B7: [0x2219, 0x2022],  # middle dot
    0x00A0: [0x0020],          # no-break space
}

# Block elements: which rows and columns of the cell are lit.
BLOCKS = {
    0x2588: ("all", 0xFF),
    0x2580: ("top", 0xFF),
    0x2584: ("bottom", 0xFF),
    0x258C: ("all", 0xF0),
    0x2590: ("all", 0x0F),
}
SHADES = (0x2591, 0x2592, 0x2593)

# A glyph drawn as the mirror image of another one.
MIRRORS = {0x2310: 0x00AC}  # reversed not sign

# Our own drawings of 8x8 glyphs that no size of the family can give at 8 rows.
DRAWN8 = {
    0x20A7: [  # peseta sign
        "###.....",
        "#..#....",
        "#..#.#..",
        "###.###.",
        "#....#..",
        "#....#.#",
        "#.....#.",
        "........",
    ],
    0x2229: [  # intersection: the 16-row one fills all eight rows, touching the next line
        "........",
        "..####..",
        ".##..##.",
        ".##..##.",
        ".##..##.",
        ".##..##.",
        ".##..##.",
        "........",
    ],
}


def read_cp437_table():
    path = os.path.join(ROOT, "src", "platform", "cp437.cpp")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = re.search(r"kUnicode\s*=\s*\{(.*?)\};", text, re.S)
    if body is None:
        sys.exit("make_font_table: no kUnicode table in " + path)
    codes = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]+)", body.group(1))]
    if len(codes) != 256:
        sys.exit("make_font_table: kUnicode has %d entries, not 256" % len(codes))
    return codes


def read_psf(path):
    """Return (rows, glyphs, map of Unicode code point -> glyph index)."""
    try:
        data = gzip.open(path).read()
    except OSError as error:
        sys.exit("make_font_table: %s (install console-setup-linux?)" % error)
    if data[:2] == b"\x36\x04":
        mode, rows = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        size = rows
        start = 4
        glyphs = [data[start + i * size:start + (i + 1) * size] for i in range(count)]
        unicode = {}
        if mode & 0x06:
            pos = start + count * size
            for index in range(count):
                in_sequence = False
                while pos + 2 <= len(data):
                    (value,) = struct.unpack_from("<H", data, pos)
                    pos += 2
                    if value == 0xFFFF:
                        break
                    if value == 0xFFFE:
                        in_sequence = True  # combining sequences name no single character
                    elif not in_sequence:
                        unicode.setdefault(value, index)
        return rows, glyphs, unicode
    if data[:4] == b"\x72\xb5\x4a\x86":
        (_, header, flags, count, size, rows, width) = struct.unpack_from("<7I", data, 4)
        if width > 8:
            sys.exit("make_font_table: %s is %d pixels wide, not 8" % (path, width))
        glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
        unicode = {}
        if flags & 0x01:
            pos = header + count * size
            for index in range(count):
                end = data.index(b"\xff", pos)
                entry = data[pos:end]
                pos = end + 1
                single = entry.split(b"\xfe")[0]
                for ch in single.decode("utf-8", "replace"):
                    unicode.setdefault(ord(ch), index)
        return rows, glyphs, unicode
    sys.exit("make_font_table: %s is no PSF font" % path)


def own_glyph(font, wanted):
    """The glyph of a character in a font, directly or through a look-alike."""
    _, glyphs, unicode = font
    for candidate in [wanted] + LOOKALIKES.get(wanted, []):
        if candidate in unicode:
            return glyphs[unicode[candidate]], candidate
    return None, None


def block_glyph(wanted, rows):
    part, bits = BLOCKS[wanted]
    half = rows // 2
    lit = {"all": range(rows), "top": range(half), "bottom": range(half, rows)}[part]
    return bytes(bits if r in lit else 0 for r in range(rows))


def refit(glyph, rows):
    """A glyph of another height: blank rows added or dropped, bottom first."""
    cells = list(glyph)
    bottom = True
    while len(cells) < rows:
        if bottom:
            cells.append(0)
        else:
            cells.insert(0, 0)
        bottom = not bottom
    while len(cells) > rows:
        end = -1 if bottom else 0
        if cells[end] != 0:
            end = 0 if bottom else -1
            if cells[end] != 0:
                return None
        cells.pop(end)
        bottom = not bottom
    return bytes(cells)


def tile(glyph, rows):
    return bytes(glyph[r % 2] if len(glyph) % 2 == 0 else glyph[r % len(glyph)] for r in range(rows))


def mirror(glyph):
    """Left and right swapped within the columns the glyph uses."""
    used = 0
    for b in glyph:
        used |= b
    if used == 0:
        return bytes(glyph)
    left = 7 - used.bit_length() + 1
    right = 7 - (used & -used).bit_length() + 1

    def flip(b):
        out = 0
        for col in range(left, right + 1):
            if b & (0x80 >> col):
                out |= 0x80 >> (left + right - col)
        return out

    return bytes(flip(b) for b in glyph)


def glyph_table(name, rows, fonts, cp437):
    font = fonts[rows]
    others = sorted((r for r in fonts if r != rows), key=lambda r: abs(r - rows))
    table = []
    notes = []
    for code in range(256):
        wanted = cp437[code]
        if code == 0:
            table.append(bytes(rows))
            continue
        glyph, used = own_glyph(font, wanted)
        if glyph is not None:
            if used != wanted:
                notes.append("%s: code %d (U+%04X) drawn as U+%04X" % (name, code, wanted, used))
            table.append(glyph)
            continue
        how = None
        if wanted in BLOCKS:
            glyph, how = block_glyph(wanted, rows), "drawn as a block"
        elif wanted in MIRRORS and own_glyph(font, MIRRORS[wanted])[0] is not None:
            glyph = mirror(own_glyph(font, MIRRORS[wanted])[0])
            how = "mirrored from U+%04X" % MIRRORS[wanted]
        elif rows == 8 and wanted in DRAWN8:
            glyph = bytes(int(line.replace("#", "1").replace(".", "0"), 2) for line in DRAWN8[wanted])
            how = "drawn by this tool"
        else:
            for other in others:
                source, _ = own_glyph(fonts[other], wanted)
                if source is None:
                    continue
                glyph = tile(source, rows) if wanted in SHADES else refit(source, rows)
                if glyph is not None:
                    how = "taken from the %d-row font" % other
                    break
        if glyph is None:
            glyph, how = bytes(rows), "no glyph: blank"
        notes.append("%s: code %d (U+%04X) %s" % (name, code, wanted, how))
        table.append(glyph)
    return table, notes


def main():
    font_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/consolefonts"
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "src", "platform", "pc", "font_data.cpp")
    cp437 = read_cp437_table()
    out = [
        "// SPDX-License-Identifier: MIT",
        "// Generated by tools/make_font_table.py from Debian console-setup's public-domain",
        "// fonts Uni2-VGA8, Uni2-VGA14 and Uni2-VGA16 (.psf.gz), each CP437 code mapped",
        "// through the font's Unicode table; code 0 is blank. Do not edit: run the tool.",
        "// The tool says how it made each glyph a font lacks.",
        '#include "platform/pc/fonts.h"',
        "",
        "namespace pc {",
    ]
    fonts = {}
    for _, filename, rows in FONTS:
        fonts[rows] = read_psf(os.path.join(font_dir, filename))
        if fonts[rows][0] != rows:
            sys.exit("make_font_table: %s has %d rows, not %d" % (filename, fonts[rows][0], rows))
    all_notes = []
    for name, _, rows in FONTS:
        table, notes = glyph_table(name, rows, fonts, cp437)
        all_notes += notes
        out.append("")
        made = " ".join(n.split()[2] for n in notes)
        text = "Codes the font lacks, made by the tool: %s." % made
        out += ["// " + line for line in textwrap.wrap(text, 88)]
        out.append("const uint8_t %s[256][%d] = {" % (name, rows))
        for code, glyph in enumerate(table):
            values = ", ".join("0x%02X" % b for b in glyph)
            out.append("    {%s},  // %d" % (values, code))
        out.append("};")
    out.append("")
    out.append("}  // namespace pc")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    for note in all_notes:
        print(note)
    print("wrote " + output)


if __name__ == "__main__":
    main()
