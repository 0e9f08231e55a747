#!/usr/bin/env bash
# Compares Tonrak with x42's fat1 (Debian x42-plugins) on the same 300 s of recorded speech, both
# correcting to C major. Each plug-in is timed inside its host through its processing calls
# alone: Tonrak's processReplacing in the host harness, fat1's run calls in bench/lv2_run (lilv).
# Runs alternate between the plug-ins; the median of the runs is reported, and the instructions
# callgrind counts inside the same calls on the first part of the input beside it. Then the
# residual median deviation from the nearest scale note on voiced frames (aubio's tracker).
#
#   bench/compare_pitch.sh [BUILD_DIR]     (default build/ci)
#   RUNS=3 SECONDS_OF_SPEECH=300 CALLGRIND_SECONDS=30 NO_CALLGRIND=1
#   TONRAK_BASELINE=other/Tonrak.so        also measures another Tonrak build side by side
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
host="$build/tools/host/vsthost"
plugin="$build/pitch/effect/Tonrak.so"
lv2run="$build/bench/lv2_run"
runs="${RUNS:-3}"
seconds="${SECONDS_OF_SPEECH:-300}"
cg_seconds="${CALLGRIND_SECONDS:-30}"
fat1_uri="http://gareus.org/oss/lv2/fat1"
for need in "$host" "$plugin" "$lv2run"; do
    [[ -e "$need" ]] || { echo "compare_pitch: $need is not built (cmake --preset ci)" >&2; exit 1; }
done
[[ -d /usr/lib/lv2/fat1.lv2 ]] || { echo "compare_pitch: fat1 missing (x42-plugins)" >&2; exit 1; }
work="$build/compare-pitch"
mkdir -p "$work"
scale="0 2 4 5 7 9 11"
block=512

# Speech from Debian's alsa-utils samples, repeated to length (mono, 48 kHz).
speech="$work/speech$seconds.wav"
excerpt="$work/speech$cg_seconds-excerpt.wav"
if [[ ! -f "$speech" ]]; then
    sox /usr/share/sounds/alsa/{Front,Rear,Side}_*.wav "$work/speech.wav"
    one=$(soxi -D "$work/speech.wav")
    copies=$(awk -v s="$seconds" -v o="$one" 'BEGIN { n = int(s / o) + 1; print n }')
    parts=()
    for ((i = 0; i < copies; i++)); do parts+=("$work/speech.wav"); done
    sox "${parts[@]}" "$speech" trim 0 "$seconds"
fi
sox "$speech" "$excerpt" trim 0 "$cg_seconds"
rate=$(soxi -r "$speech")

# name|command line up to the input and output files|options after them|profiled function
# Tonrak: program 3 "Snappy C Major" (attack 1 ms, release 50 ms, amount 100 %).
# fat1: C major mask, full correction, fast mode.
fat1_set="--set m01=0 --set m03=0 --set m06=0 --set m08=0 --set m10=0 --set corr=1 --set fastmode=1"
contenders=("Tonrak|$host process $plugin|--block $block --program 3|vorn::host::processBlock(*")
if [[ -n "${TONRAK_BASELINE:-}" ]]; then
    contenders+=("Tonrak baseline|$host process $TONRAK_BASELINE|--block $block --program 3|vorn::host::processBlock(*")
fi
contenders+=("fat1|$lv2run $fat1_uri|--block $block $fat1_set|vorn::bench::runBlock(*")

slug() { tr ' ' '_' <<<"$1"; }
declare -A times
for ((run = 0; run < runs; run++)); do
    for entry in "${contenders[@]}"; do
        IFS='|' read -r name command options _ <<<"$entry"
        # shellcheck disable=SC2086
        t=$($command "$speech" "$work/$(slug "$name").wav" $options |
            sed -n 's/^\(process\|run\) cpu seconds: //p')
        times["$name"]+="$t "
    done
done
median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A instr
if [[ -z "${NO_CALLGRIND:-}" ]] && command -v valgrind >/dev/null; then
    for entry in "${contenders[@]}"; do
        IFS='|' read -r name command options function <<<"$entry"
        out="$work/callgrind.$(slug "$name").out"
        # shellcheck disable=SC2086
        valgrind --tool=callgrind --collect-atstart=no --toggle-collect="$function" \
            --callgrind-out-file="$out" $command "$excerpt" "$work/cg.wav" $options \
            >/dev/null 2>"$out.log"
        instr["$name"]=$(sed -n 's/^summary: //p' "$out" | awk '{ print $1 }')
    done
fi

fat1_time=$(median "${times[fat1]}")
echo "$seconds s of speech at $rate Hz corrected to C major, blocks of $block, median of $runs runs"
for entry in "${contenders[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    t=$(median "${times[$name]}")
    awk -v n="$name" -v t="$t" -v f="$fat1_time" -v s="$seconds" -v r="$rate" \
        -v all="${times[$name]}" -v i="${instr[$name]:-}" -v fi="${instr[fat1]:-}" \
        -v cs="$cg_seconds" 'BEGIN {
        printf "  %-16s cpu %7.3f s (runs: %s) %6.1f ns/sample  %.2fx fat1", n, t, all,
            t * 1e9 / (s * r), t / f
        if (i != "") printf "   callgrind %5.0f instr/sample (%.2fx fat1)", i / (cs * r), i / fi
        printf "\n" }'
done

dev() { "$root/scripts/pitch-deviation.sh" "$1" "$scale"; }
print_dev() { printf '  %-16s median deviation %5s cents (%s voiced frames)\n' "$1" "${2#* }" "${2% *}"; }
echo "Residual deviation from C major on the first $cg_seconds s"
print_dev input "$(dev "$excerpt")"
for entry in "${contenders[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    sox -V1 "$work/$(slug "$name").wav" -c 1 "$work/$(slug "$name")-excerpt.wav" trim 0 "$cg_seconds"
    print_dev "$name" "$(dev "$work/$(slug "$name")-excerpt.wav")"
done

# Speech glides too fast for either corrector to settle on notes; a sung line shows the
# correction itself: the soundfont's recorded choir "aah" voices, about 30 cents flat.
sung="$work/sung.wav"
"$root/scripts/tonrak-sung-line.sh" "$sung" 0
sox "$sung" -c 1 "$work/sung-mono.wav"
"$host" process "$plugin" "$sung" "$work/tonrak-sung.wav" --block $block --program 3 >/dev/null
# shellcheck disable=SC2086
"$lv2run" "$fat1_uri" "$work/sung-mono.wav" "$work/fat1-sung.wav" --block $block $fat1_set >/dev/null
echo "Sung line corrected to C major"
print_dev input "$(dev "$sung")"
print_dev Tonrak "$(dev "$work/tonrak-sung.wav")"
print_dev fat1 "$(dev "$work/fat1-sung.wav")"
