#!/usr/bin/env bash
# Renders one 60 s stereo file at a 2 s decay through our reverb engine (bench/reverb_render),
# through the Dragonfly Room VST 2 plug-in in the host harness and through Calf's reverb in
# ffmpeg, prints the CPU time each spends and the ratios, then the instructions callgrind counts
# in our engine's process call and in the harness's block function (figures that do not drift
# with the machine's load).
#
#   bench/compare_reverb.sh [BUILD_DIR]   (default build/ci; RUNS=3, NO_CALLGRIND=1,
#                                          CALLGRIND_SECONDS=10)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
render="$build/bench/reverb_render"
host="$build/tools/host/vsthost"
dragonfly="/usr/lib/lxvst/DragonflyRoomReverb-vst.so"
calf="http\\\\://calf.sourceforge.net/plugins/Reverb"
runs="${RUNS:-3}"
cg_seconds="${CALLGRIND_SECONDS:-10}"
work="$build/bench-compare-reverb"
mkdir -p "$work"

if [[ ! -x "$render" ]]; then
    echo "reverb_render not built: run 'cmake --preset ci && cmake --build --preset ci' first" >&2
    exit 1
fi

# Pink-noise bursts (a quarter second in every second) so that the tails ring out in between.
rate=48000
block=512
input="$work/bursts-60s.wav"
short="$work/bursts-${cg_seconds}s.wav"
if [[ ! -f "$input" ]]; then
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.3:duration=60:sample_rate=$rate:seed=1" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.3:duration=60:sample_rate=$rate:seed=2" \
        -filter_complex "[0:a][1:a]amerge=inputs=2,volume='if(lt(mod(t,1),0.25),1,0)':eval=frame[a]" \
        -map "[a]" -c:a pcm_f32le "$input"
fi
if [[ ! -f "$short" ]]; then
    ffmpeg -nostdin -loglevel error -y -i "$input" -t "$cg_seconds" -c:a pcm_f32le "$short"
fi

# Smallest of `runs` measurements printed by a command as "process cpu seconds: X".
best_cpu() {
    local best="" t
    for ((i = 0; i < runs; i++)); do
        t=$("$@" | sed -n 's/^process cpu seconds: //p')
        if [[ -z "$best" ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$t"
        fi
    done
    echo "$best"
}

# User + system seconds of one ffmpeg run.
ffmpeg_cpu() {
    local out
    out=$( { TIMEFORMAT='%U %S'; time ffmpeg -nostdin -loglevel error -y -threads 1 \
        -i "$input" "$@" -c:a pcm_f32le "$work/ffmpeg-out.wav" >/dev/null; } 2>&1 )
    awk '{ printf "%.6f", $1 + $2 }' <<<"$out"
}

declare -A cpu instr
echo "input: 60 s stereo pink-noise bursts, $rate Hz, block $block, decay 2 s"

# Our engine: decayTime (2) = 2 s, defaults otherwise.
cpu[engine]=$(best_cpu "$render" "$input" "$work/engine-out.wav" --block "$block" --param 2=2)
printf '%-20s cpu in process: %s s (best of %d)\n' "engine" "${cpu[engine]}" "$runs"

# Dragonfly Room: Decay (7) runs from 0.1 to 10 s, so 2 s is (2 - 0.1) / 9.9.
if [[ -x "$host" && -f "$dragonfly" ]]; then
    cpu[dragonfly]=$(best_cpu "$host" process "$dragonfly" "$input" "$work/dragonfly-out.wav" \
        --block "$block" --param 7=0.191919)
    printf '%-20s cpu in processReplacing: %s s (best of %d)\n' "Dragonfly Room" \
        "${cpu[dragonfly]}" "$runs"
else
    echo "Dragonfly Room not measured (needs $host and dragonfly-reverb-vst)"
fi

# Calf reverb in ffmpeg: the filter's share is the run minus the same run without it.
filters=$(ffmpeg -hide_banner -filters 2>/dev/null || true)
if grep -q ' lv2 ' <<<"$filters" && [[ -d /usr/lib/lv2/calf.lv2 ]]; then
    best_calf=""
    for ((i = 0; i < runs; i++)); do
        with=$(ffmpeg_cpu -af "lv2=p=$calf:c=decay_time=2")
        without=$(ffmpeg_cpu -af anull)
        t=$(awk -v a="$with" -v b="$without" 'BEGIN { d = a - b; printf "%.6f", (d > 0 ? d : 0) }')
        if [[ -z "$best_calf" ]] || awk -v a="$t" -v b="$best_calf" 'BEGIN { exit !(a < b) }'; then
            best_calf="$t"
        fi
    done
    cpu[calf]="$best_calf"
    printf '%-20s cpu in the filter: %s s (ffmpeg run minus a pass-through run, best of %d)\n' \
        "Calf Reverb" "${cpu[calf]}" "$runs"
else
    echo "Calf Reverb not measured (ffmpeg without lv2 or calf-plugins missing)"
fi

for other in dragonfly calf; do
    if [[ -n "${cpu[$other]:-}" ]]; then
        awk -v a="${cpu[engine]}" -v b="${cpu[$other]}" -v n="$other" \
            'BEGIN { if (b > 0) printf "engine / %-10s cpu ratio: %.3f\n", n, a / b }'
    fi
done
awk -v a="${cpu[engine]}" 'BEGIN { printf "engine real-time factor: %.1f x\n", 60 / a }'

if [[ -z "${NO_CALLGRIND:-}" ]] && command -v valgrind >/dev/null; then
    frames=$((cg_seconds * rate))
    out="$work/callgrind.engine.out"
    valgrind --tool=callgrind --collect-atstart=no \
        --toggle-collect='vorn::audio::Reverberation::process(*' --callgrind-out-file="$out" \
        "$render" "$short" "$work/engine-cg.wav" --block "$block" --param 2=2 \
        >/dev/null 2>"$out.log"
    instr[engine]=$(sed -n 's/^totals: //p; s/^summary: //p' "$out" | head -n 1)
    printf '%-20s instructions in Reverberation::process over %d s: %s (%.0f per frame)\n' \
        "engine" "$cg_seconds" "${instr[engine]}" "$(awk -v a="${instr[engine]}" -v f="$frames" \
        'BEGIN { print a / f }')"
    if [[ -n "${cpu[dragonfly]:-}" ]]; then
        out="$work/callgrind.dragonfly.out"
        valgrind --tool=callgrind --collect-atstart=no \
            --toggle-collect='vorn::host::processBlock(*' --callgrind-out-file="$out" \
            "$host" process "$dragonfly" "$short" "$work/dragonfly-cg.wav" --block "$block" \
            --param 7=0.191919 >/dev/null 2>"$out.log"
        instr[dragonfly]=$(sed -n 's/^totals: //p; s/^summary: //p' "$out" | head -n 1)
        printf '%-20s instructions in processBlock over %d s: %s (%.0f per frame)\n' \
            "Dragonfly Room" "$cg_seconds" "${instr[dragonfly]}" \
            "$(awk -v a="${instr[dragonfly]}" -v f="$frames" 'BEGIN { print a / f }')"
        awk -v a="${instr[engine]}" -v b="${instr[dragonfly]}" \
            'BEGIN { if (b > 0) printf "engine / dragonfly instruction ratio: %.3f\n", a / b }'
    fi
fi
