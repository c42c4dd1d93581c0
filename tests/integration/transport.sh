#!/usr/bin/env bash
# The built bundle plays a few bars in hostcheck with the default, empty
# project: each start of play sends the 24 pitch-bend range messages, one per
# sample from the first sample of the block; running on, host loop wraps and a
# jump send nothing (no note was sounding), and a stop sends nothing either
# (no channel played a note or a bend).
set -euo pipefail
hostcheck=$1
bundle=$2
out=$("$hostcheck" "$bundle" rate 48000 512 tempo 120 loop 0 8 play bars 4 seek 2 bars 1 stop run 8 \
    noloop play bars 2 stop run 4)

# Transport lines as "transport <command>"; MIDI lines as the number of blocks
# since the last transport command, the offset in the block and the bytes.
got=$(awk '
    $1 == "transport" { block = $2; print "transport " $3; next }
    $1 == "midi" { line = "midi +" ($2 - block) " " $3; for (i = 5; i <= NF; ++i) line = line " " $i; print line }
' <<<"$out")

# The default setup: channels Chords 1, Arp 2, Bass 3, Melody 4; bend range
# 12 semitones on the Bass channel, 2 on the others.
setup() {
    local i=0 cc value ch
    for cc in 65 64 06 26 65 64; do
        for ch in 0 1 2 3; do
            case $cc in
                06) if [ $ch = 2 ]; then value=0C; else value=02; fi ;;
                65 | 64) if [ $i -ge 16 ]; then value=7F; else value=00; fi ;;
                *) value=00 ;;
            esac
            echo "midi +0 $i B$ch $cc $value"
            i=$((i + 1))
        done
    done
}

expected=$(
    echo "transport loop"
    echo "transport play"
    setup
    echo "transport seek"
    echo "transport stop"
    echo "transport noloop"
    echo "transport play"
    setup
    echo "transport stop"
)

if [ "$got" != "$expected" ]; then
    echo "unexpected output order:" >&2
    diff <(echo "$expected") <(echo "$got") >&2 || true
    exit 1
fi
echo "$got"
