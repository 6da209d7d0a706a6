#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process conversions side by side in one run: qel --save against ImageMagick's
# convert and netpbm (pcxtoppm or bmptopnm, then pnmtopng or ppmtobmp) on the same files,
# made here by ImageMagick: 640x480 and 320x200 BMP and PCX pictures to PNG, and a PCX to
# BMP. Prints each tool's mean time and its ratio to qel's.
#
#   bench/compare_tools.sh [path/to/qel]      (default: build/qel)
#
# Needs hyperfine, ImageMagick, netpbm and /usr/bin/python3.
set -eu
qel=$(realpath "${1:-build/qel}")
for tool in hyperfine convert pcxtoppm bmptopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "compare_tools: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out

# The same busy picture at the sizes and depths PC pictures had. A 640x480 picture of 256
# colours is shown scaled onto the 320x200 screen.
convert -size 640x480 -seed 7 plasma:fractal -blur 0x2 base.png
convert base.png -dither None -colors 16 -type Palette -compress None BMP3:VGA16.BMP
convert base.png -dither None -colors 256 -type Palette -compress None BMP3:BIG256.BMP
convert base.png -dither None -colors 256 -type Palette BIG256.PCX
convert base.png -dither None -colors 16 -type Palette VGA16.PCX
convert base.png -resize 320x200! -dither None -colors 256 -type Palette -compress None BMP3:VGA256.BMP
convert base.png -resize 320x200! -dither None -colors 256 -type Palette VGA256.PCX

echo "conversion             qel ms  convert ms  ratio  netpbm ms  ratio"
compare() {  # file, qel's type, ImageMagick's output, netpbm's command
    file=$1 type=$2
    if ! "$qel" --save "$type" --out out "$file" >/dev/null 2>err.txt; then
        echo "$file: qel does not convert it: $(cat err.txt)"
        return
    fi
    hyperfine --style none --warmup 5 --min-runs 40 --export-json "$file.$type.json" \
        "$qel --save $type -j1 --out out $file" "convert $file $3" "$4" >/dev/null 2>&1
    /usr/bin/python3 - "$file to $type" "$file.$type.json" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
qel, im, pbm = (r["mean"] * 1000 for r in json.load(open(path))["results"])
print(f"{name:<20} {qel:8.2f} {im:11.2f} {im / qel:6.1f}x {pbm:10.2f} {pbm / qel:6.1f}x")
PY
}
for file in VGA16.BMP BIG256.BMP VGA256.BMP; do
    compare "$file" png out/c.png "bmptopnm $file | pnmtopng > out/n.png"
done
for file in BIG256.PCX VGA16.PCX VGA256.PCX; do
    compare "$file" png out/c.png "pcxtoppm $file | pnmtopng > out/n.png"
done
compare BIG256.PCX bmp BMP3:out/c.bmp "pcxtoppm BIG256.PCX | ppmtobmp > out/n.bmp"
