#!/bin/sh
# SPDX-License-Identifier: MIT
# A folder of 1,000 pictures of every type the program reads (the build's samples under
# numbered names, a BLD with its PLT), converted by qel --save with one process and with
# one a core; prints the wall time of each. Then the same list without the pictures whose
# colours are reduced to 256 (true colour, JPEG), whose colour library takes most of a
# batch's time, with one process.
#
#   bench/batch_folder.sh [path/to/qel] [types...]     (default: build/qel png v13 bmp)
#
# Needs hyperfine.
set -eu
# The samples lie beside the name given (build/qel), not beside the binary it links to.
samples=$(realpath "$(dirname "${1:-build/qel}")")/samples
qel=$(realpath "${1:-build/qel}")
[ $# -gt 0 ] && shift
types=${*:-png v13 bmp}
[ -d "$samples" ] || { echo "batch_folder: no samples at $samples" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "batch_folder: hyperfine is missing" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pics" "$work/out"

# The pictures in turn, each under a name of its own, until there are 1,000.
set -- $(cd "$samples" && ls | grep -v '\.PLT$')
n=0
while [ $n -lt 1000 ]; do
    for sample in "$@"; do
        [ $n -lt 1000 ] || break
        stem=P$(printf %04d $n)
        extension=${sample##*.}
        cp "$samples/$sample" "$work/pics/$stem.$extension"
        [ "$extension" = BLD ] && cp "$samples/${sample%.*}.PLT" "$work/pics/$stem.PLT"
        n=$((n + 1))
    done
done
cd "$work"
ls pics | grep -v '\.PLT$' | sed 's|^|pics/|' > list.txt
echo "$(wc -l < list.txt) pictures of $(sed 's/.*\.//' list.txt | sort -u | wc -l) types, $(nproc) cores"
# The samples whose colours are reduced: true colour PCX and BMP, the JPEG, the PNG of
# more than 256 colours.
reduced='HUES24.PCX HUES32.PCX MOSAIC.JPG SUNSET.PNG SUNSET24.BMP SUNSET32.BMP'
: > light.txt
n=0
while [ $n -lt 1000 ]; do
    for sample in "$@"; do
        [ $n -lt 1000 ] || break
        case " $reduced " in *" $sample "*) ;; *) echo "pics/P$(printf %04d $n).${sample##*.}" >> light.txt ;; esac
        n=$((n + 1))
    done
done

# time LIST TYPE JOBS LABEL: hyperfine's mean of three runs, and the report's count.
time_list() {
    # -i: a picture that cannot be saved as the type (text as mode 13) is no failure here.
    hyperfine --style none -i --warmup 1 --runs 3 --prepare "rm -rf out; mkdir out" \
        --export-json "$2.$3.json" \
        "$qel --save $2 -j $3 --out out --files-from $1 --report report.tsv" >/dev/null 2>&1
    saved=$(grep -c '^saved' report.tsv || true)
    /usr/bin/python3 - "$2" "$3" "$saved" "$(wc -l < "$1")" "$2.$3.json" "$4" <<'PY'
import json, sys
kind, jobs, saved, count, path, label = sys.argv[1:7]
r = json.load(open(path))["results"][0]
print(f"{kind:<4} -j {jobs:<3} {r['mean']:7.2f} s  ({r['mean'] * 1000 / int(count):.2f} ms a picture, {saved} saved){label}")
PY
}
for type in $types; do
    for jobs in 1 "$(nproc)"; do time_list list.txt "$type" "$jobs" ""; done
done
for type in $types; do
    time_list light.txt "$type" 1 ", $(wc -l < light.txt) without the colour-reduced"
done
