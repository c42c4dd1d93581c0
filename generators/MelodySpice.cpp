#include "generators/MelodySpice.h"

#include "generators/FastRounding.h"
#include "generators/MelodyOrnaments.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace qv::gen {

namespace {

// Onsets and group starts this close count as the same time.
constexpr double kSameTime = 1e-6;
// Onsets of other layers closer than this to a figure note, but not on it, clash.
constexpr double kClashWindow = 0.03125;
constexpr double kThird = 1.0 / 3.0;
constexpr double kTwoThirds = 2.0 / 3.0;
// A cut note ends this long before the figure, and keeps at least kMinCutLength.
constexpr double kCutGap = 0.03125;
constexpr double kMinCutLength = 0.125;
constexpr double kFigureGate = 0.95;
constexpr double kThreeStepChance = 0.35;
constexpr int32_t kScaleSearch = 12;

// Tick k of a time mod the period, in 0..period-1.
int32_t tickPhase(double beat, int32_t period)
{
    const int32_t m = beatsToTicks(beat) % period;
    return m < 0 ? m + period : m;
}

// A note on the 1/6-beat grid (within 2 ticks) that is not on the sixteenth grid.
bool isTripletOnset(double beat)
{
    if (isOnSixteenthGrid(beat))
        return false;
    const int32_t m = tickPhase(beat, kTicksPerBeat / 6);
    return m < 3 || m > kTicksPerBeat / 6 - 3;
}

double barBeatsOr4(double beatsPerBar)
{
    return beatsPerBar > 0.0 ? beatsPerBar : 4.0;
}

// The first note of the time-ordered list that starts at or after t.
std::vector<NoteEvent>::const_iterator firstAtOrAfter(const std::vector<NoteEvent>& notes, double t)
{
    return std::lower_bound(notes.begin(), notes.end(), t,
                            [](const NoteEvent& n, double v) { return n.start < v; });
}

bool countsAsOnset(const NoteEvent& n)
{
    return !n.muted && !n.ghost;
}

// Whether the clip holds a triplet-grid note in whole beat c.
bool hasTripletNoteInBeat(const Clip& clip, double c)
{
    const auto& notes = clip->notes;
    for (auto it = firstAtOrAfter(notes, c - 2.0 * kBeatEpsilon); it != notes.end() && it->start < c + 1.0; ++it)
        if (std::floor(it->start + kBeatEpsilon) == c && isTripletOnset(it->start))
            return true;
    return false;
}

// The steps of a figure of the kind into `out`, in time order; returns
// their count (0 for an unknown kind).
size_t figureStepsInto(uint8_t kind, double beat, std::array<SpiceStep, 3>& out)
{
    switch (kind) {
    case kSpicePickupBelow:
        out[0] = {beat + kTwoThirds, kThird, -1};
        return 1;
    case kSpicePickupAbove:
        out[0] = {beat + kThird, kThird, +1};
        return 1;
    case kSpiceTurn:
        out = {{{beat, kThird, +1}, {beat + kThird, kThird, 0}, {beat + kTwoThirds, kThird, -1}}};
        return 3;
    case kSpiceRunUp:
        out = {{{beat, kThird, -2}, {beat + kThird, kThird, -1}, {beat + kTwoThirds, kThird, 0}}};
        return 3;
    default:
        return 0;
    }
}

// Whether a counted onset from `it` on lies closer to t than the clash
// window, but not on t.
bool onsetNearTime(std::vector<NoteEvent>::const_iterator it, const std::vector<NoteEvent>& notes, double t)
{
    for (; it != notes.end() && it->start <= t + kClashWindow; ++it) {
        const double gap = std::abs(it->start - t);
        if (countsAsOnset(*it) && gap > kSameTime && gap < kClashWindow)
            return true;
    }
    return false;
}

// Whether a counted onset of the figure's own layer lies from the first step
// up to (not on) the target.
bool onsetBeforeTarget(const std::vector<NoteEvent>& notes, double first, double target)
{
    const double from = first - kSameTime;
    for (auto it = firstAtOrAfter(notes, from); it != notes.end() && it->start < target - kSameTime; ++it)
        if (countsAsOnset(*it) && it->start > from)
            return true;
    return false;
}

SpiceFigure figureOf(uint8_t kind, double target, std::vector<SpiceStep> steps, bool eligible)
{
    SpiceFigure f;
    f.layer = static_cast<uint8_t>(LayerId::Melody);
    f.kind = kind;
    f.steps = std::move(steps);
    f.target = target;
    f.eligible = eligible;
    return f;
}

// The pitch `offset` scale steps from the first scale pitch at or beyond
// `from` in the offset's direction; -1 when the walk leaves 0..127.
int32_t figurePitch(int32_t from, int32_t offset, int32_t key, theory::ScaleId scale)
{
    const int32_t dir = offset < 0 ? -1 : 1;
    int32_t p = theory::isInScale(from, key, scale) ? from : scaleNeighbour(from, dir, key, scale, kScaleSearch);
    for (int32_t k = 0; k < std::abs(offset) && p >= 0; ++k)
        p = scaleNeighbour(p, dir, key, scale, kScaleSearch);
    return p;
}

// The unmuted note starting within 1e-6 of t with the highest pitch, or null.
const NoteEvent* targetNoteAt(const std::vector<NoteEvent>& notes, double t)
{
    const NoteEvent* best = nullptr;
    for (auto it = firstAtOrAfter(notes, t - 2.0 * kSameTime); it != notes.end() && it->start <= t + 2.0 * kSameTime;
         ++it)
        if (!it->muted && std::abs(it->start - t) <= kSameTime && (best == nullptr || it->pitch > best->pitch))
            best = &*it;
    return best;
}

} // namespace

SpiceLimits spiceFigureLimits(double energy, int32_t archetype)
{
    const auto r = static_cast<int32_t>(std::round(2.0 + 2.0 * clampUnit(energy)));
    int32_t bias = 0;
    if (archetype == 0)
        bias = -1;
    else if (archetype == 3)
        bias = 3;
    else if (archetype == 4 || archetype == 6)
        bias = 1;
    return {2, std::clamp(r + bias, 1, 8)};
}

bool isOnSixteenthGrid(double beat)
{
    const int32_t m = tickPhase(beat, kTicksPerSixteenth);
    return m < 3 || m > kTicksPerSixteenth - 3;
}

std::vector<ChordGroup> chordOnsetGroups(const Clip& clip, double defaultEnd)
{
    std::vector<ChordGroup> groups;
    for (const NoteEvent& n : clip->notes) {
        if (n.muted)
            continue;
        if (groups.empty() || n.start > groups.back().start + kSameTime) {
            if (!groups.empty())
                groups.back().end = n.start;
            groups.push_back({n.start, defaultEnd, 0});
        }
        groups.back().tones |= static_cast<uint16_t>(1u << pitchClass(n.pitch));
    }
    return groups;
}

namespace {

// The latest end of the groups (which are not empty).
double chordGroupsPeriod(const std::vector<ChordGroup>& groups)
{
    double period = groups.front().end;
    for (const ChordGroup& g : groups)
        period = std::max(period, g.end);
    return period;
}

// chordSoundsAt with the groups' period given.
bool chordSoundsWithin(const std::vector<ChordGroup>& groups, double period, double t)
{
    if (groups.empty())
        return true;
    if (period > 0.0 && t >= period - kBeatEpsilon)
        t = fmodFast(t, period);
    for (const ChordGroup& g : groups)
        if (g.start - kBeatEpsilon <= t && t < g.end - kBeatEpsilon && g.tones != 0)
            return true;
    return false;
}

} // namespace

bool chordSoundsAt(const std::vector<ChordGroup>& groups, double t)
{
    return groups.empty() || chordSoundsWithin(groups, chordGroupsPeriod(groups), t);
}

SpiceFigure makeSpiceFigure(uint8_t kind, double target, std::vector<SpiceStep> steps,
                            const std::vector<ChordGroup>& groups)
{
    return figureOf(kind, target, std::move(steps), isOnSixteenthGrid(target) && chordSoundsAt(groups, target));
}

namespace {

// SpiceFigure::isClear for a figure of the layer with these steps and target.
bool spiceStepsClear(const LayerClipRefs& clips, size_t layer, std::span<const SpiceStep> steps, double target)
{
    for (size_t l = 0; l < clips.size(); ++l) {
        if (clips[l] == nullptr)
            continue;
        const auto& notes = clips[l]->data().notes;
        if (l != layer) {
            for (const SpiceStep& s : steps)
                if (onsetNearTime(firstAtOrAfter(notes, s.time - kClashWindow), notes, s.time))
                    return false;
        } else if (!steps.empty() && onsetBeforeTarget(notes, steps.front().time, target)) {
            return false;
        }
    }
    return true;
}

// SpiceFigure::fitsTripletLimits for a figure of the layer with these steps.
bool spiceStepsFitTriplets(const LayerClipRefs& clips, size_t layer, std::span<const SpiceStep> steps,
                           SpiceLimits limits, double beatsPerBar)
{
    if (steps.empty())
        return false;
    const double blockLen = 4.0 * barBeatsOr4(beatsPerBar);
    const double block = std::floor(steps.front().time / blockLen);
    if (layer < clips.size() && clips[layer] != nullptr &&
        tripletBeatCount(*clips[layer], block * blockLen, (block + 1.0) * blockLen) + 1 > limits.second)
        return false;
    for (const SpiceStep& s : steps) {
        const double c = std::floor(s.time + kBeatEpsilon);
        int32_t count = 1;
        for (size_t l = 0; l < clips.size(); ++l)
            if (l != layer && clips[l] != nullptr && hasTripletNoteInBeat(*clips[l], c))
                ++count;
        if (count > limits.first)
            return false;
    }
    return true;
}

// A melody figure as enumerateSpiceFigures finds it, without its step list:
// the steps are figureStepsInto(kind, beat), the target beat + 1.
struct SpiceFigureHead {
    double beat = 0.0;
    double target = 0.0;
    uint8_t kind = 0;
    bool eligible = false;
};

// The figures enumerateSpiceFigures gives, in its order, into `out`.
void spiceFigureHeadsInto(const LayerClipRefs& clips, double start, double end, const std::vector<ChordGroup>& groups,
                          double beatsPerBar, std::vector<SpiceFigureHead>& out);

} // namespace

bool SpiceFigure::isClear(const LayerClipRefs& clips) const
{
    return spiceStepsClear(clips, layer, steps, target);
}

bool SpiceFigure::fitsTripletLimits(const LayerClipRefs& clips, SpiceLimits limits, double beatsPerBar) const
{
    return spiceStepsFitTriplets(clips, layer, steps, limits, beatsPerBar);
}

namespace {

void spiceFigureHeadsInto(const LayerClipRefs& clips, double start, double end, const std::vector<ChordGroup>& groups,
                          double beatsPerBar, std::vector<SpiceFigureHead>& out)
{
    out.clear();
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    const double bar = barBeatsOr4(beatsPerBar);
    const double first = std::ceil(start - kBeatEpsilon);
    const double last = std::ceil(end - kBeatEpsilon);
    const double beats = std::min(last - first, kMaxSpiceBeats);
    thread_local std::vector<double> groupStarts;
    groupStarts.clear();
    for (const ChordGroup& g : groups)
        groupStarts.push_back(g.start);
    std::sort(groupStarts.begin(), groupStarts.end());
    const auto nearGroupStart = [&](double d) {
        const auto it = std::lower_bound(groupStarts.begin(), groupStarts.end(), d - kSameTime);
        return it != groupStarts.end() && std::abs(*it - d) < kSameTime;
    };

    // The figures' steps lie in their beat, and the beats only grow: each
    // other layer's first note near a beat is walked to from the last one
    // (clip notes are in start order), and a step time's clash is worked out
    // once for all the kinds.
    constexpr auto kFigureLayer = static_cast<size_t>(LayerId::Melody);
    using NoteIt = std::vector<NoteEvent>::const_iterator;
    std::array<NoteIt, kNumLayers> cursor{};
    for (size_t l = 0; l < clips.size(); ++l)
        if (clips[l] != nullptr)
            cursor[l] = clips[l]->data().notes.begin();
    const auto walkTo = [](NoteIt it, const std::vector<NoteEvent>& notes, double t) {
        while (it != notes.end() && it->start < t)
            ++it;
        return it;
    };

    const double period = groups.empty() ? 0.0 : chordGroupsPeriod(groups);
    static constexpr std::array<uint8_t, 4> kKinds{kSpicePickupBelow, kSpicePickupAbove, kSpiceTurn, kSpiceRunUp};
    for (double k = 0.0; k < beats; k += 1.0) {
        const double i = first + k;
        const double d = i + 1.0;
        const bool useful = fmodFast(d, bar) < kSameTime || (d > kSameTime && nearGroupStart(d)) || d == last;
        if (!useful)
            continue;
        const bool eligible = isOnSixteenthGrid(d) && chordSoundsWithin(groups, period, d);
        for (size_t l = 0; l < clips.size(); ++l)
            if (clips[l] != nullptr && l != kFigureLayer)
                cursor[l] = walkTo(cursor[l], clips[l]->data().notes, i - kClashWindow);
        std::array<std::pair<double, bool>, 6> known{};
        size_t knownCount = 0;
        const auto clashAt = [&](double t) {
            for (size_t q = 0; q < knownCount; ++q)
                if (known[q].first == t)
                    return known[q].second;
            bool clash = false;
            for (size_t l = 0; l < clips.size() && !clash; ++l) {
                if (clips[l] == nullptr || l == kFigureLayer)
                    continue;
                const auto& notes = clips[l]->data().notes;
                clash = onsetNearTime(walkTo(cursor[l], notes, t - kClashWindow), notes, t);
            }
            if (knownCount < known.size())
                known[knownCount++] = {t, clash};
            return clash;
        };
        for (const uint8_t kind : kKinds) {
            std::array<SpiceStep, 3> steps{};
            const size_t n = figureStepsInto(kind, i, steps);
            bool clear =
                std::none_of(steps.begin(), steps.begin() + n, [&](const SpiceStep& s) { return clashAt(s.time); });
            if (clear && n > 0 && clips[kFigureLayer] != nullptr)
                clear = !onsetBeforeTarget(clips[kFigureLayer]->data().notes, steps[0].time, d);
            if (clear)
                out.push_back({i, d, kind, eligible});
        }
    }
}

} // namespace

std::vector<SpiceFigure> enumerateSpiceFigures(const LayerClipRefs& clips, double start, double end,
                                               const std::vector<ChordGroup>& groups, double beatsPerBar)
{
    std::vector<SpiceFigureHead> heads;
    spiceFigureHeadsInto(clips, start, end, groups, beatsPerBar, heads);
    std::vector<SpiceFigure> out;
    out.reserve(heads.size());
    for (const SpiceFigureHead& h : heads) {
        std::array<SpiceStep, 3> steps{};
        const size_t n = figureStepsInto(h.kind, h.beat, steps);
        out.push_back(figureOf(h.kind, h.target, std::vector<SpiceStep>(steps.begin(), steps.begin() + n), h.eligible));
    }
    return out;
}

int32_t tripletBeatCount(const Clip& clip, double a, double b)
{
    const auto& notes = clip->notes;
    int32_t count = 0;
    bool any = false;
    double lastBeat = 0.0;
    for (auto it = firstAtOrAfter(notes, a - kBeatEpsilon); it != notes.end() && it->start < b - kBeatEpsilon; ++it) {
        if (!isTripletOnset(it->start))
            continue;
        const double beat = std::floor(it->start + kBeatEpsilon);
        if (!any || beat != lastBeat) {
            ++count;
            any = true;
            lastBeat = beat;
        }
    }
    return count;
}

std::vector<int32_t> drawSpiceQuotas(double amount, int32_t blocks, Rng& rng)
{
    std::vector<int32_t> quota(static_cast<size_t>(std::max(blocks, 0)), 0);
    for (int32_t& q : quota) {
        q = rng.chance(amount * 1.5) ? 1 : 0;
        if (amount > 0.7 && rng.chance(amount - 0.5))
            ++q;
    }
    return quota;
}

SpiceResult applyMelodySpice(const Clip& melody, const Clip& chords, const LayerClipRefs& layers, int32_t key,
                             theory::ScaleId scale, double energy, int32_t archetype, double amount, uint64_t seed,
                             double beatsPerBar)
{
    SpiceResult result;
    result.clip = melody;
    const double bar = barBeatsOr4(beatsPerBar);
    const double length = melody->length;
    // Written so that a NaN amount places nothing.
    if (melody->notes.empty() || melody->locked || !(amount > 0.0) || length < bar - kBeatEpsilon ||
        length > kMaxSpiceBeats)
        return result;
    const double a = std::min(amount, 1.0);
    if (scale >= theory::kScaleCount)
        scale = theory::kScaleIonian;

    Rng rng(seed ^ kTagTs1c);
    const std::vector<ChordGroup> groups = chordOnsetGroups(chords, length);
    SpiceLimits limits = spiceFigureLimits(energy, archetype);
    limits.second = std::clamp(limits.second, 1, 2);

    const double blockLen = 4.0 * bar;
    const double blockCount = std::max(std::ceil(length / blockLen - kBeatEpsilon), 1.0);
    // Bars far shorter than any time signature gives would mean one quota draw per tiny block.
    if (!(blockCount <= kMaxSpiceBeats))
        return result;
    const auto blocks = static_cast<int32_t>(blockCount);
    const std::vector<int32_t> quota = drawSpiceQuotas(a, blocks, rng);
    std::vector<int32_t> used(quota.size(), 0);

    LayerClipRefs probe = layers;
    constexpr auto kMelody = static_cast<size_t>(LayerId::Melody);
    probe[kMelody] = nullptr;
    // The candidate figures, kept per thread: their steps are worked out
    // for the few that get past the quota.
    thread_local std::vector<SpiceFigureHead> candidates;
    spiceFigureHeadsInto(probe, 0.0, length, groups, bar, candidates);
    for (auto k = static_cast<uint32_t>(candidates.size()); k >= 2; --k)
        std::swap(candidates[rng.below(k)], candidates[k - 1]);

    Clip current = melody;
    for (const SpiceFigureHead& f : candidates) {
        std::array<SpiceStep, 3> stepStore{};
        const std::span<const SpiceStep> steps(stepStore.data(), figureStepsInto(f.kind, f.beat, stepStore));
        if (steps.empty() || !f.eligible)
            continue;
        const double first = steps.front().time;
        const auto block = static_cast<size_t>(
            std::clamp(std::floor(first / blockLen + kBeatEpsilon), 0.0, static_cast<double>(blocks - 1)));
        if (used[block] >= quota[block])
            continue;
        if (steps.size() == 3 && !(rng.uniform() < kThreeStepChance))
            continue;

        const auto& notes = current->notes;
        const double t = f.target >= length - kBeatEpsilon ? f.target - length : f.target;
        const NoteEvent* target = targetNoteAt(notes, t);
        if (target == nullptr)
            continue;
        const bool lockedInWay = std::any_of(notes.begin(), notes.end(), [&](const NoteEvent& n) {
            return n.locked && n.start < f.target - kBeatEpsilon && n.start + n.length > first + kBeatEpsilon;
        });
        if (lockedInWay)
            continue;

        std::vector<NoteEvent> figureNotes;
        for (const SpiceStep& s : steps) {
            const int32_t pitch = figurePitch(target->pitch, s.offset, key, scale);
            if (pitch < 0)
                break;
            NoteEvent n;
            n.start = s.time;
            n.length = kFigureGate * s.length;
            n.pitch = pitch;
            const double share = s.offset == 0 ? 0.9 : 0.8;
            n.velocity = std::clamp(static_cast<int32_t>(std::lround(target->velocity * share)), 1, 127);
            n.channel = target->channel;
            n.generated = true;
            figureNotes.push_back(n);
        }
        if (figureNotes.size() != steps.size())
            continue;

        std::vector<NoteEvent> kept;
        kept.reserve(notes.size() + figureNotes.size());
        for (const NoteEvent& n : notes) {
            if (!n.locked && n.start >= first - kBeatEpsilon && n.start < f.target - kBeatEpsilon)
                continue;
            NoteEvent k = n;
            if (!k.locked && k.start < first - kBeatEpsilon && k.start + k.length > first + kBeatEpsilon)
                k.length = std::max(first - k.start - kCutGap, kMinCutLength);
            kept.push_back(k);
        }
        const Clip test = replaceNotes(current, kept);
        probe[kMelody] = &test;
        const bool fits = spiceStepsFitTriplets(probe, kMelody, steps, limits, bar)
                          && spiceStepsClear(probe, kMelody, steps, f.target) && f.eligible;
        probe[kMelody] = nullptr;
        if (!fits)
            continue;

        kept.insert(kept.end(), figureNotes.begin(), figureNotes.end());
        current = replaceNotes(current, std::move(kept));
        // Every figure placed counts, also one that a later figure into the
        // same target clears away again.
        ++used[block];
        ++result.figures;
    }
    result.clip = current;
    return result;
}

} // namespace qv::gen
