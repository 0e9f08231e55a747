#!/usr/bin/env bash
# Runs one 60 s stereo pink-noise file through Tolvex.so (ISP off and on) and through Debian's
# LSP stereo limiter, side by side: the CPU time each spends in processReplacing (limiter_bench
# loads the plug-ins through the host harness and plays the whole file per iteration; median of
# RUNS repetitions, interleaved), then the instructions callgrind counts inside the harness's
# block function, which do not drift with the machine's load.
#
# The CPU time is taken per batch of whole runs, not per block: the harness's per-block reading
# of the thread CPU clock is a system call of about 1 us, half of which would fall inside every
# measured block, adding the same ~6 ms to each plug-in's 60 s and pulling the ratios towards 1.
#
#   bench/compare_limiter.sh [BUILD_DIR]      (default build/ci; set RUNS, NO_CALLGRIND=1)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
host="$build/tools/host/vsthost"
bench="$build/bench/limiter_bench"
tolvex="$build/limiter/Tolvex.so"
lsp="/usr/lib/vst/lsp-plugins/limiter-stereo.so"
runs="${RUNS:-3}"
work="$build/bench-compare"
mkdir -p "$work"

for tool in "$host" "$bench"; do
    if [[ ! -x "$tool" ]]; then
        echo "$(basename "$tool") not built: run 'cmake --preset ci && cmake --build --preset ci' first" >&2
        exit 1
    fi
done

# Same settings on both sides: threshold -6 dB, ceiling 0 dB, 512-frame host blocks at 48 kHz.
block=512
input="$work/pink-60s.wav"
raw="$work/pink-60s.f32"
if [[ ! -f "$input" ]]; then
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.5:duration=60:sample_rate=48000:seed=1" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.5:duration=60:sample_rate=48000:seed=2" \
        -filter_complex "[0:a][1:a]amerge=inputs=2,volume=6dB[a]" -map "[a]" \
        -c:a pcm_f32le "$input"
fi
if [[ ! -f "$raw" || "$raw" -ot "$input" ]]; then
    ffmpeg -nostdin -loglevel error -y -i "$input" -f f32le -ac 2 "$raw"
fi

# name|plugin|parameters (names without spaces: they become benchmark names)
configs=()
if [[ -f "$tolvex" ]]; then
    configs+=("Tolvex_ISP_off|$tolvex|0=0.8 1=1 3=0")
    configs+=("Tolvex_ISP_on|$tolvex|0=0.8 1=1 3=1")
else
    echo "Tolvex.so not built yet ($tolvex): only the LSP limiter is measured"
fi
if [[ -f "$lsp" ]]; then
    configs+=("LSP_limiter|$lsp|th=0.875")
else
    echo "LSP limiter not installed ($lsp; Debian package lsp-plugins-vst)"
fi
if [[ ${#configs[@]} -eq 0 ]]; then
    exit 1
fi

frames=$((60 * 48000))
declare -A cpu instr
echo "input: 60 s stereo pink noise +6 dB, 48 kHz, block $block, threshold -6 dB"

csv="$work/plugins.csv"
LIMITER_COMPARE_INPUT="$raw" LIMITER_COMPARE_PLUGINS="$(printf '%s\n' "${configs[@]}")" \
    "$bench" --benchmark_filter='^Plugin/' --benchmark_repetitions="$runs" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$csv" --benchmark_out_format=csv >/dev/null 2>"$work/plugins.log" || {
    cat "$work/plugins.log" >&2
    exit 1
}
for entry in "${configs[@]}"; do
    name="${entry%%|*}"
    # CSV rows: "name",iterations,real_time,cpu_time,time_unit,...
    t=$(awk -F, -v n="\"Plugin/${name}_median\"" '$1 == n {
        s = $4; if ($5 == "ms") s /= 1e3; else if ($5 == "us") s /= 1e6; else if ($5 == "ns") s /= 1e9
        printf "%.6f", s }' "$csv")
    if [[ -z "$t" ]]; then
        echo "$name: no result (see $csv)" >&2
        continue
    fi
    cpu["$name"]="$t"
    awk -v n="$name" -v t="$t" -v r="$runs" -v f="$frames" 'BEGIN {
        printf "%-16s cpu in processReplacing: %s s per 60 s (median of %d), %.1f ns per stereo frame\n",
            n, t, r, t * 1e9 / f }'
done

if [[ -z "${NO_CALLGRIND:-}" ]] && command -v valgrind >/dev/null; then
    for entry in "${configs[@]}"; do
        IFS='|' read -r name plugin params <<<"$entry"
        args=()
        for p in $params; do
            args+=(--param "$p")
        done
        out="$work/callgrind.$name.out"
        valgrind --tool=callgrind --collect-atstart=no \
            --toggle-collect='vorn::host::processBlock(*' --callgrind-out-file="$out" \
            "$host" process "$plugin" "$input" "$work/out.wav" --block "$block" "${args[@]}" \
            >/dev/null 2>"$out.log"
        instr["$name"]=$(sed -n 's/^totals: //p; s/^summary: //p' "$out" | head -n 1)
        awk -v n="$name" -v i="${instr[$name]}" -v f="$frames" 'BEGIN {
            printf "%-16s instructions in processBlock: %s, %.1f per stereo frame\n", n, i, i / f }'
    done
fi

if [[ -n "${cpu[LSP_limiter]:-}" ]]; then
    for name in Tolvex_ISP_off Tolvex_ISP_on; do
        if [[ -n "${cpu[$name]:-}" ]]; then
            awk -v a="${cpu[$name]}" -v b="${cpu[LSP_limiter]}" -v n="$name" \
                'BEGIN { if (b > 0) printf "%-16s cpu ratio to LSP: %.3f\n", n, a / b }'
            if [[ -n "${instr[$name]:-}" && -n "${instr[LSP_limiter]:-}" ]]; then
                awk -v a="${instr[$name]}" -v b="${instr[LSP_limiter]}" -v n="$name" \
                    'BEGIN { if (b > 0) printf "%-16s instruction ratio to LSP: %.3f\n", n, a / b }'
            fi
        fi
    done
fi
