#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process conversions side by side in one run: qel --save against ImageMagick
# (convert), GraphicsMagick (gm, when installed), netpbm (bmptopnm or pcxtoppm, then
# pnmtopng or ppmtobmp), Pillow's own work (timed inside one interpreter, without its
# start-up) and the floor (bench/floor.c: read, deflate the rows at level 3, write),
# bare and safe (its file flushed before it is renamed into place, as qel's are). Each
# other tool is timed twice: as it runs, and at qel's guarantee, its files flushed to the
# disk before they are closed, in its own process (build/flush_on_close.so preloaded;
# Pillow's flushed in the script).
#
# Every output is first decoded by Pillow and compared with the source's pixels (a
# picture qel shows shrunk onto the 320x200 screen with the floor's output, made by the
# same rule): a tool whose pixels differ is not timed on that row, and a row where
# qel's differ is not timed at all. Then each command's mean wall time, the commands of
# a row run in turn, run after run, by build/qel_side_by_side (no shell, netpbm's pipe
# made by it), its ratio to qel's, and the instructions of qel and of the floor
# (callgrind, the steady measure on a shared machine). Last, a 24-megapixel JPEG to a
# thumbnail by qel, vipsthumbnail and ImageMagick, and the start-up.
#
#   bench/compare_tools.sh [path/to/qel] [path/to/qel_floor]
#       (default: build/qel and build/qel_floor, the timer and the flushing library
#       beside the floor; RUNS=n sets the runs of each command, THUMB_RUNS those of the
#       thumbnails)
#
# Needs valgrind, ImageMagick, netpbm, vipsthumbnail (libvips-tools) and
# /usr/bin/python3 with Pillow.
set -eu
qel=$(realpath "${1:-build/qel}")
floor=$(realpath "${2:-$(dirname "${1:-build/qel}")/qel_floor}")
runs=${RUNS:-60}
python=/usr/bin/python3
timer=$(dirname "$floor")/qel_side_by_side
flush=$(realpath -m "$(dirname "$floor")/flush_on_close.so")
for tool in valgrind convert pcxtoppm bmptopnm pnmtopng ppmtobmp vipsthumbnail "$python" "$floor" "$timer" "$flush"; do
    command -v "$tool" >/dev/null || [ -f "$tool" ] || { echo "compare_tools: $tool is missing" >&2; exit 2; }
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

# Pillow's own work, timed in one interpreter: open, decode, save, many times, each save
# to a new file (the last one's removed outside the time), bare and with the file flushed
# before it is closed, in turn. Prints the two means.
pillow_time() {  # file, output
    "$python" - "$1" "$2" "$runs" <<'PY'
import os, sys, time
from PIL import Image
source, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
kind = "PNG" if target.lower().endswith(".png") else "BMP"
def once(flush):
    if os.path.exists(target):
        os.unlink(target)
    start = time.perf_counter()
    with Image.open(source) as im, open(target, "w+b") as f:
        im.save(f, format=kind)
        if flush:
            f.flush()
            os.fdatasync(f.fileno())
    return time.perf_counter() - start
for _ in range(5):
    once(False), once(True)
bare = flushed = 0
for _ in range(runs):
    bare += once(False)
    flushed += once(True)
print(bare / runs * 1000, flushed / runs * 1000)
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

# The commands given (separated by "::", as qel_side_by_side takes them) timed in turn,
# run after run, each run writing new files into out/ (emptied before each, outside the
# time): their means, one a line.
side_by_side() {
    "$timer" --runs "$runs" --warmup 10 --empty out "$@" | cut -d' ' -f1
}

# The Nth line of a list.
nth() { echo "$1" | sed -n "$2p"; }

instructions() {  # command... : the instructions of the process and its children, millions
    # A forked child carries its parent's counts: a dump before each fork leaves it none.
    rm -rf cg && mkdir cg
    valgrind --tool=callgrind --trace-children=yes --dump-before=fork --callgrind-out-file="$work/cg/out.%p" \
        "$@" >/dev/null 2>&1 || true
    cat cg/out.* | awk '/^totals:/ { n += $2 } END { printf "%.2f", n / 1e6 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

echo "qel $("$qel" --version 2>/dev/null | head -1), $(date -u '+%Y-%m-%d %H:%M UTC'), load: $(uptime | sed 's/.*load average: //')"
echo "times in ms (means of $runs runs, the commands of a row in turn); +f: the tool's files flushed before they are"
echo "closed (qel's guarantee); x/q: the tool's time over qel's; Minstr: millions of instructions (callgrind)"
echo
printf '%-18s %6s %6s %5s %6s %5s' conversion qel floor q/fl safe q/sf
for tool in convert gm netpbm pillow; do printf ' %7s %5s %7s %5s' "$tool" x/q "$(echo $tool | cut -c1-4)+f" x/q; done
printf ' %7s %7s\n' qMinstr flMinstr
# A time and its ratio to qel's, or why there is none.
show() {  # ms or why, qel's ms
    case $1 in
        [0-9]*) printf ' %7.2f %5s' "$1" "$(ratio "$1" "$2")" ;;
        *) printf ' %7s %5s' "$1" - ;;
    esac
}
row() {  # file, output type (png or bmp), netpbm's reader
    file=$1 type=$2 reader=$3
    name="$file to $(echo "$type" | tr a-z A-Z)"
    rm -rf out && mkdir out
    stem=${file%.*}
    if ! "$qel" --save "$type" -j1 --out out "$file" >/dev/null 2>err.txt; then
        printf '%-18s qel does not convert it: %s\n' "$name" "$(head -1 err.txt)"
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
        printf '%-18s not timed: qel'"'"'s pixels differ from the %s\n' "$name" "$([ -n "$fit" ] && echo floor\'s || echo source\'s)"
        return
    fi
    if [ "$type" = png ]; then
        im_out=out/c.png gm_out=out/g.png writer=pnmtopng
    else
        im_out=BMP3:out/c.bmp gm_out=BMP3:out/g.bmp writer=ppmtobmp
    fi
    convert "$file" "$im_out"
    [ -n "$gm" ] && gm convert "$file" "$gm_out"
    "$reader" "$file" 2>/dev/null | "$writer" >"out/n.$type" 2>/dev/null
    "$python" -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' "$file" "p.$type"

    # Which tools' outputs are the same pixels, before the timed runs remove them; each
    # of those timed bare and flushed (netpbm's writer flushing, its reader writing only
    # into the pipe), in one run with qel and the floors.
    set -- "$qel" --save "$type" -j1 --out out "$file"
    names=q fl=differs sf=differs c=differs cf=differs g=differs gf=differs n=differs nf=differs
    [ -n "$gm" ] || g=absent gf=absent
    if same_pixels "$reference" "f.$type"; then
        set -- "$@" :: "$floor" "$file" "out/f.$type" $fit :: "$floor" --safe "$file" "out/f.$type" $fit
        names="$names fl sf"
    fi
    if same_pixels "$reference" "out/c.$type"; then
        set -- "$@" :: convert "$file" "$im_out" :: LD_PRELOAD="$flush" convert "$file" "$im_out"
        names="$names c cf"
    fi
    if [ -n "$gm" ] && same_pixels "$reference" "out/g.$type"; then
        set -- "$@" :: "$gm" convert "$file" "$gm_out" :: LD_PRELOAD="$flush" "$gm" convert "$file" "$gm_out"
        names="$names g gf"
    fi
    if same_pixels "$reference" "out/n.$type"; then
        set -- "$@" :: "$reader" "$file" "|" "$writer" ">" "out/n.$type" \
            :: "$reader" "$file" "|" LD_PRELOAD="$flush" "$writer" ">" "out/n.$type"
        names="$names n nf"
    fi
    times=$(side_by_side "$@")
    i=0
    for v in $names; do
        i=$((i + 1))
        eval "$v=$(nth "$times" $i)"
    done
    p=differs pf=differs
    if same_pixels "$reference" "p.$type"; then
        pillow=$(pillow_time "$file" "out/p.$type")
        p=${pillow% *} pf=${pillow#* }
    fi
    printf '%-18s %6.2f' "$name" "$q"
    if [ "$fl" = differs ]; then
        printf ' %6s %5s %6s %5s' differs - differs -
    else
        printf ' %6.2f %5s %6.2f %5s' "$fl" "$(ratio "$q" "$fl")" "$sf" "$(ratio "$q" "$sf")"
    fi
    show "$c" "$q"
    show "$cf" "$q"
    show "$g" "$q"
    show "$gf" "$q"
    show "$n" "$q"
    show "$nf" "$q"
    show "$p" "$q"
    show "$pf" "$q"
    printf ' %7s %7s\n' "$(instructions "$qel" --save "$type" -j1 --out out "$file")" \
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

# A camera photo (24 megapixels, 4:2:0 as a phone's JPEG) to a thumbnail of 256 pixels on
# its long side: qel against the thumbnailers that shrink on load too, bare and flushed.
echo
convert base.png -resize 6000x4000! -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 90 PHOTO.JPG
thumb_runs=${THUMB_RUNS:-10}
rm -rf out && mkdir out
set -- "$qel" --thumbnail 256 PHOTO.JPG out/q.png \
    :: vipsthumbnail PHOTO.JPG -s 256 -o out/v.png :: LD_PRELOAD="$flush" vipsthumbnail PHOTO.JPG -s 256 -o out/v.png \
    :: convert PHOTO.JPG -thumbnail 256x256 out/c.png :: LD_PRELOAD="$flush" convert PHOTO.JPG -thumbnail 256x256 out/c.png
thumbs=$("$timer" --runs "$thumb_runs" --warmup 2 --empty out "$@")
"$qel" --thumbnail 256 PHOTO.JPG out/q.png
vipsthumbnail PHOTO.JPG -s 256 -o out/v.png
convert PHOTO.JPG -thumbnail 256x256 out/c.png
echo "a 6000x4000 JPEG to a thumbnail of 256 pixels (means of $thumb_runs runs in turn, ms; peak: the most memory held, MB)"
printf '%-18s %7s %5s' thumbnail qel peak
for tool in vips convert; do printf ' %7s %5s %5s %7s %5s' "$tool" x/q peak "$(echo $tool | cut -c1-4)+f" x/q; done
echo
q=$(nth "$thumbs" 1 | cut -d' ' -f1)
printf '%-18s %7.2f %5.0f' "PHOTO.JPG $("$python" -c 'import sys; from PIL import Image; print("%dx%d" % Image.open(sys.argv[1]).size)' out/q.png)" \
    "$q" "$(nth "$thumbs" 1 | cut -d' ' -f3)"
for i in 2 4; do
    bare=$(nth "$thumbs" $i) flushed=$(nth "$thumbs" $((i + 1)))
    printf ' %7.2f %5s %5.0f %7.2f %5s' "${bare%% *}" "$(ratio "${bare%% *}" "$q")" "${bare##* }" \
        "${flushed%% *}" "$(ratio "${flushed%% *}" "$q")"
done
echo

# Start-up: a run that finds no file, against /bin/true; and what preloading the flushing
# library costs a tool that writes nothing.
echo
up=$("$timer" --any-status --runs "$runs" --warmup 10 "$qel" --save png -j1 --out out NOFILE.BMP :: /bin/true \
    :: LD_PRELOAD="$flush" /bin/true | cut -d' ' -f1)
s=$(nth "$up" 1) t=$(nth "$up" 2) tf=$(nth "$up" 3)
printf 'start-up (a run that finds no file): %.2f ms, /bin/true %.2f ms: %s; %s million instructions\n' \
    "$s" "$t" "$(ratio "$s" "$t")" "$(instructions "$qel" --save png -j1 --out out NOFILE.BMP)"
printf 'the flushing library preloaded into /bin/true: %.2f ms (%.2f ms more, in each +f time)\n' "$tf" \
    "$(awk -v a="$tf" -v b="$t" 'BEGIN { print a - b }')"
