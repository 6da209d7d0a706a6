#!/bin/sh
# SPDX-License-Identifier: MIT
# The dynamic list of the executable: only the symbols of its own libraries that its
# modules take from it, so that the rest (and the C++ library linked into it) stay its
# own and the loader has nothing more to look up.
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
{
    echo "{"
    comm -12 "$work/wanted" "$work/own" | sed 's/.*/  &;/'
    echo "};"
} >"$out.new"
# Unchanged, the file keeps its time, so that nothing relinks for it.
if cmp -s "$out.new" "$out"; then rm "$out.new"; else mv "$out.new" "$out"; fi
