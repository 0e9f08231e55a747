#!/usr/bin/env bash
# Compares Tonrak with x42's fat1 (Debian x42-plugins, run offline by ffmpeg's lv2 filter) on
# the same 30 s of recorded speech, both correcting to C major: CPU seconds of each and their
# ratio, and the residual median deviation from the nearest scale note on voiced frames
# (aubio's pitch tracker).
#   bench/compare_pitch.sh [build folder]
set -euo pipefail
build="${1:-build/ci}"
root="$(cd "$(dirname "$0")/.." && pwd)"
host="$build/tools/host/vsthost"
plugin="$build/pitch/effect/Tonrak.so"
for need in "$host" "$plugin"; do
    [[ -e "$need" ]] || { echo "compare_pitch: $need is not built" >&2; exit 1; }
done
work="$build/compare-pitch"
mkdir -p "$work"
scale="0 2 4 5 7 9 11"

# 30 s of speech from Debian's alsa-utils samples, repeated.
speech="$work/speech30.wav"
parts=(/usr/share/sounds/alsa/{Front,Rear,Side}_*.wav)
sox "${parts[@]}" "$work/speech.wav"
sox "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" "$speech" trim 0 30

# Tonrak: program "Snappy C Major" (attack 1 ms, release 50 ms, amount 100 %).
tonrak_cpu=""
for run in 1 2 3 4 5; do
    report=$("$host" process "$plugin" "$speech" "$work/tonrak.wav" --block 512 --program 3)
    cpu=$(sed -n 's/^process cpu seconds: //p' <<<"$report")
    if [[ -z "$tonrak_cpu" ]] || awk -v a="$cpu" -v b="$tonrak_cpu" 'BEGIN { exit !(a < b) }'; then
        tonrak_cpu=$cpu
    fi
done

# fat1: C major mask, full correction, fast mode. CPU of ffmpeg with the filter less ffmpeg
# copying the same file through a pass-through filter.
ffmpeg_cpu() {
    local best="" t
    for run in 1 2 3 4 5; do
        t=$( { TIMEFORMAT='%U %S'; time ffmpeg -nostdin -loglevel error -y -i "$speech" -af "$1" \
            -c:a pcm_f32le "$2" >/dev/null 2>&1; } 2>&1 | awk 'NF == 2 { t = $1 + $2 } END { print t + 0 }')
        if [[ -z "$best" ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    echo "$best"
}
fat1="lv2=p=http\\\\://gareus.org/oss/lv2/fat1:c=m01=0|m03=0|m06=0|m08=0|m10=0|corr=1|fastmode=1"
fat1_total=$(ffmpeg_cpu "$fat1" "$work/fat1.wav")
copy_total=$(ffmpeg_cpu anull "$work/copy.wav")
fat1_cpu=$(awk -v a="$fat1_total" -v b="$copy_total" 'BEGIN { d = a - b; printf "%.3f", (d > 0 ? d : 0) }')

dev_in=$("$root/scripts/pitch-deviation.sh" "$speech" "$scale")
dev_tonrak=$("$root/scripts/pitch-deviation.sh" "$work/tonrak.wav" "$scale")
dev_fat1=$("$root/scripts/pitch-deviation.sh" "$work/fat1.wav" "$scale")

echo "30 s of speech corrected to C major"
printf '  %-8s cpu %7.3f s   median deviation %5s cents (%s voiced frames)\n' \
    input 0 "${dev_in#* }" "${dev_in% *}" \
    Tonrak "$tonrak_cpu" "${dev_tonrak#* }" "${dev_tonrak% *}" \
    fat1 "$fat1_cpu" "${dev_fat1#* }" "${dev_fat1% *}"
awk -v t="$tonrak_cpu" -v f="$fat1_cpu" \
    'BEGIN { if (f > 0) printf "  CPU ratio Tonrak / fat1: %.2f\n", t / f; else print "  CPU ratio: fat1 too fast to measure" }'

# Speech glides too fast for either corrector to settle on notes; a sung line shows the
# correction itself: the soundfont's recorded choir "aah" voices, about 30 cents flat.
sung="$work/sung.wav"
"$root/scripts/tonrak-sung-line.sh" "$sung" 0
"$host" process "$plugin" "$sung" "$work/tonrak-sung.wav" --block 512 --program 3 >/dev/null
ffmpeg -nostdin -loglevel error -y -i "$sung" -ac 1 -af "$fat1" -c:a pcm_f32le "$work/fat1-sung.wav"
echo "Sung line corrected to C major"
for pair in "input:$sung" "Tonrak:$work/tonrak-sung.wav" "fat1:$work/fat1-sung.wav"; do
    d=$("$root/scripts/pitch-deviation.sh" "${pair#*:}" "$scale")
    printf '  %-8s median deviation %5s cents (%s voiced frames)\n' "${pair%%:*}" "${d#* }" "${d% *}"
done
