#!/usr/bin/env bash
# The main job: runs audio through each built deliverable as a host or player would.
set -euo pipefail
build="${1:-build/ci}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/demo"
mkdir -p "$out"

echo "Main job output in $out"

# --- Tolvex: a short loud test signal through the limiter at a threshold of -6 dB -------------
tolvex_demo() {
    local host="$build/tools/host/vsthost" plugin="$build/limiter/Tolvex.so"
    if [[ ! -x "$host" ]]; then
        echo "Tolvex: skipped (the host harness $host is not built)"
        return 0
    fi
    if [[ ! -f "$plugin" ]]; then
        echo "Tolvex: skipped ($plugin is not built yet)"
        return 0
    fi
    local in="$out/tolvex-in.wav" result="$out/tolvex-out.wav"
    # 5 s of stereo pink noise with two high tones, about 6 dB over full scale.
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.6:duration=5:sample_rate=48000:seed=7" \
        -f lavfi -i "sine=frequency=11025:duration=5:sample_rate=48000" \
        -f lavfi -i "sine=frequency=17000:duration=5:sample_rate=48000" \
        -filter_complex "[0:a][1:a][2:a]amix=inputs=3:normalize=0,volume=6dB,pan=stereo|c0=c0|c1=c0[a]" \
        -map "[a]" -c:a pcm_f32le "$in"
    # Thresh 0.8 = -6 dB, Output 1.0 = 0 dB ceiling, ISP Detection on.
    local report
    report=$("$host" process "$plugin" "$in" "$result" --block 512 \
        --param 0=0.8 --param 1=1 --param 3=1)
    local true_peak
    true_peak=$(ffmpeg -nostdin -hide_banner -i "$result" -af ebur128=peak=true -f null - 2>&1 |
        awk '/True peak:/ { tp = 1 } tp && /Peak:/ { print $2; exit }')
    echo "Tolvex: $(sed -n 's/^effect name: //p' <<<"$report"), threshold -6 dB, ISP on"
    echo "  input:       $in"
    echo "  output:      $result"
    echo "  sample peak: $(sed -n 's/^sample peak: //p' <<<"$report")"
    echo "  true peak:   ${true_peak:-?} dBTP"
    echo "  latency:     $(sed -n 's/^latency: //p' <<<"$report") samples"
}
tolvex_demo
