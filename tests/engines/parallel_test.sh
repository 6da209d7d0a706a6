#!/usr/bin/env bash
# GNU parallel spreads a batch over two hosts and this one, through an ssh stand-in that
# runs each host's command here: the README's recipe, word for word, with blocks of names
# on standard input, each block's report merged by qel --summary, every picture's result
# checked.
# Usage: parallel_test.sh QEL SAMPLES_DIR [README]
set -euo pipefail
qel=$(realpath "$1")
samples=$(realpath "$2")
readme=$(realpath "${3:-$(dirname "$0")/../../README.md}")
standin=$(realpath "$(dirname "$0")/ssh_standin.sh")
command -v parallel >/dev/null || { echo "GNU parallel is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

export SSH_LOG=$work/hosts.log
# The recipe as the README writes it: qel on the PATH, parallel's ssh the stand-in.
mkdir bin
ln -s "$qel" bin/qel
export PATH=$work/bin:$PATH PARALLEL_SSH=$standin PARALLEL=--will-cite
recipe=(
  'find pics -type f -print0 |'
  "    parallel --pipe --recend '\\0' -N 1000 -j1 -S host1,host2,: --wd \"\$PWD\" \\"
  "        'qel --save png -0 --files-from - --report reports/part-{#}.tsv'"
)
for line in "${recipe[@]}"; do
  grep -qxF "    $line" "$readme" || fail "the README has not the line: $line"
done

# 5,000 pictures in two folders, links to one copy of each of two samples: five blocks.
mkdir -p one pics/a pics/b/c reports
cp "$samples/RINGS.V13" "$samples/CARD.PCX" one/
expected=5000
for ((i = 0; i < expected / 2; i++)); do
  ln one/RINGS.V13 "pics/a/R$i.V13"
  ln one/CARD.PCX "pics/b/c/C$i.PCX"
done

printf '%s\n' "${recipe[@]}" > recipe.sh
start=$(date +%s.%N)
timeout 300 bash recipe.sh > names.out
seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')

sort -u hosts.log | tr '\n' ' ' | grep -q '^host1 host2 $' || fail "not both hosts ran: $(sort -u hosts.log | tr '\n' ' ')"
[ "$(ls reports | wc -l)" = 5 ] || fail "blocks of 1,000 of $expected names make 5 reports, not $(ls reports | wc -l)"
summary=$(qel --summary reports/*.tsv) || fail "the summary says a failure: $summary"
[ "$(head -1 <<<"$summary")" = "$expected pictures in 5 reports ($expected lines): $expected saved, 0 warning, 0 skipped, 0 failed" ] ||
  fail "summary: $summary"
while read -r source; do
  [ -f "${source%.*}.png" ] || fail "$source has no result"
done < <(find pics -type f ! -name '*.png')
file -b $(find pics -name '*.png' | shuf -n 50 --random-source=names.out) | grep -qv '^PNG image data' &&
  fail "a result is not a PNG"
[ "$(find pics -name '*.png' | wc -l)" = "$expected" ] || fail "the results are not one a picture"
[ "$(tr '\0' '\n' < names.out | sort -u | wc -l)" = "$expected" ] || fail "the saved names are not one a picture"
echo "$expected pictures on three hosts in $seconds s"
echo "1 passed, 0 failed"
