// The frame every loop operation of the editor window shares (undo snapshot,
// commit, the finishing of an engine's clip), the loop undo and redo, the
// clip editor dice's two hooks, and Compose.

#include "ui/shell/QuorvandelEditor.h"

#include "compose/ComposeLoop.h"
#include "compose/ComposeRun.h"
#include "generators/Critic.h"
#include "generators/GrooveGrid.h"
#include "generators/Humanize.h"
#include "generators/LayerTweaks.h"
#include "generators/LoopPlan.h"
#include "generators/LoopScore.h"
#include "theory/pool/PoolLoader.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

namespace {

// A loop history list and its meter flags (see undoMeterSteps).
struct LoopSteps {
    std::vector<Project>& projects;
    std::vector<std::uint8_t>& meter;

    // Lines the flags up with the newest projects again: the list may have
    // been emptied elsewhere, which leaves older flags behind.
    void align()
    {
        const std::size_t n = projects.size();
        if (meter.size() > n)
            meter.erase(meter.begin(), meter.begin() + static_cast<std::ptrdiff_t>(meter.size() - n));
        else
            meter.insert(meter.begin(), n - meter.size(), std::uint8_t{0});
    }

    // Appends a copy of the project; the oldest goes once there are too many.
    void append(const Project& project, bool restoresMeter)
    {
        align();
        projects.push_back(project);
        meter.push_back(restoresMeter ? 1 : 0);
        if (projects.size() > QuorvandelEditor::kMaxLoopUndo) {
            projects.erase(projects.begin());
            meter.erase(meter.begin());
        }
    }

    void clear()
    {
        projects.clear();
        meter.clear();
    }
};

// `current` with the loop part of `source`: its four clips (absent ones stay
// absent) and its key, scale, progression, swing and energy; with `meter`
// also its time signature and loop bars.
Project withLoopPart(Project current, const Project& source, bool meter)
{
    current.clips = source.clips;
    current.settings.key = source.settings.key;
    current.settings.scale = source.settings.scale;
    current.settings.progression = source.settings.progression;
    current.settings.swing = source.settings.swing;
    current.settings.energy = source.settings.energy;
    if (meter) {
        current.settings.numerator = source.settings.numerator;
        current.settings.denominator = source.settings.denominator;
        current.settings.loopBars = source.settings.loopBars;
    }
    return current;
}

// One step of the loop history: the newest project of `from` gives the loop
// part, the present project goes onto `onto`.
void stepLoopHistory(QuorvandelEditor& editor, LoopSteps from, LoopSteps onto, const char* status)
{
    from.align();
    if (from.projects.empty())
        return;
    const Project taken = std::move(from.projects.back());
    const bool meter = from.meter.back() != 0;
    from.projects.pop_back();
    from.meter.pop_back();
    const Project& present = editor.qvProcessor.project;
    onto.append(present, meter);
    Project next = withLoopPart(present, taken, meter);
    editor.barGesture.active = false;
    editor.markStaleOffLayers();
    editor.qvProcessor.setProject(std::move(next));
    editor.refreshUndoRedo();
    editor.showStatus(status, true);
}

// The clips with one layer's notes replaced.
LayerClips withLayerNotes(LayerClips clips, LayerId layer, const std::vector<NoteEvent>& notes)
{
    Clip& clip = clips[static_cast<std::size_t>(layerIndex(layer))];
    clip = replaceNotes(clip, notes);
    return clips;
}

bool hasHumanizeOffsets(const NoteEvent& note)
{
    return note.startOffset != 0 || note.shift != 0 || note.endOffset != 0 || note.velocityOffset != 0;
}

} // namespace

// ---------------------------------------------------------------- the frame

LayerClips QuorvandelEditor::layerClipsOf(const Project& project)
{
    LayerClips clips = makeEmptyLayerClips();
    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (project.clips[i])
            clips[i] = *project.clips[i];
    return clips;
}

void QuorvandelEditor::markStaleOffLayers()
{
    const SongSettings& settings = qvProcessor.project.settings;
    for (const std::size_t i : {kBass, kArp, kMelody})
        if (settings.off[i])
            wasOff[i] = 1;
}

void QuorvandelEditor::pushUndoSnapshot(const Project& before, bool markOff, bool restoresMeter)
{
    if (markOff)
        markStaleOffLayers();
    LoopSteps{undoStack, undoMeterSteps}.append(before, restoresMeter);
    LoopSteps{redoStack, redoMeterSteps}.clear();
}

void QuorvandelEditor::commitProject(const Project& project)
{
    qvProcessor.setProject(Project(project));
    refreshUndoRedo();
}

Clip QuorvandelEditor::finishLayerClip(const Project& project, LayerId layer, const Clip& clip)
{
    const editor::LayerTweak tweak = project.layerParams.tweak[static_cast<std::size_t>(layerIndex(layer))].sanitized();

    // The tweak goes on top of the notes as composed: earlier humanize and
    // strum offsets of notes that may change are taken out first.
    Clip result = clip;
    const auto& notes = clip->notes;
    const auto changeable = [](const NoteEvent& n) { return !n.locked && hasHumanizeOffsets(n); };
    if (!clip->locked && std::any_of(notes.begin(), notes.end(), changeable)) {
        std::vector<NoteEvent> plain = notes;
        for (NoteEvent& n : plain)
            if (changeable(n))
                n = editor::clearHumanizeOffsets(n);
        result = replaceNotes(clip, std::move(plain));
    }

    result = editor::applyTweak(result, editor::LayerTweak{}, tweak);
    if (tweak.humanize > 0.0)
        result = editor::humanizeLayer(result, tweak.humanize, layer, project.settings);
    if (layer == LayerId::Chords && tweak.strumMs > 0.0)
        result = editor::strumLayer(result, tweak.strumMs, tweak.strumDir, project.settings);
    return result;
}

// ---------------------------------------------------------------- undo and redo

void QuorvandelEditor::undoLoop()
{
    stepLoopHistory(*this, {undoStack, undoMeterSteps}, {redoStack, redoMeterSteps}, "Undone");
}

void QuorvandelEditor::redoLoop()
{
    stepLoopHistory(*this, {redoStack, redoMeterSteps}, {undoStack, undoMeterSteps}, "Redone");
}

// ---------------------------------------------------------------- dice hooks

void QuorvandelEditor::plugRegenHooks()
{
    clipEditorHost.acceptCandidate = [this](LayerId layer, const std::vector<NoteEvent>& notes) {
        return acceptCandidate(layer, notes);
    };
    clipEditorHost.scoreCandidate = [this](LayerId layer, const std::vector<NoteEvent>& notes) {
        return scoreCandidate(layer, notes);
    };
}

bool QuorvandelEditor::acceptCandidate(LayerId layer, const std::vector<NoteEvent>& notes) const
{
    const Project& project = qvProcessor.project;
    const engine::CriticOptions options; // the critic's defaults, no notes exempt from the clash rule
    const LayerClips clips = layerClipsOf(project);
    const int32_t before = engine::critiqueLoop(clips, project.settings, options).failed;
    const int32_t after = engine::critiqueLoop(withLayerNotes(clips, layer, notes), project.settings, options).failed;
    return before >= after;
}

double QuorvandelEditor::scoreCandidate(LayerId layer, const std::vector<NoteEvent>& notes) const
{
    const Project& project = qvProcessor.project;
    const LayerClips clips = withLayerNotes(layerClipsOf(project), layer, notes);
    engine::LayerPresence present{};
    for (std::size_t i = 0; i < kNumLayers; ++i)
        present[i] = clips[i].noteCount() > 0 ? 1 : 0;
    const gen::LoopPlan plan =
        engine::planFromSettings(project.settings, static_cast<int32_t>(qvProcessor.lastSeed));
    engine::GrooveGrid grid = engine::buildGrooveGrid(plan, present);
    const engine::PhrasePlan phrase = engine::buildPhrasePlan(plan, grid);
    grid.applyPhrasePlan(phrase);
    const TimeSignature time{project.settings.numerator, project.settings.denominator};
    return engine::scoreLoop(clips, plan, grid, phrase, time).total;
}

// ---------------------------------------------------------------- Compose

juce::String QuorvandelEditor::composedStatus(double score, bool novel)
{
    juce::String text = "Composed: score " + juce::String(ui::roundedWhole(score));
    if (!novel)
        text += " (very close to an earlier loop)";
    return text;
}

void QuorvandelEditor::compose()
{
    Project working = qvProcessor.project;
    engine::ComposeRequest request;
    request.seed = qvProcessor.newSeed();
    request.layerParams = &working.layerParams;

    // A pending Apply is dropped by any Compose press.
    for (auto& knobs : waitingKnobs)
        knobs.fill(0);

    request.pool = engine::PoolLoader::poll();
    request.styleParams = true;
    for (std::size_t k = 0; k < curveLocks.size(); ++k)
        request.letterCurveLocked[k] = curveLocks[k] != 0;

    // Off layers stay out, locked layers (by the song or by their clip) are
    // kept as anchors, and the others are free for new notes.
    const SongSettings& song = working.settings;
    std::array<bool, kNumLayers> freeLayer{};
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        const OptionalClip& clip = working.clips[i];
        request.off[i] = song.isOff(i);
        request.keep[i] = !request.off[i] && layerKept(working, i);
        request.layers.clips[i] = clip && !request.off[i] ? *clip : makeEmptyClip();
        freeLayer[i] = !request.keep[i] && !request.off[i];
    }
    if (std::none_of(freeLayer.begin(), freeLayer.end(), [](bool f) { return f; })) {
        refreshLayerBars(); // the cleared waiting knobs
        showStatus("All layers are locked: nothing to compose", true);
        return;
    }

    bool keptNotes = false;
    for (std::size_t i = 0; i < kNumLayers; ++i)
        keptNotes = keptNotes || (request.keep[i] && request.layers.clips[i].noteCount() > 0);
    request.keepKey = keptNotes || song.keyScaleLock;
    request.pinned = pinnedPoolEntries(working);

    qvProcessor.lastSeed = request.seed;
    const engine::ComposeResult result = engine::composeLoop(working.settings, request, &qvProcessor.noveltyMemory);

    markStaleOffLayers();
    pushUndoSnapshot(working, false);

    for (std::size_t i = 0; i < kNumLayers; ++i)
        if (freeLayer[i])
            working.clips[i] = finishLayerClip(working, static_cast<LayerId>(i), result.layers.clips[i]);

    SongSettings& settings = working.settings;
    settings.key = result.plan.keyRoot;
    settings.scale = result.plan.scale;
    if (freeLayer[kChords])
        settings.progression = result.plan.chords;
    settings.loopBars = result.plan.bars;
    const SongSettings planned = engine::settingsForPlan(settings, result.plan, request.seed, 0, false);
    settings.swing = planned.swing;
    settings.energy = planned.energy;

    barGesture.active = false;

    // The rhythm records of the new layers: a pinned rhythm keeps its record
    // (linked to the new notes when it was handed to the engine), a rhythm
    // from the pool is remembered, any other record starts afresh.
    const pool::PoolIndex* index = engine::PoolLoader::poll();
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        if (!freeLayer[i])
            continue;
        LayerRhythmState& record = rhythmStates[i];
        if (record.pinned) {
            if (request.pinned[i] != nullptr)
                record.clip = working.clips[i];
            continue;
        }
        const int32_t p = result.poolIndex[i];
        if (index != nullptr && p >= 0 && static_cast<std::size_t>(p) < index->layers[i].size()) {
            record.idea = pool::RhythmIdea{};
            record.idea.valid = true;
            record.idea.entry = index->layers[i][static_cast<std::size_t>(p)];
            record.idea.bankIndex = p;
            record.idea.picked = true;
            record.clip = working.clips[i];
        } else {
            record = LayerRhythmState{};
        }
    }

    commitProject(working);
    showStatus(composedStatus(result.score.total, result.novel), true);
}

} // namespace qv
