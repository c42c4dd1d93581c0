#!/usr/bin/env python3
"""Independent reading and writing of Standard MIDI Files with mido, for the
file tests.

  mido_tool.py dump FILE   prints the file's content as plain lines
  mido_tool.py write DIR   writes the reference files read by the reader tests
  mido_tool.py import DIR  writes the files of the import tests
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


def line_track(name, channel, notes, beat=480):
    """A track of single notes given as (start beat, length beat, pitch)."""
    events = []
    for start, length, pitch in notes:
        events.append((round(start * beat), 1, pitch))
        events.append((round((start + length) * beat), 0, pitch))
    events.sort()
    t = mido.MidiTrack()
    t.append(mido.MetaMessage('track_name', name=name, time=0))
    now = 0
    for tick, on, pitch in events:
        kind = 'note_on' if on else 'note_off'
        t.append(mido.Message(kind, channel=channel, note=pitch, velocity=100 if on else 0, time=tick - now))
        now = tick
    t.append(mido.MetaMessage('end_of_track', time=0))
    return t


def conductor(bpm, numerator, denominator):
    t = mido.MidiTrack()
    t.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(bpm), time=0))
    t.append(mido.MetaMessage('time_signature', numerator=numerator, denominator=denominator, time=0))
    t.append(mido.MetaMessage('end_of_track', time=0))
    return t


def save(folder, name, tracks, file_type=1):
    f = mido.MidiFile(type=file_type, ticks_per_beat=480)
    f.tracks.extend(tracks)
    f.save(os.path.join(folder, name))


def write_import(folder):
    # A four-bar C major tune in quarter notes on channel 3, at 100 BPM.
    tune = [60, 64, 67, 64, 65, 69, 67, 65, 64, 62, 60, 62, 64, 67, 72, 60]
    save(folder, 'lead.mid', [conductor(100, 4, 4),
                              line_track('Lead', 2, [(i, 1, p) for i, p in enumerate(tune)])])

    # Whole-bar triads in a track named for chords before a low line: the
    # import names Bass first.
    triads = [(60, 64, 67), (65, 69, 72), (67, 71, 74), (60, 64, 67)]
    chords = [(bar * 4, 4, p) for bar, triad in enumerate(triads) for p in triad]
    bass = [(bar * 4 + half * 2, 2, triad[0] - 24) for bar, triad in enumerate(triads) for half in (0, 1)]
    save(folder, 'band.mid', [conductor(120, 4, 4), line_track('Chords', 0, chords),
                              line_track('Bass', 1, bass)])

    # One bar of 3/4.
    save(folder, 'waltz.mid', [conductor(90, 3, 4),
                               line_track('Lead', 0, [(0, 1, 67), (1, 1, 71), (2, 1, 74)])])

    # Drums only (channel 10), format 0.
    save(folder, 'drums.mid', [line_track('Kit', 9, [(i * 0.5, 0.25, 36 + i % 2 * 2) for i in range(8)])],
         file_type=0)

    # Twenty bars whose only notes lie in bars 17 to 20, past the sixteen imported.
    save(folder, 'late.mid', [conductor(120, 4, 4),
                              line_track('Lead', 0, [(64 + i, 1, 60 + i % 5) for i in range(16)])])


if __name__ == '__main__':
    commands = {'dump': dump, 'write': write, 'import': write_import}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](sys.argv[2])
