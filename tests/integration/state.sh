#!/usr/bin/env bash
# The state chunk goes through the host: hostcheck saves what the built
# bundle's component gives a VST3 host and restores files into it.
# - A fresh instance saves a chunk jq reads as the state format holding the
#   project document; a chunk of another format restores nothing.
# - A chunk holding a two-layer project is loaded and played for two bars, its
#   chunk saved again, loaded into a fresh instance that plays the same bars:
#   both play the same MIDI, with the Bass on the restored channel 5.
set -euo pipefail
hostcheck=$1
bundle=$2
fixture=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The plug-in's chunk ends at the first zero byte; the framework's wrapper
# appends its own data after it. Compact JSON holds no raw line feed.
chunk() { tr '\0' '\n' <"$1" | head -n 1; }
check() { jq -e "$2" >/dev/null <<<"$1" || { echo "jq check failed: $2" >&2; echo "$1" >&2; exit 1; }; }

"$hostcheck" "$bundle" save "$work/default.chunk" >/dev/null
fresh=$(chunk "$work/default.chunk")
check "$fresh" '.format == "QuorvandelState" and .schema == 1 and .project.format == "Quorvandel"
    and .project.clips == {} and .mix.channels == [3, 1, 2, 4] and .tempo.syncToHost == true
    and .part == {"role": "Hub", "group": "Composer 1", "mute": false, "octave": 0, "velocityPct": 100,
                  "hubOutputAll": true}'
# Compact: no blank outside strings (the chunk has a string with a blank).
if sed -E 's/"([^"\\]|\\.)*"//g' <<<"$fresh" | grep -q '[[:space:]]'; then
    echo "blank outside strings in the chunk" >&2
    exit 1
fi

printf '{"format":"Quorvandel","name":"not a state"}' >"$work/project-format.chunk"
"$hostcheck" "$bundle" load "$work/project-format.chunk" save "$work/rejected.chunk" >/dev/null
if [ "$(chunk "$work/rejected.chunk")" != "$fresh" ]; then
    echo "a chunk of another format changed the state" >&2
    exit 1
fi

play() { "$hostcheck" "$bundle" load "$1" save "$2" tempo 120 play bars 2 stop run 2 | grep '^midi '; }
first=$(play "$fixture" "$work/a.chunk")
second=$(play "$work/a.chunk" "$work/b.chunk")

a=$(chunk "$work/a.chunk")
check "$a" '.project.name == "Hostcheck loop" and (.project.clips | keys_unsorted) == ["Bass", "Chords"]
    and .mix.channels == [5, 1, 2, 4] and .part.group == "Hostcheck" and .project.state.loopBars == 1'
if [ "$(chunk "$work/b.chunk")" != "$a" ]; then
    echo "the chunk changed through a save and a restore" >&2
    diff <(jq . <<<"$a") <(jq . <<<"$(chunk "$work/b.chunk")") >&2 || true
    exit 1
fi
if [ "$first" != "$second" ]; then
    echo "the restored instance plays other MIDI" >&2
    diff <(echo "$first") <(echo "$second") >&2 || true
    exit 1
fi

# Note-ons (velocity above 0) per status byte and pitch over beats 0..7.5 (the
# loop's third start, at beat 8, may fall on the last sample of the run): two
# passes of the one-bar loop, Chords on channel 1, Bass on channel 5.
ons=$(awk '$4 < 180000 && $5 ~ /^9/ && $7 != "00" { print $5, $6 }' <<<"$first" | sort | uniq -c |
    awk '{ print $2, $3, $1 }')
expected=$(printf '%s\n' "90 39 2" "90 3C 2" "90 40 2" "94 21 2" "94 28 2")
if [ "$ons" != "$expected" ]; then
    echo "unexpected note-ons:" >&2
    diff <(echo "$expected") <(echo "$ons") >&2 || true
    exit 1
fi
echo "$first"
