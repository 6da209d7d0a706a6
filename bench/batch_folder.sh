#!/bin/sh
# SPDX-License-Identifier: MIT
# A folder of 1,000 pictures of every type the program reads (the build's samples under
# numbered names, a BLD with its PLT), converted by qel --save with one process and with
# one a core; prints the wall time of each. Then the same list without the pictures whose
# colours are reduced to 256 (true colour, JPEG), whose colour library takes most of a
# batch's time, with one process.
#
# Last, that list to PNG beside the batch floor (bench/batch_floor.c: the same pixels,
# as qel's BMPs of them, read, deflated and written in one process with qel's grouped
# flushes), in rounds that take each in turn so that the machine's load falls on all
# alike: qel -j 1, the floor, qel -j <cores>; the medians and the ratios qel -j 1 / floor
# and -j 1 / -j <cores>, with the load.
#
#   bench/batch_folder.sh [path/to/qel] [types...]     (default: build/qel png v13 bmp)
#       (ROUNDS=n sets the floor's rounds, 11 unless told)
#
# Needs hyperfine; the floor is qel_batch_floor beside qel.
set -eu
# The samples lie beside the name given (build/qel), not beside the binary it links to.
samples=$(realpath "$(dirname "${1:-build/qel}")")/samples
qel=$(realpath "${1:-build/qel}")
floor=$(realpath "$(dirname "${1:-build/qel}")")/qel_batch_floor
[ $# -gt 0 ] && shift
types=${*:-png v13 bmp}
[ -d "$samples" ] || { echo "batch_folder: no samples at $samples" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "batch_folder: hyperfine is missing" >&2; exit 2; }
[ -x "$floor" ] || { echo "batch_folder: no batch floor at $floor" >&2; exit 2; }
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

# The floor's pictures: what qel shows of the list, as BMPs (made once, not timed).
mkdir floor-in
"$qel" --save bmp -j "$(nproc)" --out floor-in --files-from light.txt >/dev/null 2>&1 || true
ls floor-in | sed 's|^|floor-in/|' > floor.txt
/usr/bin/python3 - "$qel" "$floor" "$(nproc)" "${ROUNDS:-11}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
qel, floor, cores, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
runs = {
    "qel -j 1": [qel, "--save", "png", "-j", "1", "--out", "out", "--files-from", "light.txt"],
    "floor": [floor, "floor.txt", "out"],
    f"qel -j {cores}": [qel, "--save", "png", "-j", cores, "--out", "out", "--files-from", "light.txt"],
}
# Each run writes into a folder of its own, all removed at the end: files made where a
# run has just removed as many are slow to make (ext4 passes over the inodes freed in
# the last seconds one by one, under the folder's lock), the more so from many workers.
times = {name: [] for name in runs}
written = set()
for r in range(rounds):
    for name, command in runs.items():
        out = f"floor-out/{r}-{len(times[name])}-{name.replace(' ', '')}"
        os.makedirs(out)
        start = time.perf_counter()
        subprocess.run([out if a == "out" else a for a in command], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
        written.add(len([n for n in os.listdir(out) if not n.startswith(".")]))
shutil.rmtree("floor-out")
count = sum(1 for _ in open("light.txt"))
print(f"{count} pictures to PNG without the colour-reduced, {rounds} rounds, load {os.getloadavg()[0]:.2f}")
median = {name: statistics.median(t) for name, t in times.items()}
for name, m in median.items():
    print(f"  {name:<10} {m * 1000:7.1f} ms  ({m * 1000 / count:.3f} ms a picture)")
print(f"  qel -j 1 / floor {median['qel -j 1'] / median['floor']:.2f}x, "
      f"qel -j 1 / -j {cores} {median['qel -j 1'] / median[f'qel -j {cores}']:.1f}x "
      f"({' or '.join(map(str, sorted(written)))} written a run)")
PY
