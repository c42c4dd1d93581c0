#!/usr/bin/env python3
"""Reference model of the loop plan's seed derivation and of its rhythm,
energy and motif stages, written apart from the C++ so that the pinned values
of the plan tests are computed independently. The harmony stage depends on the
template scores and is not modelled here."""
import sys

from rng_model import Pcg32, hash3, hash_combine, tag

MASK64 = (1 << 64) - 1


def derive_plan_seed(seed, variation, t):
    return hash_combine(hash3(seed, tag('LOOP'), variation & MASK64), t)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def steps_per_bar(num, den):
    x = num * 4.0 / den * 4.0
    r = int(x + 0.5)  # half away from zero; x is positive
    return min(32, max(4, r))


def skeleton(g, S):
    q = max(1, S // 4)
    arch = g.below(7)
    swing = 50 + 3 * g.uniform()
    k = dict(arch=arch, mh=4, ms=S, mr=0, ch=4, cs=S, cr=0, cyc=0)
    if arch == 0:
        k['mh'] = max(1, S // q)
        k['ch'] = 2 + g.below(2)
        k['cr'] = 1 + g.below(max(1, S - 1))
    elif arch == 1:
        k['mh'] = max(3, 5 * S // 16)
        k['mr'] = 2 * g.below(2)
        k['ch'] = 3 + g.below(2)
        k['cr'] = g.below(S)
    elif arch == 2:
        k['mh'] = 2
        k['ch'] = 3 + g.below(3)
        k['cr'] = g.below(S)
    elif arch == 3:
        k['mh'] = max(1, S // q)
        k['ch'] = 3 + g.below(3)
        k['cr'] = g.below(S)
    elif arch == 4:
        k['mh'] = max(3, S * (5 + g.below(3)) // 16)
        k['mr'] = g.below(4)
        k['ch'] = 3 + g.below(3)
        k['cr'] = g.below(S)
    elif arch == 5:
        k['mh'] = 3 + g.below(max(1, S // 2 - 1))
        k['mr'] = g.below(S)
        k['ch'] = 2 + g.below(4)
        k['cr'] = g.below(S)
    else:
        n = [6, 10, 12, 20, 24][g.below(5)]
        k['cyc'] = n
        k['ms'] = n
        k['mh'] = max(2, n // (2 + g.below(2)))
        k['ch'] = 2 + g.below(3)
        k['cr'] = g.below(S)
    if arch == 3:
        swing = 58 + 12 * g.uniform()
    k['mh'] = min(max(k['mh'], 1), k['ms'])
    k['ch'] = min(max(k['ch'], 1), k['cs'])
    return k, swing


def energy(g, n, macro):
    shape = g.below(5) if n >= 2 else 0
    amp = 0.3 + 0.5 * g.uniform()
    out = []
    for i in range(n):
        v = i / (n - 1) if n > 1 else 0.0
        shaped = [0.5, v, 1 - v, 1 - abs(2 * v - 1), abs(2 * v - 1)][shape]
        out.append(min(1.0, max(0.05, macro + (shaped - 0.5) * amp + (0.1 * g.uniform() - 0.05))))
    return shape, out


def motif(g):
    for _ in range(24):
        length = 3 + g.below(3)
        steps = []
        for _ in range(length):
            if g.uniform() < 0.1:
                steps.append(0)
            else:
                d = 1 if g.uniform() < 0.5 else -1
                steps.append(d * (1 + g.below(3)))
        s, ok = 0, True
        for x in steps:
            s += x
            ok = ok and -4 <= s <= 4
        if len(set(steps)) > 1 and ok:
            return steps
    return [2, 1, -2]


def plan(seed, variation, bars, num, den, macro):
    S = steps_per_bar(num, den)
    k, swing = skeleton(Pcg32.seeded(derive_plan_seed(seed, variation, tag('RHYT'))), S)
    shape, per_bar = energy(Pcg32.seeded(derive_plan_seed(seed, variation, tag('ENRG'))), bars, macro)
    m = motif(Pcg32.seeded(derive_plan_seed(seed, variation, tag('MOTI'))))
    print('seed', hex(derive_plan_seed(seed, variation, 0)), 'stepsPerBar', S)
    print('skeleton', k, 'swing', repr(swing))
    print('energy shape', shape, [repr(x) for x in per_bar])
    print('motif', m)


if __name__ == '__main__':
    print('derivePlanSeed(1,0,0)', hex(derive_plan_seed(1, 0, 0)))
    print('derivePlanSeed(1,0,HRMN)', hex(derive_plan_seed(1, 0, tag('HRMN'))))
    print('derivePlanSeed(1,-1,0)', hex(derive_plan_seed(1, -1, 0)))
    # The golden plan of the tests: seed, variation, bars, time signature, energy macro.
    plan(0x5EEDC0DE, 2, 8, 7, 8, 0.7)
    if len(sys.argv) > 1:
        plan(*[int(a, 0) for a in sys.argv[1:6]], float(sys.argv[6]))
