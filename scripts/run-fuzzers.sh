#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"

if [ ! -f fuzz/CMakeLists.txt ]; then
    echo "fuzz: no fuzz targets"
    exit 0
fi
cmake --preset fuzz >/dev/null
# Only the fuzzers: the rest of the tree is not needed in this configuration.
mapfile -t targets < <(cmake --build --preset fuzz --target help | sed -n 's/^\([A-Za-z0-9_]*_fuzzer\):.*/\1/p')
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets"
    exit 0
fi
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"
shopt -s nullglob
for fuzzer in build/fuzz/fuzz/*_fuzzer; do
    name=$(basename "$fuzzer")
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "fuzz: $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$corpus" "${seeds[@]}" 2>"build/fuzz/$name.log" || {
        tail -50 "build/fuzz/$name.log"
        echo "fuzz: $name failed"
        exit 1
    }
done
