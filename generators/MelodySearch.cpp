#include "generators/MelodySearch.h"

#include "generators/Critic.h"
#include "generators/FastRounding.h"
#include "generators/MelodyGenerator.h"
#include "plugin/LayerId.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace qv::gen {

namespace {

constexpr size_t kMaxTakes = static_cast<size_t>(MelodySearchRanges::candidates.hi);

// Critic thresholds of the scorer; the rest share and the range come from the take.
constexpr int32_t kDominantLimit = 3;
constexpr double kChordToneMin = 0.7;
constexpr double kLeapResolvedMin = 0.85;
constexpr int32_t kMaxRepeat = 3;
constexpr double kFailedCheckPenalty = 0.15;

// Bars are found with this nudge, as the finishing passes find them.
constexpr double kBarNudge = 1e-6;
constexpr int32_t kLargeLeap = 9;  // semitones
constexpr int32_t kEasyRange = 14; // semitones
constexpr double kRangeFalloff = 10.0;

constexpr double kIndependentShare = 0.35; // onsets shared with a layer before it costs
constexpr double kArpWeight = 1.0;
constexpr double kBassWeight = 0.7;
constexpr double kArpRegisterWeight = 1.0;
constexpr double kChordsRegisterWeight = 0.6;

// The lists the scorer builds, kept per thread so a warm scorer allocates nothing.
struct BarSteps {
    size_t first; // index of the bar's first step
    size_t count;
    uint64_t key; // a hash of the steps: bars with other keys differ
};

struct MelodySearchScratch {
    engine::CriticOptions critic;
    std::vector<int64_t> steps;
    std::vector<BarSteps> bars;
    std::vector<int64_t> onsets;
};

MelodySearchScratch& melodySearchScratch()
{
    thread_local MelodySearchScratch s;
    return s;
}

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double barBeatsOf(const SongSettings& s)
{
    return s.denominator != 0 ? s.numerator * 4.0 / s.denominator : 0.0;
}

// x mod period for period > 0, else x.
double foldInto(double x, double period)
{
    if (!(period > 0.0) || (x >= 0.0 && x < period)) // fmod would return x unchanged
        return x;
    return fmodFast(x, period);
}

int64_t stepOf(double beats)
{
    return llroundFast(beats * 4.0);
}

void onsetStepsInto(const ClipData& clip, double fallbackLength, std::vector<int64_t>& out)
{
    out.clear();
    const double period = clip.length > 0.0 ? clip.length : fallbackLength;
    for (const NoteEvent& n : clip.notes)
        out.push_back(stepOf(foldInto(n.start, period)));
    // Notes in start order that stay within one period give their steps in order already.
    if (!std::is_sorted(out.begin(), out.end()))
        std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

double rangeAndLeaps(const std::vector<NoteEvent>& notes)
{
    const size_t n = notes.size();
    if (n < 2)
        return 1.0;
    int32_t lo = notes[0].pitch;
    int32_t hi = lo;
    int32_t leaps = 0;
    for (size_t i = 1; i < n; ++i) {
        lo = std::min(lo, notes[i].pitch);
        hi = std::max(hi, notes[i].pitch);
        leaps += std::abs(notes[i].pitch - notes[i - 1].pitch) > kLargeLeap ? 1 : 0;
    }
    const int32_t span = hi - lo;
    const double rangePart = span <= kEasyRange ? 1.0 : clamp01(1.0 - (span - kEasyRange) / kRangeFalloff);
    const double leapPart = clamp01(1.0 - 3.0 * leaps / double(n - 1));
    return 0.35 * leapPart + 0.65 * rangePart;
}

double ending(const ClipData& melody, const engine::ChordToneLookup& chordTones, double barBeats)
{
    const std::vector<NoteEvent>& notes = melody.notes;
    if (notes.empty())
        return 1.0;
    const NoteEvent& last = notes.back();
    double v = 0.0;
    if (chordTones.isChordTone(last.start, last.pitch))
        v += 0.4;
    if (last.length >= 0.999999999)
        v += 0.25;
    else if (last.length >= 0.499999999)
        v += 0.12;
    if (notes.size() >= 2) {
        const int32_t step = std::abs(last.pitch - notes[notes.size() - 2].pitch);
        v += step == 1 || step == 2 ? 0.2 : step <= 4 ? 0.08 : 0.0;
    } else {
        v += 0.1;
    }
    if (barBeats > 0.0 && last.start >= melody.length - barBeats - 1e-6)
        v += 0.15;
    return clamp01(v);
}

double density(const MelodyResult& r, const MelodyConstraints& budget, double barBeats)
{
    const ClipData& m = r.clip.data();
    if (m.notes.empty())
        return 0.0;
    const double restPart = clamp01(1.0 - 2.0 * std::abs(r.restShare - std::max(0.0, r.restTarget)));
    const double bars = barBeats > 0.0 ? std::max(m.length / barBeats, 1.0) : 1.0;
    const double perBar = double(m.notes.size()) / bars;
    const double allowed = std::max(budget.maxNotesPerBar, 1);
    double c = perBar <= allowed ? 1.0 : clamp01(1.0 - (perBar - allowed) / allowed);
    if (perBar < 0.25 * allowed)
        c = std::min(2.0 * perBar / allowed + 0.5, c);
    return clamp01(0.5 * c + 0.5 * restPart);
}

// The share of melody onsets that land on the layer's onsets (the layer's
// onset steps under the melody's length, as onsetStepsInto gives them).
double sharedOnsetShare(const ClipData& melody, const ClipData& layer, const std::vector<int64_t>& onsets)
{
    int32_t hits = 0;
    for (const NoteEvent& n : melody.notes)
        hits += std::binary_search(onsets.begin(), onsets.end(), stepOf(foldInto(n.start, layer.length))) ? 1 : 0;
    return double(hits) / double(melody.notes.size());
}

// A layer's onset steps as flags over the steps from the first to the
// last; the sorted steps themselves when they spread too far for that.
struct OnsetFlags {
    static constexpr int64_t kMaxSpan = 4096;

    int64_t first = 0;
    std::vector<uint8_t> flags;
    std::vector<int64_t> spread;

    void assign(const std::vector<int64_t>& onsets)
    {
        flags.clear();
        spread.clear();
        if (onsets.empty())
            return;
        if (onsets.back() - onsets.front() >= kMaxSpan) {
            spread = onsets;
            return;
        }
        first = onsets.front();
        flags.assign(static_cast<size_t>(onsets.back() - first) + 1, 0);
        for (const int64_t step : onsets)
            flags[static_cast<size_t>(step - first)] = 1;
    }

    bool has(int64_t step) const
    {
        if (!spread.empty())
            return std::binary_search(spread.begin(), spread.end(), step);
        return step >= first && step - first < static_cast<int64_t>(flags.size())
               && flags[static_cast<size_t>(step - first)] != 0;
    }
};

// sharedOnsetShare with the layer's onsets as flags.
double sharedOnsetShare(const ClipData& melody, const ClipData& layer, const OnsetFlags& onsets)
{
    int32_t hits = 0;
    for (const NoteEvent& n : melody.notes)
        hits += onsets.has(stepOf(foldInto(n.start, layer.length))) ? 1 : 0;
    return double(hits) / double(melody.notes.size());
}

// 1 while at most the independent share of onsets is shared, falling to 0 when all are.
double independenceOfShare(double t)
{
    return t <= kIndependentShare ? 1.0 : clamp01(1.0 - (t - kIndependentShare) / 0.65);
}

// What a search's scorer reads of the other layers, worked out once for all
// its takes: the critic's backdrop, the Arp and Bass onset steps and the Arp
// and Chords median pitches.
struct TakeJudge {
    const LayerClips& clips;
    engine::CriticBackdrop backdrop;
    bool onsetsReady = false;
    double onsetLength = 0.0; // the melody length the onsets were folded under
    OnsetFlags arpOnsets;
    OnsetFlags bassOnsets;
    // Both layers' onsets over the steps from the first to the last of
    // either (bit 0 the Arp's, bit 1 the Bass's); empty when one has none
    // or they spread too far.
    int64_t bothFirst = 0;
    std::vector<uint8_t> bothFlags;
    double arpMedian = -1.0;
    double chordsMedian = -1.0;

    TakeJudge(const LayerClips& layers, const SongSettings& settings)
        : clips(layers), backdrop(engine::makeCriticBackdrop(layers, settings))
    {
        arpMedian = medianPitch(clips[kArp]);
        chordsMedian = medianPitch(clips[kChords]);
    }

    // The onset steps for a melody of this length (a layer without a length
    // of its own is folded under the melody's).
    void prepareOnsets(double melodyLength)
    {
        if (onsetsReady && melodyLength == onsetLength)
            return;
        onsetsReady = true;
        onsetLength = melodyLength;
        std::vector<int64_t>& steps = melodySearchScratch().onsets;
        onsetStepsInto(clips[kArp].data(), melodyLength, steps);
        arpOnsets.assign(steps);
        onsetStepsInto(clips[kBass].data(), melodyLength, steps);
        bassOnsets.assign(steps);
        bothFlags.clear();
        if (arpOnsets.flags.empty() || bassOnsets.flags.empty())
            return;
        const int64_t arpLast = arpOnsets.first + int64_t(arpOnsets.flags.size()) - 1;
        const int64_t bassLast = bassOnsets.first + int64_t(bassOnsets.flags.size()) - 1;
        bothFirst = std::min(arpOnsets.first, bassOnsets.first);
        const int64_t last = std::max(arpLast, bassLast);
        if (last - bothFirst >= OnsetFlags::kMaxSpan)
            return;
        bothFlags.assign(static_cast<size_t>(last - bothFirst) + 1, 0);
        for (size_t k = 0; k < arpOnsets.flags.size(); ++k)
            bothFlags[static_cast<size_t>(arpOnsets.first - bothFirst) + k] |= arpOnsets.flags[k];
        for (size_t k = 0; k < bassOnsets.flags.size(); ++k)
            bothFlags[static_cast<size_t>(bassOnsets.first - bothFirst) + k] |= uint8_t(bassOnsets.flags[k] << 1);
    }
};

// The shares of melody onsets on the Arp's and on the Bass's onsets, in one
// walk over the melody when both layers fold it under the same length and
// their onsets fit one table of flags.
std::array<double, 2> sharedOnsetShares(const ClipData& melody, const ClipData& arp, const ClipData& bass,
                                        const TakeJudge& judge)
{
    if (std::bit_cast<uint64_t>(arp.length) != std::bit_cast<uint64_t>(bass.length) || judge.bothFlags.empty())
        return {sharedOnsetShare(melody, arp, judge.arpOnsets), sharedOnsetShare(melody, bass, judge.bassOnsets)};
    int32_t arpHits = 0;
    int32_t bassHits = 0;
    const std::vector<uint8_t>& flags = judge.bothFlags;
    const auto span = static_cast<int64_t>(flags.size());
    for (const NoteEvent& n : melody.notes) {
        const int64_t at = stepOf(foldInto(n.start, arp.length)) - judge.bothFirst;
        const uint8_t hit = at >= 0 && at < span ? flags[static_cast<size_t>(at)] : 0;
        arpHits += hit & 1;
        bassHits += hit >> 1;
    }
    const auto count = double(melody.notes.size());
    return {double(arpHits) / count, double(bassHits) / count};
}

double independenceOf(const ClipData& m, TakeJudge& judge)
{
    if (m.notes.empty())
        return 1.0;
    judge.prepareOnsets(m.length);
    double sum = 0.0;
    double weights = 0.0;
    const ClipData& arp = judge.clips[kArp].data();
    const ClipData& bass = judge.clips[kBass].data();
    const bool both = !arp.notes.empty() && !bass.notes.empty();
    const std::array<double, 2> shares = both ? sharedOnsetShares(m, arp, bass, judge) : std::array<double, 2>{};
    if (!arp.notes.empty()) {
        const double t = both ? shares[0] : sharedOnsetShare(m, arp, judge.arpOnsets);
        sum += kArpWeight * clamp01(independenceOfShare(t) + 0.1 * (1.0 - t));
        weights += kArpWeight;
    }
    if (!bass.notes.empty()) {
        sum += kBassWeight * independenceOfShare(both ? shares[1] : sharedOnsetShare(m, bass, judge.bassOnsets));
        weights += kBassWeight;
    }
    return weights > 0.0 ? clamp01(sum / weights) : 1.0;
}

// addRegisterGap with the layer's median known.
void addRegisterGapOf(double melodyMedian, bool layerHasNotes, double layerMedian, double weight, double& sum,
                      double& weights)
{
    if (!layerHasNotes)
        return;
    const double d = melodyMedian - layerMedian;
    const double term = d >= 2.0 ? 1.0 : clamp01((d + 6.0) * 0.125);
    sum += weight * term;
    weights += weight;
}

MelodyScore scoreTake(const MelodyResult& result, const SongSettings& settings, TakeJudge& judge,
                      const MelodyConstraints& budget, const MelodyScoreWeights& weights);

} // namespace

MelodySearchOptions makeMelodySearchOptions(const MelodyPostParams& post)
{
    MelodySearchOptions o;
    o.enabled = post.smart;
    return o;
}

double medianPitch(const Clip& clip)
{
    const std::vector<NoteEvent>& notes = clip->notes;
    if (notes.empty())
        return -1.0;
    // Pitches are 0..127 in a clip: count them instead of sorting a copy.
    std::array<int32_t, 128> counts{};
    int32_t lowest = 127;
    for (const NoteEvent& n : notes) {
        const int32_t pitch = std::clamp(n.pitch, 0, 127);
        ++counts[static_cast<size_t>(pitch)];
        lowest = std::min(lowest, pitch);
    }
    const size_t total = notes.size();
    const size_t upper = total / 2;               // the middle element, or the upper of the two
    const size_t lower = total % 2 == 0 ? upper - 1 : upper;
    int32_t lowPitch = -1;
    size_t seen = 0;
    for (int32_t p = lowest; p < 128; ++p) { // no pitch below the lowest to count
        seen += static_cast<size_t>(counts[static_cast<size_t>(p)]);
        if (lowPitch < 0 && seen > lower)
            lowPitch = p;
        if (seen > upper)
            return 0.5 * (lowPitch + p);
    }
    return -1.0; // not reached
}

std::vector<int64_t> clipOnsetSteps(const Clip& clip, double fallbackLength)
{
    std::vector<int64_t> out;
    onsetStepsInto(clip.data(), fallbackLength, out);
    return out;
}

double barRhythmRepeatShare(const MelodyResult& result, double barBeats)
{
    const ClipData& m = result.clip.data();
    if (m.notes.empty() || !(barBeats > 0.0))
        return 1.0;
    const double bars = roundFast(m.length / barBeats);
    if (!(bars > 1.0))
        return 1.0;

    // Notes are in start order, so each bar's steps are one run of the list.
    // The lists only grow, so that a warm scorer writes them in place.
    MelodySearchScratch& s = melodySearchScratch();
    const size_t count = m.notes.size();
    if (s.steps.size() < count) {
        s.steps.resize(count);
        s.bars.resize(count);
    }
    size_t c = 0;
    double currentBar = -1.0;
    for (size_t k = 0; k < count; ++k) {
        const NoteEvent& n = m.notes[k];
        // A note in the current bar's span has that bar without the floor.
        const double x = n.start / barBeats + kBarNudge;
        const double b = c > 0 && x >= currentBar && x < currentBar + 1.0
                             ? currentBar
                             : std::clamp(floorFast(x), 0.0, bars - 1.0);
        if (b != currentBar) {
            s.bars[c++] = {k, 0, 0};
            currentBar = b;
        }
        const int64_t step = stepOf(n.start - b * barBeats);
        s.steps[k] = step;
        BarSteps& bar = s.bars[c - 1];
        ++bar.count;
        bar.key = (bar.key ^ uint64_t(step)) * 0x100000001b3u;
    }

    const auto same = [&s](const BarSteps& a, const BarSteps& b) {
        return a.count == b.count && a.key == b.key
               && std::equal(s.steps.begin() + ptrdiff_t(a.first), s.steps.begin() + ptrdiff_t(a.first + a.count),
                             s.steps.begin() + ptrdiff_t(b.first));
    };
    if (c <= 1)
        return 0.5;
    size_t repeating = 0;
    for (size_t i = 0; i < c; ++i)
        for (size_t j = 0; j < c; ++j)
            if (j != i && same(s.bars[i], s.bars[j])) {
                ++repeating;
                break;
            }
    return clamp01(double(repeating) / std::max(0.5 * double(c), 2.0));
}

double rhythmIndependence(const MelodyResult& result, const LayerClips& clips)
{
    const ClipData& m = result.clip.data();
    if (m.notes.empty())
        return 1.0;
    std::vector<int64_t>& onsets = melodySearchScratch().onsets;
    double sum = 0.0;
    double weights = 0.0;
    const ClipData& arp = clips[kArp].data();
    if (!arp.notes.empty()) {
        onsetStepsInto(arp, m.length, onsets);
        const double t = sharedOnsetShare(m, arp, onsets);
        sum += kArpWeight * clamp01(independenceOfShare(t) + 0.1 * (1.0 - t));
        weights += kArpWeight;
    }
    const ClipData& bass = clips[kBass].data();
    if (!bass.notes.empty()) {
        onsetStepsInto(bass, m.length, onsets);
        sum += kBassWeight * independenceOfShare(sharedOnsetShare(m, bass, onsets));
        weights += kBassWeight;
    }
    return weights > 0.0 ? clamp01(sum / weights) : 1.0;
}

void addRegisterGap(double melodyMedian, const Clip& layer, double weight, double& sum, double& weights)
{
    if (layer.noteCount() == 0)
        return;
    const double d = melodyMedian - medianPitch(layer);
    const double term = d >= 2.0 ? 1.0 : clamp01((d + 6.0) * 0.125);
    sum += weight * term;
    weights += weight;
}

MelodyScore scoreMelodyCandidate(const MelodyResult& result, const SongSettings& settings, const LayerClips& clips,
                                 const MelodyConstraints& budget, const MelodyScoreWeights& weights)
{
    TakeJudge judge(clips, settings);
    return scoreTake(result, settings, judge, budget, weights);
}

namespace {

MelodyScore scoreTake(const MelodyResult& result, const SongSettings& settings, TakeJudge& judge,
                      const MelodyConstraints& budget, const MelodyScoreWeights& weights)
{
    const ClipData& m = result.clip.data();
    const double barBeats = barBeatsOf(settings);
    MelodyScore score;

    // The critic over the loop with this take as its melody.
    engine::CriticOptions& o = melodySearchScratch().critic;
    o.dominantLimit = kDominantLimit;
    o.chordToneMin = kChordToneMin;
    o.leapResolvedMin = kLeapResolvedMin;
    o.maxRepeat = kMaxRepeat;
    o.allowRepeats = false;
    o.restShareMin = result.restTarget;
    o.rangeLow = result.rangeLow;
    o.rangeHigh = result.rangeHigh;
    o.exemptNotes.assign(result.tensionNotes.begin(), result.tensionNotes.end());
    const engine::CriticReport report = engine::critiqueMelodyOver(judge.backdrop, result.clip, settings, o);
    score.critic = clamp01(report.score - kFailedCheckPenalty * report.failed);
    score.failedChecks = report.failed;

    score.repetition = barRhythmRepeatShare(result, barBeats);
    score.rangeAndLeaps = rangeAndLeaps(m.notes);
    score.ending = ending(m, *judge.backdrop.chordTones, barBeats);
    score.independence = independenceOf(m, judge);
    if (!m.notes.empty()) {
        const double median = medianPitch(result.clip);
        double sum = 0.0;
        double w = 0.0;
        addRegisterGapOf(median, judge.clips[kArp].noteCount() > 0, judge.arpMedian, kArpRegisterWeight, sum, w);
        addRegisterGapOf(median, judge.clips[kChords].noteCount() > 0, judge.chordsMedian, kChordsRegisterWeight,
                         sum, w);
        score.registerGap = w > 0.0 ? clamp01(sum / w) : 1.0;
    }
    score.density = density(result, budget, barBeats);

    const std::array<double, kMelodyScoreComponents> parts{score.critic,       score.repetition,
                                                           score.rangeAndLeaps, score.ending,
                                                           score.independence, score.registerGap,
                                                           score.density};
    double weighted = 0.0;
    double weightSum = 0.0;
    for (size_t i = 0; i < parts.size(); ++i) {
        weighted += weights[i] * parts[i];
        weightSum += weights[i];
    }
    const double total = weightSum != 0.0 && !m.notes.empty() ? weighted / weightSum : 0.0;
    // Odd weights must not put a NaN into the sort that ranks the takes.
    score.total = std::isfinite(total) ? total : 0.0;
    return score;
}

} // namespace

namespace {

// Steps 3-5 of the search: every take generated from the sanitised
// settings S with its own Melody counter, and scored under S (sanitising
// keeps the seed and the counters).
std::vector<MelodyCandidate> scoredTakes(const SongSettings& S, const MelodyGenParams& params,
                                         const LayerClips& clips, const MelodySearchOptions& options)
{
    const int32_t n = MelodySearchRanges::candidates.clamp(options.candidates);
    const MelodyConstraints budget =
        params.budget ? *params.budget : engine::energyProfile(0.2 + 0.6 * (1.0 - S.simplicity), 1.0);

    std::vector<MelodyCandidate> takes;
    takes.reserve(static_cast<size_t>(n));
    // Only the Melody counter changes between takes, and sanitising leaves
    // the counters as they are: each take's sanitised settings are S with
    // its own counter.
    SongSettings run = S;
    const uint32_t counter = S.variation[kMelody];
    TakeJudge judge(clips, S); // the other layers stay the same for every take
    for (int32_t i = 0; i < n; ++i) {
        run.variation[kMelody] = i > 0 ? detail::melodyTakeCounter(S.seed, counter, i) : counter;
        MelodyCandidate& c = takes.emplace_back();
        c.result = detail::generateSanitizedMelody(run, params);
        c.breakdown = scoreTake(c.result, S, judge, budget, options.weights);
        c.score = c.breakdown.total;
        c.index = i;
    }
    return takes;
}

} // namespace

namespace detail {

uint32_t melodyTakeCounter(uint64_t seed, uint32_t counter, int32_t take)
{
    const uint64_t h = hash3(seed, kTagMsmr, uint64_t(counter) * 256u + uint64_t(uint32_t(take)));
    return static_cast<uint32_t>(h ^ (h >> 32)) | 1u;
}

std::vector<MelodyCandidate> melodyCandidates(const SongSettings& settings, const MelodyGenParams& params,
                                              const LayerClips& clips, const MelodySearchOptions& options)
{
    return scoredTakes(sanitizeSongSettings(settings), params, clips, options);
}

MelodyPick pickMelodyCandidate(std::span<const double> scores, int32_t keepBest, uint64_t seed, uint32_t counter)
{
    MelodyPick pick;
    if (scores.empty())
        return pick;
    std::vector<int32_t> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&scores](int32_t a, int32_t b) { return scores[size_t(a)] > scores[size_t(b)]; });
    pick.index = order.front();

    const size_t k = std::min(scores.size(), size_t(std::max(keepBest, 1)));
    if (k <= 1 || !(scores[size_t(order.front())] > 0.0))
        return pick;
    const auto weight = [&](size_t i) {
        const double s = scores[size_t(order[i])];
        const double sq = s * s;
        return s > 0.0 ? sq * sq : 0.0;
    };
    double sum = 0.0;
    for (size_t i = 0; i < k; ++i)
        sum += weight(i);
    Rng rng(hash3(seed, kTagMskp, hash3(seed, 3, counter)));
    const double u = rng.uniform();
    pick.drew = true;
    if (!(sum > 0.0))
        return pick;
    const double r = u * sum;
    double running = 0.0;
    for (size_t i = 0; i < k; ++i) {
        const double w = weight(i);
        if (!(w > 0.0))
            continue;
        running += w;
        pick.index = order[i];
        if (running > r)
            break;
    }
    return pick;
}

} // namespace detail

MelodyResult generateMelodyLayer(const SongSettings& settings, const MelodyGenParams& params,
                                 const LayerClips& clips, const MelodySearchOptions& options)
{
    MelodyGenParams p = params;
    const bool ownReference = p.referenceClip && p.referenceClip->noteCount() > 0;
    if (!ownReference && clips[kBass].noteCount() > 0)
        p.referenceClip = clips[kBass];
    if (!options.enabled)
        return generateMelody(settings, p);

    const SongSettings S = sanitizeSongSettings(settings);
    std::vector<MelodyCandidate> takes = scoredTakes(S, p, clips, options);
    std::array<double, kMaxTakes> scores{};
    for (size_t i = 0; i < takes.size(); ++i)
        scores[i] = takes[i].score;
    const detail::MelodyPick pick = detail::pickMelodyCandidate(std::span(scores.data(), takes.size()),
                                                                options.keepBest, S.seed, S.variation[kMelody]);
    return std::move(takes[size_t(pick.index)].result);
}

} // namespace qv::gen
