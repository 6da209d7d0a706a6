#!/bin/sh
# SPDX-License-Identifier: MIT
# A photo brought to 256 colours, side by side in one run. The photo is 4000 x 3000
# pixels, quality 90 (a seeded plasma with noise); qel shows it on the 320 x 200 screen
# of 256 colours, and every tool here gets those same shrunk pixels (the photo's cell
# means, made once by Pillow) as a true-colour PNG and writes a PNG of 256 colours:
#
#   qel --save png             the whole conversion, its file flushed before its rename
#   pngquant                   the same library with qel's settings (speed 8, a palette
#                              of 6 bits a component, as the VGA shows it, dithered), as
#                              it runs and with one thread, as qel's workers run it
#   convert -colors 256        ImageMagick
#   Pillow quantize(256)       timed inside one interpreter, without its start-up
#
# The commands run in ROUNDS rounds (hyperfine, no shell), each round all of them one
# after another, so that a load that comes and goes falls on every tool alike. Printed:
# each one's mean time and its ratio to qel's, and the mean error of its result to the
# shrunk pixels, in levels of 0-255 a component: pixel by pixel, and at the eye's scale
# (the means of 3 x 3 pixels, where dithering does its work: a result not dithered is
# nearer pixel by pixel and farther there). Then qel's conversion of the photo itself,
# JPEG to PNG: its time and its peak memory (the maximum resident set, GNU time).
#
#   bench/quantize.sh [path/to/qel]      (default: build/qel; ROUNDS=n, RUNS=n)
#
# Needs hyperfine, pngquant, ImageMagick, GNU time and /usr/bin/python3 with Pillow.
set -eu
qel=$(realpath "${1:-build/qel}")
rounds=${ROUNDS:-3}
runs=${RUNS:-20}
python=/usr/bin/python3
for tool in hyperfine pngquant convert /usr/bin/time "$python" "$qel"; do
    command -v "$tool" >/dev/null || { echo "quantize: $tool is missing" >&2; exit 2; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "quantize: Pillow is missing" >&2; exit 2; }
work=$(mktemp -d)
# hyperfine's warnings of outliers are kept apart, and shown only when a run fails.
finish() {
    status=$?
    [ "$status" -eq 0 ] || cat "$work/hyperfine.log" >&2 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
cd "$work"
mkdir out photo-out

convert -size 4000x3000 -seed 9 plasma:fractal -attenuate 0.4 +noise Gaussian \
    -sampling-factor 4:2:0 -quality 90 photo.jpg
"$python" - <<'PY'
from PIL import Image
# The 320 x 200 cells of a 4000 x 3000 picture on the 256-colour screen, each its mean.
Image.open("photo.jpg").convert("RGB").resize((320, 200), Image.BOX).save("shrunk.png", compress_level=1)
PY
cat > pillow.py <<'PY'
import sys, time
from PIL import Image
runs = int(sys.argv[1])
start = time.perf_counter()
for _ in range(runs):
    Image.open("shrunk.png").quantize(256).save("pillow.png")
print((time.perf_counter() - start) / runs)
PY
echo "photo.jpg: 4000 x 3000, shrunk.png: 320 x 200; $(nproc) cores; load$(uptime | sed 's/.*load average://')"

pq="pngquant --speed 8 --posterize 2 --force 256 shrunk.png --output"
round=1
while [ "$round" -le "$rounds" ]; do
    hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "round$round.json" \
        "$qel --save png --out out shrunk.png" \
        "$pq pngquant.png" \
        "env OMP_NUM_THREADS=1 $pq pngquant-1.png" \
        "convert shrunk.png -colors 256 magick.png" >/dev/null 2>>hyperfine.log
    "$python" pillow.py "$runs" >> pillow.txt
    round=$((round + 1))
done
hyperfine -N --style none --warmup 1 --runs 10 --export-json photo.json \
    "$qel --save png --out photo-out photo.jpg" >/dev/null 2>>hyperfine.log
/usr/bin/time -f %M -o peak.txt "$qel" --save png --out photo-out photo.jpg >/dev/null

"$python" - "$rounds" <<'PY'
import json, sys
from PIL import Image, ImageFilter
rounds = int(sys.argv[1])
labels = ["qel --save png", "pngquant", "pngquant, one thread", "convert -colors 256", "Pillow quantize(256)"]
outputs = ["out/shrunk.png", "pngquant.png", "pngquant-1.png", "magick.png", "pillow.png"]
means = [0.0] * 5
for r in range(1, rounds + 1):
    for i, result in enumerate(json.load(open(f"round{r}.json"))["results"]):
        means[i] += result["mean"] / rounds
means[4] = sum(float(t) for t in open("pillow.txt").read().split()) / rounds

source = Image.open("shrunk.png").convert("RGB")
def error(a, b):
    a, b = a.tobytes(), b.tobytes()
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)
print(f"{'':22} {'ms':>7} {'/ qel':>6} {'colours':>8} {'mean error':>11} {'at 3x3':>7}")
for label, mean, path in zip(labels, means, outputs):
    result = Image.open(path)
    colours = len(result.convert("RGB").getcolors(1 << 24))
    result = result.convert("RGB")
    pixel = error(source, result)
    eye = error(source.filter(ImageFilter.BoxBlur(1)), result.filter(ImageFilter.BoxBlur(1)))
    print(f"{label:22} {mean * 1000:7.1f} {mean / means[0]:6.2f} {colours:8} {pixel:11.3f} {eye:7.3f}")
print(f"qel / pngquant: {means[0] / means[1]:.2f} as it runs, {means[0] / means[2]:.2f} on one thread (target: at most 1.1)")
photo = json.load(open("photo.json"))["results"][0]["mean"]
peak = int(open("peak.txt").read().split()[-1])
print(f"qel --save png photo.jpg (4000 x 3000 JPEG): {photo * 1000:.1f} ms, peak {peak / 1024:.1f} MB")
PY
echo "load$(uptime | sed 's/.*load average://')"
