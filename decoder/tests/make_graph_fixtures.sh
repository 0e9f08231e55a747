#!/usr/bin/env bash
# Makes the streams of the filter's graph tests with the installed ffmpeg: one AC-3 and one
# DTS stream in every container the filter takes, a stream whose rate changes, and ffmpeg's
# own IEC 61937 bursts and decodes as references.
# Usage: make_graph_fixtures.sh <output-dir>. Safe to run concurrently; does nothing when done
# (the marker holds this script's checksum, so that an edited script makes its streams again).
set -euo pipefail
out="$1"
version=$(cksum < "${BASH_SOURCE[0]}")
mkdir -p "$out"
exec 9>"$out/.lock"
flock 9
[ -f "$out/.done" ] && [ "$(cat "$out/.done")" = "$version" ] && exit 0

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
tones51="0.2*sin(2*PI*440*t)|0.2*sin(2*PI*554*t)|0.2*sin(2*PI*659*t)|0.2*sin(2*PI*60*t)|0.2*sin(2*PI*880*t)|0.2*sin(2*PI*1109*t)"
tones20="0.3*sin(2*PI*440*t)|0.3*sin(2*PI*554*t)"

cd "$out"
ff -f lavfi -i "aevalsrc=${tones51}:c=5.1(side):s=48000:d=1" -c:a ac3 -b:a 448k -f ac3 ac3.ac3
ff -f lavfi -i "aevalsrc=${tones51}:c=5.1(side):s=48000:d=1" -strict -2 -c:a dca -f dts dts.dts
# 5.1 at 384 kbit/s: its payload holds bytes that look like MPEG audio start codes (00 00 01 CF
# at 31,423 and 00 00 01 DD at 47,741), as dts.dts does (00 00 01 DB at 1,816 and more)
ff -f lavfi -i "aevalsrc=${tones51}:c=5.1(side):s=48000:d=1" -c:a ac3 -b:a 384k -f ac3 lookalike.ac3
ff -i lookalike.ac3 -c copy -f spdif lookalike.spdif
for s in ac3.ac3 dts.dts; do
    b="${s%.*}"
    ff -i "$s" -c copy -f vob "$b.vob"   # MPEG-2 program stream (packs, PES)
    ff -i "$s" -c copy -f dvd "$b.dvd"   # DVD packs with navigation packs
    ff -i "$s" -c copy -f wav "$b.wav"   # tagged 0x2000 / 0x2001
    ff -i "$s" -c copy -f spdif "$b.spdif"
    ff -i "$s" -f s16le "$b.native.s16"
done
ff -downmix stereo -i ac3.ac3 -f s16le ac3.stereo.s16
# a stereo stream whose sample rate changes from 48 kHz to 44.1 kHz
ff -f lavfi -i "aevalsrc=${tones20}:c=stereo:s=48000:d=0.5" -c:a ac3 -b:a 192k -f ac3 rate48.ac3
ff -f lavfi -i "aevalsrc=${tones20}:c=stereo:s=44100:d=0.5" -c:a ac3 -b:a 192k -f ac3 rate44.ac3
cat rate48.ac3 rate44.ac3 > ratechange.ac3
echo "$version" > .done
