#!/usr/bin/env bash
# CPU time of the reverb against Dragonfly Room over host block lengths, side by side: for each
# block length, RUNS rounds each run our engine (bench/reverb_render, 2 s decay), Dragonfly Room
# (VST 2, 2 s decay) and our Halvane VST 2 module (factory default) in the host harness, one
# after the other, and the medians are compared. Then Calf's reverb in ffmpeg at block 512, and
# the instructions callgrind counts in our engine's process call and in the harness's block
# function (figures that do not drift with the machine's load).
#
#   bench/compare_reverb.sh [BUILD_DIR]   (default build/ci; RUNS=3, BLOCKS="32 64 128 256 512
#                                          4096", DURATION=60 (s), NO_CALLGRIND=1, NO_CALF=1,
#                                          CALLGRIND_SECONDS=10; RENDER=path and HALVANE=path
#                                          measure another build's engine render and module)
#
# Two ways of timing, each side by side: the CPU columns take each run's thread CPU time once
# around its whole loop of blocks (--whole-run: input read first, output written afterwards);
# the last four columns time each block (a clock system call pair per block, which at small
# blocks costs a sizeable share of either plug-in's figure), net of the clock calls' estimated
# share and as measured.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
render="${RENDER:-$build/bench/reverb_render}"
host="$build/tools/host/vsthost"
halvane="${HALVANE:-$build/reverb/plugin/Halvane_artefacts/Release/VST/libHalvane.so}"
dragonfly="/usr/lib/lxvst/DragonflyRoomReverb-vst.so"
calf="http\\\\://calf.sourceforge.net/plugins/Reverb"
runs="${RUNS:-3}"
blocks="${BLOCKS:-32 64 128 256 512 4096}"
duration="${DURATION:-60}"
cg_seconds="${CALLGRIND_SECONDS:-10}"
work="$build/bench-compare-reverb"
mkdir -p "$work"

if [[ ! -x "$render" ]]; then
    echo "reverb_render not built: run 'cmake --preset ci && cmake --build --preset ci' first" >&2
    exit 1
fi
[[ -f "$halvane" ]] || halvane="$(find "$build/reverb/plugin" -name libHalvane.so -path '*VST/*' | head -n 1)"

# Pink-noise bursts (a quarter second in every second) so that the tails ring out in between.
rate=48000
input="$work/bursts-${duration}s.wav"
short="$work/bursts-${cg_seconds}s.wav"
make_bursts() {
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.3:duration=$2:sample_rate=$rate:seed=1" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.3:duration=$2:sample_rate=$rate:seed=2" \
        -filter_complex "[0:a][1:a]amerge=inputs=2,volume='if(lt(mod(t,1),0.25),1,0)':eval=frame[a]" \
        -map "[a]" -c:a pcm_f32le "$1"
}
[[ -f "$input" ]] || make_bursts "$input" "$duration"
[[ -f "$short" ]] || make_bursts "$short" "$cg_seconds"

# Seconds of CPU a command prints as "process cpu seconds: X", and the same less the share it
# estimates for its clock calls ("timer cpu seconds: Y": one pair per block, the same for every
# plug-in): "X - Y X".
cpu_of() {
    "$@" | awk '/^process cpu seconds: / { p = $4 } /^timer cpu seconds: / { t = $4 }
        END { printf "%.6f %.6f\n", p - t, p }'
}

# Median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

have_dragonfly=0
[[ -x "$host" && -f "$dragonfly" ]] && have_dragonfly=1
have_halvane=0
[[ -x "$host" && -n "$halvane" && -f "$halvane" ]] && have_halvane=1

echo "input: $duration s stereo pink-noise bursts, $rate Hz; median of $runs side-by-side runs"
echo "engine: decay 2 s; Dragonfly Room: decay 2 s; Halvane VST 2: factory default"
[[ $have_dragonfly == 1 ]] || echo "Dragonfly Room not measured (needs $host and dragonfly-reverb-vst)"
[[ $have_halvane == 1 ]] || echo "Halvane VST 2 not measured (module not built)"
printf '%6s %9s %9s %9s %9s %9s | %-28s %s\n' "" "" "" "" "" "" "per-block timing: net of clock" \
    "as measured"
printf '%6s %9s %9s %9s %9s %9s | %13s %13s %9s %9s\n' block engine dragonfly halvane \
    "e/d" "h/d" "e/d" "h/d" "e/d" "h/d"
for block in $blocks; do
    declare -A all=()
    for ((i = 0; i < runs; i++)); do
        for mode in whole block; do
            flag=()
            [[ $mode == whole ]] && flag=(--whole-run)
            # Dragonfly Room: Decay (7) runs from 0.1 to 10 s, so 2 s is (2 - 0.1) / 9.9.
            read -r net raw < <(cpu_of "$render" "$input" "$work/engine-out.wav" --block "$block" \
                --param 2=2 "${flag[@]}")
            all[e$mode]+="$net " all[er$mode]+="$raw "
            if [[ $have_dragonfly == 1 ]]; then
                read -r net raw < <(cpu_of "$host" process "$dragonfly" "$input" \
                    "$work/dragonfly-out.wav" --block "$block" --param 7=0.191919 "${flag[@]}")
                all[d$mode]+="$net " all[dr$mode]+="$raw "
            fi
            if [[ $have_halvane == 1 ]]; then
                read -r net raw < <(cpu_of "$host" process "$halvane" "$input" \
                    "$work/halvane-out.wav" --block "$block" "${flag[@]}")
                all[h$mode]+="$net " all[hr$mode]+="$raw "
            fi
        done
    done
    # Medians (0 for a plug-in not measured).
    m() { [[ -n "${all[$1]:-}" ]] && median ${all[$1]} || echo 0; }
    awk -v b="$block" -v e="$(m ewhole)" -v d="$(m dwhole)" -v h="$(m hwhole)" \
        -v en="$(m eblock)" -v dn="$(m dblock)" -v hn="$(m hblock)" \
        -v er="$(m erblock)" -v dr="$(m drblock)" -v hr="$(m hrblock)" '
        function ratio(a, b) { return (a > 0 && b > 0) ? sprintf("%.3f", a / b) : "-" }
        BEGIN { printf "%6d %9.3f %9.3f %9.3f %9s %9s | %13s %13s %9s %9s\n", b, e, d, h,
            ratio(e, d), ratio(h, d), ratio(en, dn), ratio(hn, dn), ratio(er, dr), ratio(hr, dr) }'
    unset all
done

# Calf reverb in ffmpeg: the filter's share is the run minus the same run without it.
filters=$(ffmpeg -hide_banner -filters 2>/dev/null || true)
if [[ -z "${NO_CALF:-}" ]] && grep -q ' lv2 ' <<<"$filters" && [[ -d /usr/lib/lv2/calf.lv2 ]]; then
    ffmpeg_cpu() {
        local out
        out=$( { TIMEFORMAT='%U %S'; time ffmpeg -nostdin -loglevel error -y -threads 1 \
            -i "$input" "$@" -c:a pcm_f32le "$work/ffmpeg-out.wav" >/dev/null; } 2>&1 )
        awk '{ printf "%.6f", $1 + $2 }' <<<"$out"
    }
    c=() e=()
    for ((i = 0; i < runs; i++)); do
        with=$(ffmpeg_cpu -af "lv2=p=$calf:c=decay_time=2")
        without=$(ffmpeg_cpu -af anull)
        c+=("$(awk -v a="$with" -v b="$without" 'BEGIN { d = a - b; printf "%.6f", (d > 0 ? d : 0) }')")
        read -r net raw < <(cpu_of "$render" "$input" "$work/engine-out.wav" --block 512 \
            --param 2=2 --whole-run)
        e+=("$net")
    done
    mc=$(median "${c[@]}")
    me=$(median "${e[@]}")
    awk -v e="$me" -v c="$mc" 'BEGIN {
        printf "Calf Reverb (ffmpeg run minus a pass-through run): %.3f s, engine at 512: %.3f s, engine / calf %.3f\n",
            c, e, (c > 0 ? e / c : 0) }'
fi

if [[ -z "${NO_CALLGRIND:-}" ]] && command -v valgrind >/dev/null; then
    block=512
    frames=$((cg_seconds * rate))
    out="$work/callgrind.engine.out"
    valgrind --tool=callgrind --collect-atstart=no \
        --toggle-collect='vorn::audio::Reverberation::process(*' --callgrind-out-file="$out" \
        "$render" "$short" "$work/engine-cg.wav" --block "$block" --param 2=2 \
        >/dev/null 2>"$out.log"
    engine_instr=$(sed -n 's/^totals: //p; s/^summary: //p' "$out" | head -n 1)
    printf '%-20s instructions in Reverberation::process over %d s: %s (%.0f per frame)\n' \
        "engine" "$cg_seconds" "$engine_instr" "$(awk -v a="$engine_instr" -v f="$frames" \
        'BEGIN { print a / f }')"
    if [[ $have_dragonfly == 1 ]]; then
        out="$work/callgrind.dragonfly.out"
        valgrind --tool=callgrind --collect-atstart=no \
            --toggle-collect='vorn::host::processBlock(*' --callgrind-out-file="$out" \
            "$host" process "$dragonfly" "$short" "$work/dragonfly-cg.wav" --block "$block" \
            --param 7=0.191919 >/dev/null 2>"$out.log"
        dragonfly_instr=$(sed -n 's/^totals: //p; s/^summary: //p' "$out" | head -n 1)
        printf '%-20s instructions in processBlock over %d s: %s (%.0f per frame)\n' \
            "Dragonfly Room" "$cg_seconds" "$dragonfly_instr" \
            "$(awk -v a="$dragonfly_instr" -v f="$frames" 'BEGIN { print a / f }')"
        awk -v a="$engine_instr" -v b="$dragonfly_instr" \
            'BEGIN { if (b > 0) printf "engine / dragonfly instruction ratio: %.3f\n", a / b }'
    fi
fi
