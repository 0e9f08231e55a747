#!/usr/bin/env bash
# Runs one 60 s stereo file through Tolvex.so and through Debian's LSP stereo limiter in the
# host harness and compares the CPU time each spends in its process call, then the instructions
# callgrind counts inside the harness's block function (a figure that does not drift with load).
#
#   bench/compare_limiter.sh [BUILD_DIR]      (default build/ci; set RUNS, NO_CALLGRIND=1)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
host="$build/tools/host/vsthost"
tolvex="$build/limiter/Tolvex.so"
lsp="/usr/lib/vst/lsp-plugins/limiter-stereo.so"
runs="${RUNS:-3}"
work="$build/bench-compare"
mkdir -p "$work"

if [[ ! -x "$host" ]]; then
    echo "vsthost not built: run 'cmake --preset ci && cmake --build --preset ci' first" >&2
    exit 1
fi

# Same settings on both sides: threshold -6 dB, ceiling 0 dB, 512-frame host blocks at 48 kHz.
block=512
input="$work/pink-60s.wav"
if [[ ! -f "$input" ]]; then
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.5:duration=60:sample_rate=48000:seed=1" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.5:duration=60:sample_rate=48000:seed=2" \
        -filter_complex "[0:a][1:a]amerge=inputs=2,volume=6dB[a]" -map "[a]" \
        -c:a pcm_f32le "$input"
fi

# name|plugin|parameters
configs=()
if [[ -f "$tolvex" ]]; then
    configs+=("Tolvex ISP off|$tolvex|--param 0=0.8 --param 1=1 --param 3=0")
    configs+=("Tolvex ISP on|$tolvex|--param 0=0.8 --param 1=1 --param 3=1")
else
    echo "Tolvex.so not built yet ($tolvex): only the LSP limiter is measured"
fi
if [[ -f "$lsp" ]]; then
    configs+=("LSP limiter|$lsp|--param th=0.875")
else
    echo "LSP limiter not installed ($lsp; Debian package lsp-plugins-vst)"
fi
if [[ ${#configs[@]} -eq 0 ]]; then
    exit 1
fi

frames=$((60 * 48000))
declare -A cpu instr
echo "input: 60 s stereo pink noise +6 dB, 48 kHz, block $block, threshold -6 dB"
for entry in "${configs[@]}"; do
    IFS='|' read -r name plugin params <<<"$entry"
    best=""
    for ((i = 0; i < runs; i++)); do
        # shellcheck disable=SC2086
        t=$("$host" process "$plugin" "$input" "$work/out.wav" --block "$block" $params |
            sed -n 's/^process cpu seconds: //p')
        if [[ -z "$best" ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$t"
        fi
    done
    cpu["$name"]="$best"
    awk -v n="$name" -v t="$best" -v r="$runs" -v f="$frames" 'BEGIN {
        printf "%-16s cpu in processReplacing: %s s (best of %d), %.1f ns per stereo frame\n",
            n, t, r, t * 1e9 / f }'
done

if [[ -z "${NO_CALLGRIND:-}" ]] && command -v valgrind >/dev/null; then
    for entry in "${configs[@]}"; do
        IFS='|' read -r name plugin params <<<"$entry"
        out="$work/callgrind.$(echo "$name" | tr ' ' '_').out"
        # shellcheck disable=SC2086
        valgrind --tool=callgrind --collect-atstart=no \
            --toggle-collect='vorn::host::processBlock(*' --callgrind-out-file="$out" \
            "$host" process "$plugin" "$input" "$work/out.wav" --block "$block" $params \
            >/dev/null 2>"$out.log"
        instr["$name"]=$(sed -n 's/^totals: //p; s/^summary: //p' "$out" | head -n 1)
        awk -v n="$name" -v i="${instr[$name]}" -v f="$frames" 'BEGIN {
            printf "%-16s instructions in processBlock: %s, %.1f per stereo frame\n", n, i, i / f }'
    done
fi

if [[ -n "${cpu[LSP limiter]:-}" ]]; then
    for name in "Tolvex ISP off" "Tolvex ISP on"; do
        if [[ -n "${cpu[$name]:-}" ]]; then
            awk -v a="${cpu[$name]}" -v b="${cpu[LSP limiter]}" -v n="$name" \
                'BEGIN { if (b > 0) printf "%-16s cpu ratio to LSP: %.3f\n", n, a / b }'
            if [[ -n "${instr[$name]:-}" && -n "${instr[LSP limiter]:-}" ]]; then
                awk -v a="${instr[$name]}" -v b="${instr[LSP limiter]}" -v n="$name" \
                    'BEGIN { if (b > 0) printf "%-16s instruction ratio to LSP: %.3f\n", n, a / b }'
            fi
        fi
    done
fi
