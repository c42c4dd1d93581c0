// Melody pitch choice: scores the pool indices within reach of the previous
// note and draws one of the best few. Called once per note, so it keeps its
// candidates on the stack and looks up the bass clashes once per call.

#include "generators/MelodyContext.h"
#include "generators/FastRounding.h"
#include "generators/MelodyHarmony.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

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

// The pitch class of every MIDI note, looked up in the candidate loop.
constexpr std::array<uint8_t, 128> kPitchClassOf = [] {
    std::array<uint8_t, 128> t{};
    for (size_t p = 0; p < t.size(); ++p)
        t[p] = static_cast<uint8_t>(p % 12);
    return t;
}();

int32_t pitchClassOf(int32_t p)
{
    return p >= 0 && p < 128 ? kPitchClassOf[size_t(p)] : pitchClass(p);
}

int32_t sign(int64_t x)
{
    return (x > 0) - (x < 0);
}

// The best few candidates, highest score first, equal scores in the order
// offered: the head of a stable sort by score, without sorting the rest.
class BestFew {
public:
    static constexpr size_t kMax = 4;

    explicit BestFew(size_t keep)
        : keep_(std::clamp<size_t>(keep, 1, kMax))
    {
    }

    void offer(const Candidate& x)
    {
        if (size_ == keep_ && !(best_[keep_ - 1].score < x.score))
            return;
        size_t j = size_ < keep_ ? size_++ : keep_ - 1;
        while (j > 0 && best_[j - 1].score < x.score) {
            best_[j] = best_[j - 1];
            --j;
        }
        best_[j] = x;
    }

    size_t size() const { return size_; }
    const Candidate& operator[](size_t i) const { return best_[i]; }

private:
    std::array<Candidate, kMax> best_{};
    size_t keep_;
    size_t size_ = 0;
};

} // namespace

int32_t MelCtx::pickPitch(PickState& st, double t, double length, int32_t motifTarget, double motifWeight,
                          double contourTarget) const
{
    const auto n = static_cast<int64_t>(pitches.size());
    const bool hasPrev = st.prevIndex >= 0;
    const int64_t prev = hasPrev ? st.prevIndex : (int64_t(windowLow) + windowHigh) / 2;

    const MelChordSpan* span = spanAt(t);
    const uint16_t tones = span != nullptr ? chordTonesMask(span->rootPc, span->chordType, 4) : 0;
    const uint16_t avoid = span != nullptr && follow != HarmonyFollow::Scale ? span->avoid : 0;
    const uint16_t allowed = span != nullptr ? span->allowed : kAllPitchClasses;
    const double bias = chordBias;
    const double o = std::clamp((bias - 0.5) / 0.35, 0.0, 1.0);
    const bool strong = isStrong(t);

    const double u0 = rng->uniform();
    const bool tolerate = u0 < kToleratedShare && strong && 4 * st.strongChordTones >= 3 * (st.strongCount + 1);
    const int32_t limit = runLimit();
    const bool repetitive = style != nullptr && style->repetitive != 0;

    const int64_t reach = std::max(maxLeap, 2);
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

    // The tendency of the previous pitch's scale degree.
    const bool prevInPool = hasPrev && prev < n;
    const int32_t q = prevInPool ? pitches[size_t(prev)] : 0;
    const ScaleResolution* resolution = prevInPool ? resolutionFor(scale, q - keyRoot) : nullptr;
    const std::bitset<128>& clashes = clashSetAt(t);
    const double avoidFactor = strong ? kRuledOut : length >= 1.0 ? 4.0 : 1.0;

    // Only the best few are ever drawn from: at most `keep` (2..4, more with tension).
    const auto count = static_cast<size_t>(hi - lo + 1);
    const long keep = lroundFast(2.0 * clampUnit(tension)) + 2;
    const size_t k = static_cast<size_t>(std::clamp(keep, 2L, 4L));
    BestFew cands(k);

    for (size_t c = 0; c < count; ++c) {
        const auto i = static_cast<int32_t>(lo + int64_t(c));
        const int32_t p = pitches[size_t(i)];
        const int32_t pc = pitchClassOf(p);
        const bool chord = ((tones >> pc) & 1u) != 0;
        const bool avoidTone = !chord && ((avoid >> pc) & 1u) != 0;
        double s = 0.0;

        // Harmony.
        if (strong)
            s += chord ? 3.0 * bias : (tolerate && !avoidTone ? -bias : -kRuledOut * o);
        else
            s += chord ? 0.5 * bias : 0.0;
        if (avoidTone)
            s -= std::max(0.25 * bias, o) * avoidFactor;
        if (((allowed >> pc) & 1u) == 0)
            s -= kRuledOut;

        // Movement from the previous note.
        if (hasPrev) {
            const int64_t move = int64_t(i) - prev;
            const int64_t e = std::llabs(move);
            if (e == 0) {
                s += repetitive ? 0.3 : -1.0 - st.repeatRun;
                if (st.repeatRun + 1 > limit)
                    s -= kRuledOut;
            } else if (e == 1) {
                s += 3.0 * stepWeight;
            } else if (e == 2) {
                s += 3.0 * leapWeight;
            } else if (e == 3) {
                s += 2.4 * leapWeight;
            } else {
                s += 1.8 * leapWeight;
                if (leapProb >= 0.0 && e >= 5)
                    s += 1.5 * leapProb;
            }
            if (resolution != nullptr) {
                const int32_t want = resolution->target - resolution->degree;
                const int32_t semis = p - q;
                if (semis == want)
                    s += 1.5 * resolution->weight;
                else if ((semis == 1 || semis == 2 || semis == -1 || semis == -2) && sign(semis) == -sign(want))
                    s -= resolution->weight;
            }
            if (std::abs(st.lastStep) >= 3 && e >= 1) {
                if (sign(move) != sign(st.lastStep))
                    s += e <= 2 ? 1.5 : 0.0;
                else
                    s -= 1.5;
            }
        }

        // Shape: contour, motif, hook window, peak.
        s -= 0.3 * std::min(std::abs(double(i) - contourTarget), 6.0);
        if (motifTarget >= 0) {
            if (i == motifTarget)
                s += 1.5;
            s -= motifWeight * std::min(std::abs(double(motifTarget) - double(i)), 6.0);
        }
        if (i < windowLow)
            s -= 1.5 * (double(windowLow) - double(i));
        else if (i > windowHigh)
            s -= 1.5 * (double(i) - double(windowHigh));
        if (st.peakIndex >= 0 && i == st.peakIndex)
            s -= st.peakCount >= 2 ? kRuledOut : 0.6;

        // Against the bass.
        if (p >= 0 && p < 128 && clashes.test(size_t(p)))
            s -= strong ? 50.0 : 0.8;

        cands.offer({i, s});
    }

    const double best = cands[0].score;
    size_t m = 1;
    while (m < k && m < cands.size() && cands[m].score >= best - kKeepWithin)
        ++m;
    const double floorScore = cands[m - 1].score;
    double sum = 0.0;
    for (size_t j = 0; j < m; ++j)
        sum += cands[j].score - floorScore + kWeightFloor;
    const double u = rng->uniform() * sum;
    size_t pick = m - 1;
    double running = 0.0;
    for (size_t j = 0; j < m; ++j) {
        running += cands[j].score - floorScore + kWeightFloor;
        if (running > u) {
            pick = j;
            break;
        }
    }
    const int32_t chosen = cands[pick].index;

    if (!hasPrev) {
        st.lastStep = 0;
        st.repeatRun = 1;
    } else {
        st.lastStep = static_cast<int32_t>(int64_t(chosen) - prev);
        st.repeatRun = chosen == st.prevIndex ? st.repeatRun + 1 : 1;
    }
    if (chosen > st.peakIndex) {
        st.peakIndex = chosen;
        st.peakCount = 1;
    } else if (chosen == st.peakIndex) {
        ++st.peakCount;
    }
    if (strong) {
        ++st.strongCount;
        if (((tones >> pitchClass(pitches[size_t(chosen)])) & 1u) != 0)
            ++st.strongChordTones;
    }
    st.prevIndex = chosen;
    return chosen;
}

} // namespace qv::gen::detail
