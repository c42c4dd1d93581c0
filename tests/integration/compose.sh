#!/usr/bin/env bash
# A composed loop through the real host: composecheck composes a two-bar loop
# and writes its MIDI file and a state chunk holding the project; hostcheck
# loads the chunk into the built bundle and plays two bars at the loop's
# tempo. The note-ons it prints (channel, pitch, position) are the MIDI
# file's notes of those bars, as python3-mido reads them.
set -euo pipefail
hostcheck=$1
bundle=$2
composecheck=$3
source_dir=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$composecheck" --seed 7 --bars 2 --tempo 120 --out "$work" --state "$work/loop.chunk" >"$work/report.txt"
midi=$(sed -n 's/^midi //p' "$work/report.txt")

# Positions in ticks of 960 per beat; 48 kHz at 120 bpm is 25 samples a tick.
# The run ends at the loop's restart (beat 8), which may fall on its last sample.
"$hostcheck" "$bundle" load "$work/loop.chunk" tempo 120 play bars 2 stop run 2 | grep '^midi ' |
    /usr/bin/python3 -c '
import sys
for line in sys.stdin:
    f = line.split()
    sample, status, pitch, velocity = int(f[3]), int(f[4], 16), int(f[5], 16), int(f[6], 16)
    if status >> 4 == 9 and velocity > 0 and sample < 191000:
        print(status % 16 + 1, pitch, round(sample / 25))
' | sort -n >"$work/host.txt"
/usr/bin/python3 "$source_dir/tests/persistence/midi/mido_tool.py" dump "$work/$midi" |
    awk '$1 == "note" && $2 < 7640 { sub("ch", "", $5); print $5, $4, $2 }' | sort -n >"$work/file.txt"

if [ ! -s "$work/file.txt" ]; then
    echo "the composed loop has no notes" >&2
    exit 1
fi
if ! diff "$work/file.txt" "$work/host.txt" >&2; then
    echo "the host played other notes than the MIDI file holds" >&2
    exit 1
fi
wc -l <"$work/host.txt"
