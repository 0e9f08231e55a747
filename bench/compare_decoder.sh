#!/usr/bin/env bash
# Times decoding of the same 60 s 5.1 AC-3 and DTS streams by the filter module in the graph
# runner (tools/graph, output to /dev/null), by the bare audio sources (decoder_driver), by the libraries' own
# command-line decoders (a52dec, dcadec) and by ffmpeg; prints each time (best of 3) and the
# ratios. The registry store goes to a temporary folder.
# Usage: bench/compare_decoder.sh [build-dir]   (default build/ci; needs BUILD_BENCHMARKS)
set -euo pipefail
build="${1:-build/ci}"
driver="$build/bench/decoder_driver"
[ -x "$driver" ] || { echo "build $driver first (BUILD_BENCHMARKS=ON)"; exit 1; }
for tool in ffmpeg a52dec dcadec; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
graph="$build/tools/graph/graph_runner"
module="$build/decoder/Ambidec.so"
[ -x "$graph" ] && [ -f "$module" ] || { echo "build $graph and $module first"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
clsid="{4BAFB1ED-C690-49D2-8D69-E7B2143A3FD9}"
"$graph" --register "$(realpath "$module")" >/dev/null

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
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
        t1=$(date +%s.%N)
        b=$(echo "$t0 $t1 $b" | awk '{d=$2-$1; if ($3=="" || d<$3) print d; else print $3}')
    done
    echo "$b"
}

calc() { awk "BEGIN { print $1 }"; }

report() {
    local kind="$1" filter="$2" ours="$3" lib="$4" libname="$5" ffm="$6"
    printf '%s 5.1, 60 s, six-channel 16-bit output:\n' "$kind"
    line() { printf '  %-26s %8.3f s  %5.0fx real time\n' "$1" "$2" "$(calc "60 / $2")"; }
    line "filter in graph runner" "$filter"
    line "bare audio source" "$ours"
    line "$libname" "$lib"
    line "ffmpeg" "$ffm"
    printf '  filter / bare source = %.2f, filter / %s = %.2f, filter / ffmpeg = %.2f\n' \
        "$(calc "$filter / $ours")" "$libname" "$(calc "$filter / $lib")" "$(calc "$filter / $ffm")"
}

a_filter=$(best "$graph" --clsid "$clsid" --kind raw-ac3 --input "$work/s.ac3" --output /dev/null \
    --speaker-mode 4 --gain 0)
a_ours=$(best "$driver" ac3 4 "$work/s.ac3" /dev/null)
a_lib=$(best a52dec -o null6 "$work/s.ac3")
a_ff=$(best ffmpeg -nostdin -i "$work/s.ac3" -f s16le -y /dev/null)
d_filter=$(best "$graph" --clsid "$clsid" --kind raw-dts --input "$work/s.dts" --output /dev/null \
    --speaker-mode 4 --gain 0)
d_ours=$(best "$driver" dts 4 "$work/s.dts" /dev/null)
d_lib=$(best dcadec -o null6 "$work/s.dts")
d_ff=$(best ffmpeg -nostdin -i "$work/s.dts" -f s16le -y /dev/null)
report AC-3 "$a_filter" "$a_ours" "$a_lib" a52dec "$a_ff"
report DTS "$d_filter" "$d_ours" "$d_lib" dcadec "$d_ff"
