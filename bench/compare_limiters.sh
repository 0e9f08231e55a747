#!/usr/bin/env bash
# Runs one 60 s stereo file through Tolvex.so (ISP off and on) and through Debian's LSP stereo
# limiter in the same host harness; prints the CPU time each spends in processReplacing and the
# ratio, then the instructions callgrind counts inside the harness's block function.
# usage: bench/compare_limiters.sh [BUILD_DIR]   (default build/ci; needs ffmpeg, valgrind)
set -euo pipefail
build="${1:-build/ci}"
host="$build/tools/host/vsthost"
tolvex="$build/limiter/Tolvex.so"
lsp="/usr/lib/vst/lsp-plugins/limiter-stereo.so"
for f in "$host" "$tolvex" "$lsp"; do
    [[ -e "$f" ]] || { echo "missing: $f" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -loglevel error -y -f lavfi -i "anoisesrc=color=pink:seed=4:amplitude=1:r=48000" \
    -t 60 -af volume=6dB -ac 2 -c:a pcm_f32le "$work/in.wav"

# name, plug-in, extra harness arguments
runs=(
    "tolvex-isp-off|$tolvex|--param Thresh=0.8"
    "tolvex-isp-on|$tolvex|--param Thresh=0.8 --param 3=1"
    "lsp-limiter-stereo|$lsp|"
)

declare -A cpu
echo "CPU time in processReplacing, 60 s stereo at 48 kHz, blocks of 512 (best of 3):"
for run in "${runs[@]}"; do
    IFS='|' read -r name plugin extra <<<"$run"
    best=""
    for _ in 1 2 3; do
        # shellcheck disable=SC2086
        t="$("$host" process "$plugin" "$work/in.wav" "$work/out.wav" $extra |
            awk '/process cpu seconds/ {print $4}')"
        if [[ -z "$best" ]] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then
            best="$t"
        fi
    done
    cpu[$name]="$best"
    printf '  %-20s %9.4f s\n' "$name" "$best"
done
for name in tolvex-isp-off tolvex-isp-on; do
    awk -v a="${cpu[$name]}" -v b="${cpu[lsp-limiter-stereo]}" -v n="$name" \
        'BEGIN{printf "  ratio %s / lsp: %.3f\n", n, a / b}'
done

if command -v valgrind >/dev/null; then
    declare -A ir
    echo "Instructions inside the harness's block function (callgrind):"
    for run in "${runs[@]}"; do
        IFS='|' read -r name plugin extra <<<"$run"
        # shellcheck disable=SC2086
        valgrind --tool=callgrind --collect-atstart=no \
            --toggle-collect='vorn::host::processBlock(*' \
            --callgrind-out-file="$work/cg.$name" \
            "$host" process "$plugin" "$work/in.wav" "$work/out.wav" $extra >/dev/null 2>&1
        ir[$name]="$(awk '/^summary:/ {print $2}' "$work/cg.$name")"
        printf '  %-20s %15s Ir\n' "$name" "${ir[$name]}"
    done
    for name in tolvex-isp-off tolvex-isp-on; do
        awk -v a="${ir[$name]}" -v b="${ir[lsp-limiter-stereo]}" -v n="$name" \
            'BEGIN{printf "  ratio %s / lsp: %.3f\n", n, a / b}'
    done
fi
