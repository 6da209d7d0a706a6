#!/usr/bin/env bash
# A Slurm cluster of two nodes on 127.0.0.1 (slurm_cluster.sh) runs the README's job array
# over a folder of a few thousand pictures: the shards' reports merged by qel --summary,
# every result checked. Then one shard's task is cancelled mid-run and done again by the
# README's retry line, which converts only what the cancelled task left. Every daemon
# started is stopped.
# Usage: slurm_test.sh QEL SAMPLES_DIR [README]
set -euo pipefail
. "$(dirname "$0")/slurm_cluster.sh"
qel=$(realpath "$1")
samples=$(realpath "$2")
readme=$(realpath "${3:-$(dirname "$0")/../../README.md}")
slurm_installed || { echo "Slurm is not installed"; exit 77; }
work=$(mktemp -d)
trap 'stop_slurm_cluster; rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*"
  slurm_logs
  exit 1
}

# The README's commands run as written: qel found on the PATH, in the folder of the list.
mkdir bin
ln -s "$qel" bin/qel
export PATH=$work/bin:$PATH
start_slurm_cluster "$work/cluster" || exit 1
# The daemons listen on 127.0.0.1 alone.
if command -v ss >/dev/null; then
  for pid in "${slurm_daemons[@]}"; do
    beyond=$(ss -Hltnp | grep "pid=$pid," | awk '{print $4}' | grep -v '^127\.0\.0\.1:' || true)
    [ -z "$beyond" ] || fail "a daemon (process $pid) listens on $beyond"
  done
fi

# A few thousand pictures of nine types in two folders, links to one copy of each sample.
kinds=(CARD.PCX RINGS.V13 EGA16.PCX CARD1.BMP SUNSET.PNG MOSAIC.JPG CARD.GIF CARD16.PNG RINGS.V01)
mkdir -p one pics/a pics/b/c
for kind in "${kinds[@]}"; do cp "$samples/$kind" one/; done
count=4000
for ((i = 0; i < count; i++)); do
  kind=${kinds[i % ${#kinds[@]}]}
  folder=pics/a
  ((i % 2)) && folder=pics/b/c
  ln "one/$kind" "$folder/P$i.${kind##*.}"
done
find pics -type f | sort > list.txt

wait_for() { wait_for_job "$@" || fail "the job did not end"; }
submitted() { sed -n 's/^Submitted batch job \([0-9]*\)$/\1/p'; }
# The README's lines, found there word for word, or the test and the README differ.
recipe() {
  grep -qxF "    $1" "$readme" || fail "the README has not the line: $1"
}

array='sbatch --array=0-9 --wrap '\''qel --save png --files-from list.txt --out out --keep-folders \'
array2='    --shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT --report part-$SLURM_ARRAY_TASK_ID.tsv'\'
recipe "$array"
recipe "$array2"
start=$(date +%s.%N)
job=$(sbatch --array=0-9 --wrap 'qel --save png --files-from list.txt --out out --keep-folders \
    --shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT --report part-$SLURM_ARRAY_TASK_ID.tsv' | submitted)
[ -n "$job" ] || fail "sbatch submitted no job"
wait_for "$job" 300
seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')

recipe 'qel --summary part-*.tsv'
[ "$(ls part-*.tsv | wc -l)" = 10 ] || fail "ten tasks make ten reports, not $(ls part-*.tsv | wc -l)"
summary=$(qel --summary part-*.tsv) || fail "the summary says a failure: $summary"
[ "$(head -1 <<<"$summary")" = "$count pictures in 10 reports ($count lines): $count saved, 0 warning, 0 skipped, 0 failed" ] ||
  fail "summary: $summary"
# Both nodes took tasks.
for node in node1 node2; do
  grep -q 'Launching batch job' "cluster/log/slurmd-$node.log" || fail "$node ran no task"
done
while read -r source; do
  result=out/${source%.*}.png
  [ -f "$result" ] || fail "$source has no result $result"
done < list.txt
file -b $(find out -type f | shuf -n 50 --random-source=list.txt) | grep -qv '^PNG image data' &&
  fail "a result is not a PNG"
[ "$(find out -type f | wc -l)" = "$count" ] || fail "the results are not one a picture"
echo "$count pictures on two nodes in $seconds s"

# One task cancelled mid-run, as a time limit or scancel ends it: its results and report
# taken away, its task run again one worker at a time (so that it is long enough to be
# cancelled) and cancelled once some of its results are back. Its report then says what
# it saved, and the README's retry line does only the rest.
shard=$(cut -f2 part-3.tsv)
shard_count=$(wc -l <<<"$shard")
while read -r source; do rm "out/${source%.*}.png"; done <<<"$shard"
rm part-3.tsv
job=$(sbatch --wrap 'qel --save png -j 1 --files-from list.txt --out out --keep-folders --shard 3/10 --report part-3.tsv' |
  submitted)
# How many of the shard's results are on the disk.
results_back() {
  local source n=0
  while read -r source; do [ -f "out/${source%.*}.png" ] && n=$((n + 1)); done <<<"$shard"
  echo "$n"
}
for _ in $(seq 3000); do
  [ "$(results_back)" -gt 0 ] && break
  sleep 0.01
done
scancel "$job"
wait_for "$job" 60
back=$(results_back)
[ "$back" -gt 0 ] && [ "$back" -lt "$shard_count" ] ||
  fail "the cancel did not come mid-run: $back of $shard_count results back"
# A result put on the disk as the cancel came may miss its line: the retry leaves it
# (--skip-existing), as it leaves those of the lines.
reported=$(grep -c '^saved' part-3.tsv || true)
[ "$reported" -le "$back" ] ||
  fail "the cancelled task's report says $reported saved, where $back results are back"

recipe 'qel --save png --files-from list.txt --out out --keep-folders --shard 3/10 \'
recipe '    --retry-from part-3.tsv --skip-existing --report part-3.retry.tsv'
job=$(sbatch --wrap 'qel --save png --files-from list.txt --out out --keep-folders --shard 3/10 \
    --retry-from part-3.tsv --skip-existing --report part-3.retry.tsv' | submitted)
wait_for "$job" 120
saved=$(grep -c '^saved' part-3.retry.tsv || true)
skipped=$(grep -c '^skipped' part-3.retry.tsv || true)
[ "$skipped" = $((back - reported)) ] && [ "$saved" = $((shard_count - back)) ] ||
  fail "the retry saved $saved and skipped $skipped of the $shard_count, where $back were back"
summary=$(qel --summary part-*.tsv) || fail "the summary after the retry says a failure: $summary"
lines=$((count - shard_count + $(wc -l < part-3.tsv) + shard_count - reported))
[ "$(head -1 <<<"$summary")" = "$count pictures in 11 reports ($lines lines): $((count - skipped)) saved, 0 warning, $skipped skipped, 0 failed" ] ||
  fail "summary after the retry: $summary"
[ "$(find out -type f | wc -l)" = "$count" ] || fail "after the retry the results are not one a picture"
[ -z "$(find out -name '.qel-*')" ] || fail "the cancelled task's part files are left: $(find out -name '.qel-*')"
echo "cancelled with $back of $shard_count back ($reported in its report); the retry saved $saved and skipped $skipped"
echo "1 passed, 0 failed"
