#!/usr/bin/env bash
# Times the decoding of the same 60 s 5.1 AC-3 and DTS streams by the filter module in the graph
# runner (tools/graph), by the bare audio sources (decoder_driver), by the libraries' own
# command-line players (a52dec, dcadec) and by ffmpeg, side by side: every command runs once per
# round, three rounds, and each time printed is the median of its three. Pairs compared like
# for like:
#   5.1 decode, output dropped: filter speaker mode 4 (graph runner --discard, driver without an
#     output) against `-o null6` (the players decode the six channels and convert nothing; the
#     filter also converts to 16-bit);
#   WAV files: filter to a WAV file against `a52dec -o wav` (stereo: a52dec writes no 5.1 WAV)
#     and `dcadec -o wav6` (5.1).
# With CALLGRIND=1 it also prints instruction counts (valgrind --tool=callgrind) of the
# 5.1 decode pairs. Streams, WAV files and the registry store go to a temporary folder in
# memory (/dev/shm where there is one), so that no disk write or sync is timed.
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
work=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
clsid="{4BAFB1ED-C690-49D2-8D69-E7B2143A3FD9}"
"$graph" --register "$(realpath "$module")" >/dev/null

tones="0.2*sin(2*PI*440*t)|0.2*sin(2*PI*554*t)|0.2*sin(2*PI*659*t)|0.2*sin(2*PI*60*t)|0.2*sin(2*PI*880*t)|0.2*sin(2*PI*1109*t)"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
ff -f lavfi -i "aevalsrc=${tones}:c=5.1(side):s=48000:d=60" -c:a ac3 -b:a 448k -f ac3 "$work/s.ac3"
ff -f lavfi -i "aevalsrc=${tones}:c=5.1(side):s=48000:d=60" -strict -2 -c:a dca -f dts "$work/s.dts"

filter() { # kind input speaker-mode [output]; without an output the samples are dropped
    local out=(--discard)
    [ $# -ge 4 ] && out=(--output "$4")
    "$graph" --clsid "$clsid" --kind "$1" --input "$2" --speaker-mode "$3" --gain 0 "${out[@]}"
}

# name|command, in the order they run within a round
commands=(
    "ac3 filter 5.1|filter raw-ac3 $work/s.ac3 4"
    "ac3 source 5.1|$driver ac3 4 $work/s.ac3"
    "ac3 a52dec null6|a52dec -o null6 $work/s.ac3"
    "ac3 ffmpeg 5.1|ffmpeg -nostdin -i $work/s.ac3 -f s16le -y /dev/null"
    "ac3 filter wav|filter raw-ac3 $work/s.ac3 1 $work/ours.wav"
    "ac3 a52dec wav|sh -c 'a52dec -o wav $work/s.ac3 > $work/theirs.wav'"
    "dts filter 5.1|filter raw-dts $work/s.dts 4"
    "dts source 5.1|$driver dts 4 $work/s.dts"
    "dts dcadec null6|dcadec -o null6 $work/s.dts"
    "dts ffmpeg 5.1|ffmpeg -nostdin -i $work/s.dts -f s16le -y /dev/null"
    "dts filter wav|filter raw-dts $work/s.dts 4 $work/ours.wav"
    "dts dcadec wav6|sh -c 'dcadec -o wav6 $work/s.dts > $work/theirs.wav'"
)

declare -A times
for _ in 1 2 3; do
    for entry in "${commands[@]}"; do
        name="${entry%%|*}"
        cmd="${entry#*|}"
        t0=$(date +%s.%N)
        eval "$cmd" >/dev/null 2>&1 || { echo "failed: $cmd" >&2; exit 1; }
        t1=$(date +%s.%N)
        times[$name]+="$(awk "BEGIN { print $t1 - $t0 }") "
    done
done

median() { echo "${times[$1]}" | tr ' ' '\n' | grep . | sort -g | sed -n 2p; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }

line() { printf '  %-34s %7.3f s  %5.0fx real time\n' "$1" "$2" "$(calc "60 / $2")"; }
for kind in ac3 dts; do
    if [ "$kind" = ac3 ]; then title="AC-3 5.1 448 kbit/s"; player=a52dec; null=null6; wav=wav
    else title="DTS 5.1 1,536 kbit/s"; player=dcadec; null=null6; wav=wav6; fi
    f51=$(median "$kind filter 5.1"); src=$(median "$kind source 5.1")
    p51=$(median "$kind $player $null"); ffm=$(median "$kind ffmpeg 5.1")
    fw=$(median "$kind filter wav"); pw=$(median "$kind $player $wav")
    printf '%s, 60 s (median of 3, side by side):\n' "$title"
    line "filter in graph runner, 5.1" "$f51"
    line "bare audio source, 5.1" "$src"
    line "$player -o $null" "$p51"
    line "ffmpeg, 5.1 to s16" "$ffm"
    [ "$kind" = ac3 ] && mode="stereo" || mode="5.1"
    line "filter in graph runner, $mode WAV" "$fw"
    line "$player -o $wav ($mode WAV)" "$pw"
    printf '  filter / %s -o %s = %s, filter / bare source = %s, filter / ffmpeg = %s\n' \
        "$player" "$null" "$(calc "$f51 / $p51")" "$(calc "$f51 / $src")" "$(calc "$f51 / $ffm")"
    printf '  %s WAV: filter / %s -o %s = %s\n' "$mode" "$player" "$wav" "$(calc "$fw / $pw")"
done

if [ "${CALLGRIND:-0}" = 1 ]; then
    instructions() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'; }
    echo "Instructions (callgrind), 5.1 decode:"
    for kind in ac3 dts; do
        [ "$kind" = ac3 ] && player=a52dec || player=dcadec
        ours=$(instructions "$graph" --clsid "$clsid" --kind "raw-$kind" --input "$work/s.$kind" \
            --discard --speaker-mode 4 --gain 0)
        src=$(instructions "$driver" "$kind" 4 "$work/s.$kind")
        theirs=$(instructions "$player" -o null6 "$work/s.$kind")
        printf '  %s: filter %s, bare source %s, %s -o null6 %s, filter / %s = %s\n' "$kind" \
            "$ours" "$src" "$player" "$theirs" "$player" "$(calc "$ours / $theirs")"
    done
fi
