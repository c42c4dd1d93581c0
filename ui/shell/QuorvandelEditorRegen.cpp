// The macro knobs and what follows a move: a knob that waits for Apply only
// marks itself; any other knob has the editor's timer compose its layer
// again once the mouse is up (regenerateLayer). Apply gives a layer new
// pitches on its present rhythm (applyKnobs). Both are one loop undo step.

#include "ui/shell/QuorvandelEditor.h"

#include "compose/LayerRegen.h"
#include "compose/Repitch.h"
#include "compose/RhythmCapture.h"
#include "theory/pool/PoolLoader.h"
#include "ui/layer_panels/IdeaBar.h"
#include "ui/layer_panels/MacroKnobs.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace qv {

namespace {

constexpr std::int32_t kApplyCandidates = 6;
constexpr double kRegenBankShare = 1.0;
constexpr std::int32_t kRegenBankParam = 12;

juce::String layerName(LayerId layer)
{
    return ui::layerDisplayName(layer);
}

juce::String rounded(double value)
{
    return juce::String(ui::roundedWhole(value));
}

} // namespace

// ---------------------------------------------------------------- status texts

juce::String QuorvandelEditor::regeneratedStatus(LayerId layer, bool withFollowers, double score)
{
    return layerName(layer) + (withFollowers ? " + followers" : "") + " regenerated: score " + rounded(score);
}

juce::String QuorvandelEditor::appliedStatus(LayerId layer, const engine::RepitchResult& result)
{
    juce::String text = layerName(layer) + ": " + juce::String(result.noteCount) + " notes, ";
    if (result.rhythmExact)
        text += "same rhythm";
    else
        text += juce::String(result.hitsLost) + " hits lost, " + juce::String(result.hitsAdded) + " added";
    text += ", score " + rounded(result.scoreTotal);
    if (result.warningsAfter > result.warningsBefore)
        text += ", " + juce::String(result.warningsAfter - result.warningsBefore) + " new hard warning(s)";
    if (result.spiceSuppressed)
        text += " (Melody Spice skipped by Apply)";
    return text;
}

juce::String QuorvandelEditor::emptyRenewalReason(const Project& project)
{
    const SongSettings& song = project.settings;
    if (song.progression.empty()) {
        // Compose is the way to a progression here, and it writes one only
        // while the Chords layer is free.
        return layerKept(project, kChords) ? "no chord progression yet, unlock Chords and Compose"
                          : "no chord progression yet, press Compose";
    }
    // The notes a renewal fits around (switched-off layers take no part).
    const auto handMade = [](const NoteEvent& n) { return (n.edited || n.locked) && !n.ghost && !n.muted; };
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        const OptionalClip& clip = project.clips[i];
        if (clip && !song.isOff(i) && std::any_of((*clip)->notes.begin(), (*clip)->notes.end(), handMade))
            return "no new notes fit beside the hand-made ones";
    }
    return "no new notes came out";
}

juce::String QuorvandelEditor::emptyRenewalStatus(LayerId layer, const Project& project)
{
    return layerName(layer) + " stays: " + emptyRenewalReason(project);
}

// ---------------------------------------------------------------- macro knobs

void QuorvandelEditor::macroMoved(LayerId layer, int knob, double value)
{
    if (knob < 0 || knob >= ui::kMacroKnobCount)
        return;
    const bool rich = layer == LayerId::Chords && knob == 2;

    // The parameters take the move at once. "Rich" writes the song's
    // simplicity instead, straight into the processor: no publication, no
    // undo step, no change message. It is written before the bars refresh so
    // that the knob reads its new position back.
    SongSettings song = qvProcessor.project.settings;
    editLayerParams([&](builder::LayerParams& params) {
        ui::applyMacroKnob(layer, knob, value, params, song);
        if (rich)
            qvProcessor.project.settings = sanitizeSongSettings(song);
    });
    if (layer == LayerId::Melody) {
        // The hidden panel holds the quick bar's choices and reports its
        // copies whole: it keeps the knob's new values.
        melodyParams.params = qvProcessor.project.layerParams.melody;
        melodyParams.refreshFromParams();
        melodyParams.postParams = qvProcessor.project.layerParams.melodyPost;
        melodyParams.refreshFromParams();
    }

    const ui::MacroKnobSpec spec = ui::macroKnobSpec(layer, knob);
    const juce::String caption(std::string(spec.name));
    const auto L = static_cast<std::size_t>(layerIndex(layer));
    if (ui::macroKnobEffect(layer, knob) == ui::MacroEffect::WaitForApply) {
        waitingKnobs[L][static_cast<std::size_t>(knob)] = 1;
        refreshMacroKnobs();
        showStatus(caption + " changed: press Apply", true);
        return;
    }

    juce::String text = caption;
    if (spec.steps > 1) {
        // Halves away from zero.
        const auto step = static_cast<int>(std::round((spec.steps - 1) * std::clamp(value, 0.0, 1.0)));
        text += ": " + juce::String(std::string(ui::macroStepLabel(layer, knob, step)));
    }
    showStatus(text + " set", true);
    regenPending = true;
    regenLayer = static_cast<std::uint8_t>(L);
    regenDue = ui::platform().millisecondCounter() + kRegenDelayMs;
}

// ---------------------------------------------------------------- regeneration

void QuorvandelEditor::regenerateLayer(LayerId layer)
{
    Project working = qvProcessor.project;
    const engine::LayerRegenRequest request = regenerationRequest(working, layer);
    engine::LoopLayers layers;
    layers.clips = layerClipsOf(working);
    const auto t = static_cast<std::size_t>(layerIndex(layer));

    const bool anyNotes = std::any_of(layers.clips.begin(), layers.clips.end(),
                                      [](const Clip& clip) { return clip.noteCount() > 0; });
    if (working.settings.isOff(static_cast<std::size_t>(layerIndex(layer)))) {
        showStatus(layerName(layer) + " is off: the knob is stored, the notes stay", true);
        return;
    }
    if (!anyNotes) {
        showStatus("Knob stored: press Compose first, then the knobs change the notes live", true);
        return;
    }
    if (request.keep[t]) {
        showStatus("This layer is locked: the knob is stored, the notes stay", true);
        return;
    }

    const engine::LayerRegenResult result = engine::recomposeLayer(working.settings, layers, request);
    const auto changed = std::count(result.regenerated.begin(), result.regenerated.end(), true);
    if (changed == 0) {
        // New notes that came out empty are no renewal: the layer stays and the line says why.
        if (result.emptyRenewal)
            showStatus(emptyRenewalStatus(layer, working), true);
        return;
    }

    markStaleOffLayers();
    pushUndoSnapshot(working, false);

    for (std::size_t i = 0; i < kNumLayers; ++i) {
        if (!result.regenerated[i])
            continue;
        working.clips[i] = finishLayerClip(working, static_cast<LayerId>(i), result.layers.clips[i]);
        // A pinned rhythm keeps its record, linked to the new notes when the
        // engine played it; any other record no longer describes the notes.
        LayerRhythmState& record = rhythmStates[i];
        if (!record.pinned)
            record = LayerRhythmState{};
        else if (request.pinned[i] != nullptr)
            record.clip = working.clips[i];
    }

    commitProject(working);
    showStatus(regeneratedStatus(layer, changed > 1, result.score.total), true);
}

// ---------------------------------------------------------------- Apply

void QuorvandelEditor::applyKnobs(LayerId layer, bool withFollowers)
{
    Project working = qvProcessor.project;
    const auto t = static_cast<std::size_t>(layerIndex(layer));
    const bool followers = withFollowers && layer == LayerId::Chords;
    const bool poolLoaded = engine::PoolLoader::poll() != nullptr;

    engine::RepitchRequest request;
    request.candidates = kApplyCandidates;
    request.seed = qvProcessor.lastSeed;
    const engine::LayerRegenRequest regen = regenerationRequest(working, layer);
    request.keep = regen.keep;
    request.regenerateFollowing = followers;
    request.pool = engine::PoolLoader::poll();
    request.bankShare = kRegenBankShare;
    request.bankParam = kRegenBankParam;
    const std::optional<pool::RhythmIdea> targetIdea =
        rhythmStates[t].idea.valid ? std::optional(rhythmStates[t].idea) : std::nullopt;
    request.storedIdea = targetIdea ? &*targetIdea : nullptr;
    request.beatsPerBar = beatsPerBar();
    request.swingStep = engine::captureSwingStep(layer, working.layerParams, poolLoaded);
    request.swingPercent = working.settings.swing;
    request.pinned = pinnedPoolEntries(working);

    // Chords with followers: the other layers keep the rhythms they play now.
    std::array<pool::RhythmIdea, kNumLayers> captured{};
    if (followers)
        captureOtherRhythms(working, layer, request.keep, captured, request.pinned);

    if (working.settings.isOff(static_cast<std::size_t>(layerIndex(layer)))) {
        showStatus(layerName(layer) + " is off: turn it on first", true);
        return;
    }

    engine::LoopLayers layers;
    layers.clips = layerClipsOf(working);
    const engine::RepitchResult result =
        engine::repitchLayers(working.settings, layers, layer, &working.layerParams, request);
    if (!result.targetRegenerated) {
        // The knobs keep waiting.
        showStatus(result.emptyRenewal ? emptyRenewalStatus(layer, working)
                                       : layerName(layer) + ": nothing applied (layer locked or no notes yet)",
                   true);
        return;
    }

    markStaleOffLayers();
    pushUndoSnapshot(working, false);

    for (std::size_t i = 0; i < kNumLayers; ++i) {
        if (!result.regeneratedLayers[i])
            continue;
        working.clips[i] = finishLayerClip(working, static_cast<LayerId>(i), result.layers.clips[i]);
        LayerRhythmState& record = rhythmStates[i];
        if (i == t && targetIdea && result.storedIdeaKept)
            record.clip = working.clips[i];
        else if (!record.pinned)
            record = LayerRhythmState{};
        else if (request.pinned[i] != nullptr)
            record.clip = working.clips[i];
    }

    waitingKnobs[t].fill(0);
    commitProject(working);
    showStatus(appliedStatus(layer, result), true);
}

} // namespace qv
