// The idea bar's operations on the current layer: Dice, Similar and Mutate
// pick a rhythm (from the pattern pool, or the present one changed a little),
// hand it to the composition engine as the layer's fixed rhythm and commit
// the new notes as one undo step; Pin keeps the present rhythm for later
// operations.

#include "ui/shell/QuorvandelEditor.h"

#include "compose/LayerRegen.h"
#include "plugin/Rng.h"
#include "theory/pool/PoolLoader.h"
#include "theory/pool/RhythmBank.h"
#include "ui/shell/RhythmIdeas.h"
#include "ui/toolkit/ValueText.h"

#include <algorithm>

namespace qv {

namespace {

juce::String ideaLayerName(LayerId layer)
{
    return ui::layerDisplayName(layer);
}

const char* ideaModeWord(int mode)
{
    switch (mode) {
    case ui::kIdeaSimilar: return "similar rhythm";
    case ui::kIdeaMutate: return "mutated rhythm";
    default: return "new rhythm";
    }
}

} // namespace

juce::String QuorvandelEditor::rhythmIdeaStatus(LayerId layer, int mode, bool withFollowers, double score)
{
    return ideaLayerName(layer) + ": " + ideaModeWord(mode) + (withFollowers ? " + followers" : "") + ", score "
           + juce::String(ui::roundedWhole(score));
}

void QuorvandelEditor::rhythmIdea(int mode)
{
    rhythmIdea(mode, engine::PoolLoader::poll());
}

void QuorvandelEditor::rhythmIdea(int mode, const pool::PoolIndex* pool)
{
    if (pool == nullptr) {
        showStatus("The rhythm bank is not loaded", true);
        return;
    }

    // The idea works on a copy of the project; the processor's project changes only at
    // commitProject, after every check below has passed.
    Project working = qvProcessor.project;
    const LayerId layer = static_cast<LayerId>(std::clamp(currentLayer, 0, kNumLayers - 1));
    const auto t = static_cast<std::size_t>(layerIndex(layer));
    engine::LayerRegenRequest request = regenerationRequest(working, layer);
    request.pool = pool;
    engine::LoopLayers layers;
    layers.clips = layerClipsOf(working);
    // True when at least one layer's clip has notes; a loop with no notes anywhere has nothing to
    // take the rhythm from.
    const bool anyNotes = std::any_of(layers.clips.begin(), layers.clips.end(),
                                      [](const Clip& clip) { return clip.noteCount() > 0; });

    // The three refusals come before ideaPresses is counted, so a refused press leaves the seed
    // sequence where it was.
    if (working.settings.isOff(t)) {
        showStatus(ideaLayerName(layer) + " is off: turn it on first", true);
        return;
    }
    if (!anyNotes) {
        showStatus("Press Compose first, then the idea buttons change the rhythm", true);
        return;
    }
    if (request.keep[t]) {
        showStatus(ideaLayerName(layer) + " is locked: its rhythm stays", true);
        return;
    }

    const pool::RhythmIdea current = currentRhythmIdea(working, layer);
    // The press count feeds the seed, so each accepted press seeds the Rng differently even when
    // the layer and the processor's last seed stay the same.
    ++ideaPresses;
    Rng rng(ui::rhythmIdeaSeed(ideaPresses, layerIndex(layer), qvProcessor.lastSeed));
    // recentPicks goes along with the current rhythm so the picker can take earlier choices into
    // account.
    const pool::RhythmIdea idea = ui::pickRhythmIdea(*pool, layerIndex(layer), mode, current,
                                                     ui::rhythmIdeaQuery(working.settings.loopBars), rng, recentPicks);
    if (!idea.valid) {
        showStatus("The bank has no rhythm idea for this loop length", true);
        return;
    }

    // The pin points into the local idea, which lives only for the rest of this call; the request
    // must not outlast it.
    request.pinned[t] = &idea.entry;
    const engine::LayerRegenResult result = engine::recomposeLayer(working.settings, layers, request);
    // When the target layer did not change, nothing is committed and no undo step is pushed.
    if (!result.regenerated[t]) {
        showStatus(result.emptyRenewal ? emptyRenewalStatus(layer, working)
                                       : ideaLayerName(layer) + ": nothing to change",
                   true);
        return;
    }

    // The snapshot is taken while working still holds the old clips; the loop below replaces them.
    pushUndoSnapshot(working, true);
    int changed = 0;
    // Followers regenerated along with the target are committed too; e.g. the target plus two
    // followers gives changed = 3, and the status adds " + followers".
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        if (!result.regenerated[i])
            continue;
        ++changed;
        working.clips[i] = finishLayerClip(working, static_cast<LayerId>(i), result.layers.clips[i]);
        if (i == t)
            continue;
        // A pinned rhythm stays pinned, linked to the new notes when the
        // engine played it; any other record no longer describes its notes.
        LayerRhythmState& record = rhythmStates[i];
        if (!record.pinned)
            record = LayerRhythmState{};
        else if (request.pinned[i] != nullptr)
            record.clip = working.clips[i];
    }
    // The target's record takes the new idea and clip; its pinned flag is left as it was.
    LayerRhythmState& record = rhythmStates[t];
    record.idea = idea;
    record.clip = working.clips[t];

    commitProject(working);
    showStatus(rhythmIdeaStatus(layer, mode, changed > 1, result.score.total), true);
}

void QuorvandelEditor::pinRhythm(bool pin)
{
    const LayerId layer = static_cast<LayerId>(std::clamp(currentLayer, 0, kNumLayers - 1));
    LayerRhythmState& record = rhythmStates[static_cast<std::size_t>(layerIndex(layer))];
    // Unpinning clears only the flag; the stored idea and clip stay in the record.
    if (!pin) {
        record.pinned = false;
        showStatus(ideaLayerName(layer) + ": rhythm unpinned", true);
        refreshIdeaBar();
        return;
    }

    const Project& project = qvProcessor.project;
    const pool::RhythmIdea idea = currentRhythmIdea(project, layer);
    const int bars = idea.entry.bars;
    // The rhythm fits when its bar value is a pool bar count, overlaps the mask allowed for the
    // loop length and has at least one onset.
    const bool fits = pool::isPoolBars(bars) && (pool::barsMaskForLoop(project.settings.loopBars) & bars) != 0
                      && pool::countOnsets(idea.entry) > 0;
    // Validity is tested first, so a layer with no rhythm reports that even though fits is also
    // false.
    if (!idea.valid) {
        record.pinned = false;
        showStatus("Pin: " + ideaLayerName(layer) + " has no rhythm to keep yet (press Compose first)", true);
    } else if (!fits) {
        record.pinned = false;
        showStatus("Pin: this rhythm does not fit the loop length", true);
    } else {
        record.idea = idea;
        record.clip = project.clips[static_cast<std::size_t>(layerIndex(layer))];
        record.pinned = true;
        showStatus(ideaLayerName(layer) + ": rhythm pinned", true);
    }
    refreshIdeaBar();
}

} // namespace qv
