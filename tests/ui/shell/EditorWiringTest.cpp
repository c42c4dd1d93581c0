// The editor's panels wired to its operations and refreshed from the
// processor: layer selection and the clip editor, the layer rail (mute, solo,
// lock, off), the idea bar, the Follow button, the control bar and the melody
// parameters.

#include "tests/ui/shell/EditorFixture.h"

#include "theory/pool/PoolLoader.h"
#include "tests/support/SettledPool.h"
#include "ui/shell/ScaleMenu.h"
#include "ui/toolkit/Fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::test {
namespace {

using Flags = std::array<bool, kNumLayers>;

// ---------------------------------------------------------------- routing

TEST_F(EditorTest, RailMuteAndSoloGoThroughTheProcessorsRouting)
{
    // One sequence of clicks on the rail, each checked against the routing
    // the processor then holds (and the rail shows), and republished.
    struct Step {
        const char* what;
        bool solo; // else mute
        size_t layer;
        // Whether Ctrl is held for the click. A Ctrl+solo adds the layer to the soloed ones
        // instead of replacing them, as the third step shows.
        bool ctrl;
        // The mute and solo flags expected after the click, in the order Bass, Chords, Arp,
        // Melody; {} means all false. The trailing underscore keeps the name apart from the bool
        // above.
        Flags mute, solo_;
    };
    // The steps run in order on one routing that is never reset, so each expectation builds on the
    // steps before it. For example, "solo Bass off" starts from solo {Bass, Melody}, because Arp's
    // solo was cleared by its mute. A plain click on the soloed Bass then clears only Bass, which
    // leaves {Melody}, and Arp stays muted.
    const Step steps[] = {
        {"solo Arp", true, kArp, false, {}, {false, false, true, false}},
        {"solo Bass: Bass alone", true, kBass, false, {}, {true, false, false, false}},
        {"Ctrl+solo Arp: both", true, kArp, true, {}, {true, false, true, false}},
        {"mute Melody", false, kMelody, false, {false, false, false, true}, {true, false, true, false}},
        {"Ctrl+solo Melody: unmuted", true, kMelody, true, {}, {true, false, true, true}},
        {"mute Arp: its solo cleared", false, kArp, false, {false, false, true, false}, {true, false, false, true}},
        {"solo Bass off", true, kBass, false, {false, false, true, false}, {false, false, false, true}},
    };
    auto& rail = editor->layerRail;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Set before every click, so a step without Ctrl also drops a modifier left over from an
        // earlier step.
        platform.modifiers = s.ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys();
        // The loop published before the click. A different pointer afterwards shows that the
        // routing change was published again.
        const auto* before = processor->currentPlaybackLoop();
        click(s.solo ? rail.soloButtons[s.layer] : rail.muteButtons[s.layer]);
        EXPECT_EQ(processor->routing.mute, s.mute);
        EXPECT_EQ(processor->routing.solo, s.solo_);
        EXPECT_NE(processor->currentPlaybackLoop(), before) << "published again";
        // After each click the rail's toggles must match the processor's routing, layer by layer.
        for (size_t i = 0; i < kNumLayers; ++i) {
            EXPECT_EQ(rail.muteButtons[i].getToggleState(), s.mute[i]) << i;
            EXPECT_EQ(rail.soloButtons[i].getToggleState(), s.solo_[i]) << i;
        }
    }
}

TEST_F(EditorTest, RoutingGivesTheClipEditorTheCurrentLayersChannel)
{
    // Starts from the processor's own routing, so only the channels differ.
    ui::RoutingState routing = processor->routing;
    // One channel per layer. 17 and 0 lie outside MIDI's 1..16 and test the clamp on both sides.
    routing.channel = {5, 17, 9, 0};
    editor->applyRouting(routing);
    EXPECT_EQ(processor->routing, routing);
    // The current layer here is Chords, so its channel 17 is held down to 16.
    EXPECT_EQ(editor->clipEditorHost.view.defaultChannel, 16); // Chords, clamped
    editor->selectLayer(3);
    // Melody's channel 0 is raised to 1.
    EXPECT_EQ(editor->clipEditorHost.view.defaultChannel, 1);
}

// ---------------------------------------------------------------- layers

TEST_F(EditorTest, SelectingALayerOpensItsClipWithTheLoopsSettings)
{
    // Arp gets notes in a 6-beat clip. Melody gets a single note in a 10-beat clip.
    Project project = projectWithNotesIn(LayerId::Arp, 6.0);
    project.clips[kMelody] = clipOf({note(0.0, 1.0, 72)}, 10.0);
    // Key 14 lies past one octave and must reach the clip editor as 2 (14 mod 12).
    project.settings.key = 14;
    project.settings.scale = 5;
    project.settings.numerator = 3;
    project.settings.denominator = 4;
    // Only Arp is locked, so only the case that selects Arp expects a lock.
    project.settings.layerLocks[kArp] = true;
    processor->setProject(std::move(project));
    flushMessages();
    // These are set after the flush, so the change message cannot reset them. The clip editor
    // reads them when a layer is selected.
    processor->effectiveTempo = 97.0;
    // Bass has its own bend range. Every other layer uses otherRange.
    processor->bend.bassRange = 7.0;
    processor->bend.otherRange = 3.0;

    // One selectLayer call: the index asked for, the layer that must result, and the lock, bend
    // range and default channel the clip editor must then hold.
    struct Case {
        int asked, layer;
        bool locked;
        double bendRange;
        int channel;
    };
    // Requests out of range are clamped: -2 selects Bass (0) and 9 selects Melody (3). The
    // channels 2, 3 and 4 are the ones the fixture's routing holds for Arp, Bass and Melody.
    const Case cases[] = {{2, 2, true, 3.0, 2}, {-2, 0, false, 7.0, 3}, {9, 3, false, 3.0, 4}};
    const auto& host = editor->clipEditorHost;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        editor->selectLayer(c.asked);
        EXPECT_EQ(editor->currentLayer, c.layer);
        EXPECT_EQ(editor->layerRail.selectedLayer, c.layer);
        // Exactly one select button stays toggled on: the selected layer's.
        for (int i = 0; i < kNumLayers; ++i)
            EXPECT_EQ(editor->layerRail.selectButtons[static_cast<size_t>(i)].getToggleState(), i == c.layer);
        EXPECT_EQ(editor->ideaBar.layer, static_cast<LayerId>(c.layer));
        EXPECT_TRUE(host.clipOpen);
        EXPECT_EQ(host.openLayer, static_cast<LayerId>(c.layer));
        // Here Arp and Melody hold one note each, and Bass holds none.
        EXPECT_EQ(host.model.data()->notes.size(), c.layer >= 2 ? 1u : 0u);
        EXPECT_EQ(host.key, 2);
        EXPECT_EQ(host.scale, 5);
        EXPECT_EQ(host.beatsPerBar, 3.0);
        EXPECT_EQ(host.loopBars, 3); // the 10-beat Melody clip: 3.33 bars
        EXPECT_EQ(host.layerLocked, c.locked);
        EXPECT_EQ(host.tempo, 97.0);
        EXPECT_EQ(host.bendRange, c.bendRange);
        EXPECT_EQ(host.view.defaultChannel, c.channel);
    }
}

TEST_F(EditorTest, ASwitchedOffLayerIsMarkedStaleOnlyOnTheWayOff)
{
    auto& rail = editor->layerRail;
    processor->project.settings.off[kArp] = true;
    processor->project.settings.off[kChords] = true; // never off: not consulted
    // wasOff marks a layer that has just gone off. lastSeenOff keeps the off state seen at the
    // previous refresh, so the two together detect the change from on to off.
    editor->refreshLayerRail();
    // Only Arp is marked, because the Chords flag is ignored.
    EXPECT_EQ(editor->wasOff, (std::array<std::uint8_t, kNumLayers>{0, 0, 1, 0}));
    EXPECT_EQ(editor->lastSeenOff, (std::array<std::uint8_t, kNumLayers>{0, 0, 1, 0}));
    // A layer that is off gets the off look on its select button and a lit power button, and its
    // mute, solo and lock buttons are disabled.
    for (size_t i = 0; i < kNumLayers; ++i) {
        SCOPED_TRACE(i);
        const bool off = i == kArp;
        EXPECT_EQ(rail.selectButtons[i].isOff, off);
        EXPECT_EQ(rail.powerButtons[i].getToggleState(), off);
        EXPECT_EQ(rail.muteButtons[i].isEnabled(), !off);
        EXPECT_EQ(rail.soloButtons[i].isEnabled(), !off);
        EXPECT_EQ(rail.lockButtons[i].isEnabled(), !off);
    }

    // Still off at the next refresh: the mark, once cleared, stays clear.
    editor->wasOff = {};
    // lastSeenOff still holds 1 for Arp, so this refresh sees no change from on to off and does
    // not set the cleared mark again.
    editor->refreshLayerRail();
    EXPECT_EQ(editor->wasOff[kArp], 0);

    // On again, then off once more: marked again.
    processor->project.settings.off[kArp] = false;
    // Turning Arp on resets its lastSeenOff. That is what lets the next switch-off set the mark
    // again.
    editor->refreshLayerRail();
    EXPECT_FALSE(rail.selectButtons[kArp].isOff);
    EXPECT_TRUE(rail.lockButtons[kArp].isEnabled());
    processor->project.settings.off[kArp] = true;
    editor->refreshLayerRail();
    EXPECT_EQ(editor->wasOff[kArp], 1);
}

TEST_F(EditorTest, TheCurrentLayerSwitchedOffShowsThePlaceholderAndTheOffLook)
{
    // Switched off directly in the project before selecting, so it is the selection that applies
    // the off look.
    processor->project.settings.off[kMelody] = true;
    editor->selectLayer(3);
    auto& view = editor->loopView;
    EXPECT_TRUE(view.placeholder.isVisible());
    EXPECT_EQ(view.placeholder.layerName, "Melody");
    // The placeholder must be the last child, so that it is painted above every other child of the
    // loop view.
    EXPECT_EQ(view.getIndexOfChildComponent(&view.placeholder), view.getNumChildComponents() - 1);
    EXPECT_TRUE(editor->clipEditorHost.layerOff);
    // Every panel that edits the layer is disabled and dimmed to 40% alpha. paletteSlot and
    // shapeBarSlot are already Component pointers; the rest are cast so the list has one element
    // type.
    for (juce::Component* c : {static_cast<juce::Component*>(&view.macroBar),
                               static_cast<juce::Component*>(&view.tweakRow),
                               static_cast<juce::Component*>(&view.applyBar),
                               static_cast<juce::Component*>(&view.quickBar), view.paletteSlot, view.shapeBarSlot,
                               static_cast<juce::Component*>(&editor->clipEditorHost),
                               static_cast<juce::Component*>(&editor->ideaBar)}) {
        EXPECT_FALSE(c->isEnabled()) << c->getName();
        EXPECT_EQ(c->getAlpha(), 0.4f) << c->getName();
    }

    // Another layer that is on: the look comes back, the placeholder goes.
    editor->selectLayer(0);
    EXPECT_FALSE(view.placeholder.isVisible());
    // While hidden, the placeholder still takes the name of the current layer.
    EXPECT_EQ(view.placeholder.layerName, "Bass");
    EXPECT_FALSE(editor->clipEditorHost.layerOff);
    EXPECT_TRUE(view.macroBar.isEnabled());
    EXPECT_EQ(editor->ideaBar.getAlpha(), 1.0f);
}

TEST_F(EditorTest, ALayerLockIsStoredSilentlyAndLocksTheCurrentFormBar)
{
    processor->setProject(projectWithNotesIn(LayerId::Melody));
    flushMessages();
    editor->selectLayer(3);
    // Counts change messages, to show that a lock sends none.
    ChangeCounter changes;
    processor->addChangeListener(&changes);
    const auto* playing = processor->currentPlaybackLoop();
    auto& host = editor->clipEditorHost;

    // Another layer: stored, the clip editor untouched.
    host.setMelodyShape(host.shapeState);
    // The host is given its own current shape state, so the form bar holds an editable state
    // before any lock.
    ASSERT_TRUE(host.shapeBar.state.editable);
    // Bass is not the current layer (Melody is), so only the project's flag changes.
    click(editor->layerRail.lockButtons[kBass]);
    EXPECT_TRUE(processor->project.settings.layerLocks[kBass]);
    EXPECT_FALSE(host.layerLocked);
    EXPECT_TRUE(host.shapeBar.state.editable);

    // The current layer: the form bar is read-only at once, and editable again
    // once unlocked.
    click(editor->layerRail.lockButtons[kMelody]);
    // Locking the current layer makes the form bar's copy of the state read-only. host.shapeState
    // keeps its editable flag, which is what unlocking restores.
    EXPECT_TRUE(processor->project.settings.layerLocks[kMelody]);
    EXPECT_TRUE(host.layerLocked);
    EXPECT_FALSE(host.shapeBar.state.editable);
    EXPECT_TRUE(host.shapeState.editable) << "the state given is kept as it was";
    click(editor->layerRail.lockButtons[kMelody]);
    EXPECT_FALSE(host.layerLocked);
    EXPECT_TRUE(host.shapeBar.state.editable);

    // Delivers any queued messages first. No change message, the same playing loop and no undo
    // step show that the lock was stored without regenerating anything.
    flushMessages();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing);
    EXPECT_TRUE(editor->undoStack.empty());
    processor->removeChangeListener(&changes);
}

TEST_F(EditorTest, TheIdeaBarIsUsableOnlyOnAFreeLayerWithNotesOnceThePoolIsThere)
{
    // The idea bar also depends on the rhythm pool, so the test stops here if the pool is missing.
    ASSERT_NE(settledPool(), nullptr);

    struct Case {
        const char* what;
        bool notes, layerLocked, clipLocked, off;
        bool usable;
    };
    // Each case after the first breaks exactly one condition of the usable case: notes present,
    // neither lock set, layer on.
    const Case cases[] = {
        {"notes", true, false, false, false, true},
        {"no notes", false, false, false, false, false},
        {"layer locked", true, true, false, false, false},
        {"clip locked", true, false, true, false, false},
        {"switched off", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        // The third argument of clipOf marks the clip itself as locked.
        project.clips[kBass] = c.notes ? clipOf({note(0.0, 1.0, 40)}, 4.0, c.clipLocked) : clipOf({}, 4.0);
        project.settings.layerLocks[kBass] = c.layerLocked;
        project.settings.off[kBass] = c.off;
        // Assigned directly, so no change message runs. selectLayer(0) then refreshes the idea bar
        // from this project.
        processor->project = project;
        // Pinned in every case. The pin button shows the pin whether or not the bar is usable, but
        // it is disabled together with Dice, Similar and Mutate.
        editor->rhythmStates[kBass].pinned = true;
        editor->selectLayer(0);
        auto& bar = editor->ideaBar;
        EXPECT_EQ(bar.layer, LayerId::Bass);
        EXPECT_TRUE(bar.pinButton.getToggleState());
        EXPECT_EQ(bar.diceButton.isEnabled(), c.usable);
        EXPECT_EQ(bar.similarButton.isEnabled(), c.usable);
        EXPECT_EQ(bar.mutateButton.isEnabled(), c.usable);
        EXPECT_EQ(bar.pinButton.isEnabled(), c.usable);
    }
}

// ---------------------------------------------------------------- Follow button

TEST_F(EditorTest, TheFollowButtonOffersTheLayersAFollowWouldRefit)
{
    // The end shared by every tooltip. The names of the layers to refit go before it, after
    // "Re-fit ".
    const juce::String tail = " to your edit. One undo step. Locked layers and notes stay as they are.";
    struct Case {
        const char* what;
        bool live;
        // The index of the layer whose edit the Follow would answer. The button reports it back as
        // its layer.
        std::uint8_t edited;
        Flags locks;
        bool shown;
        const char* text;
        const char* refit; // the layers the tooltip names; empty: no tooltip
    };
    // Case one: Bass is edited and Arp and Melody are locked, so only Chords would be refit. Once
    // Chords is locked too, nothing is left to refit: the button hides and its text falls back to
    // "Follow".
    const Case cases[] = {
        {"Bass edited, Arp and Melody locked", false, 0, {false, false, true, true}, true, "Follow: Chords", "Chords"},
        {"live Follow", true, 0, {false, false, true, true}, false, "Follow: Chords", "Chords"},
        {"every other layer locked", false, 0, {false, true, true, true}, false, "Follow", ""},
        {"Melody edited", false, 3, {}, true, "Follow: Chords, Bass, Arp", "Chords, Bass, Arp"},
    };
    auto& button = editor->followButton;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        processor->project.settings.layerLocks = c.locks;
        // pending is true in every case, so only liveFollow, the edited layer and the locks decide
        // the outcome.
        editor->followTarget.liveFollow = c.live;
        editor->followTarget.pending = true;
        editor->followTarget.editedLayer = c.edited;
        editor->refreshFollowButton();
        EXPECT_EQ(button.isVisible(), c.shown);
        bool self = false, children = false;
        // A hidden button must not take clicks either, so the intercept flag follows the
        // visibility.
        button.getInterceptsMouseClicks(self, children);
        EXPECT_EQ(self, c.shown);
        EXPECT_EQ(button.layer, c.edited);
        EXPECT_EQ(button.text, c.text);
        const juce::String refit = c.refit;
        EXPECT_EQ(button.getTooltip(), refit.isEmpty() ? juce::String() : "Re-fit " + refit + tail);
        // Sized to its text in the 12 px medium face, 72..260 and within its slot.
        const int textRoom = static_cast<int>(std::ceil(ui::textWidth(ui::uiFont(12.0f, true), button.text)));
        // The width is the text width, rounded up, plus 34 px, clamped to 72..260, then capped at
        // the slot's width. For example, a 60 px text gives 94, and a 300 px text is held at 260.
        EXPECT_EQ(button.getWidth(), std::min(std::clamp(textRoom + 34, 72, 260), editor->followSlot.getWidth()));
        // With the widths set to zero, only position and height are compared: the button sits at
        // the slot's left edge and has the slot's height.
        EXPECT_EQ(button.getBounds().withWidth(0), editor->followSlot.withWidth(0));
    }
    // The long list on one line: at 1280 x 860 the slot widens past its
    // 140 px into footer room, and the status line starts after it.
    const int oneLine = static_cast<int>(std::ceil(ui::textWidth(ui::uiFont(12.0f, true), button.text))) + 34;
    // button.text still holds the last case's "Follow: Chords, Bass, Arp". It must need more than
    // the slot's 140 px, or the widening would not be tested.
    ASSERT_GT(oneLine, 140);
    EXPECT_EQ(editor->followSlot.getWidth(), oneLine);
    EXPECT_EQ(button.getWidth(), oneLine);
    // The status label starts at the slot's right edge, so a wider slot pushes it to the right.
    EXPECT_EQ(editor->statusLabel.getX(), editor->followSlot.getRight());
    // At 1120 x 760 the status line has no room to spare: the slot keeps its
    // 140 px and the caption goes on two whole lines.
    editor->setSize(1120, 760);
    // At this size the slot keeps 140 px and the status label 168 px.
    EXPECT_EQ(editor->followSlot.getWidth(), 140);
    EXPECT_EQ(editor->statusLabel.getWidth(), 168);
    EXPECT_LE(button.getWidth(), 140);
    // Each of the two lines must fit across the button in the unchanged 12 px face. Joined by one
    // space they must rebuild the caption, so the break falls between words and none is lost.
    const auto lines = button.textLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_TRUE(ui::fitsAcross(line)) << line.text;
        EXPECT_EQ(line.font.getHeight(), 12.0f) << line.text;
    }
    EXPECT_EQ(lines[0].text + " " + lines[1].text, button.text);

    // Nothing pending: hidden.
    editor->followTarget.pending = false;
    // With no Follow pending, nothing is offered, whatever the other fields hold.
    editor->refreshFollowButton();
    EXPECT_FALSE(button.isVisible());
    EXPECT_EQ(button.text, "Follow");
}

// ---------------------------------------------------------------- control bar

TEST_F(EditorTest, TheControlBarShowsTheSongAndTheTempoInUse)
{
    // Key 9 reads as "A", and scale 1 as "Dorian".
    processor->project.settings.key = 9;
    processor->project.settings.scale = 1;
    processor->project.settings.keyScaleLock = true;
    processor->project.settings.loopBars = 8;
    // With host sync off, the bar shows the plugin's own BPM (97.5), not the tempo in effect
    // (140).
    processor->syncToHost = false;
    processor->globalBpm = 97.5;
    processor->effectiveTempo = 140.0;
    // One undo step and an empty redo stack, so only Undo is enabled.
    editor->undoStack.emplace_back();
    editor->refreshControlBar();
    auto& bar = editor->controlBar;
    EXPECT_EQ(bar.keyCell.valueText, "A");
    EXPECT_EQ(bar.scaleCell.valueText, "Dorian");
    EXPECT_TRUE(bar.keyLockButton.getToggleState());
    EXPECT_FALSE(bar.syncButton.getToggleState());
    EXPECT_EQ(bar.tempo, 97.5);
    EXPECT_EQ(bar.bars, 8);
    EXPECT_TRUE(bar.undoButton.isEnabled());
    EXPECT_FALSE(bar.redoButton.isEnabled());

    // With sync on, the bar shows the tempo in effect.
    processor->syncToHost = true;
    editor->refreshControlBar();
    EXPECT_TRUE(bar.syncButton.getToggleState());
    EXPECT_EQ(bar.tempo, 140.0);
}

TEST(ScaleMenuLabels, TonicAndScaleNames)
{
    using ui::scalemenu::scaleLabel;
    using ui::scalemenu::tonicLabel;
    // tonicLabel wraps the key modulo 12 in both directions: -1 and -13 both land on 11 (B), and
    // 14 lands on 2 (D).
    EXPECT_EQ(tonicLabel(0), "C");
    EXPECT_EQ(tonicLabel(-1), "B");
    EXPECT_EQ(tonicLabel(14), "D");
    EXPECT_EQ(tonicLabel(-13), "B");
    // Scale names are looked up by index into the scale list.
    EXPECT_EQ(scaleLabel(0), "Major");
    EXPECT_EQ(scaleLabel(5), "Natural Minor");
    EXPECT_EQ(scaleLabel(7), "Phrygian Dominant");
    EXPECT_EQ(scaleLabel(11), "Pentatonic Blues");
}

// ---------------------------------------------------------------- whole refresh

TEST_F(EditorTest, AChangeMessageShowsTheRoutingAndLocksOnTheRail)
{
    // Routing is set on the processor before the project. setProject and the flush must carry it
    // onto the rail as well.
    processor->routing.mute[kArp] = true;
    processor->routing.solo[kMelody] = true;
    Project project;
    project.settings.layerLocks[kBass] = true;
    project.layerParams.melody.rhythmA.triplets = 0.5;
    project.layerParams.melodyPost.tripletSpice = 0.6;
    processor->setProject(std::move(project));
    flushMessages();
    auto& rail = editor->layerRail;
    // No layer was selected, so the rail still shows the fixture's current layer, Chords (1).
    EXPECT_EQ(rail.selectedLayer, 1);
    for (size_t i = 0; i < kNumLayers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rail.muteButtons[i].getToggleState(), i == kArp);
        EXPECT_EQ(rail.soloButtons[i].getToggleState(), i == kMelody);
        EXPECT_EQ(rail.lockButtons[i].getToggleState(), i == kBass);
    }
    // The hidden Melody panel and the quick bar's knobs (steps of its items).
    EXPECT_EQ(editor->melodyParams.params.rhythmA.triplets, 0.5);
    EXPECT_EQ(editor->melodyParams.postParams.tripletSpice, 0.6);
    // The knobs hold item positions, not values: Triplets 0.5 shows as step 2, and Spice 0.6 as
    // step 3.
    EXPECT_EQ(editor->loopView.quickBar.triplets.getValue(), 2.0);
    EXPECT_EQ(editor->loopView.quickBar.spice.getValue(), 3.0);
}

// ---------------------------------------------------------------- melody parameters

TEST_F(EditorTest, AMelodyQuickKnobStoresTheParametersSilently)
{
    processor->setProject(projectWithNotesIn(LayerId::Melody));
    flushMessages();
    editor->undoStack.emplace_back(); // a loop undo step that must stay
    ChangeCounter changes;
    processor->addChangeListener(&changes);
    const auto* playing = processor->currentPlaybackLoop();
    // A copy taken before the knob edits. sharesDataWith later shows that the Melody clip was not
    // regenerated.
    const Clip melody = *processor->project.clips[kMelody];

    auto& quick = editor->loopView.quickBar;
    // Step 2 stores 0.5 in both rhythm sections, A and B.
    quick.triplets.setValue(2.0, juce::sendNotificationSync);
    EXPECT_EQ(processor->project.layerParams.melody.rhythmA.triplets, 0.5);
    EXPECT_EQ(processor->project.layerParams.melody.rhythmB.triplets, 0.5);
    // Spice step 4 stores 1.0 in melodyPost.
    quick.spice.setValue(4.0, juce::sendNotificationSync);
    EXPECT_EQ(processor->project.layerParams.melodyPost.tripletSpice, 1.0);
    EXPECT_EQ(processor->project.layerParams.melody.rhythmA.triplets, 0.5) << "kept by the Spice edit";

    // After the flush: no change message, the same playing loop, an unchanged clip, only the
    // existing undo step and no redo. Parameter edits stay out of undo and playback.
    flushMessages();
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(processor->currentPlaybackLoop(), playing);
    EXPECT_TRUE(processor->project.clips[kMelody]->sharesDataWith(melody));
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->redoStack.empty());
    processor->removeChangeListener(&changes);
}

TEST_F(EditorTest, QuickBarChoicesSelectThePanelsItemsWithinTheirLists)
{
    auto& panel = editor->melodyParams;
    int reports = 0;
    // Keeps the editor's handler and wraps it, so every report is counted and still passed on.
    const auto report = panel.onChange;
    panel.onChange = [&](const gen::MelodyGenParams& p) {
        ++reports;
        report(p);
    };
    // Ids are one above positions. 7 is past the last Spice item and is clamped to position 4,
    // which is id 5.
    editor->chooseMelodySpice(7);
    EXPECT_EQ(panel.spiceControl.selectedId, 5);
    // -1 is clamped to the first position, id 1. Triplets already held it, so no report is made.
    editor->chooseMelodyTriplets(-1);
    EXPECT_EQ(panel.tripletsControl.selectedId, 1);
    EXPECT_EQ(reports, 1) << "Triplets was already Off";
    // 4 is position 4, id 5, the item already chosen, so again no report is made.
    editor->chooseMelodySpice(4);
    EXPECT_EQ(reports, 1) << "the same item again";
}

} // namespace
} // namespace qv::test
