#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time, seeded from the
# sample pictures: tests/fuzz/run.sh [SECONDS_EACH] [SAMPLES_DIR]
# A finding stops the run with the target's report; its input is left in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-4}
runs=${QEL_FUZZ_RUNS:-4000}
samples=${2:-build/samples}
failed=0

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQEL_FUZZ=ON -DQEL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzz_all -j"$(nproc)" >/dev/null

mkdir -p build-fuzz/findings
for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  type=${name#fuzz_}
  corpus=build-fuzz/corpus/$type
  mkdir -p "$corpus"
  # Seeds: the samples of the type (a decoder's own target: of its picture type), the
  # kept seeds of the type, and the kept regression inputs.
  extension=${type%%_*}
  [ "$type" = bmpvar ] && extension=bmp
  find "$samples" -maxdepth 1 -iname "*.${extension}" -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
  # The pictures of the type that broke gdk-pixbuf's loaders, where its tests are installed.
  gdk=/usr/libexec/installed-tests/gdk-pixbuf/test-images
  if [ -d "$gdk" ]; then
    find "$gdk" -iname "*.${extension}" -exec sh -c 'cp -n "$1" "$2/gdk-$(basename "$(dirname "$1")")-$(basename "$1")"' _ {} "$corpus" \; || true
  fi
  for kept in seeds regressions; do
    if [ -d "tests/fuzz/$kept/$type" ]; then cp -n "tests/fuzz/$kept/$type"/* "$corpus"/ 2>/dev/null || true; fi
  done
  # A decoder's own target is seeded with its picture type's kept seeds too.
  if [ "$extension" != "$type" ] && [ -d "tests/fuzz/seeds/$extension" ]; then
    cp -n "tests/fuzz/seeds/$extension"/* "$corpus"/ 2>/dev/null || true
  fi
  log=build-fuzz/findings/$name.log
  # A fixed seed and run count make a CI run repeatable; the time is only a ceiling.
  if ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$target" -seed=1 -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" >"$log" 2>&1; then
    printf '%-14s %s\n' "$name" "$(grep -E '^stat::number_of_executed_units|DONE' "$log" | tr -s ' ' | tr '\n' ' ')"
  else
    echo "$name: FINDING (input in build-fuzz/findings)"
    tail -60 "$log"
    failed=1
  fi
done
exit $failed
