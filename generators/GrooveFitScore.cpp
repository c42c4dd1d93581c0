#include "generators/GrooveFitScore.h"

#include "generators/LoopScore.h"
#include "plugin/MusicalTime.h"
#include "theory/Scales.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace qv::engine {

namespace {

bool anchorBefore(const AnchorNote& a, const AnchorNote& b)
{
    return std::tie(a.onsetTick, a.layer, a.pitch) < std::tie(b.onsetTick, b.layer, b.pitch);
}

// x mod m folded into 0..m - 1.
int64_t modulo(int64_t x, int64_t m)
{
    const int64_t r = x % m;
    return r < 0 ? r + m : r;
}

// The candidate notes of one layer that start at or after a tick: clips hold
// their notes by start, and the tick of a start never decreases with it.
std::vector<NoteEvent>::const_iterator firstAtOrAfter(const std::vector<NoteEvent>& notes, int64_t tick)
{
    return std::partition_point(notes.begin(), notes.end(),
                                [tick](const NoteEvent& n) { return beatsToTicks(n.start) < tick; });
}

const std::vector<NoteEvent>* layerNotes(const LayerClips& clips, uint8_t layer)
{
    return layer < kNumLayers ? &clips[layer]->notes : nullptr;
}

// The anchors ordered by tick, layer and pitch: the snapshot's own list when
// it is in that order, else a sorted copy.
class AnchorIndex {
public:
    explicit AnchorIndex(const std::vector<AnchorNote>& notes) : list_(&notes)
    {
        if (!std::is_sorted(notes.begin(), notes.end(), anchorBefore)) {
            sorted_ = notes;
            std::sort(sorted_.begin(), sorted_.end(), anchorBefore);
            list_ = &sorted_;
        }
    }

    // Whether a note at this layer, tick and pitch is itself an anchor.
    bool contains(size_t layer, int32_t tick, int32_t pitch) const
    {
        AnchorNote key;
        key.layer = uint8_t(layer);
        key.onsetTick = tick;
        key.pitch = pitch;
        return std::binary_search(list_->begin(), list_->end(), key, anchorBefore);
    }

private:
    const std::vector<AnchorNote>* list_;
    std::vector<AnchorNote> sorted_;
};

// Whether the layer holds the hard anchor unchanged: same tick, pitch and
// velocity, locked, and a length within one tick.
bool holdsAnchor(const LayerClips& clips, const AnchorNote& a)
{
    const std::vector<NoteEvent>* notes = layerNotes(clips, a.layer);
    if (notes == nullptr)
        return false;
    for (auto it = firstAtOrAfter(*notes, a.onsetTick); it != notes->end() && beatsToTicks(it->start) == a.onsetTick;
         ++it)
        if (it->pitch == a.pitch && it->velocity == a.velocity && it->locked
            && std::abs(int64_t(beatsToTicks(it->length)) - a.lengthTicks) <= 1)
            return true;
    return false;
}

// A chord tone of the plan chord at the anchor's onset, or a scale tone that
// is not a semitone above a chord tone; every anchor fits a plan without chords.
bool fitsHarmony(const gen::LoopPlan& plan, const AnchorNote& a)
{
    if (plan.chords.empty())
        return true;
    const double barBeats = std::max(1, plan.stepsPerBar) * 0.25;
    const double position = wrapPeriod(a.onsetTick / double(kTicksPerBeat) / barBeats, double(std::max(1, plan.bars)));
    const uint16_t chord = planChordTonesAt(plan, position);
    const int32_t pc = pitchClass(a.pitch);
    if ((chord >> pc) & 1u)
        return true;
    const theory::ScaleId scale = plan.scale < theory::kScaleCount ? plan.scale : theory::ScaleId{theory::kScaleIonian};
    const bool inScale = (theory::scaleMask(plan.keyRoot, scale) >> pc) & 1u;
    const bool aboveChordTone = (chord >> pitchClass(pc - 1)) & 1u;
    return inScale && !aboveChordTone;
}

// No new note starts on the anchor's tick in its own layer, and none in
// another layer a dissonant distance away.
bool clearAt(const LayerClips& clips, const AnchorIndex& index, const AnchorNote& a)
{
    for (size_t l = 0; l < kNumLayers; ++l) {
        const auto& notes = clips[l]->notes;
        for (auto it = firstAtOrAfter(notes, a.onsetTick); it != notes.end() && beatsToTicks(it->start) == a.onsetTick;
             ++it) {
            if (index.contains(l, a.onsetTick, it->pitch))
                continue;
            if (l == a.layer || isDissonantPair(a.pitch, it->pitch))
                return false;
        }
    }
    return true;
}

bool actionMet(const LayerClips& clips, const GrooveRelation& action, int64_t tolerance)
{
    const std::vector<NoteEvent>* notes = layerNotes(clips, action.layer);
    if (action.action == GrooveAction::KeepClear) {
        // A span to keep free: no note starts strictly inside it.
        if (notes == nullptr)
            return true;
        const auto it = firstAtOrAfter(*notes, int64_t(action.windowLo) + 1);
        return it == notes->end() || beatsToTicks(it->start) >= action.windowHi;
    }
    if (notes == nullptr)
        return false;
    const auto it = firstAtOrAfter(*notes, int64_t(action.targetTick) - tolerance);
    return it != notes->end() && beatsToTicks(it->start) <= int64_t(action.targetTick) + tolerance;
}

bool onFeelGrid(int64_t tick, GrooveFeelKind kind)
{
    return modulo(tick, kTicksPerSixteenth) == 0 && (kind != GrooveFeelKind::Swing || modulo(tick, kTicksPerBeat) == 480);
}

} // namespace

GrooveFitScore scoreGrooveFit(const LayerClips& candidate, const gen::LoopPlan& plan, const AnchorSnapshot& anchors,
                              std::span<const GrooveRelation> actions, const GrooveFeel& feel)
{
    GrooveFitScore out;
    const std::vector<AnchorNote>& list = anchors.notes;
    out.anchorCount = int32_t(list.size());
    for (const AnchorNote& a : list)
        out.missingHard += a.weight >= 1.0 && !holdsAnchor(candidate, a) ? 1 : 0;
    if (list.empty())
        return out;

    const AnchorIndex index(list);
    const double count = double(list.size());
    std::array<double, kGrooveFitPartCount> value{};
    std::array<bool, kGrooveFitPartCount> applies{};

    int32_t fitting = 0;
    int32_t clear = 0;
    for (const AnchorNote& a : list) {
        fitting += fitsHarmony(plan, a) ? 1 : 0;
        clear += clearAt(candidate, index, a) ? 1 : 0;
    }
    value[kFitHarmony] = 100.0 * std::clamp(fitting / count, 0.0, 1.0);
    value[kFitClearOfClash] = 100.0 * std::clamp(clear / count, 0.0, 1.0);
    applies[kFitHarmony] = applies[kFitClearOfClash] = true;

    if (!actions.empty()) {
        const int64_t tolerance = std::abs(int64_t(feel.offset)) + 2;
        int32_t met = 0;
        for (const GrooveRelation& action : actions)
            met += actionMet(candidate, action, tolerance) ? 1 : 0;
        value[kFitActionsMet] = 100.0 * std::clamp(met / double(actions.size()), 0.0, 1.0);
        applies[kFitActionsMet] = true;
    }

    if ((feel.kind == GrooveFeelKind::Push || feel.kind == GrooveFeelKind::Swing) && feel.offset != 0) {
        int32_t hits = 0;
        int32_t misses = 0;
        for (size_t l = 0; l < kNumLayers; ++l) {
            for (const NoteEvent& n : candidate[l]->notes) {
                const int32_t tick = beatsToTicks(n.start);
                if (index.contains(l, tick, n.pitch))
                    continue;
                if (onFeelGrid(tick, feel.kind))
                    ++misses;
                else if (onFeelGrid(int64_t(tick) - feel.offset, feel.kind))
                    ++hits;
            }
        }
        if (hits + misses > 0) {
            value[kFitFeelMatch] = 100.0 * std::clamp(double(hits) / (hits + misses), 0.0, 1.0);
            applies[kFitFeelMatch] = true;
        }
    }

    out.harmonyFit = value[kFitHarmony];
    out.clearOfClash = value[kFitClearOfClash];
    out.actionsMet = value[kFitActionsMet];
    out.feelMatch = value[kFitFeelMatch];
    out.applies = applies;
    out.fit = weightedMean(value, applies, kGrooveFitWeights, 100.0);
    return out;
}

} // namespace qv::engine
