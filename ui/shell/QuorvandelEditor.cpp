/*
 * Runs the plugin window for both kinds of instance: the Hub view of bars, panels and footer, or,
 * when the processor's role is a Part role, the Part view alone. The constructor wires each
 * panel's callbacks to editor methods and listens for the processor's change messages, which
 * refresh the whole Hub view or refill the Part view. A 33 ms timer polls the pattern pool, ends
 * idle footer-bar gestures, runs a due macro regeneration and automatic Follow, and pushes tempo,
 * play state, playhead and idle status text. The destructor ends auditions and drops callbacks
 * before leaving the processor.
 */
#include "ui/shell/QuorvandelEditor.h"

#include "plugin/Utf8Text.h"
#include "theory/pool/PoolLoader.h"
#include "ui/toolkit/ButtonStyle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/Utf8String.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 860;
// About 30 timer runs a second.
constexpr int kTimerMs = 33;

// How long a held status message keeps the idle text from replacing it.
constexpr juce::uint32 kStatusHoldMs = 5000;
// A footer-bar drag counts as over after this much time without movement.
constexpr juce::uint32 kBarGestureIdleMs = 400;
// Automatic Follow waits this long after the last edit, or after the held mouse button comes up.
constexpr double kFollowDelayMs = 400.0;

constexpr std::uint32_t kWindowColour = 0xFF050507u;
constexpr std::uint32_t kStatusColour = 0xFFA2A1B0u;

// The window is inset by this much; the rounded frame's corner.
constexpr int kInset = 8;
constexpr float kFrameCorner = 30.0f;

// Hub layout, in pixels.
constexpr int kControlBarHeight = 88;
constexpr int kIdeaBarHeight = 58;
constexpr int kFooterHeight = 52;
constexpr int kScaleButtonWidth = 56;
constexpr int kScaleButtonHeight = 30;
constexpr int kButtonGroupWidth = 334;
constexpr int kButtonGroupHeight = 38;
constexpr int kFooterBarCell = 126;
constexpr int kFooterBarWidth = 118;
constexpr int kFooterBarHeight = 34;

const char* const kFooterBarCaptions[3] = {"Energy", "Swing", "Humanize"};
// What a double-click puts each footer bar back to: Energy at half, Swing and Humanize at zero.
constexpr double kFooterBarDefaults[3] = {0.5, 0.0, 0.0};
const char* const kFooterBarTooltips[3] = {
    "Energy of the loop (0..100 %). Shifts the velocity of the existing notes (nothing is regenerated). "
    "Locked layers / notes stay. The next Compose starts from it.",
    "Swing of the loop (0..100 %). Re-times the existing notes (nothing is regenerated). Locked layers / notes "
    "stay. The next Compose starts from it.",
    "Humanize amount of ALL layers (0..100 %): small timing / length / velocity variation, written into the "
    "notes (visible in the roll, removable). The layer tweak row sets it per layer.",
};

LayerId layerFromIndex(int layer)
{
    // Out-of-range indices are pinned to the nearest layer: -1 gives the first, a large index the
    // last.
    return static_cast<LayerId>(std::clamp(layer, 0, kNumLayers - 1));
}

// Cuts `width` (no more than there is) from the right of `area`.
juce::Rectangle<int> cutRight(juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight(std::min(width, area.getWidth()));
}

} // namespace

QuorvandelEditor::QuorvandelEditor(QuorvandelProcessor& owner)
    : juce::AudioProcessorEditor(owner),
      qvProcessor(owner),
      tooltipWindow(this),
      loopView(layerRail, clipEditorHost),
      settingsButton("Setup"),
      saveButton("Save"),
      openButton("Open"),
      exportButton("Export"),
      resetButton("Reset"),
      uiScaleButton("100%")
{
    // Fonts and colours before anything is painted.
    ui::loadUiTypefaces();
    ui::loadDisplayTypefaces();
    lookAndFeel.applyColourScheme();
    setLookAndFeel(&lookAndFeel);

    // The Part view starts hidden; updateRoleView later swaps it with the Hub components by role.
    addAndMakeVisible(loopView);
    addChildComponent(partView);
    addAndMakeVisible(ideaBar);

    // The three idea-bar actions share rhythmIdea, told apart by the mode 0, 1 or 2.
    ideaBar.onDice = [this] { rhythmIdea(0); };
    ideaBar.onSimilar = [this] { rhythmIdea(1); };
    ideaBar.onMutate = [this] { rhythmIdea(2); };
    ideaBar.onPinChanged = [this](bool pin) { pinRhythm(pin); };
    // Four triplet choices and five spice choices; the chosen item's index is passed to the
    // matching method.
    loopView.quickBar.setChoices({"Off", "Mix (25 %)", "Fill (50 %)", "Whole (100 %)"},
                                 {"Off", "Light (20 %)", "Rare (35 %)", "More (60 %)", "Lots (100 %)"});
    loopView.quickBar.onTripletsChanged = [this](int item) { chooseMelodyTriplets(item); };
    loopView.quickBar.onSpiceChanged = [this](int item) { chooseMelodySpice(item); };

    ideaBar.setSideComponent(&clipEditorHost.clipBar);
    clipEditorHost.clipBar.onMessage = [this](const juce::String& text) {
        // Empty messages are ignored; the rest are held, so the idle text does not replace them
        // for 5 s.
        if (text.isNotEmpty())
            showStatus(text, true);
    };

    partView.onRoleGroup = [this](int role, const juce::String& group) {
        setRoleAndGroup(static_cast<PluginRole>(role), group);
    };
    partView.onPartSettings = [this](const PartSettings& settings) { storePartSettings(settings); };
    partView.onDice = [this] { requestPartReroll(); };
    qvProcessor.rerollCallback = [this](const std::vector<engine::RerollRequest>& requests) {
        applyRerollRequests(requests);
    };

    // Each pointer is cast to Component* so the braced list has a single element type.
    for (juce::Component* c : {static_cast<juce::Component*>(&settingsButton), static_cast<juce::Component*>(&saveButton),
                               static_cast<juce::Component*>(&openButton), static_cast<juce::Component*>(&exportButton),
                               static_cast<juce::Component*>(&uiScaleButton), static_cast<juce::Component*>(&resetButton),
                               static_cast<juce::Component*>(&controlBar), static_cast<juce::Component*>(&composeDock)})
        addAndMakeVisible(*c);

    // The chord palette and the melody form bar belong to the clip editor
    // host but show in the loop view's top band, in their compact forms.
    clipEditorHost.palette.setCompact();
    clipEditorHost.shapeBar.setCompact(true);
    loopView.paletteSlot = &clipEditorHost.palette;
    loopView.shapeBarSlot = &clipEditorHost.shapeBar;
    loopView.addChildComponent(clipEditorHost.palette);
    loopView.addChildComponent(clipEditorHost.shapeBar);
    // Visibility follows the loop view's own flags, and the loop view's layout is run at once so
    // both slots get their bounds.
    clipEditorHost.palette.setVisible(loopView.showPalette);
    clipEditorHost.shapeBar.setVisible(loopView.showShapeBar);
    loopView.resized();

    composeDock.onCompose = [this] { compose(); };
    composeDock.onVariation = [this] { variation(); };
    controlBar.onUndo = [this] { undoLoop(); };
    controlBar.onRedo = [this] { redoLoop(); };
    controlBar.onPlayToggled = [this](bool on) { playToggled(on); };
    controlBar.onSyncToggled = [this](bool on) { syncToggled(on); };
    controlBar.onTempoChanged = [this](double bpm) { tempoChosen(bpm); };
    controlBar.onBarsChanged = [this](int bars) { loopBarsChosen(bars); };
    controlBar.onKeyClicked = [this](juce::Component& cell) { openTonicMenu(cell); };
    controlBar.onScaleClicked = [this](juce::Component& cell) { openScaleMenu(cell); };
    controlBar.onKeyLockToggled = [this](bool on) { setKeyScaleLock(on); };

    addAndMakeVisible(statusLabel);
    addChildComponent(followButton);
    followButton.onClick = [this] { follow(); };

    // Taken from the processor's atomic now, and again on each change message.
    followTarget.liveFollow = qvProcessor.liveFollow.load();

    statusLabel.setFont(ui::uiFont(12.0f, false));
    statusLabel.setJustificationType(juce::Justification::centredLeft);
    statusLabel.setColour(juce::Label::textColourId, juce::Colour(kStatusColour));

    ui::setGhostRole(resetButton);
    for (juce::TextButton* b : {&exportButton, &saveButton, &openButton, &settingsButton}) {
        ui::setGhostRole(*b);
        b->getProperties().set("qvBarItem", true);
    }
    settingsButton.setButtonText("Settings");
    settingsButton.onClick = [this] { openSettings(); };
    settingsButton.setTooltip("Global settings: MIDI routing, tempo, interface and bend options.");

    loopView.onMacroChanged = [this](LayerId layer, int knob, double value) { macroMoved(layer, knob, value); };
    loopView.applyBar.onApply = [this](LayerId layer, bool withFollowers) { applyKnobs(layer, withFollowers); };
    loopView.tweakRow.onTweakBegin = [this](LayerId layer) { beginTweakGesture(layer); };
    loopView.tweakRow.onTweakChanged = [this](LayerId layer, ui::TweakKnob knob, double value) {
        tweakMoved(layer, knob, value);
    };
    loopView.tweakRow.onTweakEnd = [this](LayerId layer) { endTweakGesture(layer); };
    loopView.tweakRow.onStrumDirChanged = [this](LayerId layer, editor::TweakStrumDir direction) {
        setStrumDirection(layer, direction);
    };

    saveButton.setTooltip("Save the whole loop (all four layers, key, scale and settings) to a project file.");
    saveButton.onClick = [this] { saveProject(); };
    openButton.setTooltip("Open a saved project file. It replaces the current loop.");
    openButton.onClick = [this] { openProject(); };
    resetButton.setTooltip("Reset to init state: empty loop, default key, scale and layer settings (tempo and "
                           "routing stay). Asks first.");
    resetButton.onClick = [this] { resetToInit(); };
    exportButton.setTooltip("Export the whole loop as one MIDI file: one track per layer, each on its routed channel.");
    exportButton.onClick = [this] { exportLoop(); };

    for (int j = 0; j < 3; ++j) {
        ui::LabeledBar& bar = footerBars[static_cast<size_t>(j)];
        const juce::String caption = kFooterBarCaptions[j];
        // An interval of 0 leaves the bars continuous over 0..1.
        bar.setRange(0.0, 1.0, 0.0);
        bar.setDoubleClickReturnValue(true, kFooterBarDefaults[j]);
        bar.setTooltip(kFooterBarTooltips[j]);
        bar.caption = caption;
        // Percent rounded to the nearest whole number, halves to even.
        bar.textFromValueFunction = [caption](double value) {
            // Halves round to even under the default rounding mode: 0.125 reads "Energy 12 %",
            // 0.375 reads "Energy 38 %".
            return caption + " " + juce::String(static_cast<int>(std::nearbyint(value * 100.0))) + " %";
        };
        // j is captured by value, so each bar reports its own index.
        bar.onValueChange = [this, j] { footerBarMoved(j, footerBars[static_cast<size_t>(j)].getValue()); };
        addAndMakeVisible(bar);
    }

    uiScaleButton.setTooltip("Interface size");
    uiScaleButton.onClick = [this] { showScaleMenu(); };

    refreshUndoRedo();

    layerRail.onSelect = [this](int layer) { selectLayer(layer); };
    layerRail.onMute = [this](int layer, bool on) { setLayerMute(layer, on); };
    layerRail.onSolo = [this](int layer, bool on) { setLayerSolo(layer, on); };
    layerRail.onLock = [this](int layer, bool locked) { setLayerLock(layer, locked); };
    // The rail's flag and the loop view's false both go to setLayerEnabled as its second argument.
    layerRail.onPower = [this](int layer, bool off) { setLayerEnabled(layerFromIndex(layer), off); };
    loopView.onTurnLayerOn = [this] { setLayerEnabled(layerFromIndex(currentLayer), false); };
    clipEditorHost.onClipChanged = [this](LayerId layer, const Clip& clip) { clipEdited(layer, clip); };
    wireBars();
    melodyParams.onChange = [this](const gen::MelodyGenParams& params) { melodyParamsChanged(params); };
    // The panel reports the Spice choice in its post-processing record.
    melodyParams.onPostChange = [this](const gen::MelodyPostParams& params) { melodyPostParamsChanged(params); };
    // Providers the clip editor host calls for the whole loop, the drag payload and the chord
    // context.
    clipEditorHost.loopClipsProvider = [this] { return loopClipRefs(); };
    clipEditorHost.onAuditionNote = [this](int pitch, int velocity, bool noteOn) {
        auditionNote(pitch, velocity, noteOn);
    };
    clipEditorHost.getDragPayload = [this] { return dragPayload(); };
    clipEditorHost.chordApplyContextProvider = [this] { return chordApplyContext(); };
    clipEditorHost.onChordApplyStats = [this](const editor::ChordApplyStats&) { chordEditApplied(); };
    plugRegenHooks();

    // The listener is added before refreshAll, so any change after this fill also arrives.
    qvProcessor.addChangeListener(this);
    refreshAll();

    setResizable(true, true);
    setResizeLimits(kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);

    applyStoredUiScale();

    // The stored interface scale is applied first; setSize then runs the first layout, and the
    // timer starts only once everything it reads is wired.
    setSize(kStartWidth, kStartHeight);
    startTimer(kTimerMs);
}

QuorvandelEditor::~QuorvandelEditor()
{
    // No audition note outlives the editor: their note-offs go out while the
    // host can still reach the processor, and only then are its callbacks let go.
    clipEditorHost.endAuditions();
    // Cleared here as well, in case the host's own endings left any behind.
    qvProcessor.releaseHeldAuditions(); // and whatever they missed
    // Callbacks into this editor are emptied so that nothing reaches it while it is being
    // destroyed.
    clipEditorHost.onAuditionNote = nullptr;
    clipEditorHost.onClipChanged = nullptr;
    clipEditorHost.onChordApplyStats = nullptr;
    clipEditorHost.chordApplyContextProvider = nullptr;
    clipEditorHost.loopClipsProvider = nullptr;
    clipEditorHost.getDragPayload = nullptr;
    // The timer stops before the processor's callback and listener are dropped, so no tick runs
    // half torn down.
    stopTimer();
    qvProcessor.rerollCallback = nullptr;
    qvProcessor.removeChangeListener(this);
    closeSettings(); // before the look-and-feel goes
    setLookAndFeel(nullptr);
    fileChooser.reset();
}

bool QuorvandelEditor::partRole() const
{
    return isPartRole(qvProcessor.role());
}

// ---------------------------------------------------------------- painting

void QuorvandelEditor::paint(juce::Graphics& g)
{
    // A Part instance shows only this background behind the full-window Part view.
    g.fillAll(juce::Colour(kWindowColour));
    if (partRole())
        return;
    if (!footerArea.isEmpty()) {
        g.setColour(juce::Colour(ui::palette::panel));
        g.fillRect(footerArea);
    }
}

void QuorvandelEditor::paintOverChildren(juce::Graphics& g)
{
    if (partRole())
        return;
    // The window outside a rounded rectangle, so the panels sit in a frame.
    juce::Path frame;
    // A full rectangle plus the inset rounded rectangle forms the frame.
    frame.addRectangle(getLocalBounds().toFloat());
    frame.addRoundedRectangle(static_cast<float>(kInset), static_cast<float>(kInset),
                              static_cast<float>(std::max(0, getWidth() - 2 * kInset)),
                              static_cast<float>(std::max(0, getHeight() - 2 * kInset)), kFrameCorner);
    // Even-odd filling turns the overlap of the two shapes into a hole, so only the margin outside
    // the rounded rectangle is painted.
    frame.setUsingNonZeroWinding(false);
    g.setColour(juce::Colour(kWindowColour));
    g.fillPath(frame);

    // The frame covers the corner resize handle: its grip is drawn again on top.
    if (resizableCorner != nullptr && resizableCorner->isVisible()) {
        const juce::Rectangle<int> corner = resizableCorner->getBounds();
        const juce::Graphics::ScopedSaveState state(g);
        // The look-and-feel draws the grip from (0, 0), so the origin is moved to the corner's
        // position first.
        g.setOrigin(corner.getPosition());
        getLookAndFeel().drawCornerResizer(g, corner.getWidth(), corner.getHeight(),
                                           resizableCorner->isMouseOverOrDragging(),
                                           resizableCorner->isMouseButtonDown());
    }
}

// ---------------------------------------------------------------- layout

void QuorvandelEditor::resized()
{
    if (partRole()) {
        // The Part view takes the whole window, with no inset or frame.
        partView.setBounds(getLocalBounds());
        return;
    }
    layOutHub();
}

void QuorvandelEditor::layOutHub()
{
    // The frame inset on each side, never below zero in a tiny window.
    juce::Rectangle<int> area(kInset, kInset, std::max(0, getWidth() - 2 * kInset),
                              std::max(0, getHeight() - 2 * kInset));
    // Bands are cut in order, each no taller than what is left: at 860 px high, 844 inside gives
    // 88 control, 58 idea, 52 footer, and 646 for the loop view.
    controlBar.setBounds(area.removeFromTop(std::min(kControlBarHeight, area.getHeight())));
    ideaBar.setBounds(area.removeFromTop(std::min(kIdeaBarHeight, area.getHeight())));
    footerArea = area.removeFromBottom(std::min(kFooterHeight, area.getHeight()));
    loopView.setBounds(area);

    // The footer's content, cut from the right: the scale button, the five
    // buttons, the three bars; then the Follow slot from the left and the
    // status line in what remains.
    juce::Rectangle<int> content(footerArea.getX() + 8, footerArea.getY() + 2,
                                 std::max(0, footerArea.getWidth() - 16), std::max(0, footerArea.getHeight() - 4));
    // The button sits centred, at 56 x 30, in its strip.
    uiScaleButton.setBounds(cutRight(content, kScaleButtonWidth).withSizeKeepingCentre(kScaleButtonWidth, kScaleButtonHeight));
    cutRight(content, 8);
    // 334 is the sum of the five buttons' widths: 64 + 70 + 64 + 64 + 72.
    footerButtonGroup = cutRight(content, kButtonGroupWidth).withSizeKeepingCentre(kButtonGroupWidth, kButtonGroupHeight);
    juce::Rectangle<int> group = footerButtonGroup;
    resetButton.setBounds(group.removeFromLeft(64));
    exportButton.setBounds(group.removeFromLeft(70));
    saveButton.setBounds(group.removeFromLeft(64));
    openButton.setBounds(group.removeFromLeft(64));
    settingsButton.setBounds(group.removeFromLeft(72));
    cutRight(content, 4);
    const int barHeight = std::min(content.getHeight(), kFooterBarHeight);
    // Cut from the right in reverse order so that Energy, Swing and Humanize read left to right;
    // each 118 px bar is centred in its 126 px cell, 4 px on each side.
    for (int j = 2; j >= 0; --j)
        footerBars[static_cast<size_t>(j)].setBounds(
            cutRight(content, kFooterBarCell).withSizeKeepingCentre(kFooterBarWidth, barHeight));
    // The Follow slot and the status line share the rest; the Follow button's
    // refresh places them, as its caption decides the slot's width.
    footerTextRoom = content;

    // Runs after the control bar has its bounds, since the dock is placed from them.
    placeComposeDock();
    refreshFollowButton();
}

void QuorvandelEditor::placeComposeDock()
{
    // The dock hangs from the control bar's capsule and its outline follows
    // what remains of the bar below it.
    const juce::Rectangle<float> anchor = controlBar.composeAnchor + controlBar.getPosition().toFloat();
    // The capsule anchor is in the control bar's coordinates; adding the bar's position turns it
    // into the editor's.
    composeDock.place(ui::ComposeDock::placementUnder(anchor, controlBar.getBottom()));
}

// ---------------------------------------------------------------- status line

void QuorvandelEditor::showStatus(const juce::String& text, bool hold)
{
    // A held text sets a 5 s deadline; a plain text that arrives before the deadline is dropped.
    // Held at 1000 ms, the hold lasts until 6000, so a plain text at 3000 is not shown.
    const juce::uint32 now = ui::platform().millisecondCounter();
    if (hold) {
        statusHoldUntil = now + kStatusHoldMs;
        statusHolding = true;
    } else if (statusHolding) {
        // Signed difference, so the wrap of the counter does not matter.
        if (static_cast<std::int32_t>(statusHoldUntil - now) > 0)
            return;
        statusHolding = false;
    }
    // An unchanged text is not sent to the label again, which the timer would otherwise do each
    // tick.
    if (text == statusText)
        return;
    statusText = text;
    statusLabel.setText(text, juce::dontSendNotification);
}

// ---------------------------------------------------------------- processor

void QuorvandelEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (partRole()) {
        updateRoleView();
        return;
    }
    // The processor's change drops any Follow that was waiting for edits made before it.
    followTarget.liveFollow = qvProcessor.liveFollow.load();
    followTarget.pending = false;
    followTarget.mouseHeld = false;
    followTarget.editCount = 0;
    refreshAll();
    refreshFollowButton();
}

void QuorvandelEditor::timerCallback()
{
    if (partRole())
        return;
    ui::Platform& host = ui::platform();

    // The pattern pool, polled without blocking.
    const bool available = engine::PoolLoader::poll() != nullptr;
    if (available != poolReady) {
        poolReady = available;
        refreshIdeaBar();
    }

    // A footer-bar drag ends once it rests and the mouse is up.
    const juce::uint32 now = host.millisecondCounter();
    // The unsigned difference stays right across a counter wrap.
    if (barGesture.active && now - barGesture.lastMoveMs > kBarGestureIdleMs && !host.anyMouseButtonDown())
        barGesture.active = false;

    // The regeneration a macro knob asked for, once due and the mouse is up.
    if (regenPending && static_cast<std::int32_t>(now - regenDue) >= 0 && !host.anyMouseButtonDown()) {
        regenPending = false;
        ++timerRuns.regeneration;
        regenerateLayer(layerFromIndex(regenLayer));
    }

    // Automatic Follow: 400 ms after the last edit, or after the mouse
    // button that was held over it came up.
    if (followTarget.pending) {
        const double t = host.millisecondCounterHiRes();
        // While any button is down the wait is put off; on release it restarts from that moment.
        // An edit at 0 ms with the mouse held until 1000 ms follows at 1400 ms at the earliest.
        if (host.anyMouseButtonDown()) {
            followTarget.mouseHeld = true;
        } else if (followTarget.mouseHeld) {
            followTarget.mouseHeld = false;
            followTarget.lastEditMs = t;
        }
        // Follow runs only when at least one layer would follow, leaving out kept and switched-off
        // layers.
        if (followTarget.liveFollow && followTarget.pending && !followTarget.mouseHeld
            && t - followTarget.lastEditMs >= kFollowDelayMs
            && followTarget.followerLayers(followExclusions()).count > 0) {
            ++timerRuns.follow;
            follow();
        }
    }

    // The tempo, pushed to the control bar only when it moved.
    const double bpm = qvProcessor.syncToHost.load() ? qvProcessor.effectiveTempo.load() : qvProcessor.globalBpm.load();
    // The tolerance keeps the control bar from being updated on each tick when the tempo has not
    // moved.
    if (std::abs(bpm - lastShownBpm) > 1e-6) {
        lastShownBpm = bpm;
        controlBar.setTempo(bpm);
        refreshControlBar();
    }

    const bool ownClock = qvProcessor.playWhenStopped.load();
    // The play button mirrors the processor's own-clock flag each tick, without notification.
    controlBar.playButton.setToggleState(ownClock, juce::dontSendNotification);

    // The playhead wraps at the current layer's clip.
    const Project& project = qvProcessor.project;
    const bool hostPlaying = qvProcessor.hostPlaying.load();
    double playhead = -1.0;
    const auto& clip = project.clips[static_cast<size_t>(layerIndex(layerFromIndex(currentLayer)))];
    if (clip && (*clip)->length > 0.0 && (hostPlaying || ownClock)) {
        const double beat = qvProcessor.beatPosition.load();
        // A NaN, infinite or negative beat counts as 0, then wraps at the clip's length: beat 37.5
        // in a 16-beat clip gives 5.5. Without a clip or playback the playhead stays at -1.
        playhead = std::fmod(std::isfinite(beat) ? std::max(beat, 0.0) : 0.0, (*clip)->length);
    }
    clipEditorHost.setPlayhead(playhead);

    // The idle text, shown only when no held text is protected.
    const bool anyNotes = std::any_of(project.clips.begin(), project.clips.end(),
                                      [](const OptionalClip& c) { return c && c->noteCount() > 0; });
    if (anyNotes) {
        juce::String text = juce::String("Loop: ") + ui::layerDisplayName(layerFromIndex(currentLayer));
        if (hostPlaying)
            text += "  (host playing)";
        // Sent as plain text, so a held message keeps its 5 s.
        showStatus(text, false);
    } else {
        showStatus("Empty loop. Press Compose, draw notes in the piano roll, or open a project.", false);
    }
}

// ---------------------------------------------------------------- roles

void QuorvandelEditor::updateRoleView()
{
    const bool part = partRole();
    // The follow button is not in this list: the Part branch hides it, and in the Hub view the
    // layout's Follow refresh sets it.
    for (juce::Component* c :
         {static_cast<juce::Component*>(&loopView), static_cast<juce::Component*>(&settingsButton),
          static_cast<juce::Component*>(&saveButton), static_cast<juce::Component*>(&openButton),
          static_cast<juce::Component*>(&controlBar), static_cast<juce::Component*>(&exportButton),
          static_cast<juce::Component*>(&uiScaleButton), static_cast<juce::Component*>(&resetButton),
          static_cast<juce::Component*>(&statusLabel), static_cast<juce::Component*>(&ideaBar),
          static_cast<juce::Component*>(&composeDock), static_cast<juce::Component*>(&footerBars[0]),
          static_cast<juce::Component*>(&footerBars[1]), static_cast<juce::Component*>(&footerBars[2])})
        c->setVisible(!part);
    partView.setVisible(part);

    if (part) {
        followButton.setVisible(false);
        const PluginRole role = qvProcessor.role();
        const auto& group = qvProcessor.group();
        // No group means no snapshot, so the view shows an empty clip and no loop.
        const auto snapshot = group != nullptr ? group->loadSnapshot() : nullptr;
        // A role without a layer uses Melody here.
        const auto layer = static_cast<size_t>(layerIndex(roleLayer(role).value_or(LayerId::Melody)));

        // `updating` stays set while filling, so the view's guarded controls report nothing back.
        partView.updating = true;
        partView.role = role;
        partView.settings = qvProcessor.partSettings;
        partView.hubConnected = group != nullptr && group->hubCount() > 0;
        partView.hasLoop = snapshot != nullptr;
        // The group name is not written over while the field or a child of it has the keyboard
        // focus.
        if (!partView.groupField.hasKeyboardFocus(true))
            partView.groupField.setText(ui::stringFromUtf8(qvProcessor.groupName()), false);
        partView.clip = snapshot != nullptr ? snapshot->layers.clips[layer] : Clip();
        // At least one beat: 4 bars of 4 beats gives 16; without a snapshot, 16.
        partView.loopBeats = snapshot != nullptr ? std::max(1.0, snapshot->loopBars * snapshot->beatsPerBar) : 16.0;
        partView.showState();
        partView.updating = false;
        partView.repaint();
    }

    // resized lays out whichever view the role now calls for.
    resized();
    repaint();
}

void QuorvandelEditor::setRoleAndGroup(PluginRole role, const juce::String& groupName)
{
    // Valid UTF-8, compared as the processor stores them, so that a name it cleans (say,
    // with trailing blanks) counts as unchanged when given again.
    const std::string name = sanitizeGroupName(validUtf8(groupName.toStdString()));
    if (role == qvProcessor.role() && name == qvProcessor.groupName())
        return;
    qvProcessor.setRoleAndGroup(role, name);
    // The loop is published after the change, then listeners are told, and the view is rebuilt for
    // the new role.
    qvProcessor.publishLoop();
    qvProcessor.sendChangeMessage();
    updateRoleView();
}

// ---------------------------------------------------------------- state

double QuorvandelEditor::beatsPerBar() const
{
    const SongSettings& s = qvProcessor.project.settings;
    // A denominator of zero or below counts as 4 beats to the bar.
    if (s.denominator <= 0)
        return 4.0;
    // Beats are quarter notes: 6/8 gives 6 * 4 / 8 = 3; 3/16 gives 0.75, raised to 1.
    return std::max(1.0, s.numerator * 4.0 / s.denominator);
}

std::array<bool, kNumLayers> QuorvandelEditor::followExclusions() const
{
    const Project& project = qvProcessor.project;
    std::array<bool, kNumLayers> excluded{};
    for (size_t i = 0; i < excluded.size(); ++i)
        excluded[i] = layerKept(project, i) || project.settings.isOff(i);
    return excluded;
}

void QuorvandelEditor::resetRhythmStates()
{
    // The rhythm states, recent picks and the idea press count are all cleared together.
    rhythmStates = {};
    recentPicks = {};
    ideaPresses = 0;
}

} // namespace qv
