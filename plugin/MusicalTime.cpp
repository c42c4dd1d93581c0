/*
 * Implements the shared time and value helpers as pure functions with no shared state. The clamp
 * helpers map NaN to a fixed result and bound every other input. applySwing and removeSwing both
 * use swingPair to split a position into a pair of steps, and each undoes the other.
 * makeNoteRepeats builds on shapeCurve and clampVelocity.
 */
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

int32_t beatsToTicks(double beats)
{
    const double x = beats * kTicksPerBeat;
    // NaN fails this test and falls through to the NaN check below. Stepping 0.5 away from zero
    // before truncating rounds halves away from zero: 1.5 ticks give 2 and -1.5 give -2. The int64
    // value is clamped before narrowing, so large positions saturate.
    if (std::abs(x) < 0x1p52) // the truncation below the units is exact there, without the library call
        return static_cast<int32_t>(std::clamp(
            static_cast<double>(static_cast<int64_t>(x >= 0.0 ? x + 0.5 : x - 0.5)), double(INT32_MIN), double(INT32_MAX)));
    // Huge magnitudes and infinities take this path; infinity clamps to the int32 limit.
    const double r = x >= 0.0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
    if (!(r == r))
        return 0;
    return static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
}

double noteValueBeats(int32_t denominator, gen::RateModifier modifier)
{
    // The base is 4/denominator quarter notes: denominator 8 with Triplet gives 0.5 × 2/3 = 1/3
    // beat.
    const double base = 4.0 / denominator;
    switch (modifier) {
    case gen::RateModifier::Dotted: return base * 1.5;
    case gen::RateModifier::Triplet: return base * (2.0 / 3.0);
    case gen::RateModifier::Quintuplet: return base * (4.0 / 5.0);
    case gen::RateModifier::Septuplet: return base * (4.0 / 7.0);
    case gen::RateModifier::DoubleDotted: return base * 1.75;
    default: return base;
    }
}

double beatsPerBar(TimeSignature ts)
{
    // A 6/8 bar gives 6 × 4 / 8 = 3 beats.
    return ts.numerator * 4.0 / ts.denominator;
}

int32_t snapLoopBars(int32_t bars)
{
    static constexpr std::array<int32_t, 5> kSizes{1, 2, 4, 8, 16};
    int32_t best = 1;
    int64_t bestDist = INT64_MAX;
    for (int32_t s : kSizes) {
        // int64 keeps the difference exact for any int32 input. A bar count of 3 ties between 2
        // and 4 and gives 2; 12 gives 8.
        const int64_t d = std::llabs(int64_t(bars) - s);
        if (d < bestDist) { // strict: on a tie the smaller (earlier) size stays
            best = s;
            bestDist = d;
        }
    }
    return best;
}

double clamp01(double x)
{
    if (x != x)
        return x;
    return std::clamp(x, 0.0, 1.0);
}

double clampUnit(double x)
{
    if (x != x)
        return 0.5;
    return std::clamp(x, 0.0, 1.0);
}

double clampTempo(double bpm)
{
    if (!std::isfinite(bpm))
        return 120.0;
    return std::clamp(bpm, 20.0, 300.0);
}

int32_t clampVelocity(double x)
{
    if (x != x)
        return 1;
    if (x >= 127.0)
        return 127;
    if (x <= 1.0)
        return 1;
    // lround rounds halves away from zero, so 63.5 becomes 64.
    return static_cast<int32_t>(std::lround(x));
}

double wrapPeriod(double x, double period)
{
    // fmod keeps the sign of x: with x = -1 and period 4 it gives -1, which is then folded to 3.
    double r = std::fmod(x, period);
    if (r < 0.0)
        r += period;
    if (r >= period) // a tiny negative remainder rounds up to the period
        r = 0.0;
    return r;
}

double gridWeight(double beat)
{
    static constexpr std::array<double, 16> kWeights{1.0,  0.15, 0.35, 0.15, 0.6,  0.15, 0.35, 0.15,
                                                     0.8,  0.15, 0.35, 0.15, 0.6,  0.15, 0.35, 0.15};
    // q counts sixteenths; a position more than 0.001 sixteenth off the grid gets 0.1. Beat 2
    // gives q = 8 and weight 0.8; beat -0.25 gives q = -1, which folds to 15 and weight 0.15.
    const double q = 4.0 * beat;
    if (!std::isfinite(q))
        return 0.1;
    const double k = std::round(q);
    if (std::fabs(q - k) > 0.001)
        return 0.1;
    double m = std::fmod(k, 16.0);
    if (m < 0.0)
        m += 16.0;
    return kWeights[static_cast<size_t>(m) & 15u];
}

namespace {

// One pair of swing steps around a position: where the pair starts, how far
// into it the position lies, and the swing as a fraction 0.5..0.75 (a NaN
// percentage reads as no swing).
struct SwingPair {
    double p;
    double pair;
    double base;
    double r;
};

// False when swing leaves the position where it is.
bool swingPair(double beat, double step, double swingPct, SwingPair& out)
{
    if (!(step > 0.0))
        return false;
    // Percentages below 50 clamp to 50, which means no swing.
    const double p = swingPct != swingPct ? 0.5 : std::clamp(swingPct, 50.0, 75.0) / 100.0;
    if (p == 0.5)
        return false;
    out.p = p;
    out.pair = step + step;
    // floor keeps base at or below beat, so r lies in [0, pair) for negative beats too.
    out.base = std::floor(beat / out.pair) * out.pair;
    out.r = beat - out.base;
    return true;
}

} // namespace

double applySwing(double beat, double step, double swingPct)
{
    SwingPair s;
    if (!swingPair(beat, step, swingPct, s))
        return beat;
    // The first step of a pair stretches [0, step) onto [0, 2p·step), and the second step is
    // squeezed into the rest. With step 0.25 and swing 60%, beat 0.25 moves to 0.5 × 0.6 = 0.3,
    // and the pair still ends at 0.5.
    if (s.r < step)
        return (s.p + s.p) * s.r + s.base;
    return (1.0 - s.p) * 2.0 * (s.r - step) + (s.pair * s.p + s.base);
}

double removeSwing(double beat, double step, double swingPct)
{
    SwingPair s;
    if (!swingPair(beat, step, swingPct, s))
        return beat;
    // This is the inverse of applySwing. With step 0.25 and swing 60%, r = 0.3 is not below 0.5 ×
    // 0.6, so the second branch maps it back to 0.25.
    if (s.pair * s.p > s.r)
        return s.r / (2.0 * s.p) + s.base;
    return (s.r - s.pair * s.p) / ((1.0 - s.p) * 2.0) + (s.base + step);
}

double shapeCurve(double x, uint8_t curve)
{
    x = x != x ? 0.0 : std::clamp(x, 0.0, 1.0);
    switch (curve) {
    case kCurveEaseIn: return x * x;
    case kCurveEaseOut: return 1.0 - (1.0 - x) * (1.0 - x);
    // This is smoothstep. At x = 0.5, ease-in gives 0.25, ease-out gives 0.75 and smooth gives
    // 0.5; any unknown code is linear.
    case kCurveSmooth: return (3.0 - 2.0 * x) * x * x;
    default: return x;
    }
}

std::vector<NoteRepeat> makeNoteRepeats(double start, double span, int32_t baseVelocity,
                                        const RepeatSpec& spec)
{
    const int32_t n = std::clamp(spec.count, 1, 8);
    std::vector<NoteRepeat> out;
    out.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // f runs from 0 on the first repeat to 1 on the last; a single repeat uses 0.
        const double f = n >= 2 ? std::clamp(double(i) / double(n - 1), 0.0, 1.0) : 0.0;
        const double c = shapeCurve(f, spec.curve);
        NoteRepeat r;
        // With start 0, span 1, count 4 and gate 80, the repeats start at 0, 0.25, 0.5 and 0.75
        // and each is 0.2 long. A length never drops below one tick.
        r.start = span / n * i + start;
        r.length = std::max(span / n * spec.gatePct / 100.0, kMinNoteBeats);
        // The shaped velocityDelta is added to the base velocity, and the sum is clamped to
        // 1..127.
        r.velocity = clampVelocity(spec.velocityDelta * c + baseVelocity);
        r.value = c * spec.valueScale;
        out.push_back(r);
    }
    return out;
}

namespace gen {

double snapLengthBars(double x)
{
    if (x != x)
        return 1.0;
    // 1.1 rounds to 4 quarters, giving 1.0; 0.1 rounds to 0 and is raised to 0.25.
    return std::clamp(std::round(x * 4.0) / 4.0, 0.25, 4.0);
}

} // namespace gen
} // namespace qv
