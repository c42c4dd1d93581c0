#!/usr/bin/env python3
"""Reference model of the seeded random generator, written apart from the C++
so that its pinned test values are computed independently."""
import math
import struct

MASK64 = (1 << 64) - 1
MASK32 = (1 << 32) - 1
MULT = 6364136223846793005
GAMMA = 0x9E3779B97F4A7C15
SALT = 0xA5A5A5A5A5A5A5A5


def splitmix64(x):
    z = (x + GAMMA) & MASK64
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
    return z ^ (z >> 31)


def hash_combine(h, v):
    inner = (splitmix64(v) + GAMMA + ((h << 6) & MASK64) + (h >> 2)) & MASK64
    return splitmix64(h ^ inner)


def hash3(a, b, c):
    return hash_combine(hash_combine(splitmix64(a), b), c)


def tag(s):
    v = 0
    for ch in s:
        v = (v << 8) | ord(ch)
    return v


class Pcg32:
    def __init__(self, state, inc):
        self.state = state & MASK64
        self.inc = inc & MASK64

    @classmethod
    def srandom(cls, initstate, initseq):
        # The reference seeding: step from zero, add the initial state, step.
        g = cls(0, (initseq << 1) | 1)
        g.step()
        g.state = (g.state + initstate) & MASK64
        g.step()
        return g

    @classmethod
    def seeded(cls, seed):
        inc = ((splitmix64(seed ^ SALT) << 1) | 1) & MASK64
        state = ((splitmix64(seed) + inc) * MULT + inc) & MASK64
        return cls(state, inc)

    def step(self):
        old = self.state
        self.state = (old * MULT + self.inc) & MASK64
        x = (((old >> 18) ^ old) >> 27) & MASK32
        rot = old >> 59
        return ((x >> rot) | (x << ((-rot) & 31))) & MASK32

    def next64(self):
        a = self.step()
        b = self.step()
        return (a << 32) | b

    def uniform(self):
        return (self.next64() >> 11) * 2.0 ** -53

    def below(self, n):
        if n == 0:
            return 0
        threshold = ((1 << 32) - n) % n
        while True:
            r = self.step()
            if r >= threshold:
                return r % n

    def chance(self, p):
        return p > self.uniform()

    def gaussian(self, mean, sd):
        u1 = self.uniform()
        u2 = self.uniform()
        r = math.sqrt(-2.0 * math.log(max(u1, 1e-300)))
        return math.cos(6.283185307179586 * u2) * (r * sd) + mean


def hexd(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


if __name__ == '__main__':
    demo = Pcg32.srandom(42, 54)
    print('demo', [hex(demo.step()) for _ in range(6)])
    print('splitmix64(0)', hex(splitmix64(0)))
    for seed in (0, 1, 0xDEADBEEFCAFEF00D):
        g = Pcg32.seeded(seed)
        print('seed', hex(seed), 'state', hex(g.state), 'inc', hex(g.inc))
        print('  step', [hex(g.step()) for _ in range(6)])
        g = Pcg32.seeded(seed)
        print('  next64', [hex(g.next64()) for _ in range(3)])
        g = Pcg32.seeded(seed)
        us = [g.uniform() for _ in range(3)]
        print('  uniform', [repr(u) for u in us])
        g = Pcg32.seeded(seed)
        print('  below(10)', [g.below(10) for _ in range(8)])
        g = Pcg32.seeded(seed)
        print('  below(3000000000)', [g.below(3000000000) for _ in range(4)])
        g = Pcg32.seeded(seed)
        gs = [g.gaussian(60.0, 12.0) for _ in range(3)]
        print('  gaussian(60,12)', [repr(x) for x in gs], [hex(hexd(x)) for x in gs])
    print('hashCombine(0,0)', hex(hash_combine(0, 0)))
    print('hash3(1,2,3)', hex(hash3(1, 2, 3)))
    print('hash3(1,HUMT,3)', hex(hash3(1, tag('HUMT'), 3)))
    print('tags', hex(tag('HUMT')), hex(tag('LOOP')), hex(tag('MP')), hex(tag('LETTER')), hex(tag('CONTOUR')))
    g = Pcg32.seeded(hash3(1, 2, 3))
    print('layer seed1 arp var3 next64', [hex(g.next64()) for _ in range(2)])
    z = Pcg32(0, 1)
    print('zero state gaussian', repr(z.gaussian(0.0, 1.0)))
    # how many steps a below(3000000000) draw rejects for a seed
