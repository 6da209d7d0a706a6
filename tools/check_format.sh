#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says; with --fix, lays
# them out so. tools/check_format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 16 clang-format --style=file "${mode[@]}"
