#!/usr/bin/env python3
"""Reference model of humanize and strum, written apart from the C++ so that
the pinned test values are computed independently. Uses rng_model.py."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rng_model import Pcg32, hash_combine, hash3, tag  # noqa: E402

MASK64 = (1 << 64) - 1
STYLES = {'Chords': (6.0, 4.0, 0.06), 'Melody': (7.0, 5.0, 0.06), 'Bass': (4.5, 2.0, 0.05), 'Arp': (6.0, 4.0, 0.06)}
LAYER = {'Bass': 0, 'Chords': 1, 'Arp': 2, 'Melody': 3}


def rnd(x):
    a = abs(x)
    f = math.floor(a)
    r = f + 1 if a - f >= 0.5 else f
    return math.copysign(r, x)


def tick(x):
    return int(rnd(x * 960)) & MASK64


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


class Note:
    def __init__(self, start, length, pitch, vel, ch=1, locked=False, ghost=False, edited=False,
                 so=0, sh=0, eo=0, vo=0):
        self.start, self.length, self.pitch, self.vel, self.ch = start, length, pitch, vel, ch
        self.locked, self.ghost, self.edited = locked, ghost, edited
        self.so, self.sh, self.eo, self.vo = so, sh, eo, vo

    def copy(self):
        n = Note(0, 0, 0, 0)
        n.__dict__.update(self.__dict__)
        return n

    def __repr__(self):
        return '{%r, %r, %d, %d, %d, %d, %d, %d}' % (self.start, self.length, self.pitch, self.vel,
                                                    self.so, self.sh, self.eo, self.vo)


def snap(x):
    t = rnd(x * 960) / 960
    return t if abs(x - t) < 1e-9 else x


def clear(n):
    if n.so == 0 and n.sh == 0 and n.eo == 0 and n.vo == 0:
        return n.copy()
    b = n.copy()
    b.start = snap(n.start - (n.sh + n.so) / 960)
    b.length = snap(n.length - (n.eo - n.so) / 960)
    b.vel = n.vel - n.vo
    b.so = b.sh = b.eo = b.vo = 0
    return b


def key(n):
    return n.pitch * 32 + n.ch


def humanize_notes(notes, L, S, a, tempo, bpb, style):
    vdev, tdev, gdev = STYLES[style]
    E = max(0.25, bpb)
    bpm = max(1.0, tempo)
    out = []
    for n in notes:
        h = n.copy()
        out.append(h)
        if not n.mark:
            continue
        t0 = tick(n.start)
        sd = vdev * a
        j = Pcg32.seeded(hash_combine(hash_combine(S ^ tag('VEL1'), t0), key(n))).gaussian(0.0, sd) if sd > 0 else 0.0
        v = int(clamp(rnd(n.vel + j), 1, 127))
        if n.ghost:
            v = clamp(v, min(20, n.vel), max(45, n.vel))
        h.vel = v
        sd = tdev * a
        t = Pcg32.seeded(hash_combine(S ^ tag('TIM1'), t0)).gaussian(0.0, sd) if sd > 0 else 0.0
        if style == 'Chords':
            t += Pcg32.seeded(hash_combine(hash_combine(S ^ tag('CHOR'), t0), key(n))).gaussian(0.0, a)
        t = clamp(t, -25.0, 25.0)
        d = t / 1000.0 * bpm / 60.0
        bar_start = math.floor((n.start + 1e-9) / E) * E
        bar_end = bar_start + E
        end = min(L, bar_end) if L > 0 else bar_end
        start = n.start
        if d != 0:
            lo = min(max(0.0, bar_start), n.start)
            hi = max(n.start, end - 1 / 480)
            start = clamp(n.start + d, lo, hi)
        g = gdev * a
        length = n.length
        if g > 0:
            r = clamp(Pcg32.seeded(hash_combine(hash_combine(S ^ tag('GAT1'), t0), key(n))).gaussian(0.0, g * 0.5), -g, g)
            length = n.length * (1.0 + r)
        if n.start + n.length <= bar_end + 1e-9 and start + length > bar_end:
            length = bar_end - start
        if L > 0 and n.start + n.length <= L + 1e-9 and start + length > L:
            length = L - start
        h.start = start
        h.length = max(length, 1 / 480)
    return out


def limit_of(b, shift, len_ticks, L, bpb):
    bar = max(0.25, bpb)
    bar_end = (math.floor(b.start / bar + 1e-9) + 1) * bar
    room = math.floor((min(L, bar_end) - (shift / 960 + b.start)) * 960 + 1e-6)
    new_len = math.floor((len_ticks / 960 + b.length) * 960 + 1e-6)
    m = min(new_len, room)
    return int(m) - 1 if m >= 2 else 0


def normalise(notes):
    return sorted(notes, key=lambda n: (n.start, n.pitch, n.ch))


def humanize_layer(notes, L, amount, layer, seed, tempo, bpb):
    a = clamp(amount, 0.0, 1.0)
    base = []
    for o in notes:
        if o.locked:
            b = o.copy()
            b.mark = False
        else:
            b = clear(o)
            b.vel = clamp(b.vel, 1, 127)
            b.mark = True
        base.append(b)
    S = hash3(seed, tag('HUMT'), LAYER[layer])
    hum = humanize_notes(base, L, S, a, tempo, bpb, layer) if a > 0 else [b.copy() for b in base]
    out = []
    for o, b, h in zip(notes, base, hum):
        if not b.mark:
            out.append(o.copy())
            continue
        shift = int(rnd((h.start - b.start) * 960))
        lt = int(rnd((h.length - b.length) * 960))
        dv = h.vel - b.vel
        if b.length + lt / 960 < 1 / 960:
            lt = math.ceil((1 / 960 - b.length) * 960)
        lim = limit_of(b, shift, lt, L, bpb)
        so = clamp(o.so, 0, lim)
        n = b.copy()
        n.start = b.start + (so + shift) / 960
        n.length = max(1 / 960, b.length + (lt - so) / 960)
        n.vel = b.vel + dv
        n.so, n.sh, n.eo, n.vo = so, shift, lt, dv
        out.append(n)
    return normalise(out)


def strum_layer(notes, L, ms, direction, seed, tempo, bpb):
    ms = clamp(ms, 0.0, 200.0)
    st = rnd(ms / 1000 * max(1.0, tempo) / 60 * 960)
    st = 0 if st < 1 else int(st)
    base = [o.copy() if o.locked else clear(o) for o in notes]
    order = [i for i, o in enumerate(notes) if not o.locked]
    btick = {i: int(rnd(base[i].start * 960)) for i in order}
    order.sort(key=lambda i: (btick[i], base[i].pitch, base[i].ch))
    off = {i: 0 for i in order}
    f = 0
    while f < len(order):
        ft = btick[order[f]]
        last = f + 1
        while last < len(order) and btick[order[last]] <= ft + 1:
            last += 1
        n = last - f
        if n >= 2 and st > 0:
            chord = order[f:last]
            if direction == 'Down':
                chord.reverse()
            elif direction == 'Random':
                rng = Pcg32.seeded(hash_combine(seed ^ tag('STRM'), ft & MASK64))
                for j in range(n, 1, -1):
                    k = rng.below(j)
                    chord[j - 1], chord[k] = chord[k], chord[j - 1]
            for j, i in enumerate(chord):
                off[i] = int(rnd(j * st / (n - 1)))
        f = last
    out = [o.copy() for o in notes]
    for i in order:
        o, b = notes[i], base[i]
        lim = limit_of(b, o.sh, o.eo, L, bpb)
        so = clamp(off[i], 0, lim)
        n = out[i]
        n.start = b.start + (o.sh + so) / 960
        n.length = max(1 / 960, b.length + (o.eo - so) / 960)
        n.vel = b.vel + o.vo
        n.so = so
    return normalise(out)


def golden_notes():
    return normalise([
        Note(0.0, 2.0, 48, 90), Note(0.0, 2.0, 55, 84), Note(0.0, 2.0, 64, 96), Note(0.0, 2.0, 67, 100),
        Note(2.0, 1.9, 60, 88), Note(2.0 + 1 / 960, 1.9, 64, 92), Note(2.0, 1.9, 67, 80),
        Note(3.99, 0.01, 72, 30, ghost=True), Note(3.5, 0.5, 76, 10, ghost=True),
        Note(4.0, 1.0, 50, 70, locked=True, so=5), Note(4.0, 4.0, 57, 75, edited=True),
        Note(6.5, 1.5, 62, 110, ch=2),
    ])


if __name__ == '__main__':
    seed, tempo, bpb, L = 0xC0FFEE, 100.0, 4.0, 8.0
    notes = golden_notes()
    strummed = strum_layer(notes, L, 30.0, 'Random', seed, tempo, bpb)
    print('strummed')
    for n in strummed:
        print(n)
    hum = humanize_layer(strummed, L, 0.8, 'Chords', seed, tempo, bpb)
    print('humanized')
    for n in hum:
        print(n)
    again = strum_layer(hum, L, 30.0, 'Up', seed, tempo, bpb)
    print('restrummed up')
    for n in again:
        print(n)
    mel = humanize_layer(notes, L, 1.0, 'Melody', 7, 140.0, bpb)
    print('melody')
    for n in mel:
        print(n)
