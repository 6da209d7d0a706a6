#!/bin/sh
# SPDX-License-Identifier: MIT
# The dynamic list of the executable: only the symbols of its own libraries (and of the
# C++ library linked into it) that its modules take from it, so that the rest stay its
# own and the loader has nothing more to look up; and the same names as a linker script
# that takes each into the link (OUTPUT.ld).
#
#   export_list.sh OUTPUT MODULE... -- LIBRARY...
set -eu
out=$1
shift
modules=
while [ "$1" != -- ]; do
    modules="$modules $1"
    shift
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -D --undefined-only $modules | awk 'NF == 2 { sub(/@.*/, "", $2); print $2 }' | sort -u >"$work/wanted"
nm --defined-only -g "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /[TDBRVWu]/ { print $3 }' | sort -u >"$work/own"
# The program's own entry for its modules' cleanups (app/module_runtime).
echo qelResumeUnwinding >>"$work/own"
sort -u -o "$work/own" "$work/own"
comm -12 "$work/wanted" "$work/own" >"$work/exported"
{
    echo "{"
    sed 's/.*/  &;/' "$work/exported"
    echo "};"
} >"$out.new"
# A linker script of the same names, each taken into the link as -u would, so that a
# part of a library the program itself does not use (of the C++ library linked in) is
# there for the modules.
{
    printf 'EXTERN('
    tr '\n' ' ' <"$work/exported"
    echo ')'
} >"$out.ld.new"
# Unchanged, a file keeps its time, so that nothing relinks for it.
for f in "$out" "$out.ld"; do
    if cmp -s "$f.new" "$f"; then rm "$f.new"; else mv "$f.new" "$f"; fi
done
