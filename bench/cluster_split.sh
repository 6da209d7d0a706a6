#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A mix of 10,000 pictures of every type the program reads (the build's samples under
# numbered names in two folders), converted to PNG four ways, each the median of three
# runs: one qel on this machine; the README's job array of ten shards on the two-node
# Slurm cluster of the engine test (started here on 127.0.0.1, stopped at the end); the
# README's GNU parallel recipe over two ssh stand-in hosts and this one; and the ten
# shards one after another on this machine. Then what a shard costs that has nothing
# to do (the list read and every name hashed).
#
#   bench/cluster_split.sh [path/to/qel] [pictures]     (default: build/qel 10000)
#
# Needs slurm-wlm, munge and GNU parallel.
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
samples=$(realpath "$(dirname "${1:-build/qel}")")/samples
qel=$(realpath "${1:-build/qel}")
count=${2:-10000}
. "$root/tests/engines/slurm_cluster.sh"
slurm_installed || { echo "cluster_split: Slurm is missing" >&2; exit 2; }
command -v parallel >/dev/null || { echo "cluster_split: GNU parallel is missing" >&2; exit 2; }
work=$(mktemp -d)
trap 'stop_slurm_cluster; rm -rf "$work"' EXIT
cd "$work"
mkdir bin one
ln -s "$qel" bin/qel
export PATH=$work/bin:$PATH PARALLEL_SSH=$root/tests/engines/ssh_standin.sh PARALLEL=--will-cite

# The pictures in turn, links to one copy of each sample (a BLD with its PLT).
cp "$samples"/* one/
kinds=($(cd one && ls | grep -v '\.PLT$'))
mkdir -p pics/a pics/b
for ((i = 0; i < count; i++)); do
  kind=${kinds[i % ${#kinds[@]}]}
  folder=pics/a
  ((i % 2)) && folder=pics/b
  stem=$folder/P$(printf %05d "$i")
  ln "one/$kind" "$stem.${kind##*.}"
  [ "${kind##*.}" = BLD ] && ln "one/${kind%.*}.PLT" "$stem.PLT"
done
find pics -type f ! -name '*.PLT' | sort > list.txt
start_slurm_cluster "$work/cluster" >/dev/null

now() { date +%s.%N; }
# median SECONDS...
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
clean() { rm -rf out part-*.tsv reports; mkdir reports; find pics -name '*.png' -delete; }
# run LABEL COMMAND: the median of three runs of the shell command, from a clean folder.
declare -A took made
run() {
  local times=() t
  for _ in 1 2 3; do
    clean
    t=$(now)
    bash -c "$2" >/dev/null 2>&1 || true
    times+=("$(awk -v a="$t" -v b="$(now)" 'BEGIN { print b - a }')")
  done
  took[$1]=$(median "${times[@]}")
  made[$1]=$( (find out pics -name '*.png' 2>/dev/null || true) | wc -l)
}

run one 'qel --save png --files-from list.txt --out out --keep-folders --report part-0.tsv'
run slurm 'job=$(sbatch --parsable --array=0-9 --wrap '\''qel --save png --files-from list.txt --out out --keep-folders \
    --shard $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT --report part-$SLURM_ARRAY_TASK_ID.tsv'\'')
    . '"$root"'/tests/engines/slurm_cluster.sh; wait_for_job "$job" 600'
run parallel 'find pics -type f ! -name "*.PLT" -print0 |
    parallel --pipe --recend "\0" -N 1000 -j1 -S host1,host2,: --wd "$PWD" \
        "qel --save png -0 --files-from - --report reports/part-{#}.tsv"'
run shards 'for i in 0 1 2 3 4 5 6 7 8 9; do
    qel --save png --files-from list.txt --out out --keep-folders --shard $i/10 --report part-$i.tsv; done'
run empty 'qel --save png --files-from list.txt --out out --keep-folders --shard 7/1000000 --report part-0.tsv'
saved=$(grep -c '^saved' part-0.tsv || true)

echo "qel $("$qel" --version | head -1), $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load: $(uptime | sed 's/.*load average: //')"
echo "$count pictures of ${#kinds[@]} kinds to PNG (medians of three runs)"
for k in one slurm parallel shards; do
  case $k in
    one) label="one qel, -j $(nproc)" ;;
    slurm) label="Slurm array of 10 on 2 nodes" ;;
    parallel) label="parallel, 3 hosts, -N 1000" ;;
    shards) label="the 10 shards in turn, one node" ;;
  esac
  awk -v l="$label" -v t="${took[$k]}" -v n="$count" -v o="${took[one]}" \
    -v m="${made[$k]}" 'BEGIN { printf "%-34s %6.2f s  %7.0f files/s  %5.2fx one  (%d PNG)\n", l, t, n / t, t / o, m }'
done
awk -v t="${took[empty]}" -v n="$count" -v s="$saved" \
  'BEGIN { printf "a shard with nothing to do (%d of the names): %.1f ms, %.2f us a name\n", s, t * 1000, t * 1e6 / n }'
