#!/bin/sh
# SPDX-License-Identifier: MIT
# A folder of 1,000 pictures of every type the program reads (the build's samples under
# numbered names, a BLD with its PLT), converted by qel --save with one process and with
# one a core; prints the wall time of each.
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
for type in $types; do
    for jobs in 1 "$(nproc)"; do
        # -i: a picture that cannot be saved as the type (text as mode 13) is no failure here.
        hyperfine --style none -i --warmup 1 --runs 3 --prepare "rm -rf out; mkdir out" \
            --export-json "$type.$jobs.json" \
            "$qel --save $type -j $jobs --out out --files-from list.txt --report report.tsv" >/dev/null 2>&1
        saved=$(grep -c '^saved' report.tsv || true)
        /usr/bin/python3 - "$type" "$jobs" "$saved" "$(wc -l < list.txt)" "$type.$jobs.json" <<'PY'
import json, sys
kind, jobs, saved, count, path = sys.argv[1:6]
r = json.load(open(path))["results"][0]
print(f"{kind:<4} -j {jobs:<3} {r['mean']:7.2f} s  ({r['mean'] * 1000 / int(count):.2f} ms a picture, {saved} saved)")
PY
    done
done
