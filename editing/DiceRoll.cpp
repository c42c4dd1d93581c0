/*
 * Rolls new versions of a clip's selected notes. buildContext gathers the targets (selected,
 * unlocked, unmuted notes sorted by start, then pitch), the kept notes, the audible notes of the
 * other layers, a pitch window and the pitches of the neighbouring kept notes. rollPass makes
 * seeded candidates and sorts them into good and valid lists by their verdict. rollSelection runs
 * up to two passes, orders the candidates by score, drops those equal to the selection or to a
 * recent result, makes a weighted pick and turns each changed position into a replacement.
 * RecentRolls is a ring of hashes that rollSelection updates only on success. Each candidate's
 * generator is seeded from the attempt seed, so equal inputs and seeds give equal results.
 */
#include "editing/DiceRoll.h"

#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"

#include <algorithm>

namespace qv::engine {

namespace {

// The candidates' pitch window is widened by this on both sides and clamped to 0..127: targets
// spanning 60..67 allow 57..70.
constexpr int32_t kRollPitchMargin = 3;      // the candidates' room around the selection's pitches
constexpr uint64_t kPickTag = 0xD1CE;    // seeds the weighted pick of an attempt
// With three or more fresh candidates the pick is 50 % first, 30 % second and 20 % third; with two
// it is 62.5 % first and 37.5 % second.
constexpr double kPickFirst = 0.5;       // three or more: first below this, ...
constexpr double kPickSecond = 0.8;      // ... second below this, else third
constexpr double kPickSecondOfTwo = 0.625; // two: the second from this on

// Only start, length and pitch count, so a candidate note that differs from its target in other
// fields alone leaves that target untouched.
bool differsInPlace(const NoteEvent& a, const NoteEvent& b)
{
    return a.start != b.start || a.length != b.length || a.pitch != b.pitch;
}

// Targets by start, then pitch; kept notes in clip order; the audible, visible
// notes of the other layers in layer order.
RollContext buildContext(LayerId layer, const ClipData& clip, const std::vector<uint64_t>& selectedIndices,
                         const LayerClipRefs& clips, const AnchorSnapshot& anchor, const DiceOptions& options)
{
    RollContext c;
    c.layer = layer;
    c.options = &options;
    c.anchor = &anchor;
    c.clipLength = clip.length;

    // taken makes a repeated index count once, and keeps every target out of kept; skipped locked
    // or muted selected notes stay in kept.
    std::vector<bool> taken(clip.notes.size(), false);
    std::vector<uint64_t> indices;
    for (const uint64_t i : selectedIndices) {
        if (i >= clip.notes.size() || taken[i])
            continue;
        const NoteEvent& n = clip.notes[i];
        if (n.locked || n.muted)
            continue;
        taken[i] = true;
        indices.push_back(i);
    }
    // Stable, so notes with equal start and pitch keep their selection order; rollSelection
    // matches candidate notes to targets by this position.
    std::stable_sort(indices.begin(), indices.end(), [&clip](uint64_t a, uint64_t b) {
        const NoteEvent& x = clip.notes[a];
        const NoteEvent& y = clip.notes[b];
        if (x.start != y.start)
            return x.start < y.start;
        return x.pitch < y.pitch;
    });
    c.targetIndices = indices;
    for (const uint64_t i : indices)
        c.targets.push_back(clip.notes[i]);
    for (size_t i = 0; i < clip.notes.size(); ++i)
        if (!taken[i])
            c.kept.push_back(clip.notes[i]);
    // The open layer's own entry and empty slots are skipped; ghost and muted notes of the other
    // layers are left out.
    for (int l = 0; l < kNumLayers; ++l) {
        if (l == layerIndex(layer) || clips[size_t(l)] == nullptr)
            continue;
        for (const NoteEvent& n : (*clips[size_t(l)])->notes)
            if (!n.ghost && !n.muted)
                c.others.push_back(n);
    }
    // With no targets the pitch window and the neighbours keep their defaults; rollSelection
    // returns at once in that case.
    if (c.targets.empty())
        return c;

    // Starting from the opposite ends lets any target pitch narrow both bounds.
    int32_t low = 127;
    int32_t high = 0;
    for (const NoteEvent& n : c.targets) {
        low = std::min(low, n.pitch);
        high = std::max(high, n.pitch);
    }
    c.lowPitch = std::max(0, low - kRollPitchMargin);
    c.highPitch = std::min(high + kRollPitchMargin, 127);

    // The kept neighbours: the latest onset before the selection (the later
    // one in clip order on a tie), the earliest after it (the earlier one).
    const double first = c.targets.front().start;
    const double last = c.targets.back().start;
    const NoteEvent* prev = nullptr;
    const NoteEvent* next = nullptr;
    for (const NoteEvent& k : c.kept) {
        // The epsilon leaves out kept notes at the selection's first or last onset; >= lets the
        // later kept note win a tie, while the strict < for next lets the earlier one win.
        if (k.start < first - kBeatEpsilon && (prev == nullptr || k.start >= prev->start))
            prev = &k;
        if (k.start > last + kBeatEpsilon && (next == nullptr || k.start < next->start))
            next = &k;
    }
    c.hasPrev = prev != nullptr;
    c.prevPitch = prev != nullptr ? prev->pitch : 0;
    c.hasNext = next != nullptr;
    c.nextPitch = next != nullptr ? next->pitch : 0;
    return c;
}

void rollPass(const RollContext& context, uint64_t passSeed, int32_t count, std::vector<RollCandidate>& good,
              std::vector<RollCandidate>& valid)
{
    // Each candidate gets its own generator from the pass seed and its 1-based index, so candidate
    // i does not depend on the others; invalid candidates are dropped.
    for (int32_t i = 1; i <= count; ++i) {
        Rng rng(hashCombine(passSeed, uint64_t(i)));
        std::vector<NoteEvent> notes = makeCandidate(context, rng);
        const CandidateVerdict verdict = judgeCandidate(notes, context);
        if (!verdict.valid)
            continue;
        const uint64_t hash = hashNotes(notes);
        (verdict.good ? good : valid).push_back({std::move(notes), verdict, hash});
    }
}

const RollCandidate& pick(const std::vector<const RollCandidate*>& fresh, uint64_t attemptSeed)
{
    // The pick draws from its own generator, mixed from the attempt seed and the tag, apart from
    // the candidates' generators; callers pass a non-empty list.
    Rng rng(hashCombine(attemptSeed, kPickTag));
    const double u = rng.uniform();
    if (fresh.size() >= 3)
        return *fresh[u < kPickFirst ? 0 : u < kPickSecond ? 1 : 2];
    if (fresh.size() == 2)
        return *fresh[u >= kPickSecondOfTwo ? 1 : 0];
    return *fresh.front();
}

} // namespace

bool RecentRolls::contains(uint64_t hash) const
{
    // The clamp keeps the search inside the array even if count was set out of range.
    const int32_t n = std::clamp(count, 0, kCapacity);
    return std::find(hashes.begin(), hashes.begin() + n, hash) != hashes.begin() + n;
}

void RecentRolls::remember(uint64_t hash)
{
    // An out-of-range head restarts at slot 0. After 16 calls head wraps back to 0 and count stays
    // 16, so the 17th hash overwrites the oldest.
    const int32_t slot = head >= 0 && head < kCapacity ? head : 0;
    hashes[size_t(slot)] = hash;
    head = (slot + 1) % kCapacity;
    count = std::min(std::max(count, 0) + 1, kCapacity);
}

RollResult rollSelection(LayerId layer, const ClipData& clip, const std::vector<uint64_t>& selectedIndices,
                         const LayerClipRefs& clips, const AnchorSnapshot& anchor, const DiceOptions& options,
                         uint64_t attemptSeed, RecentRolls* recent)
{
    RollResult result;
    // A locked clip gives the default result: no replacements, success false.
    if (clip.locked)
        return result;
    const RollContext context = buildContext(layer, clip, selectedIndices, clips, anchor, options);
    if (context.targets.empty())
        return result;

    // Hashing the targets lets candidates that would reproduce the current selection be dropped.
    const uint64_t targetHash = hashNotes(context.targets);
    // At least one candidate per pass, even when the options ask for zero or fewer.
    const int32_t perPass = std::max(1, options.candidatesPerPass);
    std::vector<RollCandidate> good;
    std::vector<RollCandidate> valid;
    rollPass(context, hashCombine(attemptSeed, 0), perPass, good, valid);
    // The second pass runs only when the first gave no good candidate; its seed uses 1 instead of
    // 0, and the valid lists of both passes accumulate.
    if (good.empty())
        rollPass(context, hashCombine(attemptSeed, 1), perPass, good, valid);

    // Best score first; stable, so ties keep pass and index order, which keeps the result
    // reproducible.
    std::vector<RollCandidate>& chosen = good.empty() ? valid : good;
    std::stable_sort(chosen.begin(), chosen.end(), [](const RollCandidate& a, const RollCandidate& b) {
        return a.verdict.score > b.verdict.score;
    });

    // Something new: neither the selection itself nor a recent result; when
    // only recent results remain, any that differs from the selection.
    std::vector<const RollCandidate*> fresh;
    for (const RollCandidate& c : chosen)
        if (c.hash != targetHash && (recent == nullptr || !recent->contains(c.hash)))
            fresh.push_back(&c);
    // When every candidate is a recent result, a repeat is preferred to returning nothing.
    if (fresh.empty())
        for (const RollCandidate& c : chosen)
            if (c.hash != targetHash)
                fresh.push_back(&c);
    if (fresh.empty())
        return result;

    const RollCandidate& picked = pick(fresh, attemptSeed);
    // The bound guards against candidates and targets of unequal length; position j of the
    // candidate replaces the j-th target in sorted order.
    const size_t n = std::min(picked.notes.size(), context.targets.size());
    for (size_t j = 0; j < n; ++j) {
        const NoteEvent& target = context.targets[j];
        if (!differsInPlace(picked.notes[j], target))
            continue;
        // The target's flags are kept, so the roll changes timing and pitch but never the edited,
        // locked, ghost or muted state.
        NoteEvent after = picked.notes[j];
        after.edited = target.edited;
        after.locked = target.locked;
        after.ghost = target.ghost;
        after.muted = target.muted;
        after.generated = true;
        result.replacements.push_back({context.targetIndices[j], target, after});
    }
    result.success = !result.replacements.empty();
    result.hash = picked.hash;
    // Only a roll that changed something is remembered; result.hash is set either way.
    if (result.success && recent != nullptr)
        recent->remember(picked.hash);
    return result;
}

} // namespace qv::engine
