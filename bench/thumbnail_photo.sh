#!/bin/sh
# SPDX-License-Identifier: MIT
# A camera photo's thumbnail side by side in one run: qel --thumbnail 256 against
# vipsthumbnail -s 256 (libvips, which shrinks a JPEG on load too) and ImageMagick's
# -thumbnail 256x256, as it runs and with -define jpeg:size (its own shrink on load).
# The photo is 6000 x 4000 pixels (24 megapixels), 4:2:0, quality 90: a seeded plasma
# with noise, as busy as a phone's picture.
#
# The commands run in ROUNDS rounds (hyperfine, no shell), each round all of them one
# after another, so that a load that comes and goes falls on every tool alike; then each
# command's mean over the rounds, its ratio to vipsthumbnail's and to qel's, and its peak
# memory (the process's maximum resident set, GNU time).
#
#   bench/thumbnail_photo.sh [path/to/qel]      (default: build/qel; ROUNDS=n, RUNS=n)
#
# Needs hyperfine, ImageMagick, libvips-tools, GNU time and /usr/bin/python3.
set -eu
qel=$(realpath "${1:-build/qel}")
rounds=${ROUNDS:-3}
runs=${RUNS:-10}
python=/usr/bin/python3
for tool in hyperfine convert vipsthumbnail /usr/bin/time "$python" "$qel"; do
    command -v "$tool" >/dev/null || { echo "thumbnail_photo: $tool is missing" >&2; exit 2; }
done
work=$(mktemp -d)
# hyperfine's warnings of outliers are kept apart, and shown only when a run fails.
finish() {
    status=$?
    [ "$status" -eq 0 ] || cat "$work/hyperfine.log" >&2 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
cd "$work"

convert -size 6000x4000 -seed 7 plasma:fractal -attenuate 0.4 +noise Gaussian \
    -sampling-factor 4:2:0 -quality 90 photo.jpg
echo "photo.jpg: 6000 x 4000, $(($(wc -c < photo.jpg) / 1024)) KiB; $(nproc) cores; load$(uptime | sed 's/.*load average://')"

set -- \
    "qel" "$qel --thumbnail 256 photo.jpg qel.png" \
    "vipsthumbnail" "vipsthumbnail -s 256 photo.jpg -o $work/vips.png" \
    "convert -thumbnail" "convert photo.jpg -thumbnail 256x256 magick.png" \
    "convert -define jpeg:size" "convert -define jpeg:size=512x512 photo.jpg -thumbnail 256x256 magick-size.png"
labels=""
commands=""
while [ $# -gt 0 ]; do
    labels="$labels$1
"
    commands="$commands$2
"
    shift 2
done

round=1
while [ "$round" -le "$rounds" ]; do
    # shellcheck disable=SC2086 # each line one command
    (
        IFS='
'
        set -f
        hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "round$round.json" $commands >/dev/null 2>>hyperfine.log
    )
    round=$((round + 1))
done
echo "$commands" | while IFS= read -r command; do
    [ -n "$command" ] || continue
    # shellcheck disable=SC2086
    /usr/bin/time -f %M -o peak.txt $command >/dev/null 2>&1
    cat peak.txt
done > peaks.txt

printf '%s' "$labels" > labels.txt
"$python" - "$rounds" <<'PY'
import json, subprocess, sys
rounds = int(sys.argv[1])
labels = open("labels.txt").read().splitlines()
peaks = open("peaks.txt").read().split()
means = [0.0] * len(labels)
for r in range(1, rounds + 1):
    for i, result in enumerate(json.load(open(f"round{r}.json"))["results"]):
        means[i] += result["mean"] / rounds
size = lambda path: subprocess.run(["identify", "-format", "%wx%h", path], capture_output=True, text=True).stdout
outputs = ["qel.png", "vips.png", "magick.png", "magick-size.png"]
print(f"{'':26} {'ms':>7} {'/ vips':>7} {'/ qel':>7} {'peak MB':>8}  output")
for label, mean, peak, out in zip(labels, means, peaks, outputs):
    print(f"{label:26} {mean * 1000:7.1f} {mean / means[1]:7.2f} {mean / means[0]:7.2f} "
          f"{int(peak) / 1024:8.1f}  {size(out)}")
print(f"qel / vipsthumbnail: {means[0] / means[1]:.2f} (target: at most 1.2)")
PY
echo "load$(uptime | sed 's/.*load average://')"
