// Loop operations on the present loop: switching a layer off and on (with a
// re-fit when the loop changed meanwhile), Follow, the re-tune of the melody
// to its shape curves and Variation; and the per-layer rhythm records that
// tell the engines which rhythms are pinned.

#include "ui/shell/QuorvandelEditor.h"

#include "compose/AnchorSnapshot.h"
#include "compose/Follow.h"
#include "compose/LayerRegen.h"
#include "compose/RhythmCapture.h"
#include "compose/Variation.h"
#include "generators/LoopPlan.h"
#include "generators/MelodyForm.h"
#include "generators/MelodyRetune.h"
#include "plugin/Rng.h"
#include "theory/pool/PoolLoader.h"
#include "theory/pool/RhythmBank.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

// Follow weighs eight candidates and the single-layer regeneration six; the bank share and bank
// parameter here carry the same values that Apply uses for its repitch request.
constexpr std::int32_t kFollowCandidates = 8;
constexpr double kFollowNoveltyThreshold = 0.8;
constexpr std::int32_t kRegenCandidates = 6;
constexpr double kSwitchBankShare = 1.0;
constexpr std::int32_t kSwitchBankParam = 12;
constexpr std::int32_t kVariationAttempts = 8;
constexpr double kVariationLargestDrop = 8.0;
// The seven ASCII codes of "CONTOUR" as one big-endian number.
constexpr std::uint64_t kRetuneSeedBase = 0x434F4E544F5552ULL;

// A missing clip and an empty clip both count as "no notes", so callers need no separate null
// test.
bool hasNotes(const OptionalClip& clip)
{
    return clip && clip->noteCount() > 0;
}

// The layers an engine must leave alone: locked in the song settings, or
// their clip is locked.
std::array<bool, kNumLayers> keptLayers(const Project& project)
{
    // Value-initialised to all false, then each layer asks layerKept, which covers both the
    // song-level lock and a locked clip.
    std::array<bool, kNumLayers> keep{};
    for (std::size_t i = 0; i < kNumLayers; ++i)
        keep[i] = layerKept(project, i);
    return keep;
}

engine::LoopLayers loopLayersOf(const Project& project)
{
    engine::LoopLayers layers;
    layers.clips = QuorvandelEditor::layerClipsOf(project);
    return layers;
}

// Entry bar counts a pool rhythm can have.
bool poolBarCount(int bars)
{
    // Each allowed count is a single bit (1, 2, 4, 8), which lets pinnedPoolEntries test it with a
    // bitwise AND against the loop's bars mask; a 3-bar entry fails here before any mask test.
    return bars == 1 || bars == 2 || bars == 4 || bars == 8;
}

} // namespace

// ---------------------------------------------------------------- rhythm records

pool::RhythmIdea QuorvandelEditor::currentRhythmIdea(const Project& working, LayerId layer) const
{
    const auto i = static_cast<std::size_t>(layerIndex(layer));
    const LayerRhythmState& record = rhythmStates[i];
    const OptionalClip& clip = working.clips[i];
    // The order matters: a pinned idea is returned even when the layer has no clip, while an
    // unpinned one also needs the clip to exist and to share its data with the clip the record was
    // taken from.
    if (record.idea.valid) {
        if (record.pinned)
            return record.idea;
        if (!clip)
            return {};
        // Trusted only while the layer still holds the notes it describes.
        if (record.clip && record.clip->sharesDataWith(*clip))
            return record.idea;
    }
    // Without a usable record the idea is built from the layer's own notes at the loop's bar count
    // and metre; a layer with no notes gives an empty (invalid) idea.
    if (hasNotes(clip))
        return pool::makeRhythmIdea(*clip, static_cast<int>(i), working.settings.loopBars, beatsPerBar());
    return {};
}

QuorvandelEditor::PinnedEntries QuorvandelEditor::pinnedPoolEntries(const Project& working) const
{
    // Each slot holds a pointer into rhythmStates itself, so an entry is only as current as its
    // record. A slot stays null unless the record is pinned, valid, has an allowed bar count that
    // fits the loop, and has at least one onset.
    PinnedEntries pinned{};
    const std::uint8_t fitting = pool::barsMaskForLoop(working.settings.loopBars);
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        const LayerRhythmState& record = rhythmStates[i];
        const pool::PoolEntry& entry = record.idea.entry;
        if (record.pinned && record.idea.valid && poolBarCount(entry.bars) && (fitting & entry.bars) != 0
            && pool::countOnsets(entry) > 0)
            pinned[i] = &entry;
    }
    return pinned;
}

void QuorvandelEditor::captureOtherRhythms(const Project& working, LayerId target,
                                           const std::array<bool, kNumLayers>& skip,
                                           std::array<pool::RhythmIdea, kNumLayers>& out,
                                           PinnedEntries& pinned) const
{
    // The pool's presence changes the swing step the capture uses, so it is read once before the
    // loop.
    const bool poolLoaded = engine::PoolLoader::poll() != nullptr;
    const double barBeats = beatsPerBar();
    for (std::size_t j = 0; j < kNumLayers; ++j) {
        const auto layer = static_cast<LayerId>(j);
        const OptionalClip& clip = working.clips[j];
        // Layers skipped here keep whatever pinned holds: the target, layers already pinned from
        // their records, kept layers, and layers without notes.
        if (layer == target || pinned[j] != nullptr || skip[j] || !hasNotes(clip))
            continue;
        const pool::RhythmIdea& stored = rhythmStates[j].idea;
        // A valid stored idea is passed as a hint; the capture may still return an invalid idea,
        // and then the layer stays unpinned.
        const pool::RhythmIdea idea = engine::captureRhythmIdea(
            layer, *clip, stored.valid ? &stored : nullptr, working.settings.loopBars, barBeats,
            engine::captureSwingStep(layer, working.layerParams, poolLoaded), working.settings.swing);
        if (idea.valid) {
            out[j] = idea;
            // The pointer leads into out, not into rhythmStates, so the caller's array must live
            // as long as the request that reads pinned.
            pinned[j] = &out[j].entry;
        }
    }
}

engine::LayerRegenRequest QuorvandelEditor::regenerationRequest(const Project& working, LayerId layer) const
{
    // Every field is set here; callers then change single fields, such as setLayerEnabled clearing
    // one pin or applyKnobs copying keep into its own request.
    engine::LayerRegenRequest request;
    request.layer = static_cast<std::uint8_t>(layerIndex(layer));
    request.candidates = kRegenCandidates;
    request.seed = qvProcessor.lastSeed;
    request.layerParams = &working.layerParams;
    request.keep = keptLayers(working);
    request.regenerateFollowing = false;
    request.pool = engine::PoolLoader::poll();
    request.bankShare = kSwitchBankShare;
    request.bankParam = kSwitchBankParam;
    request.pinned = pinnedPoolEntries(working);
    request.spice = -1.0;
    request.off = {};
    return request;
}

// ---------------------------------------------------------------- layer on and off

void QuorvandelEditor::setLayerEnabled(LayerId layer, bool off)
{
    const auto i = static_cast<std::size_t>(layerIndex(layer));
    // Chords can never be switched off, and a request that matches the present state only redraws
    // the rail so that the toggle shows the real state again.
    if (layer == LayerId::Chords || qvProcessor.project.settings.off[i] == off) {
        refreshLayerRail();
        return;
    }
    Project working = qvProcessor.project;
    const juce::String name = ui::layerDisplayName(layer);

    if (off) {
        // Only the song settings change: the notes stay in the project, out
        // of play and export. No undo step.
        working.settings.off[i] = true;
        // wasOff is cleared on the way off; a nonzero value when switching on again is read below
        // as "the loop changed while this layer was off".
        wasOff[i] = 0;
        lastSeenOff[i] = 1;
        // The settings go straight into the processor and publishLoop makes playback drop the
        // layer at once; no undo snapshot is taken for this.
        qvProcessor.project.settings = sanitizeSongSettings(working.settings);
        qvProcessor.publishLoop();
        // A pending Follow that was started by an edit on this layer is dropped, since that layer
        // no longer sounds.
        if (followTarget.editedLayer == i) {
            followTarget.pending = false;
            followTarget.mouseHeld = false;
            followTarget.editCount = 0;
        }
        refreshFollowButton();
        refreshLayerRail();
        refreshIdeaBar();
        showStatus(name + " is off", true);
        return;
    }

    working.settings.off[i] = false;
    const bool stale = wasOff[i] != 0;
    juce::String suffix;
    bool fitted = false;
    // A stale layer that is kept keeps its old notes; only the suffix tells the user why nothing
    // was re-fitted.
    if (stale && keptLayers(working)[i]) {
        suffix = " (locked: the old notes are kept)";
    } else if (stale) {
        // The loop changed while the layer was off: its notes are fitted anew
        // to what the other layers play now, on a rhythm of its own.
        engine::LayerRegenRequest request = regenerationRequest(working, layer);
        request.pinned[i] = nullptr;
        // A re-fit needs at least one other layer that is on and has notes, otherwise there is
        // nothing to fit around.
        bool othersPlay = false;
        for (std::size_t j = 0; j < kNumLayers; ++j)
            othersPlay = othersPlay
                         || (j != i && hasNotes(working.clips[j]) && !working.settings.isOff(j));
        if (othersPlay) {
            const engine::LayerRegenResult result =
                engine::recomposeLayer(working.settings, loopLayersOf(working), request);
            if (result.regenerated[i]) {
                // The snapshot is the processor's project, not working, so undo returns to the
                // state with the layer still off and its old notes.
                pushUndoSnapshot(qvProcessor.project, true);
                working.clips[i] = finishLayerClip(working, layer, result.layers.clips[i]);
                // The new notes have no rhythm record of their own, so the old record is dropped
                // rather than left describing notes that are gone.
                rhythmStates[i] = LayerRhythmState{};
                fitted = true;
            } else if (result.emptyRenewal) {
                suffix = " (old notes kept: " + emptyRenewalReason(working) + ")";
            }
        } else {
            suffix = " (nothing to fit it to yet: press Compose)";
        }
    }
    wasOff[i] = 0;
    lastSeenOff[i] = 0;

    juce::String middle;
    if (fitted) {
        // A fitted layer replaces the whole project; the other branch writes only the settings and
        // refreshes each view by hand, because the clips did not change.
        qvProcessor.setProject(Project(working));
        refreshUndoRedo();
        middle = ": new notes fitted to the loop";
    } else {
        qvProcessor.project.settings = sanitizeSongSettings(working.settings);
        qvProcessor.publishLoop();
        refreshLayerRail();
        refreshIdeaBar();
        refreshMacroKnobs();
        syncClipEditor();
        refreshUndoRedo();
        // A stale layer that was not fitted gets no middle part; its suffix already says what
        // happened, for example "Bass is on (nothing to fit it to yet: press Compose)".
        if (!stale)
            middle = ": the old notes are back";
    }
    showStatus(name + " is on" + middle + suffix, true);
}

// ---------------------------------------------------------------- Follow

juce::String QuorvandelEditor::followedStatus(int layers, double score, bool progressionChanged)
{
    // Example: two re-fitted layers and a changed progression give "Followed: 2 layers re-fitted,
    // score N, progression changed", with N the score rounded by roundedWhole.
    juce::String text = "Followed: " + juce::String(layers) + (layers == 1 ? " layer" : " layers")
                        + " re-fitted, score " + juce::String(ui::roundedWhole(score));
    if (progressionChanged)
        text += ", progression changed";
    return text;
}

void QuorvandelEditor::follow()
{
    Project working = qvProcessor.project;
    const std::array<bool, kNumLayers> excluded = followExclusions();
    // Run on every exit, including a Follow that changes nothing, so the button never stays lit
    // after a press.
    const auto clearPending = [this] {
        followTarget.pending = false;
        followTarget.mouseHeld = false;
        followTarget.editCount = 0;
        refreshFollowButton();
    };
    if (!followTarget.pending || followTarget.followerLayers(excluded).count == 0) {
        clearPending();
        return;
    }

    // Clamping keeps an out-of-range editedLayer from becoming an invalid LayerId; it then maps to
    // the last layer.
    const auto anchor = static_cast<LayerId>(std::min<int>(followTarget.editedLayer, kNumLayers - 1));
    engine::FollowRequest request;
    request.sourceLayer = static_cast<std::uint8_t>(layerIndex(anchor));
    request.candidates = kFollowCandidates;
    // The counter rises on every run, so pressing Follow again draws different candidates, while
    // planSeed keeps the loop's own plan seed.
    request.seed = static_cast<std::uint32_t>(++followRuns);
    request.planSeed = qvProcessor.lastSeed;
    request.salt = 0;
    request.noveltyThreshold = kFollowNoveltyThreshold;
    request.layerParams = &working.layerParams;
    request.keep = excluded;
    request.pool = engine::PoolLoader::poll();
    request.bankShare = kSwitchBankShare;
    request.bankParam = kSwitchBankParam;
    // When the chords were edited, the followers keep their rhythms and take
    // new pitches.
    std::array<pool::RhythmIdea, kNumLayers> captured{};
    if (anchor == LayerId::Chords) {
        request.pinned = pinnedPoolEntries(working);
        captureOtherRhythms(working, anchor, excluded, captured, request.pinned);
    }

    const engine::LoopLayers layers = loopLayersOf(working);
    const double barBeats = beatsPerBar();
    engine::AnchorSnapshotOptions options;
    options.barBeats = barBeats;
    // Example: a 4-bar loop in 4/4 gives 16 loop beats for the anchor snapshot.
    options.loopBeats = working.settings.loopBars * barBeats;
    const engine::AnchorSnapshot anchors = engine::buildAnchorSnapshot(layers.clips, options);
    const engine::FollowResult result = engine::followEdit(working.settings, layers, anchors, request);

    clearPending();
    const auto refitted = static_cast<int>(std::count(result.refit.begin(), result.refit.end(), true));
    if (refitted == 0) {
        if (result.emptyRenewal)
            showStatus("Follow changed nothing: " + emptyRenewalReason(working), true);
        else
            showStatus("Follow: nothing to change (the other layers are locked or empty)", true);
        return;
    }

    // working still equals the project at this point, so the undo snapshot holds the state from
    // before Follow.
    markStaleOffLayers();
    pushUndoSnapshot(working, false);
    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (result.refit[i])
            working.clips[i] = finishLayerClip(working, static_cast<LayerId>(i), result.layers.clips[i]);
    // The progression is replaced only when the engine both reports a change and returns a
    // non-empty one.
    if (result.progressionChanged && !result.progression.empty())
        working.settings.progression = result.progression;
    commitProject(working);
    showStatus(followedStatus(refitted, result.score.total, result.progressionChanged), true);
}

// ---------------------------------------------------------------- melody re-tune

std::uint64_t QuorvandelEditor::retuneSeed(int bars, int letter)
{
    // Within one bar count, letter -1 (all letters) adds 0 and letters 0 to 2 add 1 to 3, all
    // below 8, so they never collide. Example: 4 bars with letter 1 gives the base plus 34. The
    // same bars and letter always give the same seed, so repeating a re-tune repeats its result.
    return static_cast<std::uint64_t>(bars) * 8u + static_cast<std::uint64_t>(letter + 1) + kRetuneSeedBase;
}

void QuorvandelEditor::retuneMelodyToCurve(int letter)
{
    Project working = qvProcessor.project;
    const OptionalClip& melody = working.clips[kMelody];
    // Nothing happens, and no status is shown, for a melody that is empty, locked or switched off.
    if (!hasNotes(melody) || (*melody)->locked || working.settings.off[kMelody])
        return;

    const double barBeats = beatsPerBar();
    gen::RetuneContext context;
    context.keyRoot = working.settings.key;
    context.scale = working.settings.scale;
    context.strength = 1.0;
    context.beatsPerBar = barBeats;
    const gen::MelodyGenParams& params = working.layerParams.melody;
    bool anyLetter = false;
    // A letter takes part when it has a shape, its curve is not locked, and it is either the
    // requested letter or letter is -1, which means all of them.
    for (std::size_t k = 0; k < 3; ++k) {
        const bool takesPart = params.letterShape[k].has_value() && curveLocks[k] == 0
                               && (letter == -1 || letter == static_cast<int>(k));
        context.enabled[k] = takesPart;
        if (takesPart)
            context.shapes[k] = *params.letterShape[k];
        anyLetter = anyLetter || takesPart;
    }
    if (!anyLetter)
        return;

    // A melody without a chosen form preset is planned as AABA.
    const auto preset = static_cast<std::uint8_t>(params.formPreset.value_or(gen::FormPreset::AABA));
    const gen::FormLetters form = gen::formLettersFor(preset, params.formText);
    // Whole bars of the clip, halves away from zero, at least one.
    const int bars = std::max(1, static_cast<int>(std::round((*melody)->length / barBeats)));
    const std::vector<gen::FormBar> formBars = gen::planFormBars(form, bars);
    const OptionalClip& chords = working.clips[kChords];
    // Without a chords clip the re-tune gets no chord spans.
    const std::vector<gen::ChordSpan> spans = chords ? gen::chordSpans(*chords) : std::vector<gen::ChordSpan>{};
    Rng rng(retuneSeed(bars, letter));
    const Clip retuned = gen::retuneNotesToShapes(*melody, formBars, spans, context, rng);
    // A result that shares its data with the original means nothing moved, so no undo step is
    // pushed.
    if (retuned.sharesDataWith(*melody))
        return;

    pushUndoSnapshot(working, true);
    // Stored as it comes: the re-tune only moves pitches of the stored notes,
    // whose tweak is already applied.
    working.clips[kMelody] = retuned;
    qvProcessor.setProject(Project(working));
    refreshUndoRedo();
    // The re-tune counts as a melody edit, so it arms Follow to re-fit the other layers around it.
    followTarget.pending = true;
    followTarget.editedLayer = static_cast<std::uint8_t>(kMelody);
    ++followTarget.editCount;
    followTarget.lastEditMs = ui::platform().millisecondCounterHiRes();
    refreshFollowButton();
    showStatus("Melody re-tuned to the curve", true);
}

// ---------------------------------------------------------------- Variation

juce::String QuorvandelEditor::variedStatus(double share)
{
    return "Varied: " + juce::String(ui::roundedPercent(share)) + " % of the notes";
}

void QuorvandelEditor::variation()
{
    Project working = qvProcessor.project;
    const juce::ModifierKeys modifiers = ui::platform().heldModifierKeys();
    const SongSettings& song = working.settings;

    engine::VariationOptions options;
    // Shift asks for a stronger variation and Alt limits it to the current layer; each press draws
    // a new seed.
    options.stronger = modifiers.isShiftDown();
    options.seed = qvProcessor.newSeed();
    options.keep = keptLayers(working);
    options.onlyLayer = modifiers.isAltDown() ? currentLayer : -1;
    options.attempts = kVariationAttempts;
    options.maxScoreDrop = kVariationLargestDrop;
    options.layerParams = &working.layerParams;
    for (std::size_t k = 0; k < curveLocks.size(); ++k)
        options.letterCurveLocked[k] = curveLocks[k] != 0;
    options.letters.clear();
    for (std::size_t i = 0; i < kNumLayers; ++i)
        options.off[i] = song.isOff(i);

    // A single-layer variation on a layer that is off is refused rather than run on nothing.
    if (options.onlyLayer >= 0 && options.off[static_cast<std::size_t>(options.onlyLayer)]) {
        showStatus(juce::String(ui::layerDisplayName(static_cast<LayerId>(options.onlyLayer))) + " is off: turn it on first",
                   true);
        return;
    }
    // Only layers that are on count, so a loop whose notes all sit in layers that are off has
    // nothing to vary.
    bool anyNotes = false;
    for (std::size_t i = 0; i < kNumLayers; ++i)
        anyNotes = anyNotes || (!options.off[i] && hasNotes(working.clips[i]));
    if (!anyNotes) {
        showStatus("Nothing to vary: press Compose first", true);
        return;
    }

    // The plan is rebuilt from the song settings with the same new seed that the variation uses.
    const gen::LoopPlan plan = engine::planFromSettings(song, static_cast<std::int32_t>(options.seed));
    const engine::VariationResult result = engine::varyLoop(loopLayersOf(working), plan, song, options);
    if (!result.varied) {
        showStatus("No acceptable variation found (locks, or too few notes)", true);
        return;
    }

    markStaleOffLayers();
    pushUndoSnapshot(working, false);
    // The varied notes are the stored notes changed in place, their layer's
    // tweak already applied; applying it again would pile it up.
    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (working.clips[i] && !options.keep[i] && !options.off[i])
            working.clips[i] = result.layers.clips[i];
    commitProject(working);
    showStatus(variedStatus(result.share), true);
}

} // namespace qv
