#!/usr/bin/env bash
# Median deviation in cents of a sound's pitch from the nearest note of a scale, over the
# frames that aubio's pitch tracker finds voiced (between 60 and 1000 Hz).
#   pitch-deviation.sh FILE "0 2 4 5 7 9 11"   (scale as pitch classes, C = 0)
# Prints: <voiced frames> <median cents>
set -euo pipefail
file="$1"
scale="${2:-0 2 4 5 7 9 11}"
aubiopitch -i "$file" -p yinfft -u midi -s -45 2>/dev/null |
    awk -v scale="$scale" '
        BEGIN { n = split(scale, notes, " ") }
        $2 >= 34.5 && $2 <= 83.2 {          # MIDI notes of 60 Hz .. 1000 Hz
            best = 99
            for (i = 1; i <= n; ++i) {
                d = $2 - notes[i]
                d -= 12 * int(d / 12)
                if (d < 0) d += 12
                if (d > 6) d -= 12
                if (d < 0) d = -d
                if (d < best) best = d
            }
            printf "%.3f\n", best * 100
        }' |
    sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print 0, "nan"; else printf "%d %.1f\n", NR, v[int((NR + 1) / 2)] }'
