#!/usr/bin/env bash
# GNU parallel spreads a batch over two hosts, through an ssh stand-in that runs each
# host's command here: the README's recipe with blocks of names on standard input,
# each block's report merged by qel --summary, every picture's result checked.
# Usage: parallel_test.sh QEL SAMPLES_DIR
set -euo pipefail
qel=$(realpath "$1")
samples=$(realpath "$2")
command -v parallel >/dev/null || { echo "GNU parallel is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > ssh <<'STANDIN'
#!/bin/sh
# ssh [OPTION]... HOST [--] COMMAND...: the command run here, as the host's shell would.
while [ $# -gt 0 ]; do case $1 in -*) shift ;; *) break ;; esac; done
host=$1; shift
[ "$1" = "--" ] && shift
echo "$host" >> "$SSH_LOG"
# sshd names the login shell in SHELL, and parallel's remote wrapper runs the command
# through it: without it (a CI runner's bare environment) every block runs nothing.
SHELL=/bin/sh exec sh -c "$*"
STANDIN
chmod +x ssh
export SSH_LOG=$work/hosts.log

mkdir -p pics/a pics/b/c reports
for i in $(seq 1 60); do
  cp "$samples/RINGS.V13" "pics/a/R$i.V13"
  cp "$samples/CARD.PCX" "pics/b/c/C$i.PCX"
done
expected=120

find pics -type f -print0 |
  timeout 300 parallel --will-cite --ssh "$work/ssh" --pipe --recend '\0' -N 25 -j1 -S host1,host2 \
    "$qel --save png -0 --files-from - --out $work/out --keep-folders --base $work --report $work/reports/part-{#}.tsv" \
    > names.out

fail() { echo "FAIL: $*"; exit 1; }
sort -u hosts.log | tr '\n' ' ' | grep -q '^host1 host2 $' || fail "not both hosts ran: $(sort -u hosts.log | tr '\n' ' ')"
[ "$(ls reports | wc -l)" = 5 ] || fail "blocks of 25 of $expected names make 5 reports, not $(ls reports | wc -l)"
summary=$("$qel" --summary reports/*.tsv) || fail "the summary says a failure: $summary"
[ "$(head -1 <<<"$summary")" = "$expected pictures in 5 reports ($expected lines): $expected saved, 0 warning, 0 skipped, 0 failed" ] ||
  fail "summary: $summary"
for source in $(find pics -type f); do
  result=out/${source%.*}.png
  file -b "$result" | grep -q '^PNG image data' || fail "$result is not a PNG"
done
[ "$(find out -type f | wc -l)" = "$expected" ] || fail "the results are not one a picture"
[ "$(tr '\0' '\n' < names.out | sort -u | wc -l)" = "$expected" ] || fail "the saved names are not one a picture"
echo "1 passed, 0 failed"
