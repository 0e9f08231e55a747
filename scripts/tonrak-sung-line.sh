#!/usr/bin/env bash
# Renders a short sung line with fluidsynth from Debian's soundfont: the recorded choir "aah"
# voices (General MIDI program 53), which sit about 30 cents flat, singing the scale notes
# 1 2 3 5 3 2 1 5 6 5 of a major or minor key, each 0.6 s.
#   tonrak-sung-line.sh OUT.wav [ROOT [major|minor]]   (ROOT: pitch class, C = 0; default 0)
set -euo pipefail
out="$1"
root="${2:-0}"
midi="${out%.wav}.mid"
notes=(0 2 4 7 4 2 0 7 9 7)
[[ "${3:-major}" == minor ]] && notes=(0 2 3 7 3 2 0 7 8 7)
track='\x00\xc0\x34' # program change: choir aahs
for note in "${notes[@]}"; do
    note=$((48 + root + note))
    # 0.1 s rest, note on, 0.6 s (576 ticks at 480 per quarter, 120 bpm), note off.
    track+="\\x60\\x90\\x$(printf %02x "$note")\\x64\\x84\\x40\\x80\\x$(printf %02x "$note")\\x00"
done
track+='\x83\x60\xff\x2f\x00' # end of track after 0.5 s
length=$(printf "$track" | wc -c)
hex() { printf "\\\\x%02x" "$1"; }
{
    printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk'
    printf "$(hex $((length >> 24 & 255)))$(hex $((length >> 16 & 255)))"
    printf "$(hex $((length >> 8 & 255)))$(hex $((length & 255)))"
    printf "$track"
} >"$midi"
fluidsynth -ni -q -g 0.7 -r 48000 -F "$out" /usr/share/sounds/sf2/FluidR3_GM.sf2 "$midi" \
    >/dev/null 2>&1
