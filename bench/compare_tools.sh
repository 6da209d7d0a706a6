#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process conversions to PNG, side by side in one run: qel --save png against
# ImageMagick's convert and netpbm (pcxtoppm or bmptopnm, then pnmtopng) on the same
# files, made here by ImageMagick. Prints each tool's mean time and its ratio to qel.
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

# The same busy picture at the sizes and depths PC pictures had.
convert -size 640x480 -seed 7 plasma:fractal -blur 0x2 base.png
convert base.png -dither None -colors 16 -type Palette -compress None BMP3:VGA16.BMP
convert base.png -resize 320x200! -dither None -colors 256 -type Palette -compress None BMP3:VGA256.BMP
convert base.png -resize 320x200! -dither None -colors 256 -type Palette VGA256.PCX
convert base.png -monochrome VGA2.PCX

echo "picture            qel ms  convert ms  ratio  netpbm ms  ratio"
for file in VGA16.BMP VGA256.BMP VGA256.PCX VGA2.PCX; do
    case $file in
        *.PCX) netpbm="pcxtoppm $file | pnmtopng > out/n.png" ;;
        *) netpbm="bmptopnm $file | pnmtopng > out/n.png" ;;
    esac
    if ! "$qel" --save png --out out "$file" >/dev/null 2>err.txt; then
        echo "$file: qel does not convert it: $(cat err.txt)"
        continue
    fi
    hyperfine --style none --warmup 5 --min-runs 30 --export-json "$file.json" \
        "$qel --save png -j1 --out out $file" "convert $file out/c.png" "$netpbm" >/dev/null
    /usr/bin/python3 - "$file" "$file.json" <<'PY'
import json, sys
name, path = sys.argv[1], sys.argv[2]
qel, im, pbm = (r["mean"] * 1000 for r in json.load(open(path))["results"])
print(f"{name:<16} {qel:8.2f} {im:11.2f} {im / qel:6.1f}x {pbm:10.2f} {pbm / qel:6.1f}x")
PY
done
