#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of the program's
# folders, in parallel, from a build's compile_commands.json:
# tools/run_clang_tidy.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure with CMake first" >&2; exit 2; }
tidy=$(command -v run-clang-tidy || command -v run-clang-tidy-14)
# The files are those of the build under src/; headers are checked where they are included.
# The compilers report their own warnings (and -Werror would make them errors here): only
# the checks speak. The counts of what was suppressed in system headers are dropped; a
# finding fails the run (pipefail passes clang-tidy's status on).
# GCC's own options (its vectoriser's cost model) are unknown to clang: a copy of the
# commands without them.
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed 's/ -fvect-cost-model=[a-z-]*//g' "$build/compile_commands.json" >"$commands/compile_commands.json"
"$tidy" -p "$commands" -j "$(nproc)" -quiet -extra-arg=-Wno-everything "$PWD/src/" 2>&1 |
  { grep -v -E '[0-9]+ warnings? generated\.|clang-tidy(-[0-9]+)? .* -p=' || true; }
