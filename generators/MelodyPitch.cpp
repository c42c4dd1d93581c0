// Melody pitch choice: scores the pool indices within reach of the previous
// note and draws one of the best few. Called once per note, so it keeps its
// candidates on the stack, looks up the bass clashes once per call and reads
// the terms that repeat from call to call from tables kept in the context.

#include "generators/MelodyContext.h"
#include "generators/FastRounding.h"
#include "generators/MelodyHarmony.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::gen::detail {

namespace {

struct Candidate {
    int32_t index;
    double score;
};

constexpr double kRuledOut = 100.0;     // a penalty that practically rules a pitch out
constexpr double kToleratedShare = 0.12; // chance of letting a strong beat off its chord tone
constexpr double kKeepWithin = 3.5;     // kept candidates score at most this below the best
constexpr double kWeightFloor = 0.25;   // the weight of the last kept candidate

int32_t sign(int64_t x)
{
    return (x > 0) - (x < 0);
}

// The motif term of a candidate x pool steps from the motif's pitch, as a
// value the score subtracts: weight * min(|x|, 6), and on the motif's pitch
// the bonus of 1.5 (s - -1.5 is s + 1.5; what follows it there, s - weight * 0,
// leaves a finite s as it is, and a weight that is not finite makes it not a number).
double pitchMotifTerm(double weight, int64_t x)
{
    if (x == 0) {
        const double none = weight * 0.0;
        return std::isfinite(none) ? -1.5 : none;
    }
    return weight * double(std::min<int64_t>(std::llabs(x), 6));
}

// What one call's candidate loop reads: the pool indices lo..hi and the
// terms of this note. The movement tables start at the distance lo - prev.
struct PitchScan {
    int64_t lo = 0;
    int64_t hi = -1;
    const int32_t* pool = nullptr;
    const double* harmony = nullptr; // by pool index
    const double* window = nullptr;
    const double* move = nullptr;
    const double* extra = nullptr;
    const double* resolve = nullptr;
    const double* turn = nullptr;
    double contourTarget = 0.0;
    const double* motif = nullptr; // from lo on: what the motif takes off
    int32_t peak = -1;
    std::array<double, 2> peakTerms{-0.0, -0.0}; // off the peak, on it
    const std::bitset<128>* clashes = nullptr;
    // With the pool within 64 semitones: the clashes from the pool's lowest
    // pitch up, and each pool index's distance from that pitch.
    uint64_t clashWindow = 0;
    const uint8_t* clashOffsets = nullptr;
    std::array<double, 2> clashTerms{0.0, 0.0}; // no clash, a clash
};

// std::min(x, 6.0), without a branch where the compiler would make one.
inline double pitchAtMost6(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(6.0), _mm_set_sd(x))); // (6 < x) ? 6 : x
#else
    return std::min(x, 6.0);
#endif
}

// The score of candidate i64 (at is double(i64)). A term that is off is read
// from a row that leaves the score as it is (s + -0.0 and s - 0.0 are s); the
// bass clash adds 0.0 when there is none, so that no score is -0.0 (the
// choice treats -0.0 and 0.0 alike: it compares scores and subtracts them).
template <bool WithWindow>
[[gnu::always_inline]] inline double pitchScore(const PitchScan& in, int64_t i64, double at)
{
    const auto c = static_cast<size_t>(i64 - in.lo);
    double s = in.harmony[i64];

    // Movement from the previous note.
    s += in.move[c];
    s += in.extra[c];
    s += in.resolve[c];
    s += in.turn[c];

    // Shape: contour, motif, hook window, peak.
    s -= 0.3 * pitchAtMost6(std::abs(at - in.contourTarget));
    s -= in.motif[c];
    s += in.window[i64];
    s += in.peakTerms[static_cast<int32_t>(i64) == in.peak];

    // Against the bass.
    size_t clash = 0;
    if constexpr (WithWindow) {
        clash = (in.clashWindow >> in.clashOffsets[i64]) & 1u;
    } else {
        const auto p = static_cast<uint32_t>(in.pool[i64]);
        clash = p < 128u ? size_t{(*in.clashes)[p & 127u]} : 0;
    }
    s += in.clashTerms[clash];
    return s;
}

// Scores as integers in the same order (for all but NaN): the sign bit
// stays, and a negative score's other bits are flipped. The map is its own
// inverse.
int64_t pitchOrderKey(int64_t bits)
{
    return bits ^ ((bits >> 63) & std::numeric_limits<int64_t>::max());
}

// Keeps (key, i) among the best `Slots` (2..4) k0 >= k1 >= k2 >= k3 with
// their indices, after the ones it does not beat. Each slot takes the one
// above it when the key beats that one, else the key when it beats the
// slot: by conditional moves, as the outcome follows no pattern a branch
// could learn. The slots from the bottom up, so each reads the one above as it was.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::always_inline]] inline void pitchKeepSlot(int64_t key, int32_t i, int64_t above, int32_t iAbove, int64_t& k,
                                                 int32_t& ik)
{
    int64_t t;
    int32_t ti;
    asm("mov %[key], %[t]\n\t"
        "mov %[i], %[ti]\n\t"
        "cmp %[above], %[key]\n\t"
        "cmovg %[above], %[t]\n\t"
        "cmovg %[iAbove], %[ti]\n\t"
        "cmp %[k], %[key]\n\t"
        "cmovg %[t], %[k]\n\t"
        "cmovg %[ti], %[ik]"
        : [k] "+r"(k), [ik] "+r"(ik), [t] "=&r"(t), [ti] "=&r"(ti)
        : [key] "r"(key), [i] "r"(i), [above] "r"(above), [iAbove] "r"(iAbove)
        : "cc");
}

[[gnu::always_inline]] inline void pitchKeepTop(int64_t key, int32_t i, int64_t& k0, int32_t& i0)
{
    asm("cmp %[k0], %[key]\n\t"
        "cmovg %[key], %[k0]\n\t"
        "cmovg %[i], %[i0]"
        : [k0] "+r"(k0), [i0] "+r"(i0)
        : [key] "r"(key), [i] "r"(i)
        : "cc");
}
#else
inline void pitchKeepSlot(int64_t key, int32_t i, int64_t above, int32_t iAbove, int64_t& k, int32_t& ik)
{
    const bool beatsAbove = key > above;
    const bool beats = key > k;
    k = beatsAbove ? above : beats ? key : k;
    ik = beatsAbove ? iAbove : beats ? i : ik;
}

inline void pitchKeepTop(int64_t key, int32_t i, int64_t& k0, int32_t& i0)
{
    const bool beats = key > k0;
    k0 = beats ? key : k0;
    i0 = beats ? i : i0;
}
#endif

template <size_t Slots>
[[gnu::always_inline]] inline void pitchKeepBest(int64_t key, int32_t i, int64_t& k0, int64_t& k1, int64_t& k2,
                                                 int64_t& k3, int32_t& i0, int32_t& i1, int32_t& i2, int32_t& i3)
{
    if constexpr (Slots >= 4)
        pitchKeepSlot(key, i, k2, i2, k3, i3);
    if constexpr (Slots >= 3)
        pitchKeepSlot(key, i, k1, i1, k2, i2);
    pitchKeepSlot(key, i, k0, i0, k1, i1);
    pitchKeepTop(key, i, k0, i0);
}

// The best `Slots` candidates, highest score first, equal scores in the
// order offered; a slot no candidate filled has the lowest key and index -1.
// Kept without branches: each candidate is compared with all four and the
// slots move down by selects. `check` sums the scores, so that it is NaN
// whenever a score is (the keys do not order NaN).
struct PitchBestFour {
    std::array<int64_t, 4> key;
    std::array<int32_t, 4> index;
    double check;
};

template <bool WithWindow, size_t Slots>
[[gnu::always_inline]] inline PitchBestFour pitchBestFour(const PitchScan& in)
{
    constexpr int64_t none = std::numeric_limits<int64_t>::min();
    int64_t k0 = none, k1 = none, k2 = none, k3 = none;
    int32_t i0 = -1, i1 = -1, i2 = -1, i3 = -1;
    double check = 0.0;
    double at = double(in.lo);
    for (int64_t i64 = in.lo; i64 <= in.hi; ++i64, at += 1.0) {
        const double s = pitchScore<WithWindow>(in, i64, at);
        check += s;
        const int64_t key = pitchOrderKey(std::bit_cast<int64_t>(s));
        pitchKeepBest<Slots>(key, static_cast<int32_t>(i64), k0, k1, k2, k3, i0, i1, i2, i3);
    }
    return {{k0, k1, k2, k3}, {i0, i1, i2, i3}, check};
}

// Scores the candidates and keeps the best `keep` (1..4) in kept[1..keep],
// highest score first, equal scores in the order offered; kept[0] holds a
// score no candidate beats. Returns how many it kept. Compares as doubles,
// so it also orders scores that are NaN (as the slow path of the choice).
template <bool WithWindow>
size_t pitchScanOrdered(const PitchScan& in, Candidate* kept, size_t keep)
{
    const int64_t lo = in.lo;
    const int64_t hi = in.hi;
    const auto keepAt = [kept](size_t j, int32_t i, double s) {
        while (kept[j - 1].score < s) {
            kept[j] = kept[j - 1];
            --j;
        }
        kept[j] = {i, s};
    };

    // The first `keep` candidates are all kept; after them, one is kept
    // only when it beats the worst kept.
    const int64_t filled = std::min(hi, lo + static_cast<int64_t>(keep) - 1);
    size_t size = 0;
    double at = double(lo);
    for (int64_t i64 = lo; i64 <= filled; ++i64, at += 1.0)
        keepAt(++size, static_cast<int32_t>(i64), pitchScore<WithWindow>(in, i64, at));
    Candidate* last = kept + keep;
    double worst = kept[size].score; // the last kept's (kept[keep] when any are left)
    for (int64_t i64 = filled + 1; i64 <= hi; ++i64, at += 1.0) {
        const double s = pitchScore<WithWindow>(in, i64, at);
        if (!(worst < s))
            continue;
        keepAt(keep, static_cast<int32_t>(i64), s);
        worst = last->score;
    }
    return size;
}

// The choice when a score is NaN: the best `keep` kept in order, then drawn
// from with loops that stop where the scores say.
template <bool WithWindow>
[[gnu::cold, gnu::noinline]] int32_t pitchChooseOrdered(const PitchScan& in, size_t keep, Rng& rng)
{
    std::array<Candidate, 5> kept;
    kept[0] = {-1, std::numeric_limits<double>::infinity()};
    const size_t size = pitchScanOrdered<WithWindow>(in, kept.data(), std::clamp<size_t>(keep, 1, 4));
    const Candidate* cands = kept.data() + 1;

    const double bar = cands[0].score - kKeepWithin;
    const size_t limit = std::min(keep, size);
    size_t m = 1;
    while (m < limit && cands[m].score >= bar)
        ++m;
    const double floorScore = cands[m - 1].score;
    std::array<double, 4> weights;
    double sum = 0.0;
    for (size_t j = 0; j < m; ++j) {
        weights[j] = cands[j].score - floorScore + kWeightFloor;
        sum += weights[j];
    }
    const double u = rng.uniform() * sum;
    size_t pick = m - 1;
    double running = 0.0;
    for (size_t j = 0; j < m; ++j) {
        running += weights[j];
        if (running > u) {
            pick = j;
            break;
        }
    }
    return cands[pick].index;
}

// Draws one of the best `keep` (2..4) candidates lo..hi: of those within
// kKeepWithin of the best, by weight. Without branches on the scores: the
// kept scores fall in order, so the ones within reach of the best and the
// ones the draw passes are counted.
template <bool WithWindow, size_t Slots>
int32_t pitchChoose(const PitchScan& in, size_t keep, Rng& rng)
{
    const PitchBestFour best = pitchBestFour<WithWindow, Slots>(in);
    if (best.check != best.check) [[unlikely]]
        return pitchChooseOrdered<WithWindow>(in, keep, rng);

    std::array<double, 4> score;
    for (size_t j = 0; j < 4; ++j)
        score[j] = std::bit_cast<double>(pitchOrderKey(best.key[j]));
    const size_t limit = std::min(keep, static_cast<size_t>(in.hi - in.lo + 1));
    const double bar = score[0] - kKeepWithin;
    size_t m = 1;
    for (size_t j = 1; j < 4; ++j)
        m += size_t{j < limit} & size_t{score[j] >= bar};
    const double floorScore = score[m - 1];
    // The weights' sums in the order of the candidates; 0.0 for the ones
    // not drawn from leaves them as they are (they are positive).
    std::array<double, 4> running;
    double sum = 0.0 + (score[0] - floorScore + kWeightFloor);
    running[0] = sum;
    for (size_t j = 1; j < 4; ++j) {
        const double w = score[j] - floorScore + kWeightFloor;
        sum += std::bit_cast<double>(std::bit_cast<uint64_t>(w) & (uint64_t{0} - uint64_t{j < m})); // w or 0.0
        running[j] = sum;
    }
    const double u = rng.uniform() * sum;
    size_t passed = 0;
    for (size_t j = 0; j < 4; ++j)
        passed += size_t{j < m} & size_t{!(running[j] > u)};
    return best.index[std::min(passed, m - 1)];
}

// The choice reading the clashes by pitch (a pool wider than the clash
// window, or outside 0..127): out of line, to keep the usual path short.
[[gnu::noinline]] int32_t pitchChooseByPitch(const PitchScan& in, size_t keep, Rng& rng)
{
    return pitchChoose<false, 4>(in, keep, rng);
}

} // namespace

// What pitch choice reads many times over a run and over the takes of a
// search, kept per thread for the pool, window, leap settings and key they
// were made for: per pool index its pitch class, hook window term, distance
// from the lowest pitch and the tendency of its scale degree with the terms
// it gives the candidates after it; per distance from the previous index the
// movement terms; the harmony terms of the pitch classes (and of the pool's
// pitches) for the chords and kinds of beat met so far; and the motif terms
// by weight. Each term is added to a score as the scorer adds it: "s - x" as
// "s + (-x)", and -0.0 for no term (s + -0.0 is s).
struct MelCtx::PickTables {
    std::vector<int32_t> pitches; // what they were made for
    const int32_t* pitchesAt = nullptr; // where the context last using them holds its pool
    int32_t windowLow = 0;
    int32_t windowHigh = 0;
    int64_t reach = -1;
    double stepWeight = 0.0;
    double leapWeight = 0.0;
    double leapProb = 0.0;
    theory::ScaleId scale = theory::kScaleIonian;
    int32_t keyRoot = 0;

    std::vector<uint8_t> pitchClasses;
    // Whether every pitch lies in clashLow..clashLow + 63 (and 0..127), and
    // each pitch's distance from clashLow.
    bool clashFits = false;
    int32_t clashLow = 0;
    std::vector<uint8_t> clashOffsets;
    std::vector<double> window;
    std::vector<const ScaleResolution*> resolution;
    // The tendency terms of the candidates after each pool index: row k,
    // entry d, for the index k + d - reach.
    std::vector<double> resolve;
    int64_t resolveReach = -1;
    // Indexed by move + reach: the step or leap term (the repeat's is set per
    // call); what follows it, the repeat cut (set per call) or the long-leap
    // lift, never both; and the turn after a leap up, after a leap down, or
    // after none.
    std::vector<double> move, extra, turnAfterUp, turnAfterDown, turnNone;

    // Harmony terms by chord, kind of beat (strong, strong and tolerated,
    // weak and long, weak and short), follow mode and bias; a slot is made
    // again when another key lands on it.
    struct Harmony {
        uint64_t key = 0;  // root; chord type, kind of beat and follow mode
        uint32_t sets = 0; // avoid and allowed sets
        bool valid = false;
        double bias = 0.0;
        uint16_t tones = 0;
        std::array<double, 12> terms{};
        std::vector<double> byIndex; // the terms of the pool's pitches
    };
    std::array<Harmony, 64> harmony{};
    static_assert(std::tuple_size_v<decltype(harmony)> == 64);

    // Motif terms by weight, for the candidates x = -(n - 1)..n - 1 pool
    // steps from the motif's pitch, at terms[x + n - 1]; and room for the
    // terms of one call when the motif's pitch is outside the pool.
    struct MotifRow {
        bool valid = false;
        uint64_t weightBits = 0;
        std::vector<double> terms;
    };
    std::array<MotifRow, 4> motifRows{};
    size_t motifNext = 0;
    std::vector<double> motifScratch;
    // Rows that leave a score as it is, added (-0.0) and taken off (0.0).
    std::vector<double> noTerms, noMotif;

    // The motif terms of the candidates lo..hi.
    const double* motifFor(double weight, int64_t target, int64_t lo, int64_t hi)
    {
        const auto n = static_cast<int64_t>(pitches.size());
        const auto bits = std::bit_cast<uint64_t>(weight);
        if (target < n) [[likely]] {
            const auto at = static_cast<size_t>(lo - target + n - 1);
            for (const MotifRow& row : motifRows)
                if (row.valid && row.weightBits == bits)
                    return row.terms.data() + at;
        }
        return makeMotifRow(weight, target, lo, hi);
    }

    // The motif terms of the candidates lo..hi when no row holds them:
    // a new row, or the terms of this call when the motif's pitch is
    // outside the pool. Out of line, as most calls find a row.
    [[gnu::noinline]] const double* makeMotifRow(double weight, int64_t target, int64_t lo, int64_t hi)
    {
        const auto n = static_cast<int64_t>(pitches.size());
        if (target >= n) {
            motifScratch.resize(static_cast<size_t>(hi - lo + 1));
            for (int64_t i = lo; i <= hi; ++i)
                motifScratch[size_t(i - lo)] = pitchMotifTerm(weight, i - target);
            return motifScratch.data();
        }
        const auto bits = std::bit_cast<uint64_t>(weight);
        const auto at = static_cast<size_t>(lo - target + n - 1);
        MotifRow& row = motifRows[motifNext];
        motifNext = (motifNext + 1) % motifRows.size();
        row.valid = true;
        row.weightBits = bits;
        row.terms.resize(static_cast<size_t>(2 * n - 1));
        for (int64_t x = -(n - 1); x <= n - 1; ++x)
            row.terms[size_t(x + n - 1)] = pitchMotifTerm(weight, x);
        return row.terms.data() + at;
    }

    bool sameSettings(const MelCtx& c, int64_t r) const
    {
        return windowLow == c.windowLow && windowHigh == c.windowHigh && reach == r && stepWeight == c.stepWeight
               && leapWeight == c.leapWeight && leapProb == c.leapProb && scale == c.scale && keyRoot == c.keyRoot;
    }

    // Makes the tables again for the context's settings, each part only
    // when what it reads changed: the pitch classes and degree tendencies
    // (pool, key and scale), the window terms (pool size and window) and the
    // movement terms (reach and leap settings).
    void build(const MelCtx& c, int64_t r)
    {
        const bool samePitches = pitches == c.pitches && scale == c.scale && keyRoot == c.keyRoot
                                 && pitchClasses.size() == c.pitches.size();
        const bool sameWindow = samePitches && windowLow == c.windowLow && windowHigh == c.windowHigh
                                && window.size() == c.pitches.size();
        const bool sameMoves = reach == r && stepWeight == c.stepWeight && leapWeight == c.leapWeight
                               && leapProb == c.leapProb && move.size() == static_cast<size_t>(2 * r + 1);
        if (!samePitches)
            pitches = c.pitches;
        windowLow = c.windowLow;
        windowHigh = c.windowHigh;
        reach = r;
        stepWeight = c.stepWeight;
        leapWeight = c.leapWeight;
        leapProb = c.leapProb;
        scale = c.scale;
        keyRoot = c.keyRoot;
        const size_t n = pitches.size();
        if (!samePitches)
            for (MotifRow& row : motifRows)
                row.valid = false;
        if (!samePitches) {
            for (Harmony& h : harmony)
                h.valid = false;
            pitchClasses.resize(n);
            resolution.resize(n);
            for (size_t k = 0; k < n; ++k) {
                pitchClasses[k] = static_cast<uint8_t>(pitchClass(pitches[k]));
                resolution[k] = resolutionFor(scale, pitches[k] - keyRoot);
            }
            const auto [low, high] = std::minmax_element(pitches.begin(), pitches.end());
            clashFits = n > 0 && *low >= 0 && *high < 128 && *high - *low < 64;
            clashLow = n > 0 ? *low : 0;
            clashOffsets.resize(n);
            for (size_t k = 0; k < n; ++k)
                clashOffsets[k] = static_cast<uint8_t>(clashFits ? pitches[k] - clashLow : 0);
        }
        if (!sameWindow) {
            window.resize(n);
            for (size_t k = 0; k < n; ++k) {
                const auto i = static_cast<int32_t>(k);
                window[k] = i < windowLow    ? -(1.5 * (double(windowLow) - double(i)))
                            : i > windowHigh ? -(1.5 * (double(i) - double(windowHigh)))
                                             : -0.0;
            }
        }
        const auto width = static_cast<size_t>(2 * r + 1);
        if (noTerms.size() < std::max(width, n)) {
            noTerms.assign(std::max(width, n), -0.0);
            noMotif.assign(std::max(width, n), 0.0);
        }
        if (!samePitches || resolveReach != r) {
            resolveReach = r;
            resolve.assign(n * width, -0.0);
            for (size_t k = 0; k < n; ++k) {
                const ScaleResolution* res = resolution[k];
                if (res == nullptr)
                    continue;
                const int32_t want = res->target - res->degree;
                const int32_t against = -sign(want); // the direction of a step against the tendency
                for (int64_t m = -r; m <= r; ++m) {
                    const int64_t i = static_cast<int64_t>(k) + m;
                    if (i < 0 || i >= static_cast<int64_t>(n))
                        continue;
                    const int32_t semis = pitches[size_t(i)] - pitches[k];
                    const bool near = semis != 0 && semis >= -2 && semis <= 2;
                    resolve[k * width + size_t(m + r)] = semis == want                             ? 1.5 * res->weight
                                                         : near && sign(semis) == against ? -res->weight
                                                                                          : -0.0;
                }
            }
        }
        if (sameMoves)
            return;
        for (std::vector<double>* v : {&move, &extra, &turnAfterUp, &turnAfterDown, &turnNone})
            v->assign(width, -0.0);
        for (int64_t m = -r; m <= r; ++m) {
            const auto d = static_cast<size_t>(m + r);
            const int64_t e = std::llabs(m);
            if (e == 0)
                continue; // the repeat's terms depend on the run so far
            move[d] = e == 1 ? 3.0 * stepWeight : e == 2 ? 3.0 * leapWeight : e == 3 ? 2.4 * leapWeight
                                                                         : 1.8 * leapWeight;
            if (leapProb >= 0.0 && e >= 5)
                extra[d] = 1.5 * leapProb;
            // After a leap: a step or small leap back is welcome, going on is not.
            const double back = e <= 2 ? 1.5 : 0.0;
            turnAfterUp[d] = m < 0 ? back : -1.5;
            turnAfterDown[d] = m > 0 ? back : -1.5;
        }
    }

    // The harmony terms for the span (none: no chord) on this kind of beat.
    const Harmony& harmonyFor(const MelChordSpan* span, HarmonyFollow follow, double bias, bool strong,
                              bool tolerate, double avoidFactor)
    {
        const int32_t rootPc = span != nullptr ? span->rootPc : -1;
        const uint8_t chordType = span != nullptr ? span->chordType : 0;
        const uint16_t avoid = span != nullptr && follow != HarmonyFollow::Scale ? span->avoid : 0;
        const uint16_t allowed = span != nullptr ? span->allowed : kAllPitchClasses;
        const int weakKind = 3 - int{avoidFactor >= 4.0};
        const auto kind = static_cast<uint8_t>(weakKind + (int{tolerate} - weakKind) * int{strong});
        // The slot's key in two words, and a slot from them (harmony.size() is 2^6).
        const uint64_t key = uint64_t{static_cast<uint32_t>(rootPc)} | uint64_t{chordType} << 32
                             | uint64_t{kind} << 40 | uint64_t{static_cast<uint8_t>(follow)} << 48;
        const uint32_t sets = uint32_t{avoid} | uint32_t{allowed} << 16;
        const size_t slot = static_cast<size_t>(((key ^ uint64_t{sets} << 7) * 0x9E3779B97F4A7C15ull) >> 58);
        Harmony& h = harmony[slot];
        if (h.key == key && h.sets == sets && h.valid && h.bias == bias) [[likely]]
            return h;
        return makeHarmony(h, key, sets, span, bias, strong, tolerate, avoidFactor);
    }

    // Fills the slot h for the key and sets: out of line, as most calls find their slot made.
    [[gnu::noinline]] const Harmony& makeHarmony(Harmony& h, uint64_t key, uint32_t sets, const MelChordSpan* span,
                                                 double bias, bool strong, bool tolerate, double avoidFactor)
    {
        const auto avoid = static_cast<uint16_t>(sets & 0xFFFFu);
        const auto allowed = static_cast<uint16_t>(sets >> 16);
        h.key = key;
        h.sets = sets;
        h.valid = true;
        h.bias = bias;
        const uint16_t tones = span != nullptr ? chordTonesMask(span->rootPc, span->chordType, 4) : 0;
        const double o = std::clamp((bias - 0.5) / 0.35, 0.0, 1.0);
        h.tones = tones;
        for (int32_t pc = 0; pc < 12; ++pc) {
            const bool chord = ((tones >> pc) & 1u) != 0;
            const bool avoidTone = !chord && ((avoid >> pc) & 1u) != 0;
            double s = 0.0;
            if (strong)
                s += chord ? 3.0 * bias : (tolerate && !avoidTone ? -bias : -kRuledOut * o);
            else
                s += chord ? 0.5 * bias : 0.0;
            if (avoidTone)
                s -= std::max(0.25 * bias, o) * avoidFactor;
            if (((allowed >> pc) & 1u) == 0)
                s -= kRuledOut;
            h.terms[size_t(pc)] = s;
        }
        h.byIndex.resize(pitchClasses.size());
        for (size_t k = 0; k < pitchClasses.size(); ++k)
            h.byIndex[k] = h.terms[pitchClasses[k]];
        return h;
    }
};

MelCtx::PickTables& MelCtx::pickTablesFor(int64_t reach) const
{
    // This thread's tables: as the context left them, unless another
    // context has since made them again for other settings.
    thread_local PickTables tables;
    if (pickTables == &tables && tables.pitchesAt == pitches.data() && tables.pitches.size() == pitches.size()
        && tables.sameSettings(*this, reach))
        return tables;
    if (!(tables.sameSettings(*this, reach) && tables.pitches == pitches))
        tables.build(*this, reach);
    tables.pitchesAt = pitches.data();
    pickTables = &tables;
    return tables;
}

int32_t MelCtx::pickPitch(PickState& st, double t, double length, int32_t motifTarget, double motifWeight,
                          double contourTarget) const
{
    return pickPitch(st, t, length, motifTarget, motifWeight, contourTarget, isStrong(t));
}

MelCtx::PickSetup MelCtx::pickSetup() const
{
    PickSetup setup;
    setup.reach = std::max(maxLeap, 2);
    setup.tables = &pickTablesFor(setup.reach);
    const double unitTension = clampUnit(tension);
    setup.keep = static_cast<size_t>(std::clamp(lroundFast(2.0 * unitTension) + 2, 2L, 4L));
    setup.repetitive = style != nullptr && style->repetitive != 0;
    setup.runLimit = runLimit();
    return setup;
}

int32_t MelCtx::pickPitch(PickState& st, double t, double length, int32_t motifTarget, double motifWeight,
                          double contourTarget, bool strong) const
{
    return pickPitch(pickSetup(), st, t, length, motifTarget, motifWeight, contourTarget, strong);
}

int32_t MelCtx::pickPitch(const PickSetup& setup, PickState& st, double t, double length, int32_t motifTarget,
                          double motifWeight, double contourTarget, bool strong) const
{
    const auto n = static_cast<int64_t>(pitches.size());
    const bool hasPrev = st.prevIndex >= 0;
    const int64_t prev = hasPrev ? st.prevIndex : (int64_t(windowLow) + windowHigh) / 2;

    const MelChordSpan* span = spanAt(t);

    const double u0 = rng->uniform();
    const bool tolerate = (u0 < kToleratedShare) & strong & (4 * st.strongChordTones >= 3 * (st.strongCount + 1));

    const int64_t reach = setup.reach;
    const int64_t lo = std::max<int64_t>(0, prev - reach);
    const int64_t hi = std::min(prev + reach, n - 1);
    if (n == 0 || lo > hi) {
        // Nothing in reach (an empty pool, or a previous index far outside
        // it): keep the draw count and settle on the nearest pool index.
        (void)rng->uniform();
        if (n == 0)
            return -1;
        const auto chosen = static_cast<int32_t>(std::clamp<int64_t>(prev, 0, n - 1));
        st.prevIndex = chosen;
        return chosen;
    }

    PickTables& tb = *setup.tables;

    // Harmony, by pitch class.
    static constexpr std::array<double, 4> kAvoidFactors{1.0, 4.0, kRuledOut, kRuledOut}; // by strong, long
    const double avoidFactor = kAvoidFactors[2 * size_t{strong} + size_t{length >= 1.0}];
    const PickTables::Harmony& h = tb.harmonyFor(span, follow, chordBias, strong, tolerate, avoidFactor);
    const uint16_t tones = h.tones;

    // Movement: the repeat's terms for this run; the turn after a leap.
    // (Read from small tables by index, as these follow the line's turns.)
    const std::array<double, 2> repeatMoves{-1.0 - st.repeatRun, 0.3};
    tb.move[size_t(reach)] = repeatMoves[setup.repetitive];
    static constexpr std::array<double, 2> kRepeatCuts{-0.0, -kRuledOut};
    tb.extra[size_t(reach)] = kRepeatCuts[st.repeatRun + 1 > setup.runLimit];
    const std::array<const double*, 3> turnTables{tb.turnAfterUp.data(), tb.turnAfterDown.data(), tb.turnNone.data()};
    const double* turnTable = turnTables[size_t{2} - 2 * size_t{st.lastStep >= 3} - size_t{st.lastStep <= -3}];

    PitchScan in;
    in.lo = lo;
    in.hi = hi;
    in.pool = pitches.data();
    in.harmony = h.byIndex.data();
    in.window = tb.window.data();
    const auto first = static_cast<size_t>(lo - prev + reach);
    in.move = tb.move.data() + first;
    in.extra = tb.extra.data() + first;
    in.turn = turnTable + first;

    // The tendency of the previous pitch's scale degree.
    const bool prevInPool = hasPrev & (prev < n);
    const auto prevAt = static_cast<size_t>(prevInPool ? prev : 0);
    const bool resolves = prevInPool & (tb.resolution[prevAt] != nullptr);
    const double* resolveRow = tb.resolve.data() + prevAt * static_cast<size_t>(2 * reach + 1) + first;
    const std::array<const double*, 2> resolveRows{tb.noTerms.data(), resolveRow};
    in.resolve = resolveRows[resolves];
    in.contourTarget = contourTarget;
    const bool motif = motifTarget >= 0;
    if (motif)
        in.motif = tb.motifFor(motifWeight, motifTarget, lo, hi);
    in.peak = st.peakIndex; // i == peak only when it is set
    static constexpr std::array<double, 2> kPeakTerms{-0.6, -kRuledOut}; // by a second time on the peak
    in.peakTerms[1] = kPeakTerms[st.peakCount >= 2];
    static constexpr std::array<double, 2> kClashTerms{-0.8, -50.0}; // by strong
    in.clashTerms[1] = kClashTerms[strong];

    // Only the best few are ever drawn from: at most `keep` (2..4, more with tension).
    const size_t keep = setup.keep;
    if (!motif)
        in.motif = tb.noMotif.data();
    if (!hasPrev) [[unlikely]]
        in.move = in.extra = in.turn = tb.noTerms.data();
    int32_t chosen = -1;
    if (tb.clashFits) [[likely]] {
        const uint64_t* w = clashWordsAt(t);
        const int32_t b = tb.clashLow;
        in.clashWindow = b == 0 ? w[0] : b < 64 ? (w[0] >> b) | (w[1] << (64 - b)) : w[1] >> (b - 64);
        in.clashOffsets = tb.clashOffsets.data();
        // Only the `keep` best are kept (keep is the same over a run).
        chosen = keep == 2   ? pitchChoose<true, 2>(in, keep, *rng)
                 : keep == 3 ? pitchChoose<true, 3>(in, keep, *rng)
                             : pitchChoose<true, 4>(in, keep, *rng);
    } else {
        in.clashes = &clashSetAt(t);
        chosen = pitchChooseByPitch(in, keep, *rng);
    }

    // The run's state, by selects (the first note: no step, a run of one).
    st.lastStep = hasPrev ? static_cast<int32_t>(int64_t(chosen) - prev) : 0;
    st.repeatRun = 1 + st.repeatRun * int32_t{hasPrev & (chosen == st.prevIndex)};
    const int32_t higher = int32_t{chosen > st.peakIndex};
    st.peakCount = higher + (1 - higher) * (st.peakCount + int32_t{chosen == st.peakIndex});
    st.peakIndex = std::max(chosen, st.peakIndex);
    st.strongCount += int32_t{strong};
    st.strongChordTones += int32_t{strong} & static_cast<int32_t>((tones >> tb.pitchClasses[size_t(chosen)]) & 1u);
    st.prevIndex = chosen;
    return chosen;
}

} // namespace qv::gen::detail
