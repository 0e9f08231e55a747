#!/usr/bin/env bash
# Runs every benchmark executable of a build folder.
set -euo pipefail
build="${1:-build/dev}"
shopt -s nullglob
for b in "$build"/bench/*_bench; do
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.1
done
