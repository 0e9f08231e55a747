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
    # ffmpeg's true-peak meter (4x oversampled), per frame as a linear value; keep the largest.
    local true_peak
    true_peak=$(ffmpeg -nostdin -hide_banner -loglevel error -i "$result" \
        -af "ebur128=peak=true:metadata=1,ametadata=mode=print:key=lavfi.r128.true_peak:file=-" \
        -f null - | awk -F= '/true_peak=/ { if ($2 > m) m = $2 } END {
            if (m > 0) printf "%.3f (%.2f dBTP)", m, 20 * log(m) / log(10); else print "?" }')
    echo "Tolvex: $(sed -n 's/^effect name: //p' <<<"$report"), threshold -6 dB, ISP on"
    echo "  input:       $in"
    echo "  output:      $result"
    echo "  sample peak: $(sed -n 's/^sample peak: //p' <<<"$report")"
    echo "  true peak:   ${true_peak:-?}"
    echo "  latency:     $(sed -n 's/^latency: //p' <<<"$report") samples"
}
tolvex_demo

# --- Ambidec: register the filter module in an isolated registry store, then decode an AC-3
# and a DTS stream (made by ffmpeg) through the filter created by its CLSID, to WAV and to
# IEC 61937, printing the formats.
(
    demo="$out/ambidec"
    mkdir -p "$demo"
    export XDG_CONFIG_HOME="$(cd "$demo" && pwd)/config"
    runner="$build/tools/graph/graph_runner"
    module="$(realpath "$build/decoder/Ambidec.so")"
    clsid="{4BAFB1ED-C690-49D2-8D69-E7B2143A3FD9}"
    ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
    tones="0.2*sin(2*PI*440*t)|0.2*sin(2*PI*554*t)|0.2*sin(2*PI*659*t)|0.2*sin(2*PI*60*t)|0.2*sin(2*PI*880*t)|0.2*sin(2*PI*1109*t)"
    ff -f lavfi -i "aevalsrc=${tones}:c=5.1(side):s=48000:d=3" -c:a ac3 -b:a 448k -f ac3 "$demo/sample.ac3"
    ff -f lavfi -i "aevalsrc=${tones}:c=5.1(side):s=48000:d=3" -strict -2 -c:a dca -f dts "$demo/sample.dts"
    ff -i "$demo/sample.ac3" -c copy -f vob "$demo/sample-ac3.vob"

    echo "== Ambidec: registry store in $XDG_CONFIG_HOME/vorn/registry"
    "$runner" --register "$module"
    for s in ac3 dts; do
        echo "== Ambidec: $s, 5.1 (speaker mode 4, 0 dB) to WAV"
        "$runner" --clsid "$clsid" --kind "raw-$s" --input "$demo/sample.$s" \
            --output "$demo/sample-$s-51.wav" --speaker-mode 4 --gain 0
        echo "== Ambidec: $s, stereo (speaker mode 1, 0 dB) to WAV"
        "$runner" --clsid "$clsid" --kind "raw-$s" --input "$demo/sample.$s" \
            --output "$demo/sample-$s-20.wav" --speaker-mode 1 --gain 0
        echo "== Ambidec: $s to IEC 61937 (speaker mode 5)"
        "$runner" --clsid "$clsid" --kind "raw-$s" --input "$demo/sample.$s" \
            --output "$demo/sample-$s.spdif" --speaker-mode 5
        ff -i "$demo/sample.$s" -c copy -f spdif "$demo/ffmpeg-$s.spdif"
        if cmp -s "$demo/sample-$s.spdif" "$demo/ffmpeg-$s.spdif"; then
            echo "   bursts identical to ffmpeg -f spdif"
        else
            echo "   bursts differ from ffmpeg -f spdif" >&2
            exit 1
        fi
        ffprobe -hide_banner -loglevel error -show_entries stream=codec_name,sample_rate,channels,channel_layout \
            -of compact "$demo/sample-$s-51.wav"
    done
    echo "== Ambidec: AC-3 in MPEG-2 packs (2,048-byte samples) to WAV"
    "$runner" --clsid "$clsid" --kind pack-ac3 --input "$demo/sample-ac3.vob" \
        --output "$demo/sample-ac3-vob.wav" --speaker-mode 4 --gain 0
    echo "== Ambidec: settings the filter wrote when it was destroyed"
    cat "$XDG_CONFIG_HOME/vorn/registry/HKEY_CURRENT_USER.reg"
)

# --- Tonrak: recorded voices pulled to a key --------------------------------------------------
# TONRAK_KEY: the key's root (C, C#, D, ... B) and "major" or "minor"; default "C major".
tonrak_demo() {
    local host="$build/tools/host/vsthost" plugin="$build/pitch/effect/Tonrak.so"
    if [[ ! -x "$host" || ! -f "$plugin" ]]; then
        echo "Tonrak: skipped ($host or $plugin is not built)"
        return 0
    fi
    local key="${TONRAK_KEY:-C major}" root mode
    read -r root mode <<<"$key"
    local names=(C C# D D# E F F# G G# A A# B) r=-1 i
    for i in "${!names[@]}"; do [[ "${names[$i]}" == "$root" ]] && r=$i; done
    if ((r < 0)) || [[ "$mode" != major && "$mode" != minor ]]; then
        echo "Tonrak: TONRAK_KEY must be a root C..B and major or minor, not '$key'" >&2
        return 1
    fi
    local steps="0 2 4 5 7 9 11"
    [[ "$mode" == minor ]] && steps="0 2 3 5 7 8 10"
    # Pitch classes of the key (C = 0) and one switch per note; Note00 is A (pitch class 9).
    local scale="" params=() s n on
    for s in $steps; do scale+="$(((r + s) % 12)) "; done
    for n in $(seq 0 11); do
        on=0
        for s in $scale; do (((n + 9) % 12 == s)) && on=1; done
        params+=(--param "$(printf 'Note%02d' "$n")=$on")
    done

    # 1. Speech recorded by someone else: Debian's alsa-utils voice samples.
    local speech="$out/tonrak-speech.wav" speechOut="$out/tonrak-speech-${root/\#/s}-$mode.wav"
    local parts=()
    for f in /usr/share/sounds/alsa/{Front,Rear,Side}_*.wav; do parts+=("$f"); done
    sox "${parts[@]}" "$speech"
    # 2. A sung line: the soundfont's recorded choir "aah" voices, which sit about 30 cents flat.
    local sung="$out/tonrak-sung.wav" sungOut="$out/tonrak-sung-${root/\#/s}-$mode.wav"
    "$root_dir/scripts/tonrak-sung-line.sh" "$sung" "$r" "$mode"

    echo "Tonrak: recorded voices corrected to $key (program \"Snappy C Major\" with the key's notes)"
    local in result before after
    for in in "$speech" "$sung"; do
        result="$speechOut"
        [[ "$in" == "$sung" ]] && result="$sungOut"
        "$host" process "$plugin" "$in" "$result" --block 512 --program 3 "${params[@]}" >/dev/null
        before=$("$root_dir/scripts/pitch-deviation.sh" "$in" "$scale")
        after=$("$root_dir/scripts/pitch-deviation.sh" "$result" "$scale")
        echo "  input:  $in"
        echo "  output: $result"
        echo "  median deviation from the key on voiced frames: before ${before#* } cents, after ${after#* } cents (${after% *} frames)"
    done
}
root_dir="$root"
tonrak_demo

# --- Halvane: a dry signal through the reverb on its factory default preset ------------------
halvane_demo() {
    local host="$build/tools/host/vsthost"
    local plugin="$build/reverb/plugin/Halvane_artefacts/Release/VST/libHalvane.so"
    if [[ ! -x "$host" || ! -f "$plugin" ]]; then
        echo "Halvane: skipped ($host or $plugin is not built)"
        return 0
    fi
    local in="$out/halvane-in.wav" result="$out/halvane-out.wav"
    # Short plucked tones with silence between them, so the tail can be heard.
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "aevalsrc='0.5*sin(2*PI*440*t)*exp(-8*mod(t,1))*lt(mod(t,1),0.3)|0.5*sin(2*PI*660*t)*exp(-8*mod(t,1))*lt(mod(t,1),0.3)':s=48000:d=4" \
        -c:a pcm_f32le "$in"
    local report
    # The plug-in starts on its "Default hall" preset; 3 s of silence let the tail ring out.
    report=$("$host" process "$plugin" "$in" "$result" --block 512 --speakers 2 --tail 144000)
    local program
    program=$("$host" info "$plugin" | sed -n 's/^current program name: //p')
    echo "Halvane: $(sed -n 's/^effect name: //p' <<<"$report"), preset \"$program\""
    echo "  input:  $in"
    echo "  output: $result"
    echo "  length: $(sed -n 's/^frames: //p' <<<"$report") frames at 48 kHz ($(soxi -D "$result") s)"
    echo "  level:  peak $(sed -n 's/^sample peak: //p' <<<"$report"), RMS $(sox "$result" -n stat 2>&1 | awk '/RMS +amplitude/ { printf "%.4f", $3 }')"
}
halvane_demo
