#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process conversions side by side in one run: qel --save against ImageMagick
# (convert), GraphicsMagick (gm, when installed), netpbm (bmptopnm or pcxtoppm, then
# pnmtopng or ppmtobmp), Pillow's own work (timed inside one interpreter, without its
# start-up) and the floor (bench/floor.c: read, deflate the rows at level 3, write),
# bare and safe (its file flushed before it is renamed into place, as qel's are).
#
# Every output is first decoded by Pillow and compared with the source's pixels (a
# picture qel shows shrunk onto the 320x200 screen with the floor's output, made by the
# same rule): a tool whose pixels differ is not timed on that row, and a row where
# qel's differ is not timed at all. Then each command's mean wall time (hyperfine, no
# shell but for netpbm's pipe), its ratio to qel's, and the instructions of qel and of
# the floor (callgrind, the steady measure on a shared machine).
#
#   bench/compare_tools.sh [path/to/qel] [path/to/qel_floor]
#       (default: build/qel and build/qel_floor; RUNS=n sets hyperfine's least runs)
#
# Needs hyperfine, valgrind, ImageMagick, netpbm and /usr/bin/python3 with Pillow.
set -eu
qel=$(realpath "${1:-build/qel}")
floor=$(realpath "${2:-$(dirname "${1:-build/qel}")/qel_floor}")
runs=${RUNS:-60}
python=/usr/bin/python3
for tool in hyperfine valgrind convert pcxtoppm bmptopnm pnmtopng ppmtobmp "$python" "$floor"; do
    command -v "$tool" >/dev/null || { echo "compare_tools: $tool is missing" >&2; exit 2; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "compare_tools: Pillow is missing" >&2; exit 2; }
gm=$(command -v gm || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out

# One busy picture (a blurred plasma, the hardest case for PNG) at the sizes and depths
# PC pictures had, with palettes of the levels a VGA shows (6 bits a primary), so that
# every tool's output can be the same pixels as ours.
convert -size 640x480 -seed 7 plasma:fractal -blur 0x2 base.png
convert base.png -dither FloydSteinberg -monochrome -compress None BMP3:MONO.BMP
convert base.png -dither None -colors 16 -type Palette -compress None BMP3:VGA16.BMP
convert base.png -dither None -colors 256 -type Palette -compress None BMP3:BIG256.BMP
convert base.png -resize 320x200! -dither None -colors 256 -type Palette -compress None BMP3:VGA256.BMP
convert base.png -dither None -colors 256 -type Palette BIG256.PCX
convert base.png -dither None -colors 16 -type Palette VGA16.PCX
"$python" - <<'PY'
from PIL import Image
# One plane of one bit a pixel, which ImageMagick does not write.
Image.open("MONO.BMP").save("MONO.PCX")
def vga(v):
    v >>= 2
    return (v << 2) | (v >> 4)
for path in ["VGA16.BMP", "BIG256.BMP", "VGA256.BMP", "BIG256.PCX", "VGA16.PCX"]:
    b = bytearray(open(path, "rb").read())
    if b[:2] == b"BM":
        start, end = 14 + int.from_bytes(b[14:18], "little"), int.from_bytes(b[10:14], "little")
        for i in range(start, end):
            if (i - start) % 4 != 3:
                b[i] = vga(b[i])
    else:
        for i in range(16, 64):
            b[i] = vga(b[i])
        if b[3] == 8 and len(b) > 769 and b[-769] == 12:
            for i in range(len(b) - 768, len(b)):
                b[i] = vga(b[i])
    open(path, "wb").write(b)
PY

# Pillow's own work, timed in one interpreter: open, decode, save, many times.
pillow_time() {  # file, output
    "$python" - "$1" "$2" "$runs" <<'PY'
import sys, time
from PIL import Image
source, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def once():
    with Image.open(source) as im:
        im.save(target)
for _ in range(5):
    once()
start = time.perf_counter()
for _ in range(runs):
    once()
print((time.perf_counter() - start) / runs * 1000)
PY
}

# Whether an output decodes to the reference's pixels: same size, same colours at the 6
# bits a primary of a VGA (a BMP we write has its palette's 6-bit levels times 4).
same_pixels() {  # reference, output
    "$python" - "$1" "$2" <<'PY'
import sys
from PIL import Image
try:
    a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
    six = bytes(v >> 2 for v in range(256))
    sys.exit(0 if a.size == b.size and a.tobytes().translate(six) == b.tobytes().translate(six) else 1)
except Exception:
    sys.exit(1)
PY
}

mean_ms() {  # hyperfine's JSON
    "$python" -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000)' "$1"
}

time_command() {  # json name, shell or none, command...
    json=$1 shell=$2
    shift 2
    # Each run writes a new file, as a conversion into a folder of results does: the
    # outputs of the last run are removed first, outside the time.
    if [ "$shell" = none ]; then
        hyperfine -N -i --style none --warmup 10 --min-runs "$runs" --prepare "find out -mindepth 1 -delete" \
            --export-json "$json" "$*" >/dev/null 2>&1
    else
        hyperfine -i --style none --warmup 10 --min-runs "$runs" --prepare "find out -mindepth 1 -delete" \
            --export-json "$json" "$*" >/dev/null 2>&1
    fi
    mean_ms "$json"
}

instructions() {  # command... : the instructions of the process and its children, millions
    # A forked child carries its parent's counts: a dump before each fork leaves it none.
    rm -rf cg && mkdir cg
    valgrind --tool=callgrind --trace-children=yes --dump-before=fork --callgrind-out-file="$work/cg/out.%p" \
        "$@" >/dev/null 2>&1 || true
    cat cg/out.* | awk '/^totals:/ { n += $2 } END { printf "%.2f", n / 1e6 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

echo "qel $("$qel" --version 2>/dev/null | head -1), $(date -u '+%Y-%m-%d %H:%M UTC'), load: $(uptime | sed 's/.*load average: //')"
echo "times in ms (hyperfine means, $runs runs or more); Minstr: millions of instructions (callgrind)"
echo
printf '%-26s %6s %6s %6s %6s %6s %6s %7s %6s %6s %6s %7s %6s %8s %8s\n' conversion qel floor q/fl safe q/sf convert c/q gm g/q netpbm n/q pillow qMinstr flMinstr
row() {  # file, output type (png or bmp), netpbm's reader
    file=$1 type=$2 reader=$3
    name="$file to $(echo "$type" | tr a-z A-Z)"
    rm -rf out && mkdir out
    stem=${file%.*}
    if ! "$qel" --save "$type" -j1 --out out "$file" >/dev/null 2>err.txt; then
        printf '%-26s qel does not convert it: %s\n' "$name" "$(head -1 err.txt)"
        return
    fi
    ours=$(ls out/"$stem".* | head -1)
    mv "$ours" "q.$type"
    # A picture larger than the 320x200 screen of 256 colours is shown shrunk onto it.
    fit=
    "$python" -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); sys.exit(0 if im.size == (320, 200) and im.size != Image.open(sys.argv[2]).size else 1)' \
        "q.$type" "$file" && fit=320x200
    if [ -n "$fit" ]; then
        # Sampled at the middles, or drawn point by point: whichever rule qel's shows.
        "$floor" "$file" "f.$type" $fit
        same_pixels "f.$type" "q.$type" || fit=${fit}d
    fi
    "$floor" "$file" "f.$type" $fit
    if [ -n "$fit" ]; then
        reference=f.$type
    else
        "$python" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2])' "$file" source.png
        reference=source.png
    fi
    if ! same_pixels "$reference" "q.$type"; then
        printf '%-26s not timed: qel'"'"'s pixels differ from the %s\n' "$name" "$([ -n "$fit" ] && echo floor\'s || echo source\'s)"
        return
    fi
    if [ "$type" = png ]; then
        im_out=out/c.png gm_out=out/g.png pbm="$reader $file | pnmtopng > out/n.png"
    else
        im_out=BMP3:out/c.bmp gm_out=BMP3:out/g.bmp pbm="$reader $file | ppmtobmp > out/n.bmp"
    fi
    convert "$file" "$im_out"
    [ -n "$gm" ] && gm convert "$file" "$gm_out"
    sh -c "$pbm" 2>/dev/null
    "$python" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' "$file" "p.$type"

    # Which tools' outputs are the same pixels, before the timed runs remove them.
    c_same= g_same= n_same= p_same=
    same_pixels "$reference" "out/c.$type" && c_same=1
    [ -n "$gm" ] && same_pixels "$reference" "out/g.$type" && g_same=1
    same_pixels "$reference" "out/n.$type" && n_same=1
    same_pixels "$reference" "p.$type" && p_same=1

    q=$(time_command q.json none "$qel" --save "$type" -j1 --out out "$file")
    fl=- sf=-
    if same_pixels "$reference" "f.$type"; then
        fl=$(time_command f.json none "$floor" "$file" "out/f.$type" $fit)
        sf=$(time_command sf.json none "$floor" --safe "$file" "out/f.$type" $fit)
    fi
    c=- g=- n=- p=-
    if [ -n "$c_same" ]; then c=$(time_command c.json none convert "$file" "$im_out"); fi
    if [ -n "$g_same" ]; then g=$(time_command g.json none "$gm" convert "$file" "$gm_out"); fi
    if [ -n "$n_same" ]; then n=$(time_command n.json sh "$pbm"); fi
    if [ -n "$p_same" ]; then p=$(pillow_time "$file" "out/p.$type"); fi
    show() {  # ms, against
        if [ "$1" = - ]; then printf ' %6s %6s' differs -; else printf ' %6.2f %6s' "$1" "$(ratio "$1" "$2")"; fi
    }
    printf '%-26s %6.2f' "$name" "$q"
    if [ "$fl" = - ]; then
        printf ' %6s %6s %6s %6s' differs - differs -
    else
        printf ' %6.2f %6s %6.2f %6s' "$fl" "$(ratio "$q" "$fl")" "$sf" "$(ratio "$q" "$sf")"
    fi
    show "$c" "$q"
    show "$g" "$q"
    printf '%s' "$(show "$n" "$q")"
    if [ "$p" = - ]; then printf ' %6s' differs; else printf ' %6.2f' "$p"; fi
    printf ' %8s %8s\n' "$(instructions "$qel" --save "$type" -j1 --out out "$file")" \
        "$(instructions "$floor" "$file" "out/f.$type" $fit)"
}
for type in png bmp; do
    row MONO.BMP "$type" bmptopnm
    row VGA16.BMP "$type" bmptopnm
    row BIG256.BMP "$type" bmptopnm
    row VGA256.BMP "$type" bmptopnm
    row MONO.PCX "$type" pcxtoppm
    row VGA16.PCX "$type" pcxtoppm
    row BIG256.PCX "$type" pcxtoppm
done

# Start-up: a run that finds no file, against /bin/true.
echo
s=$(time_command s.json none "$qel" --save png -j1 --out out NOFILE.BMP)
t=$(time_command t.json none /bin/true)
printf 'start-up (a run that finds no file): %.2f ms, /bin/true %.2f ms: %s; %s million instructions\n' \
    "$s" "$t" "$(ratio "$s" "$t")" "$(instructions "$qel" --save png -j1 --out out NOFILE.BMP)"
