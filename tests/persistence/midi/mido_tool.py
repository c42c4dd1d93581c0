#!/usr/bin/env python3
"""Independent reading and writing of Standard MIDI Files with mido, for the
file tests.

  mido_tool.py dump FILE   prints the file's content as plain lines
  mido_tool.py write DIR   writes the reference files read by the reader tests
"""
import os
import sys

import mido


def dump(path):
    f = mido.MidiFile(path)
    print(f"format {f.type} tpq {f.ticks_per_beat} tracks {len(f.tracks)}")
    for i, track in enumerate(f.tracks):
        tick = 0
        pending = {}
        notes = []
        lines = []
        name = ''
        for msg in track:
            tick += msg.time
            if msg.type == 'track_name':
                name = msg.name
            elif msg.type == 'set_tempo':
                lines.append(f"tempo {tick} {msg.tempo}")
            elif msg.type == 'time_signature':
                lines.append(f"timesig {tick} {msg.numerator}/{msg.denominator}")
            elif msg.type == 'marker':
                lines.append(f"marker {tick} {msg.text}")
            elif msg.type == 'note_on' and msg.velocity > 0:
                pending.setdefault((msg.channel, msg.note), []).append((tick, msg.velocity))
            elif msg.type in ('note_on', 'note_off'):
                starts = pending.get((msg.channel, msg.note))
                if starts:
                    start, vel = starts.pop(0)
                    notes.append((start, msg.note, msg.channel + 1, tick, vel))
            elif msg.type == 'pitchwheel':
                lines.append(f"bend {tick} ch{msg.channel + 1} {msg.pitch + 8192}")
            elif msg.type == 'control_change':
                lines.append(f"cc {tick} ch{msg.channel + 1} {msg.control} {msg.value}")
            elif msg.type == 'program_change':
                lines.append(f"program {tick} ch{msg.channel + 1} {msg.program}")
            elif msg.type == 'end_of_track':
                lines.append(f"end {tick}")
        print(f"track {i} {name}")
        for start, note, ch, end, vel in sorted(notes):
            print(f"note {start} {end} {note} ch{ch} {vel}")
        for line in lines:
            print(line)


def write(folder):
    # Format 0 with running status throughout: the note-offs are note-ons of
    # velocity 0, so one status byte serves the whole run.
    f = mido.MidiFile(type=0, ticks_per_beat=480)
    t = mido.MidiTrack()
    f.tracks.append(t)
    t.append(mido.MetaMessage('track_name', name='Solo', time=0))
    t.append(mido.MetaMessage('set_tempo', tempo=600000, time=0))
    t.append(mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0))
    t.append(mido.Message('program_change', channel=2, program=33, time=0))
    t.append(mido.Message('note_on', channel=2, note=60, velocity=90, time=0))
    t.append(mido.Message('note_on', channel=2, note=64, velocity=80, time=0))
    t.append(mido.Message('note_on', channel=2, note=60, velocity=0, time=480))
    t.append(mido.Message('note_on', channel=2, note=67, velocity=70, time=0))
    t.append(mido.Message('note_on', channel=2, note=64, velocity=0, time=240))
    t.append(mido.Message('note_on', channel=2, note=67, velocity=0, time=720))
    t.append(mido.Message('pitchwheel', channel=2, pitch=-8192, time=0))
    t.append(mido.Message('pitchwheel', channel=2, pitch=8191, time=120))
    t.append(mido.Message('control_change', channel=2, control=1, value=64, time=0))
    t.append(mido.Message('control_change', channel=2, control=1, value=100, time=120))
    t.append(mido.MetaMessage('marker', text='B', time=0))
    t.append(mido.MetaMessage('end_of_track', time=240))
    f.save(os.path.join(folder, 'format0.mid'))

    # Format 1, two note tracks at 96 ticks per quarter, one of them on the
    # drum channel, notes ending with note-off messages.
    f = mido.MidiFile(type=1, ticks_per_beat=96)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(90), time=0))
    conductor.append(mido.MetaMessage('end_of_track', time=0))
    lead = mido.MidiTrack()
    lead.append(mido.MetaMessage('track_name', name='Lead', time=0))
    for i, pitch in enumerate([72, 74, 76, 77]):
        lead.append(mido.Message('note_on', channel=0, note=pitch, velocity=100 - i, time=0 if i == 0 else 48))
        lead.append(mido.Message('note_off', channel=0, note=pitch, velocity=64, time=48))
    lead.append(mido.MetaMessage('end_of_track', time=0))
    drums = mido.MidiTrack()
    drums.append(mido.MetaMessage('track_name', name='Drums', time=0))
    drums.append(mido.Message('note_on', channel=9, note=36, velocity=127, time=0))
    drums.append(mido.Message('note_off', channel=9, note=36, velocity=0, time=24))
    drums.append(mido.MetaMessage('end_of_track', time=360))
    f.tracks.extend([conductor, lead, drums])
    f.save(os.path.join(folder, 'format1.mid'))


if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in ('dump', 'write'):
        sys.exit(__doc__)
    dump(sys.argv[2]) if sys.argv[1] == 'dump' else write(sys.argv[2])
