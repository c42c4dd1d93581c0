// The chord side of the clip editor host: the chord row and the palette kept
// in step with the Chords clip, block edits applied as one "Chord edit"
// command, and chords sounded while a tile or a block is held.

#include "ui/clip_editor/ClipEditorHost.h"

#include "theory/ChordTypes.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

constexpr double kSameStart = 1e-6;
constexpr int kAuditionBase = 48;        // the root's pitch class sounds from C3 up
constexpr int kAuditionVelocity = 90;
constexpr juce::uint32 kAuditionMinMs = 150;
constexpr int kAuditionMaxMs = 4000;

// The indices of the new blocks that start where a selected old block started.
std::vector<int32_t> carriedSelection(const std::vector<editor::ChordBlock>& oldBlocks,
                                      const std::vector<int32_t>& oldSelection,
                                      const std::vector<editor::ChordBlock>& newBlocks)
{
    std::vector<double> starts;
    for (const int32_t i : oldSelection)
        if (editor::blockIndexIn(oldBlocks, i))
            starts.push_back(oldBlocks[static_cast<std::size_t>(i)].start);
    std::vector<int32_t> selected;
    for (std::size_t j = 0; j < newBlocks.size(); ++j)
        if (std::any_of(starts.begin(), starts.end(),
                        [&](double s) { return std::abs(newBlocks[j].start - s) <= kSameStart; }))
            selected.push_back(static_cast<int32_t>(j)); // ascending, once each
    return selected;
}

// A toolbar action run on blocks; no change for an unknown action.
editor::ChordBlockEdit runChordTool(ChordToolbarAction action, const std::vector<editor::ChordBlock>& blocks,
                                    const std::vector<int32_t>& selection, int32_t key, theory::ScaleId scale,
                                    double clipLength)
{
    switch (action) {
    case ChordToolbarAction::OctaveUp:
        return editor::shiftChordOctave(blocks, selection, 1, clipLength);
    case ChordToolbarAction::OctaveDown:
        return editor::shiftChordOctave(blocks, selection, -1, clipLength);
    case ChordToolbarAction::MoreComplex:
        return editor::stepChordComplexity(blocks, selection, 1, key, scale, clipLength);
    case ChordToolbarAction::Simpler:
        return editor::stepChordComplexity(blocks, selection, -1, key, scale, clipLength);
    case ChordToolbarAction::HalfLength:
        return editor::scaleChordBlockLengths(blocks, selection, 0.5, clipLength);
    case ChordToolbarAction::DoubleLength:
        return editor::scaleChordBlockLengths(blocks, selection, 2.0, clipLength);
    }
    return editor::unchangedBlocks(blocks);
}

juce::String refusalStatus(uint8_t outcome)
{
    switch (outcome) {
    case editor::chord_apply::kNoChange:
        return "No change";
    case editor::chord_apply::kClipLocked:
        return "Clip is locked";
    case editor::chord_apply::kLayerLocked:
        return "Chords layer is locked";
    default:
        return "Chord edit applied";
    }
}

} // namespace

juce::String chordEditStatusText(const editor::ChordApplyStats& stats, int dropped)
{
    const int rewritten = stats.blocksRewritten;
    juce::String text = "Chord edit: " + juce::String(rewritten) + (rewritten == 1 ? " chord" : " chords")
                        + " rewritten, " + juce::String(stats.lockedNotes) + " locked notes kept";
    if (dropped >= 1)
        text << ", " << dropped << " fell off the clip end";
    if (stats.unknownSkipped >= 1)
        text << ", " << stats.unknownSkipped << " unknown (?) skipped";
    return text;
}

void ClipEditorHost::refreshChordView()
{
    RulerStrip& ruler = view.ruler;
    const bool chordsOpen = clipOpen && openLayer == LayerId::Chords;

    // 1. The chord row's mode; chord drops on the grid only while Chords is open.
    ruler.setChordRowActive(clipOpen);
    ruler.chordRowReadOnly = clipOpen && !chordsOpen;
    if (view.grid.chordDropsEnabled != chordsOpen) {
        view.grid.chordDropsEnabled = chordsOpen;
        view.grid.dropRange.reset();
        view.grid.repaint();
    }
    if (!clipOpen)
        return;

    // 2. and 3. The blocks: of the stored Chords clip while another layer is
    // open, of the edited clip itself (and kept) while Chords is.
    std::vector<editor::ChordBlock> shown;
    if (!chordsOpen) {
        view.setChordNaming(key, scale);
        shown = editor::buildChordBlocks(chordsClip, editor::kChordGroupTolerance);
    } else {
        blocks = editor::buildChordBlocks(model.snapshot(), editor::kChordGroupTolerance);
        shown = blocks;
        if (key != paletteKey || scale != paletteScale) {
            paletteKey = key;
            paletteScale = scale;
            palette.setKey(key, scale);
            view.setChordNaming(key, scale);
        }
    }

    // 4. and 5. The selection follows the blocks by their start.
    ruler.selection = carriedSelection(ruler.blocks, ruler.selection, shown);
    ruler.selectionAnchor = ruler.selection.empty() ? -1 : ruler.selection.front();
    ruler.blocks = std::move(shown);
    ruler.clipLength = std::max(1.0, model.data()->length);
    ruler.resizePreview.reset();
    ruler.repaint();

    // 6.
    if (chordsOpen) {
        const bool editable = !modelLocked() && !layerLocked;
        palette.setEnabled(editable);
        ruler.setEnabled(editable);
        refreshChordTools();
    }
}

void ClipEditorHost::refreshChordTools()
{
    const std::vector<int32_t>& selected = view.ruler.selection;
    if (!selected.empty() && editor::blockIndexIn(blocks, selected.front())) {
        const editor::ChordBlock& first = blocks[static_cast<std::size_t>(selected.front())];
        if (first.known) {
            palette.setVariationBase(first.chord());
            palette.refreshSelection(); // its tile, when the key has one, is the highlighted one
            palette.repaint();
        }
    }
    const double length = model.data()->length;
    for (int a = 0; a < chordToolbarActionCount; ++a) {
        const auto action = static_cast<ChordToolbarAction>(a);
        palette.setToolbarEnabled(action, runChordTool(action, blocks, selected, key, scale, length).changed);
    }
}

void ClipEditorHost::chordTool(ChordToolbarAction action)
{
    // The blocks are the Chords clip's: they are applied only to it.
    if (!clipOpen || openLayer != LayerId::Chords || modelLocked() || layerLocked)
        return;
    const editor::ChordBlockEdit edit =
        runChordTool(action, blocks, view.ruler.selection, key, scale, model.data()->length);
    if (edit.changed)
        applyChordEdit(edit.blocks, edit.dropped);
}

void ClipEditorHost::applyChordEdit(const std::vector<editor::ChordBlock>& newBlocks, int dropped)
{
    // Block lists describe the Chords clip; no other clip takes them.
    if (!clipOpen || openLayer != LayerId::Chords || !chordApplyContextProvider) {
        setStatus("Chord view: not connected");
        repaint();
        return;
    }

    editor::ChordApplyStats stats;
    auto command = editor::applyChordEdit(model, newBlocks, blocks, chordApplyContextProvider(), &stats);
    if (command == nullptr) {
        setStatus(refusalStatus(stats.outcome));
        refreshChordView(); // the chord row goes back to the clip's blocks
        repaint();
        return;
    }

    if (!history.execute(model, std::move(command), false)) {
        setStatus("Chord edit: nothing to change");
    } else {
        selection.prune(model);
        setStatus(chordEditStatusText(stats, dropped));
        commitEdit();
        if (onChordApplyStats)
            onChordApplyStats(stats);
    }
    repaint();
}

void ClipEditorHost::auditionChord(const theory::ChordSpec& chord, bool down)
{
    if (!onAuditionNote)
        return;
    const juce::uint32 now = platform().millisecondCounter();

    if (down) {
        stopAudition();
        if (chord.type >= theory::kChordTypeCount)
            return;
        const int root = ((chord.root % 12) + 12) % 12;
        auditionPitches = theory::slashChordNotes(root + kAuditionBase, chord.type, chord.bass);
        for (int& pitch : auditionPitches) {
            pitch = std::clamp(pitch, 0, 127);
            onAuditionNote(pitch, kAuditionVelocity, true);
        }
        auditionPressTime = now;
        ++auditionGeneration;
        scheduleAuditionStop(kAuditionMaxMs);
        return;
    }

    if (auditionPitches.empty())
        return;
    // A short click still sounds for the minimum time.
    const juce::uint32 held = now - auditionPressTime;
    if (held >= kAuditionMinMs)
        stopAudition();
    else
        scheduleAuditionStop(static_cast<int>(kAuditionMinMs - held));
}

void ClipEditorHost::scheduleAuditionStop(int delayMs)
{
    const int generation = auditionGeneration;
    platform().callAfterDelay(delayMs, [safe = SafePointer<ClipEditorHost>(this), generation] {
        if (safe != nullptr && safe->auditionGeneration == generation)
            safe->stopAudition();
    });
}

void ClipEditorHost::stopAudition()
{
    ++auditionGeneration;
    if (onAuditionNote)
        for (const int pitch : auditionPitches)
            onAuditionNote(pitch, 0, false);
    auditionPitches.clear();
}

void ClipEditorHost::endAuditions()
{
    stopAudition();
    view.keyboard.stopNote();
}

std::vector<double> ClipEditorHost::magnetTargets(const LayerClips& clips, LayerId layer) const
{
    return editor::magnetTargets(clips, layer, chordSpans);
}

} // namespace qv::ui
