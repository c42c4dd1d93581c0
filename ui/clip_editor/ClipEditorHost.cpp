/*
 * Hosts the clip editor. It owns the model, undo history and selection that the view and its grid,
 * lanes and minimap all point at. It connects the clip bar, shape bar and chord palette to the
 * host's outward callbacks. `openClip` gathers the loop's clips, works out the loop length in
 * bars, resets the edit state and configures the view, in the numbered steps below. Every edit
 * passes through `commitEdit`, which refreshes the view, the chord view and the lock button, then
 * reports a snapshot through `onClipChanged`. `lockNotes` turns a lock request into a single
 * undoable command. Status texts go through `setStatus` to the clip bar, which passes them on.
 */
#include "ui/clip_editor/ClipEditorHost.h"

#include "editing/EditCommands.h"
#include "plugin/ClipModel.h"
#include "theory/ChordNames.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qv::ui {

namespace {

// The merge kind given to every lock and unlock command.
constexpr std::uint8_t kLockMergeKind = 8;

// Stores the beat in a child's playhead and repaints the child, only when the
// stored value differs (a stored NaN always differs).
template <typename Child>
void movePlayhead(Child& child, double beat)
{
    if (!std::isnan(child.playhead) && child.playhead == beat)
        return;
    child.playhead = beat;
    child.repaint();
}

} // namespace

ClipEditorHost::ClipEditorHost()
{
    // The view, its grid and its lanes work on the host's edit state.
    view.model = &model;
    view.history = &history;
    view.selection = &selection;
    view.grid.model = &model;
    view.grid.history = &history;
    view.grid.selection = &selection;
    view.velocityLane.model = &model;
    view.velocityLane.history = &history;
    view.velocityLane.selection = &selection;
    view.laneView.model = &model;
    view.laneView.history = &history;
    view.minimap.model = &model;

    // The padlock always acts on the whole clip. The view's own lock commands can act on the
    // selection instead.
    clipBar.onLockClicked = [this](bool lock) { lockNotes(lock, true); };
    // Without a provider the handle gets an empty payload.
    clipBar.dragHandle.getPayload = [this] {
        return getDragPayload ? getDragPayload() : ClipDragHandle::Payload{};
    };
    clipBar.dragHandle.onStatus = [this](const juce::String& text) { setStatus(text); };
    // Both controls stay disabled until `openClip` enables them.
    clipBar.lockButton.setEnabled(false);
    clipBar.dragHandle.setEnabled(false);

    shapeBar.onShapeChanged = [this](int letter, const std::optional<gen::LetterShape>& shape) {
        if (onLetterShape)
            onLetterShape(letter, shape);
    };
    shapeBar.onPlayStyle = [this](gen::PlayStyle style) {
        if (onPlayStyle)
            onPlayStyle(style);
    };
    shapeBar.onLockChanged = [this](int letter, bool locked) {
        if (onLetterCurveLock)
            onLetterCurveLock(letter, locked);
    };
    shapeBar.onFormPreset = [this](gen::FormPreset preset) {
        if (onFormPreset)
            onFormPreset(preset);
    };
    shapeBar.onFormText = [this](const std::string& text) {
        if (onFormText)
            onFormText(text);
    };

    palette.onChordAudition = [this](const theory::ChordSpec& chord, bool down) { auditionChord(chord, down); };
    palette.onToolbarAction = [this](ChordToolbarAction action) { chordTool(action); };

    view.onEdited = [this] { commitEdit(); };
    view.onKeyboardNote = [this](int pitch, int velocity, bool noteOn) {
        if (onAuditionNote)
            onAuditionNote(pitch, velocity, noteOn);
    };
    view.onAuditionChord = [this](const theory::ChordSpec& chord, bool down) { auditionChord(chord, down); };
    // Chord-row edits arrive with the count of blocks dropped and go to `applyChordEdit`.
    view.onBlocksEdited = [this](const std::vector<editor::ChordBlock>& edited, int dropped) {
        applyChordEdit(edited, dropped);
    };
    view.onChordSelectionChanged = [this](const std::vector<int>&) { refreshChordTools(); };
    view.onLockSelection = [this](bool lock) { lockNotes(lock, false); };
    view.onLockClip = [this](bool lock) { lockNotes(lock, true); };
    view.grid.layerClips = [this] {
        return loopClipsProvider ? loopClipsProvider() : LayerClipRefs{};
    };

    wireBendAndDice();

    // Until the first open only the background shows.
    addChildComponent(view);
}

ClipEditorHost::~ClipEditorHost()
{
    // A tile still held reports its release when the palette goes, after the
    // audition state declared below it is gone already.
    palette.onChordAudition = nullptr;
    palette.onToolbarAction = nullptr;
}

void ClipEditorHost::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(palette::panel));
}

void ClipEditorHost::resized()
{
    view.setBounds(getLocalBounds());
}

bool ClipEditorHost::modelLocked() const
{
    return model.data()->locked;
}

void ClipEditorHost::openClip(LayerId layer, const std::array<OptionalClip, kNumLayers>& clips,
                              const SongSettings& settings, double effectiveTempo, int channel,
                              const engine::BendSettings& bend, uint32_t composeSeed)
{
    const auto slot = static_cast<std::size_t>(layerIndex(layer));

    // 1. The loop's clips; a switched-off layer (never Chords, never the
    // opened one) keeps only its length and lock, so it shows no ghost notes.
    for (std::size_t i = 0; i < loopClips.size(); ++i) {
        // A layer with no clip is treated as an empty clip.
        Clip gathered = clips[i] ? *clips[i] : makeEmptyClip();
        if (i != slot && i != kChords && settings.off[i]) {
            ClipData empty;
            empty.length = gathered->length;
            empty.locked = gathered->locked;
            gathered = makeClip(std::move(empty));
        }
        loopClips[i] = std::move(gathered);
    }

    // 2. Bar length, and the loop's length from the longest clip with notes.
    const double barBeats =
        settings.denominator < 1 ? 4.0 : std::max(1.0, settings.numerator * 4.0 / settings.denominator);
    double longest = 0.0;
    bool anyNotes = false;
    for (const Clip& c : loopClips)
        if (c.noteCount() > 0) {
            anyNotes = true;
            longest = std::max(longest, c->length);
        }
    // Bars are the longest note-bearing clip divided by the bar length, rounded. A 14-beat clip in
    // 4/4 gives 3.5, which rounds to 4 bars. With no notes anywhere the loop is 4 bars.
    const int bars = anyNotes ? static_cast<int>(std::max(1L, std::lround(longest / barBeats))) : 4;

    // 3. What the open tells about the layer.
    clipOpen = true;
    openLayer = layer;
    bendRange = layer == LayerId::Bass ? bend.bassRange : bend.otherRange;
    clearStatus();
    loopBars = std::max(1, bars);
    layerLocked = settings.layerLocks[slot];
    tempo = effectiveTempo;
    clipBar.lockButton.setEnabled(true);
    clipBar.dragHandle.setEnabled(true);

    // 4. and 5. A fresh model with ids 1..N, a fresh history, no selection.
    model.setData(editor::modelDataFromClip(loopClips[slot]));
    history = editor::UndoHistory{};
    history.setMergeBarrier(true);
    selection.clear();

    // 6. The view: colour, keyboard, key label, rows, bar length, tools.
    const int root = ((settings.key % 12) + 12) % 12;
    // A layer whose index is above Melody's is shown with Melody's colour and minimap layer.
    const auto layerForColour = static_cast<LayerId>(std::min(layerIndex(layer), layerIndex(LayerId::Melody)));
    view.openLayer = layerForColour;
    view.minimap.layer = layerIndex(layerForColour);
    view.keyboard.tonic = root;
    view.keyboard.scaleMask = theory::scaleMask(root, settings.scale);
    view.keyboard.showScale = true;
    view.keyboard.repaint();
    view.keyLabel.setText("Key: " + juce::String::fromUTF8(theory::keyName(root, settings.scale).c_str()),
                          juce::dontSendNotification);
    view.key = root;
    view.scale = settings.scale;
    view.beatsPerBar = std::max(0.001, barBeats);
    view.pushToolState();

    // 7. What later refreshes read; the magnet's targets (the view takes
    // them with its tool state in step 9).
    key = root;
    scale = settings.scale;
    beatsPerBar = barBeats;
    // The Chords layer gets no chord-tone spans. The other layers read theirs from the chords
    // clip.
    chordSpans = layer == LayerId::Chords ? std::vector<editor::ChordToneSpan>{}
                                          : editor::chordToneSpans(*loopClips[kChords]);
    view.magnetTargets = magnetTargets(loopClips, layer);

    // 8. Show the piano roll on the new clip, fitted.
    view.setVisible(true);
    // `chordsClip` must be set before `updatePatternGuides`, which reads it.
    chordsClip = loopClips[kChords];
    updatePatternGuides();
    view.refresh();
    refreshStatus();
    resized();
    view.requestFit();
    paletteKey = -1; // the palette takes the key at the next chord view refresh
    refreshChordView();
    repaint();

    // 9.
    setDefaultChannel(channel);

    // Bend and dice state is opened last, after the view is fully set up.
    openBendAndDice(settings, bend, composeSeed);
}

void ClipEditorHost::commitEdit()
{
    view.refresh();
    refreshChordView();
    refreshStatus();
    // Edits are reported only while a clip is open.
    if (clipOpen && onClipChanged)
        onClipChanged(openLayer, model.snapshot());
}

void ClipEditorHost::setPlayhead(double beat)
{
    // The view's playhead is always stored. Each child repaints only if its own value changed.
    view.playhead = beat; // the paste position
    movePlayhead(view.ruler, beat);
    movePlayhead(view.grid, beat);
    movePlayhead(view.velocityLane, beat);
    movePlayhead(view.laneView, beat);
}

void ClipEditorHost::setDefaultChannel(int channel)
{
    // The channel is clamped first, then pushed into the view with the rest of the tool state.
    view.defaultChannel = clampMidiChannel(channel);
    view.pushToolState();
}

void ClipEditorHost::setMelodyShape(const MelodyShapeState& state)
{
    shapeState = state;
    MelodyShapeState shown = state;
    // The unmasked state is kept in `shapeState`. The bar is shown as editable only when the clip
    // is open and neither the clip nor its layer is locked.
    shown.editable = state.editable && clipOpen && !modelLocked() && !layerLocked;
    shapeBar.setState(shown);
}

void ClipEditorHost::updatePatternGuides()
{
    const bool guided = clipOpen && openLayer != LayerId::Chords;
    view.setPatternGuides(guided ? buildPatternGuides(*chordsClip, model.data()->length)
                                 : std::vector<PatternGuide>{});
}

void ClipEditorHost::refreshStatus()
{
    bool on = false;
    if (clipOpen) {
        const auto& notes = model.data()->notes;
        // The button is lit when the whole clip is locked or when every note is locked. An
        // unlocked clip with no notes is shown unlit.
        on = modelLocked()
             || (!notes.empty()
                 && std::all_of(notes.begin(), notes.end(), [](const editor::NoteEntry& e) { return e.note.locked; }));
    }
    clipBar.lockButton.setToggleState(on, juce::dontSendNotification);
}

void ClipEditorHost::lockNotes(bool lock, bool wholeClip)
{
    if (!clipOpen)
        return;
    // While the whole clip is locked, per-note lock changes are refused.
    if (modelLocked()) {
        setStatus("The whole clip is locked");
        repaint();
        return;
    }

    std::vector<std::uint32_t> ids = wholeClip ? editor::noteIdsInTimeOrder(model) : selection.ids();
    if (ids.empty()) {
        setStatus(wholeClip ? "The clip has no notes to lock" : "Select some notes first, then press the padlock");
        repaint();
        return;
    }

    const auto differs = [&](std::uint32_t id) {
        const editor::NoteEntry* entry = model.findNote(id);
        return entry != nullptr && entry->note.locked != lock;
    };
    // Only ids whose note exists and has the other lock state are counted. If none differ, nothing
    // is executed.
    const auto count = std::count_if(ids.begin(), ids.end(), differs);
    if (count == 0) {
        setStatus(lock ? "Those notes are already locked" : "Those notes are already unlocked");
        repaint();
        return;
    }

    // Sorting and deduplicating the ids puts each note into the command only once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<editor::NoteChange> changes;
    for (const std::uint32_t id : ids) {
        if (!differs(id))
            continue;
        // `differs` has just found this note, so `findNote` does not return null here.
        const NoteEvent& before = model.findNote(id)->note;
        NoteEvent after = before;
        after.locked = lock;
        changes.push_back({id, before, after});
    }
    // All the changes go into one command, so a single undo reverts them together.
    auto command = std::make_unique<editor::DeltaCommand>(lock ? "Lock notes" : "Unlock notes", kLockMergeKind,
                                                          false, std::move(changes));
    // On success the selection is pruned against the model, the count is reported and the edit is
    // committed. Otherwise only a status text is set.
    if (history.execute(model, std::move(command), false)) {
        selection.prune(model);
        setStatus(juce::String(static_cast<int>(count)) + (count == 1 ? " note " : " notes ")
                  + (lock ? "locked" : "unlocked"));
        commitEdit();
    } else {
        setStatus("Nothing to lock");
    }
    repaint();
}

void ClipEditorHost::setStatus(const juce::String& text)
{
    status = text;
    // The clip bar stores the text and passes it to its `onMessage`.
    clipBar.setStatusText(text);
}

void ClipEditorHost::clearStatus()
{
    // An empty text clears the status everywhere it is shown.
    setStatus({});
}

} // namespace qv::ui
