#!/usr/bin/env bash
# Times decoding of the same 60 s 5.1 AC-3 and DTS streams by our audio sources (through the
# graph runner when it is built, else the decoder driver), the libraries' own command-line
# decoders (a52dec, dcadec) and ffmpeg; prints each time (best of 3) and the ratios.
# Usage: bench/compare_decoder.sh [build-dir]   (default build/ci; needs BUILD_BENCHMARKS)
set -euo pipefail
build="${1:-build/ci}"
driver="$build/bench/decoder_driver"
[ -x "$driver" ] || { echo "build $driver first (BUILD_BENCHMARKS=ON)"; exit 1; }
for tool in ffmpeg a52dec dcadec; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tones="0.2*sin(2*PI*440*t)|0.2*sin(2*PI*554*t)|0.2*sin(2*PI*659*t)|0.2*sin(2*PI*60*t)|0.2*sin(2*PI*880*t)|0.2*sin(2*PI*1109*t)"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i "aevalsrc=${tones}:c=5.1(side):s=48000:d=60" -c:a ac3 -b:a 448k -f ac3 "$work/s.ac3"
ff -f lavfi -i "aevalsrc=${tones}:c=5.1(side):s=48000:d=60" -strict -2 -c:a dca -f dts "$work/s.dts"

# Best wall time of three runs, in seconds.
best() {
    local b=""
    for _ in 1 2 3; do
        local t0 t1
        t0=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        t1=$(date +%s.%N)
        b=$(echo "$t0 $t1 $b" | awk '{d=$2-$1; if ($3=="" || d<$3) print d; else print $3}')
    done
    echo "$b"
}

calc() { awk "BEGIN { print $1 }"; }

report() {
    local kind="$1" ours="$2" lib="$3" libname="$4" ffm="$5"
    printf '%s 5.1, 60 s, six-channel output:\n' "$kind"
    printf '  ours (decoder_driver)  %8.3f s  %6.0fx real time\n' "$ours" "$(calc "60 / $ours")"
    printf '  %-22s %8.3f s  %6.0fx real time\n' "$libname" "$lib" "$(calc "60 / $lib")"
    printf '  %-22s %8.3f s  %6.0fx real time\n' "ffmpeg" "$ffm" "$(calc "60 / $ffm")"
    printf '  ours / %s = %.2f, ours / ffmpeg = %.2f\n' "$libname" \
        "$(calc "$ours / $lib")" "$(calc "$ours / $ffm")"
}

a_ours=$(best "$driver" ac3 4 "$work/s.ac3" /dev/null)
a_lib=$(best a52dec -o null6 "$work/s.ac3")
a_ff=$(best ffmpeg -nostdin -i "$work/s.ac3" -f s16le -y /dev/null)
d_ours=$(best "$driver" dts 4 "$work/s.dts" /dev/null)
d_lib=$(best dcadec -o null6 "$work/s.dts")
d_ff=$(best ffmpeg -nostdin -i "$work/s.dts" -f s16le -y /dev/null)
report AC-3 "$a_ours" "$a_lib" a52dec "$a_ff"
report DTS "$d_ours" "$d_lib" dcadec "$d_ff"
