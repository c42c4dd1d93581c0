/*
 * Drives the piano roll's dice for one open layer. open() stores the loop, takes chord spans from
 * the Chords clip (none when the Chords layer itself is open) and resets the seed, the roll's
 * recent list and the remembered selection. press() chooses a road, builds a command, steps the
 * seed and runs the command through the undo history. The region road serves Bass when a region
 * generator is set; the density road runs when rhythm is free and density is non-zero. Otherwise
 * the roll runs on clip indices, which clipNoteIds translates to and from model note ids.
 */
#include "editing/DiceHost.h"

#include "compose/AnchorSnapshot.h"
#include "editing/NoteEditCommands.h"
#include "generators/LoopPlan.h"
#include "generators/MelodySpice.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace qv::editor {

namespace {

constexpr uint64_t kSeedStep = 0x5E1EC7;

// The id of each clip note: the first model note not yet paired with the same
// start, length, pitch and channel. 0 for a clip note without one.
std::vector<uint32_t> clipNoteIds(const ModelData& data, const ClipData& clip)
{
    // Notes pair on exact start, length, pitch and channel; velocity and flags do not count, so a
    // clip note whose start differs by any amount gets 0.
    const auto keyOf = [](const NoteEvent& n) { return std::make_tuple(n.start, n.length, n.pitch, n.channel); };
    std::vector<const NoteEntry*> byKey;
    byKey.reserve(data.notes.size());
    for (const NoteEntry& e : data.notes)
        byKey.push_back(&e);
    // Ids ascend in the model, so a stable sort keeps equal notes in id order.
    std::stable_sort(byKey.begin(), byKey.end(),
                     [&keyOf](const NoteEntry* a, const NoteEntry* b) { return keyOf(a->note) < keyOf(b->note); });
    std::vector<bool> paired(byKey.size(), false);

    std::vector<uint32_t> ids(clip.notes.size(), 0);
    // Each clip note takes the first unpaired equal model note, so two identical clip notes take
    // two model notes in id order, and a third gets 0 when only two exist.
    for (size_t i = 0; i < clip.notes.size(); ++i) {
        const auto key = keyOf(clip.notes[i]);
        auto it = std::lower_bound(byKey.begin(), byKey.end(), key,
                                   [&keyOf](const NoteEntry* e, const auto& k) { return keyOf(e->note) < k; });
        for (; it != byKey.end() && keyOf((*it)->note) == key; ++it) {
            const auto at = size_t(it - byKey.begin());
            if (!paired[at]) {
                paired[at] = true;
                ids[i] = (*it)->id;
                break;
            }
        }
    }
    return ids;
}

} // namespace

int32_t diceFigureLimit(const SongSettings& settings, uint32_t composeSeed)
{
    // The plan is rebuilt from the settings with the compose seed reinterpreted as signed, and
    // only the second of the spice figure limits is returned.
    const gen::LoopPlan plan = engine::planFromSettings(settings, static_cast<int32_t>(composeSeed));
    return gen::spiceFigureLimits(settings.energy, plan.skeleton.archetype).second;
}

engine::RollTiming rollTimingOf(engine::DiceTiming timing)
{
    // Triplet and Mixed both become TripletMix; SameTiming, and any value outside the enum, fall
    // through to Keep.
    switch (timing) {
    case engine::DiceTiming::Straight:
        return engine::RollTiming::Straight;
    case engine::DiceTiming::Triplet:
    case engine::DiceTiming::Mixed:
        return engine::RollTiming::TripletMix;
    case engine::DiceTiming::Swing:
        return engine::RollTiming::Swing;
    case engine::DiceTiming::SameTiming:
        break;
    }
    return engine::RollTiming::Keep;
}

uint64_t DiceHost::openingSeed(LayerId layer)
{
    // Each layer opens on its own fixed seed, so reopening a layer repeats its first press.
    return splitmix64(uint64_t(layerIndex(layer)) + 1);
}

uint64_t DiceHost::nextSeed(uint64_t seed)
{
    return splitmix64(seed ^ kSeedStep);
}

void DiceHost::open(LayerId layer, DiceLoop loop)
{
    open_ = true;
    layer_ = layer;
    loop_ = std::move(loop);
    // The Chords layer itself gets no spans.
    chordSpans_ = layer == LayerId::Chords ? std::vector<gen::ChordSpan>{}
                                           : gen::chordSpans(loop_.clips[size_t(layerIndex(LayerId::Chords))]);
    seed_ = openingSeed(layer);
    // Only recent_ and the remembered selection start over here; controls, judges, the region
    // generator and the region counter carry across opens.
    recent_.clear();
    rememberedSelection_.clear();
}

void DiceHost::setJudges(AcceptHook accept, ScoreHook score)
{
    accept_ = std::move(accept);
    score_ = std::move(score);
}

DicePressResult DiceHost::press(EditModel& model, NoteSelection& selection, UndoHistory& history)
{
    // When the dice are not open, or the selection is empty, the seed stays where it is.
    if (!open_)
        return {DicePressOutcome::NoClip, {}};
    if (selection.empty())
        return {DicePressOutcome::EmptySelection, kDiceSelectFirstText};

    EditCommandPtr command;
    // The region road serves only Bass, and only when a region generator is set.
    if (layer_ == LayerId::Bass && region_) {
        command = regionCommand(model, selection);
    } else {
        engine::DiceSettings settings;
        settings.timing = controls_.timing;
        settings.density = controls_.density;
        settings.keepRhythm = controls_.keepRhythm;
        settings.keepPitch = controls_.keepPitch;
        settings.key = loop_.key;
        settings.scale = loop_.scale;
        settings.chordSpans = chordSpans_;
        settings.beatsPerBar = loop_.beatsPerBar;
        settings.seed = seed_;
        // A different selection clears the roll's recent list before the list is passed on.
        if (selection.ids() != rememberedSelection_) {
            recent_.clear();
            rememberedSelection_ = selection.ids();
        }
        // The density road needs rhythm left free and a non-zero density; keepRhythm or a density
        // of 0 goes to the roll.
        if (!settings.keepRhythm && settings.density != 0.0)
            command = engine::regenerateSelection(model, selection.ids(), settings);
        else
            command = rollCommand(model, selection.ids(), settings);
    }
    // Every press past the selection check moves the seed on, whatever came out.
    seed_ = nextSeed(seed_);

    // A failed execute reports NothingChanged. Otherwise the selection is pruned, since the
    // density and region roads can delete notes.
    if (!history.execute(model, std::move(command), false))
        return {DicePressOutcome::NothingChanged, kDiceNothingText};
    selection.prune(model);
    return {DicePressOutcome::Changed, {}};
}

// The selected notes' beat region replaced from a new version of the Bass
// layer, less the notes that would clash with the other layers.
EditCommandPtr DiceHost::regionCommand(EditModel& model, const NoteSelection& selection)
{
    std::optional<double> from;
    std::optional<double> to;
    for (const uint32_t id : selection.ids()) {
        const NoteEntry* e = model.findNote(id);
        if (e == nullptr)
            continue;
        // The region runs from the earliest selected start to the latest selected end, and ids no
        // longer in the model are skipped; notes at 1.0 (length 0.5) and 3.0 (length 1.0) give [1,
        // 4).
        from = std::min(from.value_or(e->note.start), e->note.start);
        to = std::max(to.value_or(e->note.start + e->note.length), e->note.start + e->note.length);
    }
    // No found note, or a region of zero width, gives no command.
    if (!from || !(*to > *from))
        return nullptr;
    ++regionCounter_;
    // The variation counts up with each region press, offset by the model's genVariation, so
    // repeated presses ask the generator for different variations.
    const uint32_t variation = uint32_t(regionCounter_) + model.data()->genVariation;
    const Clip fresh = region_(LayerId::Bass, variation);
    // The fresh notes are checked against the loop's clips, not the model, and the Bass slot is
    // skipped there.
    const std::vector<NoteEvent> kept = engine::dropClashingNotes(fresh->notes, LayerId::Bass, loop_.clips);
    return engine::makeRegenerateRegionCommand(model, kept, *from, *to);
}

// The roll: up to four seeded attempts over the regenerable selected notes,
// the first success becoming one change per replaced note.
EditCommandPtr DiceHost::rollCommand(EditModel& model, const std::vector<uint32_t>& ids,
                                     const engine::DiceSettings& settings)
{
    const std::vector<const NoteEntry*> notes = regenerableNotes(model, ids);
    // A locked clip or no regenerable note gives an empty command.
    if (notes.empty() || model.data()->locked)
        return makeRegenerateSelectionCommand();

    engine::DiceContext context;
    context.layer = layer_;
    context.clips = loop_.clips;
    LayerClips withModel = loop_.clips;
    // The anchor sees this layer as the model holds it now, rather than as the loop stored it.
    withModel[size_t(layerIndex(layer_))] = model.snapshot();
    context.anchor = engine::buildAnchorSnapshot(withModel, {settings.beatsPerBar, 0.0});
    context.options.tripletBudget = loop_.figureLimit;
    if (accept_)
        context.options.accept = [hook = accept_, layer = layer_](const std::vector<NoteEvent>& n) {
            return hook(layer, n);
        };
    if (score_)
        context.options.score = [hook = score_, layer = layer_](const std::vector<NoteEvent>& n) {
            return hook(layer, n);
        };

    const Clip& clip = model.snapshot();
    const std::vector<uint32_t> clipIds = clipNoteIds(*model.data(), *clip);
    std::vector<std::pair<uint32_t, uint64_t>> indexOfId;
    indexOfId.reserve(clipIds.size());
    for (size_t i = 0; i < clipIds.size(); ++i)
        indexOfId.emplace_back(clipIds[i], uint64_t(i));
    // Sorted (id, index) pairs let each regenerable note find its clip index by binary search; a
    // note with no paired clip note stays out of the roll.
    std::sort(indexOfId.begin(), indexOfId.end());
    std::vector<uint64_t> selectedIndices;
    selectedIndices.reserve(notes.size());
    for (const NoteEntry* e : notes) {
        const auto it = std::lower_bound(indexOfId.begin(), indexOfId.end(), std::make_pair(e->id, uint64_t{0}));
        if (it != indexOfId.end() && it->first == e->id)
            selectedIndices.push_back(it->second);
    }

    // Starting from context.options carries over the triplet budget and the judges; keepRhythm
    // forces Keep whatever the timing.
    engine::DiceOptions options = context.options;
    options.mode = settings.keepRhythm ? engine::RollTiming::Keep : rollTimingOf(settings.timing);
    options.keepPitch = settings.keepPitch;
    options.key = settings.key;
    options.scale = settings.scale;
    options.chordSpans = settings.chordSpans;
    options.beatsPerBar = settings.beatsPerBar;
    options.swingPercent = settings.swingPercent;

    // Layers with no notes stay null in others.
    LayerClipRefs others{};
    for (int l = 0; l < kNumLayers; ++l)
        if (l != layerIndex(layer_) && context.clips[size_t(l)].noteCount() > 0)
            others[size_t(l)] = &context.clips[size_t(l)];

    // Each attempt gets its own seed from seed_ and the attempt number; the first success wins,
    // and if every attempt fails the command is empty.
    for (int a = 0; a < kAttempts; ++a) {
        const engine::RollResult result = engine::rollSelection(layer_, *clip, selectedIndices, others, context.anchor,
                                                                options, hashCombine(seed_, uint64_t(a)), &recent_);
        if (!result.success)
            continue;
        std::vector<NoteChange> changes;
        changes.reserve(result.replacements.size());
        for (const engine::NoteReplacement& r : result.replacements)
            if (clipIds[r.clipIndex] != 0) // a change with id 0 would create a note
                changes.push_back({clipIds[r.clipIndex], r.before, r.after});
        return makeRegenerateSelectionCommand(std::move(changes));
    }
    return makeRegenerateSelectionCommand();
}

} // namespace qv::editor
