// Keeping the editor window's panels in step with the processor, and the
// small callbacks of the layer rail, the routing and the melody parameters.

#include "plugin/ClipModel.h"
#include "ui/shell/QuorvandelEditor.h"

#include "theory/pool/PoolLoader.h"
#include "ui/layer_panels/LayerOff.h"
#include "ui/shell/ScaleMenu.h"
#include "ui/toolkit/Platform.h"

#include <algorithm>

namespace qv {

namespace {

// Caption widths for the Follow button: a measured caption width is clamped to the minimum and
// maximum, and the slot width is what the button gets when nothing is widened.
constexpr int kFollowMinWidth = 72;
constexpr int kFollowMaxWidth = 260;
constexpr int kFollowSlotWidth = 140;
// The status line's width at the smallest window: a Follow caption too long
// for its slot widens the slot only into footer room beyond this.
constexpr int kStatusMinWidth = 168;

// Guards the layer setters below: a code outside 0 to kNumLayers-1 makes them return without
// touching routing or settings.
bool validLayer(int layer)
{
    return layer >= 0 && layer < kNumLayers;
}


} // namespace

// Pushes processor state into every panel with dontSendNotification, so no button callback fires
// back into the processor while refreshing; the final selectLayer call reruns the per-layer
// refreshes (layer bars, idea bar, clip editor, rail) for the layer already selected.
void QuorvandelEditor::refreshAll()
{
    const SongSettings& settings = qvProcessor.project.settings;
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        layerRail.muteButtons[i].setToggleState(qvProcessor.routing.mute[i], juce::dontSendNotification);
        layerRail.soloButtons[i].setToggleState(qvProcessor.routing.solo[i], juce::dontSendNotification);
        layerRail.lockButtons[i].setToggleState(settings.layerLocks[i], juce::dontSendNotification);
    }
    refreshControlBar();
    refreshParamsPanels();
    controlBar.playButton.setToggleState(qvProcessor.playWhenStopped.load(), juce::dontSendNotification);
    lastShownBpm = -1.0; // the next tick pushes the tempo again
    selectLayer(currentLayer);
    updateRoleView();
}

// Out-of-range input is clamped rather than rejected, so -1 selects layer 0 and a too-large code
// the last layer; currentLayer is set first because every refresh called after it reads that
// field.
void QuorvandelEditor::selectLayer(int layer)
{
    currentLayer = std::clamp(layer, 0, kNumLayers - 1);
    layerRail.selectedLayer = currentLayer;
    for (std::size_t i = 0; i < kNumLayers; ++i)
        layerRail.selectButtons[i].setToggleState(static_cast<int>(i) == currentLayer, juce::dontSendNotification);
    layerRail.repaint();
    refreshLayerBars();
    refreshIdeaBar();
    syncClipEditor();
    refreshLayerRail();
}

// The clip editor gets the whole clip set and song settings, not just the current clip, plus the
// MIDI channel routed for the current layer and the last seed used.
void QuorvandelEditor::syncClipEditor()
{
    const auto layer = static_cast<LayerId>(currentLayer);
    const Project& project = qvProcessor.project;
    clipEditorHost.openClip(layer, project.clips, project.settings, qvProcessor.effectiveTempo.load(),
                            layerChannel(qvProcessor.routing.channel, layer), qvProcessor.bend, qvProcessor.lastSeed);
}

// The melody panel is refreshed after each of its two parameter sets is assigned; the quick bar
// then mirrors the panel's 1-based item ids as 0-based steps, so id 3 becomes step 2 and an id of
// 0 or less becomes step 0.
void QuorvandelEditor::refreshParamsPanels()
{
    const builder::LayerParams& params = qvProcessor.project.layerParams;
    melodyParams.params = params.melody;
    melodyParams.refreshFromParams();
    melodyParams.postParams = params.melodyPost;
    melodyParams.refreshFromParams();

    // The quick bar's knobs are steps 0.. of the panel's 1-based items.
    ui::MelodyQuickBar& quick = loopView.quickBar;
    // updating is true only across the two setValue calls below and is cleared again before the
    // repaint.
    quick.updating = true;
    quick.triplets.setValue(std::max(melodyParams.tripletsControl.selectedId - 1, 0), juce::dontSendNotification);
    quick.spice.setValue(std::max(melodyParams.spiceControl.selectedId - 1, 0), juce::dontSendNotification);
    quick.updating = false;
    loopView.repaint();
}

// Edits a copy and writes it straight into the project without setProject, an undo snapshot or a
// regeneration, then redraws only the layer bars.
void QuorvandelEditor::editLayerParams(const std::function<void(builder::LayerParams&)>& edit)
{
    builder::LayerParams params = qvProcessor.project.layerParams;
    edit(params);
    // Taken up by the next Compose or regeneration.
    qvProcessor.project.layerParams = std::move(params);
    refreshLayerBars();
}

void QuorvandelEditor::melodyParamsChanged(const gen::MelodyGenParams& params)
{
    editLayerParams([&params](builder::LayerParams& p) { p.melody = params; });
}

void QuorvandelEditor::melodyPostParamsChanged(const gen::MelodyPostParams& params)
{
    editLayerParams([&params](builder::LayerParams& p) { p.melodyPost = params; });
}

void QuorvandelEditor::chooseMelodyTriplets(int item)
{
    // The panel's control selects (and reports) only a changed item.
    melodyParams.tripletsControl.select(std::clamp(item, 0, 3));
}

void QuorvandelEditor::chooseMelodySpice(int item)
{
    melodyParams.spiceControl.select(std::clamp(item, 0, 4));
}

// Compares the off mask against lastSeenOff, which is only rewritten after the first loop; a layer
// found off that was on at the last refresh gets wasOff set, while a layer that stays off is not
// marked again.
void QuorvandelEditor::refreshLayerRail()
{
    const auto off = qvProcessor.project.settings.offMask();
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        // The loop changed while the layer was off: marked on the way off only.
        if (off[i] && lastSeenOff[i] == 0)
            wasOff[i] = 1;
        layerRail.powerButtons[i].setToggleState(off[i], juce::dontSendNotification);
        auto& row = layerRail.selectButtons[i];
        if (row.isOff != off[i]) {
            row.isOff = off[i];
            row.repaint();
        }
        // An off layer cannot be muted, soloed or locked from the rail until it is switched back
        // on.
        layerRail.muteButtons[i].setEnabled(!off[i]);
        layerRail.soloButtons[i].setEnabled(!off[i]);
        layerRail.lockButtons[i].setEnabled(!off[i]);
    }
    layerRail.repaint();
    for (std::size_t i = 0; i < kNumLayers; ++i)
        lastSeenOff[i] = off[i] ? 1 : 0;

    // The current layer's controls, placeholder, clip editor and idea bar.
    const bool currentOff = off[static_cast<std::size_t>(currentLayer)];
    // The palette and shape bar slots are pointers that may be null, hence the null check; the
    // other four are members and always present.
    for (juce::Component* c : {static_cast<juce::Component*>(&loopView.macroBar),
                               static_cast<juce::Component*>(&loopView.tweakRow),
                               static_cast<juce::Component*>(&loopView.applyBar),
                               static_cast<juce::Component*>(&loopView.quickBar), loopView.paletteSlot,
                               loopView.shapeBarSlot})
        if (c != nullptr)
            ui::layeroff::setOffLook(*c, currentOff);
    auto& placeholder = loopView.placeholder;
    const juce::String name = ui::layerDisplayName(static_cast<LayerId>(currentLayer));
    // The placeholder is repainted only when the layer's display name actually changes, not on
    // every refresh.
    if (placeholder.layerName != name) {
        placeholder.layerName = name;
        placeholder.repaint();
    }
    placeholder.setVisible(currentOff);
    // Raised above the panels it covers without taking keyboard focus.
    if (currentOff)
        placeholder.toFront(false);
    clipEditorHost.layerOff = currentOff;
    ui::layeroff::setOffLook(clipEditorHost, currentOff);
    ui::layeroff::setOffLook(ideaBar, currentOff);
}

void QuorvandelEditor::refreshIdeaBar()
{
    const auto i = static_cast<std::size_t>(currentLayer);
    const Project& project = qvProcessor.project;
    ideaBar.layer = static_cast<LayerId>(currentLayer);
    ideaBar.pinButton.setToggleState(rhythmStates[i].pinned, juce::dontSendNotification);
    const auto& clip = project.clips[i];
    // Idea tools need a clip with notes, no lock from the song or the clip, the layer switched on
    // and a loaded pool; the pin button is disabled by the same test as the three dice buttons.
    const bool usable = clip && clip->noteCount() > 0 && !project.settings.layerLocks[i] && !(*clip)->locked
                        && !project.settings.isOff(i) && engine::PoolLoader::poll() != nullptr;
    for (juce::Button* b : {static_cast<juce::Button*>(&ideaBar.diceButton),
                            static_cast<juce::Button*>(&ideaBar.similarButton),
                            static_cast<juce::Button*>(&ideaBar.mutateButton),
                            static_cast<juce::Button*>(&ideaBar.pinButton)})
        b->setEnabled(usable);
    ideaBar.repaint();
}

void QuorvandelEditor::refreshFollowButton()
{
    const engine::FollowerLayers followers = followTarget.followerLayers(followExclusions());
    // The button shows only while live follow is off, an edit is waiting to be followed and at
    // least one layer would follow it; the caption lists those layers.
    const bool show = !followTarget.liveFollow && followTarget.pending && followers.count > 0;
    followButton.layer = followTarget.editedLayer;

    juce::StringArray names;
    for (int k = 0; k < followers.count; ++k)
        names.add(ui::layerDisplayName(followers.layers[static_cast<std::size_t>(k)]));
    const juce::String joined = names.joinIntoString(", ");
    followButton.text = names.isEmpty() ? juce::String("Follow") : "Follow: " + joined;
    followButton.setTooltip(names.isEmpty() ? juce::String()
                                            : "Re-fit " + joined
                                                  + " to your edit. One undo step. Locked layers and notes stay "
                                                    "as they are.");
    followButton.setVisible(show);
    followButton.setInterceptsMouseClicks(show, show);
    followButton.repaint();

    // The slot is 140 px; a shown caption that wants more on one line takes
    // the footer room the status line can spare, and what still does not fit
    // goes on two lines.
    juce::Rectangle<int> room = footerTextRoom;
    // Example: room 500 px and a caption wanting 200 gives min(500, max(140, min(200, 332))) =
    // 200; room 300 gives min(200, 132) = 132, so the slot stays 140. When hidden, the slot keeps
    // min(140, room width) and the status line gets the rest.
    int slot = std::min(kFollowSlotWidth, room.getWidth());
    if (show) {
        const int oneLine = std::clamp(ui::FollowButton::widthFor(followButton.text, kFollowMaxWidth),
                                       kFollowMinWidth, kFollowMaxWidth);
        slot = std::min(room.getWidth(), std::max(slot, std::min(oneLine, room.getWidth() - kStatusMinWidth)));
    }
    followSlot = room.removeFromLeft(slot);
    statusLabel.setBounds(room);

    // The button width is measured again against the final slot, clamped to 72..260 and then
    // capped by the slot, so a narrow slot wraps the caption rather than overflowing into the
    // status line.
    const int width = std::min(
        std::clamp(ui::FollowButton::widthFor(followButton.text, followSlot.getWidth()), kFollowMinWidth,
                   kFollowMaxWidth),
        followSlot.getWidth());
    followButton.setBounds(followSlot.withWidth(std::max(width, 0)));
}

// Each button is enabled exactly when its stack holds at least one step.
void QuorvandelEditor::refreshUndoRedo()
{
    controlBar.undoButton.setEnabled(!undoStack.empty());
    controlBar.redoButton.setEnabled(!redoStack.empty());
}

void QuorvandelEditor::refreshControlBar()
{
    const SongSettings& settings = qvProcessor.project.settings;
    const bool synced = qvProcessor.syncToHost.load();
    // With host sync the bar shows the tempo the processor is running at; otherwise it shows the
    // global tempo set in the window.
    const double tempo = synced ? qvProcessor.effectiveTempo.load() : qvProcessor.globalBpm.load();
    controlBar.keyCell.setValueText(ui::scalemenu::tonicLabel(settings.key));
    controlBar.scaleCell.setValueText(ui::scalemenu::scaleLabel(settings.scale));
    controlBar.keyLockButton.setToggleState(settings.keyScaleLock, juce::dontSendNotification);
    controlBar.setTempo(tempo);
    controlBar.setBars(settings.loopBars);
    controlBar.syncButton.setToggleState(synced, juce::dontSendNotification);
    refreshUndoRedo();
}

// The rail buttons are set without notification so this does not recurse through setLayerMute or
// setLayerSolo; the clip editor's default channel is the current layer's channel, clamped to a
// valid MIDI channel.
void QuorvandelEditor::applyRouting(const ui::RoutingState& state)
{
    qvProcessor.routing = state;
    qvProcessor.publishLoop();
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        layerRail.muteButtons[i].setToggleState(state.mute[i], juce::dontSendNotification);
        layerRail.soloButtons[i].setToggleState(state.solo[i], juce::dontSendNotification);
    }
    clipEditorHost.setDefaultChannel(clampMidiChannel(state.channel[static_cast<std::size_t>(currentLayer)]));
}

void QuorvandelEditor::setLayerMute(int layer, bool on)
{
    if (!validLayer(layer))
        return;
    const auto i = static_cast<std::size_t>(layer);
    ui::RoutingState routing = qvProcessor.routing;
    routing.mute[i] = on;
    // Muting a layer also clears its solo, so a layer is never muted and soloed at once by this
    // path.
    if (on)
        routing.solo[i] = false;
    applyRouting(routing);
}

void QuorvandelEditor::setLayerSolo(int layer, bool on)
{
    if (!validLayer(layer))
        return;
    const auto i = static_cast<std::size_t>(layer);
    ui::RoutingState routing = qvProcessor.routing;
    // A plain click solos this layer alone; Ctrl+click adds it to the others.
    if (on && !ui::platform().heldModifierKeys().isCtrlDown())
        routing.solo.fill(false);
    routing.solo[i] = on;
    // Soloing a layer unmutes it, the mirror of the rule in setLayerMute.
    if (on)
        routing.mute[i] = false;
    applyRouting(routing);
}

void QuorvandelEditor::setLayerLock(int layer, bool locked)
{
    if (!validLayer(layer))
        return;
    const auto i = static_cast<std::size_t>(layer);
    SongSettings settings = qvProcessor.project.settings;
    settings.layerLocks[i] = locked;
    // Stored silently: seen by the next operation that reads it.
    qvProcessor.project.settings = sanitizeSongSettings(std::move(settings));
    if (layer == currentLayer) {
        // Reads the lock back from the sanitized settings, so the clip editor shows what was
        // stored rather than what was requested; setMelodyShape is then called again with the clip
        // editor's own shape state.
        clipEditorHost.layerLocked = qvProcessor.project.settings.layerLocks[i];
        clipEditorHost.setMelodyShape(clipEditorHost.shapeState);
    }
}

// The layer argument is ignored: one tweak gesture is tracked for the whole window, and its
// remembered result is dropped when it ends.
void QuorvandelEditor::endTweakGesture(LayerId)
{
    tweakGesture.active = false;
    tweakGesture.lastResult.reset();
}

} // namespace qv
