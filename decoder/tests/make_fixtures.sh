#!/usr/bin/env bash
# Makes the decoder test streams and their reference decodes with the installed ffmpeg.
# Usage: make_fixtures.sh <output-dir>. Safe to run concurrently; does nothing when done.
set -euo pipefail
out="$1"
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9
[ -f "$out/.done" ] && exit 0

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# One tone per channel so that a swapped channel shows; LFE gets a low tone.
tones51="0.2*sin(2*PI*440*t)|0.2*sin(2*PI*554*t)|0.2*sin(2*PI*659*t)|0.2*sin(2*PI*60*t)|0.2*sin(2*PI*880*t)|0.2*sin(2*PI*1109*t)"
tones20="0.3*sin(2*PI*440*t)|0.3*sin(2*PI*554*t)"
tones10="0.4*sin(2*PI*440*t)+0.1*sin(2*PI*3000*t)"

cd "$out"
ff -f lavfi -i "aevalsrc=${tones51}:c=5.1(side):s=48000:d=1" -c:a ac3 -b:a 448k -f ac3 ac3_51.ac3
ff -f lavfi -i "aevalsrc=${tones20}:c=stereo:s=48000:d=1" -c:a ac3 -b:a 192k -f ac3 ac3_20.ac3
ff -f lavfi -i "aevalsrc=${tones10}:c=mono:s=44100:d=1" -c:a ac3 -b:a 96k -f ac3 ac3_10.ac3
ff -f lavfi -i "aevalsrc=${tones51}:c=5.1(side):s=48000:d=1" -strict -2 -c:a dca -f dts dts_51.dts
ff -f lavfi -i "aevalsrc=${tones20}:c=stereo:s=48000:d=1" -strict -2 -c:a dca -f dts dts_20.dts
# DTS frames too long for a 2,048-byte burst: 2,048 bytes at 44.1 kHz, 5,120 at 3,840 kbit/s.
ff -f lavfi -i "aevalsrc=${tones20}:c=stereo:s=44100:d=0.3" -strict -2 -c:a dca -f dts dts_44k.dts
ff -f lavfi -i "aevalsrc=${tones20}:c=stereo:s=48000:d=0.3" -strict -2 -c:a dca -b:a 3840k -f dts dts_big.dts

# Reference decodes, named <stream>.<what>.s16 (interleaved 16-bit, ffmpeg's channel order).
for s in ac3_51 ac3_20 ac3_10; do
    ff -i "$s.ac3" -f s16le "$s.native.s16"
    ff -downmix stereo -i "$s.ac3" -f s16le "$s.stereo.s16"
    ff -downmix mono -i "$s.ac3" -f s16le "$s.mono.s16"
done
ff -i ac3_51.ac3 -af "pan=quad|FL=FL+0.5946*FC|FR=FR+0.5946*FC|BL=SL|BR=SR" -f s16le ac3_51.quad.s16
# Dolby Surround matrix (Lt/Rt) of the 5.1 decode.
ff -i ac3_51.ac3 -af "pan=stereo|FL=FL+0.7071*FC-0.7071*SL-0.7071*SR|FR=FR+0.7071*FC+0.7071*SL+0.7071*SR" -f s16le ac3_51.dolby.s16
for s in dts_51 dts_20; do
    ff -i "$s.dts" -f s16le "$s.native.s16"
done
ff -i dts_51.dts -af "pan=stereo|FL=FL+FC+SL|FR=FR+FC+SR" -f s16le dts_51.stereo.s16
ff -i dts_51.dts -af "pan=quad|FL=FL+FC|FR=FR+FC|BL=SL|BR=SR" -f s16le dts_51.quad.s16
ff -i dts_51.dts -af "pan=mono|FC=FL+FR+FC+SL+SR" -f s16le dts_51.mono.s16
ff -i dts_20.dts -af "pan=mono|FC=FL+FR" -f s16le dts_20.mono.s16

# IEC 61937 bursts.
ff -i ac3_51.ac3 -c copy -f spdif ac3_51.spdif
ff -i dts_51.dts -c copy -f spdif dts_51.spdif

touch .done
