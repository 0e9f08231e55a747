#!/usr/bin/env bash
# The main job: runs audio through each built deliverable as a host or player would.
set -euo pipefail
build="${1:-build/ci}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$build/demo"
mkdir -p "$out"

echo "Main job output in $out"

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
