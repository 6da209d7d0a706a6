#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Write src/platform/pc/font_data.cpp: the 8x8, 8x14 and 8x16 glyphs of the 256 CP437
codes, taken from Debian's public-domain console-setup fonts through each font's Unicode
map.

    python3 tools/make_font_table.py [FONT_DIR] [OUTPUT]

FONT_DIR defaults to /usr/share/consolefonts (package console-setup-linux), OUTPUT to
src/platform/pc/font_data.cpp beside this tool. The CP437 -> Unicode table is read from
src/platform/cp437.cpp, so the glyphs always match what the front-ends show as text.

A font's own glyph is used when the font really has the character: the Uni2 fonts also
list characters they only approximate under the glyph of another one (double box lines
under single ones, the triangles under the arrows), and those count as lacking, as do a
blank glyph for a visible character and the few 8-row glyphs that show another character
(BROKEN8). The tool makes every glyph a font lacks, in this order, and prints how:
  - code 0 (NUL) is blank, as on the PC;
  - block elements, double box lines and the four triangles are drawn from their
    definitions, the box lines on the font's own single lines so that they join;
  - the reversed not sign is the mirror image of the not sign;
  - a few 8x8 glyphs are our own drawings (DRAWN8);
  - else the same character of another size of the family, fitted by adding or dropping
    blank rows above and below (shades are tiled instead);
  - else a blank cell.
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

SPACES = (0x0020, 0x00A0)

# Glyphs of the 8-row font that show another character: Γ as ├, Ω as ┘, α as ß, φ as ÷.
BROKEN8 = {0x0393, 0x03A9, 0x03B1, 0x03C6}

# Block elements: which rows and columns of the cell are lit.
BLOCKS = {
    0x2588: ("all", 0xFF),
    0x2580: ("top", 0xFF),
    0x2584: ("bottom", 0xFF),
    0x258C: ("all", 0xF0),
    0x2590: ("all", 0x0F),
}
SHADES = (0x2591, 0x2592, 0x2593)

# Box lines with a double stroke: (up, down, left, right), 0 none, 1 single, 2 double.
BOX = {
    0x2550: (0, 0, 2, 2), 0x2551: (2, 2, 0, 0), 0x2552: (0, 1, 0, 2), 0x2553: (0, 2, 0, 1),
    0x2554: (0, 2, 0, 2), 0x2555: (0, 1, 2, 0), 0x2556: (0, 2, 1, 0), 0x2557: (0, 2, 2, 0),
    0x2558: (1, 0, 0, 2), 0x2559: (2, 0, 0, 1), 0x255A: (2, 0, 0, 2), 0x255B: (1, 0, 2, 0),
    0x255C: (2, 0, 1, 0), 0x255D: (2, 0, 2, 0), 0x255E: (1, 1, 0, 2), 0x255F: (2, 2, 0, 1),
    0x2560: (2, 2, 0, 2), 0x2561: (1, 1, 2, 0), 0x2562: (2, 2, 1, 0), 0x2563: (2, 2, 2, 0),
    0x2564: (0, 1, 2, 2), 0x2565: (0, 2, 1, 1), 0x2566: (0, 2, 2, 2), 0x2567: (1, 0, 2, 2),
    0x2568: (2, 0, 1, 1), 0x2569: (2, 0, 2, 2), 0x256A: (1, 1, 2, 2), 0x256B: (2, 2, 1, 1),
    0x256C: (2, 2, 2, 2),
}

TRIANGLES = {0x25B2: "up", 0x25BC: "down", 0x25BA: "right", 0x25C4: "left"}

# A glyph drawn as the mirror image of another one.
MIRRORS = {0x2310: 0x00AC}  # reversed not sign

# Our own 8x8 drawings, for characters that no size of the family gives well at 8 rows.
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
    0x03B1: [  # alpha
        "........",
        "........",
        ".###.##.",
        "##.###..",
        "##..#...",
        "##.###..",
        ".###.##.",
        "........",
    ],
    0x0393: [  # capital gamma
        "#######.",
        "##......",
        "##......",
        "##......",
        "##......",
        "##......",
        "##......",
        "........",
    ],
    0x03A9: [  # capital omega
        "..###...",
        ".##.##..",
        "##...##.",
        "##...##.",
        ".##.##..",
        ".##.##..",
        "###.###.",
        "........",
    ],
    0x03C6: [  # phi
        "...#....",
        ".#####..",
        "##.#.##.",
        "##.#.##.",
        "##.#.##.",
        ".#####..",
        "...#....",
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


class Font:
    """A PSF font: its glyphs, the glyph of each character and the first character each
    glyph names (the one it is drawn for; later ones may be approximations)."""

    def __init__(self, path):
        try:
            data = gzip.open(path).read()
        except OSError as error:
            sys.exit("make_font_table: %s (install console-setup-linux?)" % error)
        self.glyphs, self.unicode, self.primary = [], {}, {}
        if data[:2] == b"\x36\x04":
            mode, self.rows = data[2], data[3]
            count = 512 if mode & 0x01 else 256
            start = 4
            self.glyphs = [data[start + i * self.rows:start + (i + 1) * self.rows] for i in range(count)]
            pos = start + count * self.rows
            if mode & 0x06:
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
                            self.name(index, value)
        elif data[:4] == b"\x72\xb5\x4a\x86":
            (_, header, flags, count, size, self.rows, width) = struct.unpack_from("<7I", data, 4)
            if width > 8:
                sys.exit("make_font_table: %s is %d pixels wide, not 8" % (path, width))
            self.glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
            pos = header + count * size
            if flags & 0x01:
                for index in range(count):
                    end = data.index(b"\xff", pos)
                    entry = data[pos:end]
                    pos = end + 1
                    for ch in entry.split(b"\xfe")[0].decode("utf-8", "replace"):
                        self.name(index, ord(ch))
        else:
            sys.exit("make_font_table: %s is no PSF font" % path)

    def name(self, index, code_point):
        self.unicode.setdefault(code_point, index)
        self.primary.setdefault(index, code_point)

    def genuine(self, code_point, cp437):
        """The font's own glyph of a character, or None when it only approximates it."""
        index = self.unicode.get(code_point)
        if index is None:
            return None
        glyph = self.glyphs[index]
        if code_point in SPACES:
            return glyph
        if self.primary[index] != code_point and self.primary[index] in cp437:
            return None
        if not any(glyph) or (self.rows == 8 and code_point in BROKEN8):
            return None
        return glyph


def block_glyph(wanted, rows):
    part, bits = BLOCKS[wanted]
    half = rows // 2
    lit = {"all": range(rows), "top": range(half), "bottom": range(half, rows)}[part]
    return bytes(bits if r in lit else 0 for r in range(rows))


def single_lines(font, cp437):
    """Rows of the font's single horizontal line and columns of its vertical one."""
    across, down = font.genuine(0x2500, cp437), font.genuine(0x2502, cp437)
    if across is None or down is None:
        sys.exit("make_font_table: the font lacks the single box lines")
    rows = [r for r, b in enumerate(across) if b]
    columns = [c for c in range(8) if down[0] & (0x80 >> c)]
    return rows[0], rows[-1], columns[0], columns[-1]


def box_glyph(arms, rows, lines):
    up, down, left, right = arms
    r0, r1, c0, c1 = lines
    p, q, a, b = r0 - 1, r1 + 1, c0 - 1, c1 + 1  # the two strokes of a double line
    vertical_double, horizontal_double = 2 in (up, down), 2 in (left, right)
    # A double line is the outline of a band: the union of the double arms' bands, each
    # running on one pixel past the cell's edge so that the edge is not outlined.
    top, bottom = (p, q) if horizontal_double else (r0, r1)
    first, last = (a, b) if vertical_double else (c0, c1)
    band = set()
    if up == 2:
        band |= {(x, y) for x in range(a, b + 1) for y in range(-1, bottom + 1)}
    if down == 2:
        band |= {(x, y) for x in range(a, b + 1) for y in range(top, rows + 1)}
    if left == 2:
        band |= {(x, y) for y in range(p, q + 1) for x in range(-1, last + 1)}
    if right == 2:
        band |= {(x, y) for y in range(p, q + 1) for x in range(first, 9)}
    lit = {(x, y) for (x, y) in band
           if 0 <= x < 8 and 0 <= y < rows
           and any((x + dx, y + dy) not in band for dx in (-1, 0, 1) for dy in (-1, 0, 1))}
    # A single arm meets a double line at its near stroke when the double one runs
    # straight across, at its far stroke when it turns the corner.
    straight_h, straight_v = left == right == 2, up == down == 2
    if up == 1 or down == 1:
        y_from = 0 if up == 1 else (q if straight_h else p if horizontal_double else r0)
        y_to = rows - 1 if down == 1 else (p if straight_h else q if horizontal_double else r1)
        lit |= {(x, y) for x in range(c0, c1 + 1) for y in range(y_from, y_to + 1)}
    if left == 1 or right == 1:
        x_from = 0 if left == 1 else (b if straight_v else a if vertical_double else c0)
        x_to = 7 if right == 1 else (a if straight_v else b if vertical_double else c1)
        lit |= {(x, y) for y in range(r0, r1 + 1) for x in range(x_from, x_to + 1)}
    return bytes(sum(0x80 >> x for x in range(8) if (x, y) in lit) for y in range(rows))


def triangle_glyph(direction, rows):
    cells = [0] * rows
    if direction in ("up", "down"):
        halves = [0, 1, 2, 3] if rows == 8 else [0, 1, 1, 2, 2, 3, 3]
        if direction == "down":
            halves.reverse()
        top = (rows - len(halves)) // 2
        for i, half in enumerate(halves):
            cells[top + i] = sum(0x80 >> x for x in range(3 - half, 4 + half))
    else:
        halves = [3, 2, 2, 1, 1, 0, 0]  # height about the middle row, column by column
        top = (rows - 7) // 2
        for column, half in enumerate(halves):
            x = column if direction == "right" else 6 - column
            for y in range(3 - half, 4 + half):
                cells[top + y] |= 0x80 >> x
    return bytes(cells)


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
    period = 2 if len(glyph) % 2 == 0 else len(glyph)
    return bytes(glyph[r % period] for r in range(rows))


def mirror(glyph):
    """Left and right swapped within the columns the glyph uses."""
    used = 0
    for b in glyph:
        used |= b
    if used == 0:
        return bytes(glyph)
    left = 8 - used.bit_length()
    right = 8 - (used & -used).bit_length()

    def flip(b):
        out = 0
        for col in range(left, right + 1):
            if b & (0x80 >> col):
                out |= 0x80 >> (left + right - col)
        return out

    return bytes(flip(b) for b in glyph)


def drawing(lines):
    return bytes(int(line.replace("#", "1").replace(".", "0"), 2) for line in lines)


def make_glyph(wanted, rows, fonts, cp437):
    """A glyph the font of this size lacks, and how it was made."""
    font = fonts[rows]
    if wanted in BLOCKS:
        return block_glyph(wanted, rows), "drawn as a block"
    if wanted in BOX:
        return box_glyph(BOX[wanted], rows, single_lines(font, cp437)), "drawn as box lines"
    if wanted in TRIANGLES:
        return triangle_glyph(TRIANGLES[wanted], rows), "drawn as a triangle"
    if wanted in MIRRORS and font.genuine(MIRRORS[wanted], cp437) is not None:
        return mirror(font.genuine(MIRRORS[wanted], cp437)), "mirrored from U+%04X" % MIRRORS[wanted]
    if rows == 8 and wanted in DRAWN8:
        return drawing(DRAWN8[wanted]), "drawn by this tool"
    for other in sorted((r for r in fonts if r != rows), key=lambda r: abs(r - rows)):
        source = fonts[other].genuine(wanted, cp437)
        if source is None:
            continue
        glyph = tile(source, rows) if wanted in SHADES else refit(source, rows)
        if glyph is not None:
            return glyph, "taken from the %d-row font" % other
    return bytes(rows), "no glyph: blank"


def glyph_table(name, rows, fonts, cp437):
    table, notes = [], []
    cp437_set = set(cp437)
    for code in range(256):
        wanted = cp437[code]
        glyph = bytes(rows) if code == 0 else fonts[rows].genuine(wanted, cp437_set)
        if glyph is None:
            glyph, how = make_glyph(wanted, rows, fonts, cp437_set)
            notes.append((code, "%s: code %d (U+%04X) %s" % (name, code, wanted, how)))
        table.append(glyph)
    # Two characters drawn alike usually mean a glyph that shows another character.
    seen = {}
    for code, glyph in enumerate(table):
        if code and cp437[code] not in SPACES:
            seen.setdefault(bytes(glyph), []).append(code)
    for codes in seen.values():
        if len(codes) > 1:
            print("%s: note: codes %s share one glyph" % (name, " ".join(map(str, codes))))
    return table, notes


def main():
    font_dir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/consolefonts"
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "src", "platform", "pc", "font_data.cpp")
    cp437 = read_cp437_table()
    fonts = {}
    for _, filename, rows in FONTS:
        fonts[rows] = Font(os.path.join(font_dir, filename))
        if fonts[rows].rows != rows:
            sys.exit("make_font_table: %s has %d rows, not %d" % (filename, fonts[rows].rows, rows))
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
    for name, _, rows in FONTS:
        table, notes = glyph_table(name, rows, fonts, cp437)
        for _, note in notes:
            print(note)
        out.append("")
        made = " ".join(str(code) for code, _ in notes)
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
    print("wrote " + output)


if __name__ == "__main__":
    main()
