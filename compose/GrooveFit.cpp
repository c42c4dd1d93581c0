/*
 * Fits a freshly generated layer around anchor notes in two stages. The first stage plans:
 * candidatesFor builds, per anchor and fitted layer, the relations that the layer's action mask
 * allows and whose targets pass the tick checks, and analyseGroove draws one of them per pair with
 * a seeded generator. grooveOffsets reads the anchors' common timing as swing, push or triplet.
 * The second stage is applyGrooveFit, which shifts grid notes by that feel, turns the layer's
 * KeepClear relations into windows, erases colliding notes, and adds answer notes with pitches
 * taken from the clip's range and the plan's chord tones. mergeKeptNotes then restores locked
 * notes. AnchorsByTick gives the tick-ordered anchor view that every tick lookup uses.
 */
#include "compose/GrooveFit.h"

#include "generators/LoopScore.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace qv::engine {

namespace {

constexpr int32_t kSixteenth = kTicksPerSixteenth;
// How many sixteenths after an anchor NextFreeStep looks for a free one.
constexpr int32_t kFreeStepSearch = 8;
// A target this close to a far-off-grid anchor (but not on it) would smear it.
constexpr int32_t kFarOffGuardTicks = 59;
// Off-beat eighths land 5..200 ticks late when swung.
constexpr int32_t kSwingPositionLo = 485;
constexpr int32_t kSwingPositionHi = 680;
// How far a swung or pushed offset may lie from the median and still count as agreeing with it in
// agreedOffset.
constexpr int32_t kSwingAgreeTicks = 15;
constexpr int32_t kPushAgreeTicks = 6;
// Length bounds of an answer that copies the anchor's length.
constexpr int32_t kAnswerMinTicks = 120;
constexpr int32_t kAnswerMaxTicks = 480;
// Floor for an answer's velocity, which is otherwise 0.8 times the anchor's.
constexpr int32_t kAnswerMinVelocity = 30;

// Saturates rather than wraps: a 64-bit tick beyond the int32 range becomes the int32 minimum or
// maximum.
int32_t toInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Remainder in 0..m-1 for positive m even when x is negative, e.g. floorMod(-100, 960) = 860,
// where % alone gives -100.
int64_t floorMod(int64_t x, int64_t m)
{
    const int64_t r = x % m;
    return r < 0 ? r + m : r;
}

// Reads bit `action` of the layer's mask, after refusing a layer index past the table; e.g. the
// first layer's mask 0x1B allows actions 0, 1, 3 and 4.
bool allowed(uint8_t layer, GrooveAction action)
{
    return layer < kNumLayers && ((kGrooveActionsAllowed[layer] >> uint8_t(action)) & 1u);
}

// An anchor on a note's tick spoils the note when it is of the note's own
// layer (the kept note returns there) or its pitch clashes.
bool spoils(const AnchorNote& a, int32_t pitch, uint8_t layer)
{
    return a.layer == layer || isDissonantPair(a.pitch, pitch);
}

// The anchors ordered by onset tick, for lookups by tick: the snapshot's own
// list when it is in that order, else a sorted copy.
class AnchorsByTick {
public:
    // list_ points at the caller's vector when it is already ordered, so that vector must outlive
    // this object; otherwise it points at the own copy. stable_sort keeps anchors on equal ticks
    // in snapshot order.
    explicit AnchorsByTick(const std::vector<AnchorNote>& notes) : list_(&notes)
    {
        auto byTick = [](const AnchorNote& a, const AnchorNote& b) { return a.onsetTick < b.onsetTick; };
        if (!std::is_sorted(notes.begin(), notes.end(), byTick)) {
            sorted_ = notes;
            std::stable_sort(sorted_.begin(), sorted_.end(), byTick);
            list_ = &sorted_;
        }
    }

    // The anchors starting from lo to hi ticks, both included.
    std::span<const AnchorNote> between(int64_t lo, int64_t hi) const
    {
        // Two binary searches on the ordered list: the first anchor at or after lo, then the first
        // one past hi; the span is empty when lo > hi or no anchor lies there.
        const auto first = std::partition_point(list_->begin(), list_->end(),
                                                [lo](const AnchorNote& a) { return a.onsetTick < lo; });
        const auto last =
            std::partition_point(first, list_->end(), [hi](const AnchorNote& a) { return a.onsetTick <= hi; });
        return {first, last};
    }

    std::span<const AnchorNote> at(int64_t tick) const { return between(tick, tick); }

    bool layerStartsAt(uint8_t layer, int64_t tick) const
    {
        for (const AnchorNote& a : at(tick))
            if (a.layer == layer)
                return true;
        return false;
    }

private:
    const std::vector<AnchorNote>* list_;
    std::vector<AnchorNote> sorted_;
};

// The checks every answer target passes: inside the loop, not on an anchor of
// the fitted layer, and not just beside an anchor far off the grid.
bool targetAllowed(int64_t target, uint8_t layer, const AnchorsByTick& anchors, int64_t loopTicks)
{
    if (target < 0 || target >= loopTicks || anchors.layerStartsAt(layer, target))
        return false;
    // The guard reaches 59 ticks to each side, ends included, e.g. target 960 is refused for any
    // far-off anchor at 901..1019 except one exactly at 960.
    for (const AnchorNote& a : anchors.between(target - kFarOffGuardTicks, target + kFarOffGuardTicks))
        if (a.gridKind == kGridFarOff && a.onsetTick != target)
            return false;
    return true;
}

// The first sixteenth after the anchor that holds no anchor onset on the
// grid mask and none of the fitted layer; none past the loop end or when all
// eight are taken.
std::optional<int64_t> nextFreeStep(const AnchorSnapshot& snapshot, const AnchorNote& a, uint8_t layer,
                                    const AnchorsByTick& anchors, int64_t loopTicks)
{
    // Counts from the anchor's gridTick, not its onsetTick, so each candidate lies a whole number
    // of sixteenths after that grid tick.
    for (int32_t n = 1; n <= kFreeStepSearch; ++n) {
        const int64_t b = int64_t(a.gridTick) + int64_t(kSixteenth) * n;
        // Steps only grow, so once one reaches the loop end every later one would too; the search
        // stops rather than skipping it.
        if (b >= loopTicks)
            return std::nullopt;
        bool taken = anchors.layerStartsAt(layer, b);
        // The onset mask is indexed by sixteenth step, so only non-negative ticks on the grid are
        // looked up; a step past the mask's end counts as free.
        if (!taken && b >= 0 && b % kSixteenth == 0) {
            const uint64_t step = uint64_t(b / kSixteenth);
            taken = step < snapshot.onsetMask.size() && snapshot.onsetMask[step] != 0;
        }
        if (!taken)
            return b;
    }
    return std::nullopt;
}

std::vector<GrooveRelation> candidatesFor(const AnchorSnapshot& snapshot, const AnchorsByTick& anchors,
                                          int32_t index, uint8_t layer, int64_t loopTicks)
{
    std::vector<GrooveRelation> out;
    const AnchorNote& a = snapshot.notes[size_t(index)];
    // A layer takes no relation to its own anchor; the caller gets an empty list.
    if (a.layer == layer)
        return out;
    const int64_t grid = a.gridTick;
    // Walks the actions in enum order, so the output keeps that order, minus actions the mask
    // forbids or whose target fails the checks.
    for (int k = 0; k < kGrooveActionCount; ++k) {
        const auto action = GrooveAction(k);
        if (!allowed(layer, action))
            continue;
        GrooveRelation r;
        r.anchorIndex = index;
        r.layer = layer;
        r.action = action;
        std::optional<int64_t> target;
        switch (action) {
        case GrooveAction::Unison:
            target = a.onsetTick;
            break;
        case GrooveAction::KeepClear:
            // KeepClear stores no target (-1) and skips targetAllowed. Its window runs one
            // sixteenth to either side of the grid tick, clipped to 0..loopTicks, e.g. grid tick 0
            // gives 0 to one sixteenth.
            r.targetTick = -1;
            r.windowLo = toInt32(std::max<int64_t>(grid - kSixteenth, 0));
            r.windowHi = toInt32(std::min<int64_t>(grid + kSixteenth, loopTicks));
            out.push_back(r);
            continue;
        case GrooveAction::OctaveAnswer:
            // Two to four sixteenths after the grid tick, chosen by the onset's sixteenth modulo
            // 3: an onset in sixteenth 5 gives 5 % 3 = 2, so grid + 4 sixteenths.
            target = grid + 2 * kSixteenth + kSixteenth * ((a.onsetTick / kSixteenth) % 3);
            // Pitches below 66 are answered an octave up; pitch 66 and above an octave down.
            r.octave = a.pitch < 66 ? 12 : -12;
            break;
        case GrooveAction::NextFreeStep:
            target = nextFreeStep(snapshot, a, layer, anchors, loopTicks);
            break;
        case GrooveAction::StepBefore:
            target = grid - kSixteenth;
            break;
        case GrooveAction::StepAfter:
            target = grid + kSixteenth;
            break;
        }
        // An empty optional, as when no free step was found, drops the action just like a failed
        // check.
        if (!target || !targetAllowed(*target, layer, anchors, loopTicks))
            continue;
        r.targetTick = toInt32(*target);
        out.push_back(r);
    }
    return out;
}

// The upper median of the values when more than one other value lies within
// `tolerance` ticks of it (the median itself included); none for fewer than two.
std::optional<int32_t> agreedOffset(std::vector<int32_t> values, int32_t tolerance)
{
    if (values.size() < 2)
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // Upper median: size/2 picks index 1 of two values, 2 of four. E.g. {10, 12, 40} with
    // tolerance 15 gives m = 12 and two agreeing values, so 12; {0, 100} gives m = 100 with only
    // itself agreeing, so none.
    const int32_t m = values[values.size() / 2];
    const auto agreeing = std::count_if(values.begin(), values.end(), [&](int32_t v) {
        return std::abs(int64_t(v) - m) <= tolerance;
    });
    return agreeing > 1 ? std::optional<int32_t>(m) : std::nullopt;
}

// p raised or lowered by whole octaves into lo..hi when it lies outside
// (a range narrower than an octave may still miss it).
int32_t foldInto(int32_t p, int32_t lo, int32_t hi)
{
    // The octave count rounds up: p 50 and lo 60 add 12 * ((10 + 11) / 12) = 12, giving 62.
    if (p < lo)
        return p + 12 * ((lo - p + 11) / 12);
    if (p > hi)
        return p - 12 * ((p - hi + 11) / 12);
    return p;
}

bool insideWindow(int64_t tick, std::span<const GrooveWindow> windows)
{
    return std::any_of(windows.begin(), windows.end(), [tick](const GrooveWindow& w) {
        // Strict at both ends, so a StepBefore or StepAfter answer, landing exactly on the edge of
        // a KeepClear window around the same grid tick, is not blocked by it.
        return w.lo < tick && tick < w.hi;
    });
}

// The tones of the plan chord sounding at a tick, from lo to hi, nearest to
// p first (the lower of two equally near).
std::vector<int32_t> chordTonesNear(const gen::LoopPlan& plan, int64_t tick, int32_t lo, int32_t hi, int32_t p)
{
    std::vector<int32_t> out;
    if (plan.chords.empty())
        return out;
    // A bar lasts stepsPerBar x 0.25 beats (16 steps give 4). The position is the tick in bars
    // wrapped into 0..bars, e.g. tick 5760 at 960 ticks a beat and 4-beat bars gives 1.5.
    const double barBeats = 0.25 * std::max(plan.stepsPerBar, 1);
    const double position = std::fmod(double(tick) / kTicksPerBeat / barBeats, double(std::max(plan.bars, 1)));
    const uint16_t tones = planChordTonesAt(plan, position);
    // tones holds one bit per pitch class; each pitch in lo..hi whose class is set is collected.
    for (int32_t q = lo; q <= hi; ++q)
        if ((tones >> pitchClass(q)) & 1u)
            out.push_back(q);
    // stable_sort over pitches collected in ascending order keeps the lower of two equally distant
    // pitches first.
    std::stable_sort(out.begin(), out.end(), [p](int32_t a, int32_t b) {
        return std::abs(int64_t(a) - p) < std::abs(int64_t(b) - p);
    });
    return out;
}

} // namespace

std::vector<GrooveRelation> grooveCandidates(const AnchorSnapshot& snapshot, int32_t anchorIndex, LayerId layer)
{
    // A bad index returns before any sorted copy of the anchors is built.
    if (anchorIndex < 0 || size_t(anchorIndex) >= snapshot.notes.size())
        return {};
    const AnchorsByTick anchors(snapshot.notes);
    return candidatesFor(snapshot, anchors, anchorIndex, uint8_t(layerIndex(layer)), beatsToTicks(snapshot.lengthBeats));
}

GroovePlan analyseGroove(const AnchorSnapshot& snapshot, uint64_t seed, const std::array<bool, kNumLayers>& fitLayers)
{
    GroovePlan plan;
    if (snapshot.notes.empty())
        return plan;
    const AnchorsByTick anchors(snapshot.notes);
    const int64_t loopTicks = beatsToTicks(snapshot.lengthBeats);
    // Each anchor and layer pair gets its own Rng, seeded from the seed, the snapshot hash, the
    // anchor index and the layer, so a pair's draw does not depend on the draws before it, and the
    // same inputs give the same plan.
    const uint64_t base = hashCombine(seed, snapshot.hash);
    for (size_t i = 0; i < snapshot.notes.size(); ++i) {
        for (uint8_t j = 0; j < kNumLayers; ++j) {
            // Skips unfitted layers and the anchor's own layer, for which candidatesFor would
            // return nothing.
            if (!fitLayers[j] || snapshot.notes[i].layer == j)
                continue;
            const std::vector<GrooveRelation> options = candidatesFor(snapshot, anchors, int32_t(i), j, loopTicks);
            Rng rng(hashCombine(hashCombine(base, i), j));
            plan.push_back(options[rng.below(uint32_t(options.size()))]);
        }
    }
    return plan;
}

GrooveFeel grooveOffsets(const AnchorSnapshot& snapshot)
{
    std::vector<int32_t> swung;
    std::vector<int32_t> pushed;
    int32_t triplets = 0;
    for (const AnchorNote& a : snapshot.notes) {
        // Position within the beat, kept non-negative: onset 1500 gives 540, inside 485..680, so
        // the swing offset 540 - 480 = 60 is recorded.
        const auto p = int32_t(floorMod(a.onsetTick, kTicksPerBeat));
        if (p >= kSwingPositionLo && p <= kSwingPositionHi)
            swung.push_back(p - kTicksPerBeat / 2);
        if (a.gridKind == kGridOff)
            pushed.push_back(a.gridOffset);
        triplets += a.gridKind == kGridTriplet ? 1 : 0;
    }
    // Swing is tried first, so a loop whose swing and push offsets both agree reports swing; each
    // vector is read once, hence the moves.
    if (const auto m = agreedOffset(std::move(swung), kSwingAgreeTicks))
        return {GrooveFeelKind::Swing, *m};
    if (const auto m = agreedOffset(std::move(pushed), kPushAgreeTicks))
        return {GrooveFeelKind::Push, *m};
    // Triplet feel needs at least two triplet anchors and carries no offset.
    return {triplets >= 2 ? GrooveFeelKind::Triplet : GrooveFeelKind::None, 0};
}

int32_t grooveShift(int32_t tick, const GrooveFeel& feel)
{
    int64_t t = tick;
    // Push moves every tick; swing moves only the off-beat eighth, tick % 960 == 480, e.g. with
    // swing 60, tick 1440 becomes 1500 while 960 stays.
    if (feel.kind == GrooveFeelKind::Push || (feel.kind == GrooveFeelKind::Swing && tick % kTicksPerBeat == 480))
        t += feel.offset;
    // Clamped at 0, so a negative push cannot move tick 0 before the loop start.
    return toInt32(std::max<int64_t>(t, 0));
}

bool inKeepClearWindow(const NoteEvent& note, std::span<const GrooveWindow> windows)
{
    return !note.locked && insideWindow(beatsToTicks(note.start), windows);
}

bool clashesWithAnchor(const NoteEvent& note, const AnchorSnapshot& snapshot, LayerId layer)
{
    if (note.locked)
        return false;
    const int32_t tick = beatsToTicks(note.start);
    // A linear scan over every anchor, where applyGrooveFit looks anchors up by tick.
    return std::any_of(snapshot.notes.begin(), snapshot.notes.end(), [&](const AnchorNote& a) {
        return a.onsetTick == tick && spoils(a, note.pitch, uint8_t(layerIndex(layer)));
    });
}

Clip applyGrooveFit(const Clip& clip, LayerId layer, const AnchorSnapshot& snapshot,
                    std::span<const GrooveRelation> plan, const GrooveFeel& feel, const gen::LoopPlan& loopPlan)
{
    // Returns the given clip itself; no copy of its notes is made.
    if (snapshot.notes.empty() || clip->locked)
        return clip;
    const auto li = uint8_t(layerIndex(layer));
    const int64_t loopTicks = beatsToTicks(snapshot.lengthBeats);
    const AnchorsByTick anchors(snapshot.notes);
    std::vector<NoteEvent> work = clip->notes;

    // Grid notes take the feel.
    if ((feel.kind == GrooveFeelKind::Push || feel.kind == GrooveFeelKind::Swing) && feel.offset != 0) {
        for (NoteEvent& n : work) {
            const int32_t tick = beatsToTicks(n.start);
            // Only unlocked notes exactly on the sixteenth grid move, and a shift landing at or
            // past loopTicks leaves the note in place.
            if (n.locked || tick % kSixteenth != 0)
                continue;
            const int32_t t = grooveShift(tick, feel);
            if (t != tick && t < loopTicks)
                n.start = t / double(kTicksPerBeat);
        }
    }

    std::vector<GrooveWindow> windows;
    std::vector<const GrooveRelation*> answers;
    // Only this layer's relations count: KeepClear ones become windows, the rest answers, held as
    // pointers into the caller's plan.
    for (const GrooveRelation& r : plan) {
        if (r.layer != li)
            continue;
        if (r.action == GrooveAction::KeepClear)
            windows.push_back({r.windowLo, r.windowHi});
        else
            answers.push_back(&r);
    }

    // Runs after the feel shift, so the shifted ticks are tested against the windows and anchors;
    // locked notes always stay.
    std::erase_if(work, [&](const NoteEvent& n) {
        if (n.locked)
            return false;
        const int32_t tick = beatsToTicks(n.start);
        if (insideWindow(tick, windows))
            return true;
        const std::span<const AnchorNote> same = anchors.at(tick);
        return std::any_of(same.begin(), same.end(), [&](const AnchorNote& a) { return spoils(a, n.pitch, li); });
    });

    // Answers take the first surviving note's channel, or 1 when no note survives.
    const int32_t channel = work.empty() ? 1 : work.front().channel;
    // Near means within the feel offset plus 2 ticks, e.g. a swing of 60 keeps answers from
    // starting within 62 ticks of any note, earlier answers included.
    const int64_t nearTicks = std::abs(int64_t(feel.offset)) + 2;
    const size_t before = work.size(); // the answers are appended after these
    // The notes' ticks, kept beside them for the answers' nearness tests.
    std::vector<int32_t> ticks;
    ticks.reserve(work.size() + answers.size());
    for (const NoteEvent& n : work)
        ticks.push_back(beatsToTicks(n.start));
    for (const GrooveRelation* r : answers) {
        const bool copiesAnchor = r->action == GrooveAction::Unison || r->action == GrooveAction::OctaveAnswer;
        int64_t target = r->targetTick;
        // Unison keeps the anchor's exact onset; other answers on the grid take the same feel
        // shift that the clip's grid notes took.
        if (r->action != GrooveAction::Unison && target % kSixteenth == 0)
            target = grooveShift(r->targetTick, feel);
        // Checked again because the shift can push the target past the loop end or into a window.
        if (target < 0 || target >= loopTicks || insideWindow(target, windows))
            continue;
        if (r->anchorIndex < 0 || size_t(r->anchorIndex) >= snapshot.notes.size())
            continue;
        const AnchorNote& a = snapshot.notes[size_t(r->anchorIndex)];
        // p is the anchor pitch plus the relation's octave offset.
        const int32_t p = a.pitch + r->octave;

        int32_t lo = 0;
        int32_t hi = 0;
        if (!work.empty()) {
            // Skipped while work is empty, but once one answer is added, later answers are tested
            // against it too.
            if (std::any_of(ticks.begin(), ticks.end(), [&](int32_t tick) { return std::abs(tick - target) <= nearTicks; }))
                continue;
            const auto [low, high] = std::minmax_element(
                work.begin(), work.end(), [](const NoteEvent& x, const NoteEvent& y) { return x.pitch < y.pitch; });
            lo = low->pitch;
            hi = high->pitch;
        } else if (li < kNumLayers && snapshot.layerStats[li].present) {
            lo = snapshot.layerStats[li].lowestPitch;
            hi = snapshot.layerStats[li].highestPitch;
        } else {
            lo = p - 12;
            hi = p + 12;
        }
        // Ranges narrower than 11 semitones widen to 12 around their middle: lo 60 and hi 64 give
        // c 62, then 56..68. Clamping to MIDI 0..127 follows the widening.
        if (hi - lo < 11) {
            const int32_t c = (lo + hi) / 2;
            lo = c - 6;
            hi = c + 6;
        }
        lo = std::max(lo, 0);
        hi = std::min(hi, 127);

        std::vector<int32_t> pitches;
        // Copies of the anchor try its own pitch, folded into range, first; chord tones follow,
        // nearest p first; the bare folded pitch is the fallback only when the list is still
        // empty.
        if (copiesAnchor)
            pitches.push_back(foldInto(p, lo, hi));
        const std::vector<int32_t> tones = chordTonesNear(loopPlan, target, lo, hi, p);
        pitches.insert(pitches.end(), tones.begin(), tones.end());
        if (pitches.empty())
            pitches.push_back(foldInto(p, lo, hi));

        const std::span<const AnchorNote> there = anchors.at(target);
        // The first pitch inside lo..hi that clashes with no anchor starting on the target;
        // foldInto can leave p outside a narrow range, and this test then rejects it.
        const auto pick = std::find_if(pitches.begin(), pitches.end(), [&](int32_t q) {
            return q >= lo && q <= hi && std::none_of(there.begin(), there.end(), [q](const AnchorNote& x) {
                       return isDissonantPair(x.pitch, q);
                   });
        });
        if (pick == pitches.end())
            continue;

        NoteEvent n;
        n.start = double(target) / kTicksPerBeat;
        const int32_t lengthTicks =
            copiesAnchor ? std::clamp(a.lengthTicks, kAnswerMinTicks, kAnswerMaxTicks) : kSixteenth;
        n.length = double(lengthTicks) / kTicksPerBeat;
        n.pitch = *pick;
        // 0.8 x the anchor velocity, truncated, then held to 30..127, e.g. 100 gives 80, and 20
        // gives 16, raised to 30.
        n.velocity = std::clamp(int32_t(0.8 * a.velocity), kAnswerMinVelocity, 127);
        n.channel = channel;
        n.generated = true;
        work.push_back(n);
        ticks.push_back(beatsToTicks(n.start));
    }

    // The clip's own order (start, pitch, then channel, stable) is the order
    // wanted; replaceNotes sorts into it. While the notes before the answers
    // are still in it, the answers are sorted and merged in, the very order
    // the clip's stable sort gives (and then finds in place).
    const auto inClipOrder = [](const NoteEvent& a, const NoteEvent& b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.pitch != b.pitch)
            return a.pitch < b.pitch;
        return a.channel < b.channel;
    };
    const auto answered = work.begin() + static_cast<ptrdiff_t>(before);
    // Merges only when answers exist and the surviving notes are still in order; otherwise the
    // notes go to replaceNotes as they stand.
    if (answered != work.end() && std::is_sorted(work.begin(), answered, inClipOrder)) {
        std::stable_sort(answered, work.end(), inClipOrder);
        std::inplace_merge(work.begin(), answered, work.end(), inClipOrder);
    }
    return replaceNotes(clip, std::move(work));
}

Clip mergeKeptNotes(const Clip& kept, const Clip& fitted)
{
    std::vector<NoteEvent> locked;
    std::vector<int32_t> lockedTicks;
    // Only the kept clip's locked notes come back, each with its tick.
    for (const NoteEvent& n : kept->notes) {
        if (n.locked) {
            locked.push_back(n);
            lockedTicks.push_back(beatsToTicks(n.start));
        }
    }
    if (locked.empty())
        return fitted;
    std::sort(lockedTicks.begin(), lockedTicks.end());
    std::vector<NoteEvent> notes;
    notes.reserve(fitted->notes.size() + locked.size());
    // Matched by tick alone, pitch ignored: every fitted note starting on a locked note's tick is
    // dropped, even a whole chord.
    for (const NoteEvent& n : fitted->notes)
        if (!std::binary_search(lockedTicks.begin(), lockedTicks.end(), beatsToTicks(n.start)))
            notes.push_back(n);
    // Locked notes are appended after the fitted ones, so the list passed to replaceNotes is not
    // in start order.
    notes.insert(notes.end(), locked.begin(), locked.end());
    return replaceNotes(fitted, std::move(notes));
}

} // namespace qv::engine
