#!/usr/bin/env bash
# The parity set of this work tree's build against that of another commit (default:
# main), built in a scratch work tree beside it: prints what differs, nothing when the
# two builds show and write the same.
#
#   tools/parity_against.sh [COMMIT] [BUILD_DIR]      (run from the top of a work tree)
set -euo pipefail
commit=${1:-main}
build=${2:-build}
scratch=$(mktemp -d)
trap 'git worktree remove --force "$scratch/tree" >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
git worktree add --detach -q "$scratch/tree" "$commit"
cmake -S "$scratch/tree" -B "$scratch/build" -DQEL_BENCH=OFF >/dev/null
cmake --build "$scratch/build" -j"${JOBS:-8}" --target qel samples >/dev/null
tools/parity.sh "$scratch/build/qel" "$scratch/build/samples" "$scratch/base"
tools/parity.sh "$build/qel" "$build/samples" "$scratch/this"
diff -r "$scratch/base" "$scratch/this" && echo "parity: the same as $commit"
