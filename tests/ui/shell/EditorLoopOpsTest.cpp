// The editor's loop operations: Compose, the loop undo and redo, the finishing
// of a new clip with its layer's tweak, and the two hooks of the clip
// editor's dice. Compose runs the real engine.

#include "tests/ui/shell/EditorFixture.h"

#include "compose/StyleParams.h"
#include "generators/Critic.h"
#include "generators/Humanize.h"
#include "generators/LayerTweaks.h"
#include "generators/LoopPlan.h"
#include "tests/support/FakePlayHead.h"
#include "theory/pool/PoolLoader.h"
#include "tests/support/SettledPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// The loop part of two projects is the same: the very same clips (or both
// absent) and equal key, scale, progression, swing and energy.
::testing::AssertionResult sameLoop(const Project& a, const Project& b)
{
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        const OptionalClip& x = a.clips[i];
        const OptionalClip& y = b.clips[i];
        // The presence check runs first, so x is dereferenced only when both clips exist. A clip
        // on one side only is reported without touching the missing one.
        if (x.has_value() != y.has_value() || (x && !x->sharesDataWith(*y)))
            return ::testing::AssertionFailure() << "clip of layer " << i << " differs";
    }
    // Only five settings fields are compared. loopBars, tempo, locks, off flags and layer tweaks
    // are left out on purpose, so a test can change them and still call the loop part equal.
    const SongSettings& s = a.settings;
    const SongSettings& t = b.settings;
    if (s.key != t.key || s.scale != t.scale || s.progression != t.progression || s.swing != t.swing
        || s.energy != t.energy)
        return ::testing::AssertionFailure() << "key, scale, progression, swing or energy differs";
    return ::testing::AssertionSuccess();
}

// Builds a two-bar chord starting at startBar. For example, chordAt(2, 0.0) and chordAt(7, 2.0)
// together cover bars 0 to 4 with no gap.
ProgressionChord chordAt(int root, double startBar)
{
    ProgressionChord chord;
    chord.root = root;
    chord.startBar = startBar;
    chord.lengthBars = 2.0;
    return chord;
}

// Takes the note by value and stamps humanize offsets onto the copy. The tests use it to get notes
// that look as if humanizing had already run, so they can check whether finishing keeps or clears
// those offsets.
NoteEvent humanized(NoteEvent n, int16_t shift, int8_t velocityOffset)
{
    n.shift = shift;
    n.velocityOffset = velocityOffset;
    return n;
}

// Each wrapper runs flushMessages after its action, so the assertions only read processor and
// editor state once the messages that action queued have been handled.
class EditorLoopOpsTest : public EditorTest {
protected:
    void setProject(Project project)
    {
        processor->setProject(std::move(project));
        flushMessages();
    }

    void compose()
    {
        editor->compose();
        flushMessages();
    }

    void undo()
    {
        editor->undoLoop();
        flushMessages();
    }

    void redo()
    {
        editor->redoLoop();
        flushMessages();
    }
};

// ---------------------------------------------------------------- undo and redo

TEST_F(EditorLoopOpsTest, NineComposesKeepEightUndoStepsAndEightUndosBringBackTheFirstLoop)
{
    // The first Compose pushes the starting loop, and the eight after it push eight more, so nine
    // entries are offered. With eight entries expected, the oldest one (the loop before the first
    // Compose) is gone, and the bottom entry is the loop `first`.
    compose();
    const Project first = processor->project;
    for (int k = 0; k < 8; ++k)
        compose();
    EXPECT_EQ(editor->undoStack.size(), 8u);
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_TRUE(editor->controlBar.undoButton.isEnabled());
    EXPECT_FALSE(editor->controlBar.redoButton.isEnabled());

    for (int k = 0; k < 8; ++k)
        undo();
    EXPECT_TRUE(sameLoop(processor->project, first));
    EXPECT_EQ(editor->statusText, "Undone");
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_EQ(editor->redoStack.size(), 8u);
    EXPECT_FALSE(editor->controlBar.undoButton.isEnabled());
    EXPECT_TRUE(editor->controlBar.redoButton.isEnabled());

    // A ninth undo does nothing and shows nothing.
    editor->showStatus("before", true);
    // The playback loop pointer is kept here to show that an undo on an empty stack does not hand
    // the processor a new loop.
    const auto* playing = processor->currentPlaybackLoop();
    undo();
    EXPECT_TRUE(sameLoop(processor->project, first));
    EXPECT_EQ(processor->currentPlaybackLoop(), playing);
    EXPECT_EQ(editor->redoStack.size(), 8u);
    EXPECT_EQ(editor->statusText, "before");
}

TEST_F(EditorLoopOpsTest, RedoKeepsTheRedoListAndAnOperationAfterAnUndoEmptiesIt)
{
    // After three Composes the undo stack holds the empty start, a and b, with c playing. The
    // sizes below follow from that: one undo plus one redo leaves three entries.
    compose();
    const Project a = processor->project;
    compose();
    const Project b = processor->project;
    compose();
    const Project c = processor->project;

    undo(); // back to b
    EXPECT_TRUE(sameLoop(processor->project, b));
    redo(); // forward to c; the redo list is not emptied by the move
    EXPECT_TRUE(sameLoop(processor->project, c));
    EXPECT_EQ(editor->statusText, "Redone");
    // The single redo used up the one entry the undo had made, so the list is empty here. Redo
    // removes entries one at a time; it never clears the whole list.
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_EQ(editor->undoStack.size(), 3u);
    undo(); // where the first undo ended
    EXPECT_TRUE(sameLoop(processor->project, b));

    undo(); // back to a, c and b wait for redo
    // Two undos from c have moved c and then b onto the redo list.
    EXPECT_EQ(editor->redoStack.size(), 2u);
    redo();
    EXPECT_TRUE(sameLoop(processor->project, b));
    EXPECT_EQ(editor->redoStack.size(), 1u) << "redo moves one step, the rest stays";
    undo();
    EXPECT_TRUE(sameLoop(processor->project, a));

    // A new operation after undos drops every redo entry. Redo would otherwise jump to loops that
    // no longer follow from the current one.
    compose();
    EXPECT_TRUE(editor->redoStack.empty());
    EXPECT_FALSE(editor->controlBar.redoButton.isEnabled());
    undo(); // the newest entry: the loop before that Compose
    EXPECT_TRUE(sameLoop(processor->project, a));
}

TEST_F(EditorLoopOpsTest, UndoAfterComposeBringsBackTheLoopPartOnly)
{
    Project before;
    before.clips[kBass] = clipOf({note(0.0, 1.0, 40)});
    before.clips[kMelody] = clipOf({note(0.0, 1.0, 72)}, 8.0);
    before.settings.key = 2;
    before.settings.scale = 1;
    before.settings.progression = {chordAt(2, 0.0), chordAt(7, 2.0)};
    before.settings.swing = 60.0;
    before.settings.energy = 0.3;
    setProject(before);
    // The project is read back after setProject rather than using `before`, so the comparison uses
    // whatever the processor actually stored.
    const Project original = processor->project;

    compose();
    ASSERT_EQ(editor->undoStack.size(), 1u);
    EXPECT_FALSE(sameLoop(processor->project, original));

    // Settings outside the loop part, changed after the Compose in place as
    // the control bar, the rail and the tweak row store them.
    SongSettings& settings = processor->project.settings;
    // Each field changed here is one that sameLoop ignores. The checks after the undo show that
    // undo restores only the loop part and leaves these fields as they were.
    settings.loopBars = 8;
    settings.tempo = 140.0;
    settings.layerLocks[kBass] = true;
    settings.off[kArp] = true;
    processor->project.layerParams.tweak[kMelody].level = 12;
    // wasOff is cleared so that the expectation below can only be met by the undo itself marking
    // the layer that is off at that moment.
    editor->wasOff = {};

    undo();
    const Project& now = processor->project;
    EXPECT_TRUE(sameLoop(now, original));
    EXPECT_EQ(now.settings.loopBars, 8);
    EXPECT_EQ(now.settings.tempo, 140.0);
    EXPECT_TRUE(now.settings.layerLocks[kBass]);
    EXPECT_TRUE(now.settings.off[kArp]);
    EXPECT_EQ(now.layerParams.tweak[kMelody].level, 12);
    EXPECT_EQ(editor->wasOff, (std::array<std::uint8_t, kNumLayers>{0, 0, 1, 0})) << "off while the undo ran";
}

// ---------------------------------------------------------------- Compose

TEST_F(EditorLoopOpsTest, ComposeWritesTheFreeLayersAndTakesTheLoopsSettings)
{
    // No layer holds notes to keep, so the plan is the one the seed draws
    // from the settings before the Compose without keeping the key; the
    // run's style sets its swing. The loop takes its key, scale, chords,
    // bars, swing and mean energy.
    const auto expectThePlansSettings = [this](const Project& before) {
        // The expected plan is rebuilt the same way Compose builds it: the settings are sanitized,
        // the seed Compose drew is reused, and the key is not kept. The test can therefore predict
        // every plan-derived setting exactly.
        const SongSettings song = sanitizeSongSettings(before.settings);
        gen::LoopPlan plan = gen::generateLoopPlan(song, static_cast<int32_t>(processor->lastSeed), false);
        // This receives the plan and may change it, which is where the style's swing comes from.
        // Running it here keeps the later swing check aligned with Compose.
        engine::layerParamsFromStyle(song, plan, &before.layerParams, processor->lastSeed);
        // The loop's energy is the mean of the plan's per-bar energy. For example, four bars at
        // 0.2, 0.4, 0.6 and 0.8 give 2.0 / 4 = 0.5.
        double energy = 0.0;
        for (int32_t bar = 0; bar < plan.energy.bars; ++bar)
            energy += plan.energy.perBar[static_cast<std::size_t>(bar)];
        energy /= plan.energy.bars;
        const SongSettings& now = processor->project.settings;
        EXPECT_EQ(now.key, plan.keyRoot);
        EXPECT_EQ(now.scale, plan.scale);
        EXPECT_EQ(now.progression, plan.chords);
        EXPECT_EQ(now.loopBars, plan.bars);
        // The stored swing is the plan's swing clamped to 50..75. A plan swing of 80 would be
        // stored as 75.
        EXPECT_DOUBLE_EQ(now.swing, std::clamp(plan.swing, 50.0, 75.0));
        EXPECT_DOUBLE_EQ(now.energy, energy);
    };

    // Settings no plan makes: a scale no progression is written for, one
    // odd chord, energy 0 (a plan's bars have at least 0.05).
    Project start;
    // An Arp clip that is switched off must come through Compose untouched. Only Bass, Chords and
    // Melody are free.
    start.clips[kArp] = clipOf({note(0.0, 1.0, 64)});
    start.settings.off[kArp] = true;
    start.settings.tempo = 97.0;
    start.settings.key = 11;
    start.settings.scale = 11;
    start.settings.progression = {chordAt(4, 1.0)};
    start.settings.energy = 0.0;
    setProject(start);
    const Project original = processor->project;
    // A waiting knob and an active bar gesture are set here so that the checks further down can
    // show Compose resets both.
    editor->waitingKnobs[kBass][2] = 1;
    editor->barGesture.active = true;
    const std::uint32_t seeds = processor->seedCounter;

    compose();
    const Project& now = processor->project;
    // The undo entry pushed by this Compose is the loop from just before it.
    EXPECT_TRUE(sameLoop(editor->undoStack.at(0), original));
    EXPECT_TRUE(now.clips[kArp]->sharesDataWith(*original.clips[kArp])) << "an off layer keeps its notes";
    for (const std::size_t i : {kBass, kChords, kMelody}) {
        ASSERT_TRUE(now.clips[i].has_value()) << i;
        EXPECT_GT(now.clips[i]->noteCount(), 0u) << i;
    }
    EXPECT_EQ(editor->wasOff, (std::array<std::uint8_t, kNumLayers>{0, 0, 1, 0}));

    expectThePlansSettings(original);
    EXPECT_GE(now.settings.energy, 0.05);
    EXPECT_EQ(now.settings.tempo, 97.0);

    // Each Compose draws exactly one seed, and lastSeed records it.
    EXPECT_EQ(processor->seedCounter, seeds + 1);
    EXPECT_NE(processor->lastSeed, 0u);
    EXPECT_FALSE(editor->barGesture.active);
    for (const auto& knobs : editor->waitingKnobs)
        EXPECT_TRUE(std::all_of(knobs.begin(), knobs.end(), [](std::uint8_t k) { return k == 0; }));

    const juce::String status = editor->statusText;
    EXPECT_TRUE(status.startsWith("Composed: score ")) << status;
    // The text between "score " and the next space is taken as the number. With no space after it,
    // upToFirstOccurrenceOf returns the rest of the string, so both status forms parse the same
    // way.
    const juce::String number = status.fromFirstOccurrenceOf("score ", false, false).upToFirstOccurrenceOf(" ", false, false);
    EXPECT_TRUE(number.containsOnly("0123456789")) << status;
    EXPECT_TRUE(status == "Composed: score " + number
                || status == "Composed: score " + number + " (very close to an earlier loop)")
        << status;

    // Again from the composed loop: a second plan, most likely in another key.
    const Project composed = processor->project;
    // The second plan is predicted from the composed project's settings. This shows Compose always
    // plans from the loop as it currently stands.
    compose();
    expectThePlansSettings(composed);
}

TEST_F(EditorLoopOpsTest, ComposedStatusRoundsTheScoreHalvesToEven)
{
    // Halves round to even: 86.5 becomes 86 and 87.5 becomes 88. Other values round to nearest, so
    // 71.49 becomes 71. Passing false adds the "very close" note.
    EXPECT_EQ(QuorvandelEditor::composedStatus(86.5, true), "Composed: score 86");
    EXPECT_EQ(QuorvandelEditor::composedStatus(87.5, true), "Composed: score 88");
    EXPECT_EQ(QuorvandelEditor::composedStatus(71.49, true), "Composed: score 71");
    EXPECT_EQ(QuorvandelEditor::composedStatus(64.0, false), "Composed: score 64 (very close to an earlier loop)");
}

TEST_F(EditorLoopOpsTest, WithNoFreeLayerComposeRefusesAndChangesNothingButTheKnobsAndTheSeedCounter)
{
    // Each case covers every layer with a song lock, a clip lock or the off flag. For example, the
    // second case clip-locks Chords and switches the other three off.
    struct Case {
        const char* what;
        std::array<bool, kNumLayers> songLocks, clipLocks, off;
    };
    const Case cases[] = {
        {"every layer locked", {true, true, true, true}, {}, {}},
        {"Chords clip locked, the others off", {}, {false, true, false, false}, {true, false, true, true}},
        {"locked or off", {false, true, false, false}, {true, false, false, false}, {false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        for (std::size_t i = 0; i < kNumLayers; ++i)
            project.clips[i] = clipOf({note(0.0, 1.0, 48 + static_cast<int>(i) * 12)}, 4.0, c.clipLocks[i]);
        project.settings.layerLocks = c.songLocks;
        project.settings.off = c.off;
        setProject(project);
        const Project original = processor->project;
        // 77 is a sentinel value. If it survives, the refused Compose never stored its seed.
        processor->lastSeed = 77;
        editor->waitingKnobs[kMelody][1] = 1;
        editor->undoStack.clear();
        editor->wasOff = {};
        const std::uint32_t seeds = processor->seedCounter;
        const int remembered = processor->noveltyMemory.size();
        // Counting change broadcasts shows that the refusal never announced a project change to
        // listeners.
        ChangeCounter changes;
        processor->addChangeListener(&changes);

        compose();
        EXPECT_EQ(editor->statusText, "All layers are locked: nothing to compose");
        EXPECT_TRUE(editor->undoStack.empty());
        EXPECT_TRUE(sameLoop(processor->project, original));
        EXPECT_EQ(processor->project.settings, original.settings);
        EXPECT_EQ(processor->lastSeed, 77u);
        // The counter still goes up by one, so the seed is drawn before the check for free layers
        // refuses the Compose.
        EXPECT_EQ(processor->seedCounter, seeds + 1) << "a seed was drawn";
        EXPECT_EQ(processor->noveltyMemory.size(), remembered);
        EXPECT_EQ(editor->wasOff, (std::array<std::uint8_t, kNumLayers>{}));
        EXPECT_EQ(editor->waitingKnobs[kMelody][1], 0);
        EXPECT_EQ(changes.count, 0);
        processor->removeChangeListener(&changes);
    }
}

TEST_F(EditorLoopOpsTest, KeptChordNotesKeepTheProgressionAndKeyAndTheKeyLockKeepsTheKey)
{
    {
        SCOPED_TRACE("Chords locked with notes");
        Project project;
        project.clips[kChords] = clipOf({note(0.0, 4.0, 57), note(0.0, 4.0, 60), note(0.0, 4.0, 64)});
        project.settings.layerLocks[kChords] = true;
        project.settings.key = 9;
        project.settings.scale = 5;
        project.settings.progression = {chordAt(9, 0.0), chordAt(5, 2.0)};
        setProject(project);
        const Project original = processor->project;
        compose();
        const Project& now = processor->project;
        // The locked chord notes tie down the harmony. Progression, key and scale come back
        // unchanged, while Melody, which is free, still gets notes.
        EXPECT_TRUE(now.clips[kChords]->sharesDataWith(*original.clips[kChords]));
        EXPECT_EQ(now.settings.progression, original.settings.progression);
        EXPECT_EQ(now.settings.key, 9);
        EXPECT_EQ(now.settings.scale, 5);
        EXPECT_GT(now.clips[kMelody]->noteCount(), 0u);
    }
    {
        SCOPED_TRACE("the key-and-scale lock alone");
        Project project;
        project.settings.key = 7;
        project.settings.scale = 3; // Lydian, which few progressions pick on their own
        // No clip is locked here, so only the keyScaleLock flag can keep key 7 and scale 3 through
        // a fresh plan.
        project.settings.keyScaleLock = true;
        setProject(project);
        compose();
        EXPECT_EQ(processor->project.settings.key, 7);
        EXPECT_EQ(processor->project.settings.scale, 3);
        EXPECT_GT(processor->project.clips[kChords]->noteCount(), 0u);
    }
}

TEST_F(EditorLoopOpsTest, ComposeFinishesTheNewClipsWithTheLayersTweaks)
{
    Project project;
    project.layerParams.tweak[kBass].humanize = 1.0;
    project.layerParams.tweak[kChords].strumMs = 60.0;
    setProject(project);
    compose();
    const Project& now = processor->project;
    // The helper is true if any note in the clip passes the test, so a single humanized or
    // strummed note is enough.
    const auto any = [](const Clip& clip, auto test) { return std::any_of(clip->notes.begin(), clip->notes.end(), test); };
    EXPECT_TRUE(any(*now.clips[kBass], [](const NoteEvent& n) { return n.shift != 0 || n.velocityOffset != 0; }))
        << "humanized";
    EXPECT_TRUE(any(*now.clips[kChords], [](const NoteEvent& n) { return n.startOffset != 0; })) << "strummed";
    // The Arp tweak is left at its default, so no humanize shift or strum offset may show up on
    // it.
    EXPECT_FALSE(any(*now.clips[kArp], [](const NoteEvent& n) { return n.shift != 0 || n.startOffset != 0; }));
}

TEST_F(EditorLoopOpsTest, ComposeRemembersThePoolRhythmsOfTheNewLayers)
{
    // If the settled pool cannot be loaded, the test stops here rather than checking records
    // against a missing index.
    const pool::PoolIndex* index = settledPool();
    ASSERT_NE(index, nullptr);

    // A pinned Melody rhythm (not handed to the engine, so its record stays)
    // and an old record on the switched-off Arp layer.
    Project project;
    project.clips[kArp] = clipOf({note(0.0, 1.0, 64)});
    project.settings.off[kArp] = true;
    setProject(project);
    QuorvandelEditor::LayerRhythmState pinned;
    pinned.idea.valid = true;
    pinned.idea.bankIndex = 5;
    pinned.clip = clipOf({note(1.0, 1.0, 70)});
    pinned.pinned = true;
    editor->rhythmStates[kMelody] = pinned;
    QuorvandelEditor::LayerRhythmState old;
    old.idea.valid = true;
    old.idea.bankIndex = 9;
    old.clip = clipOf({note(2.0, 1.0, 50)});
    editor->rhythmStates[kArp] = old;
    // The same old record is put on Bass, which is free. Compose therefore has to replace or reset
    // it, unlike the copy on Arp, which is off.
    editor->rhythmStates[kBass] = old;

    compose();
    const Project& now = processor->project;
    const auto& records = editor->rhythmStates;
    EXPECT_EQ(records[kMelody].idea, pinned.idea);
    EXPECT_TRUE(records[kMelody].pinned);
    EXPECT_TRUE(records[kMelody].clip->sharesDataWith(*pinned.clip));
    EXPECT_EQ(records[kArp].idea, old.idea) << "off layers keep their records";

    int fromPool = 0;
    for (const std::size_t i : {kBass, kChords}) {
        SCOPED_TRACE(i);
        const auto& record = records[i];
        // A free layer that did not take a stored rhythm must have its record reset to the default
        // idea with no clip. Keeping the old bank index 9 would fail this.
        if (!record.idea.valid) {
            EXPECT_EQ(record.idea, pool::RhythmIdea{});
            EXPECT_FALSE(record.clip.has_value());
            continue;
        }
        ++fromPool;
        ASSERT_GE(record.idea.bankIndex, 0);
        // A picked, unmutated idea has to match the pool's stored entry for this layer at its bank
        // index. Its clip must also be the very clip now in the project.
        EXPECT_EQ(record.idea.entry, index->layers[i][static_cast<std::size_t>(record.idea.bankIndex)]);
        EXPECT_TRUE(record.idea.picked);
        EXPECT_FALSE(record.idea.mutated);
        ASSERT_TRUE(record.clip.has_value());
        EXPECT_TRUE(record.clip->sharesDataWith(*now.clips[i]));
    }
    EXPECT_GT(fromPool, 0) << "with the pool loaded, some new layer takes a stored rhythm";
}

// ---------------------------------------------------------------- finishing a clip

TEST_F(EditorLoopOpsTest, FinishLayerClipAppliesTheTweakOnTheUnHumanizedNotes)
{
    const NoteEvent plain = note(0.0, 1.0, 60, 1, 90);
    const NoteEvent loose = humanized(note(1.0, 1.0, 62, 1, 90), 12, 5);
    const NoteEvent held = humanized(locked(note(2.0, 1.0, 64, 1, 90)), -7, -3);

    struct Case {
        const char* what;
        Clip clip;
        std::vector<NoteEvent> expected;
    };
    // The Bass level is +10, so an unlocked velocity of 90 becomes 100.
    NoteEvent plainUp = plain;
    plainUp.velocity = 100;
    // An unlocked humanized note first loses its offsets and then takes the level, giving velocity
    // 100 with no shift.
    NoteEvent looseUp = editor::clearHumanizeOffsets(loose);
    looseUp.velocity += 10;
    // Locked notes stay exactly as given, offsets and velocity included. A locked clip comes back
    // unchanged as a whole.
    const Case cases[] = {
        {"level +10", clipOf({plain}), {plainUp}},
        {"offsets of unlocked notes cleared", clipOf({plain, loose}), {plainUp, looseUp}},
        {"humanized notes all locked", clipOf({plain, held}), {plainUp, held}},
        {"locked clip", clipOf({plain, loose}, 4.0, true), {plain, loose}},
    };
    Project project;
    project.layerParams.tweak[kBass].level = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Clip finished = QuorvandelEditor::finishLayerClip(project, LayerId::Bass, c.clip);
        EXPECT_EQ(finished->notes, c.expected);
        // Finishing carries the clip's lock flag over to the result.
        EXPECT_EQ(finished->locked, c.clip->locked);
    }

    // A level beyond its range is clamped first.
    project.layerParams.tweak[kBass].level = 100;
    // With a level of 100, velocity 90 cannot go past 127. Either the level clamp or the velocity
    // ceiling ends it there.
    EXPECT_EQ(QuorvandelEditor::finishLayerClip(project, LayerId::Bass, clipOf({plain}))->notes.at(0).velocity, 127);
}

TEST_F(EditorLoopOpsTest, FinishLayerClipHumanizesEveryLayerAndStrumsOnlyTheChords)
{
    // Three notes start together at beat 0 and a fourth starts alone at beat 2. Only the stacked
    // three give a strum something to spread.
    const Clip chord = clipOf({note(0.0, 2.0, 60), note(0.0, 2.0, 64), note(0.0, 2.0, 67), note(2.0, 2.0, 62)});
    Project project;
    // Every layer gets the same 40 ms strum and no humanize, so any difference between Chords and
    // Arp comes from the layer alone.
    for (editor::LayerTweak& tweak : project.layerParams.tweak) {
        tweak.humanize = 0.0;
        tweak.strumMs = 40.0;
    }
    const auto strummed = [](const Clip& clip) {
        return std::any_of(clip->notes.begin(), clip->notes.end(), [](const NoteEvent& n) { return n.startOffset != 0; });
    };
    EXPECT_TRUE(strummed(QuorvandelEditor::finishLayerClip(project, LayerId::Chords, chord)));
    EXPECT_FALSE(strummed(QuorvandelEditor::finishLayerClip(project, LayerId::Arp, chord)));

    project.layerParams.tweak[kArp].humanize = 1.0;
    const Clip human = QuorvandelEditor::finishLayerClip(project, LayerId::Arp, chord);
    // The finished notes equal a direct humanizeLayer call with the same amount, layer and
    // settings. This shows humanizing gives the same result for the same inputs.
    EXPECT_EQ(human->notes, editor::humanizeLayer(chord, 1.0, LayerId::Arp, project.settings)->notes);
    EXPECT_NE(human->notes, chord->notes);
}

// ---------------------------------------------------------------- the dice's hooks

TEST_F(EditorLoopOpsTest, AcceptCandidateAllowsNoFurtherFailedCheck)
{
    const std::vector<NoteEvent> melody = {note(0.0, 0.5, 72), note(1.0, 0.5, 74), note(2.0, 0.5, 76),
                                           note(3.0, 0.5, 77)};
    Project project;
    project.clips[kMelody] = clipOf(melody);
    project.clips[kBass] = clipOf({note(0.0, 2.0, 36), note(2.0, 2.0, 43)});
    setProject(project);

    // The lambda counts failed critic checks for a loop made of the current Bass and the given
    // Melody notes only, which is the comparison acceptCandidate is expected to make.
    const auto failed = [&](const std::vector<NoteEvent>& notes) {
        LayerClips clips = makeEmptyLayerClips();
        clips[kBass] = *processor->project.clips[kBass];
        clips[kMelody] = clipOf(notes);
        return engine::critiqueLoop(clips, processor->project.settings, engine::CriticOptions{}).failed;
    };
    std::vector<NoteEvent> same = melody;
    same[1].pitch = 76; // another scale note
    std::vector<NoteEvent> worse = melody;
    worse[1].pitch = 73; // out of the scale
    // These assertions fix the premise: a pitch inside the scale adds no failed check, and a pitch
    // outside it adds exactly one.
    ASSERT_EQ(failed(same), failed(melody));
    ASSERT_EQ(failed(worse), failed(melody) + 1);

    EXPECT_TRUE(editor->acceptCandidate(LayerId::Melody, same));
    EXPECT_FALSE(editor->acceptCandidate(LayerId::Melody, worse));

    // Measured against the loop as it is: from the worse loop, back is fine.
    project.clips[kMelody] = clipOf(worse);
    setProject(project);
    EXPECT_TRUE(editor->acceptCandidate(LayerId::Melody, melody));
    // A layer without a clip takes the candidate into an empty clip.
    EXPECT_TRUE(editor->acceptCandidate(LayerId::Arp, {note(0.0, 1.0, 64)}));
}

TEST_F(EditorLoopOpsTest, ScoreCandidateScoresAnAbsentClipAsAnEmptyFourBeatClip)
{
    const std::vector<NoteEvent> bass = {note(0.0, 1.0, 36), note(2.0, 1.0, 43)};
    const std::vector<NoteEvent> melody = {note(0.0, 0.5, 72), note(1.0, 0.5, 74), note(2.5, 0.5, 76)};
    Project project;
    project.clips[kBass] = clipOf(bass);
    project.settings.progression = {chordAt(0, 0.0), chordAt(5, 2.0)};
    setProject(project);
    // The seed is set to the same value before each score, so no score difference can come from
    // the seed.
    processor->lastSeed = 4242;
    const double candidate = editor->scoreCandidate(LayerId::Melody, melody);

    // The candidate replaces the layer's notes: other notes in a 4-beat
    // Melody clip do not count.
    project.clips[kMelody] = clipOf({note(0.5, 1.5, 79), note(3.0, 0.5, 61)}, 4.0);
    setProject(project);
    processor->lastSeed = 4242;
    EXPECT_DOUBLE_EQ(editor->scoreCandidate(LayerId::Melody, melody), candidate);

    // The same loop scored with the melody in place, by replacing the bass
    // with its own notes.
    project.clips[kMelody] = clipOf(melody, 4.0);
    setProject(project);
    processor->lastSeed = 4242;
    // Scoring Bass with its own notes, while Melody holds the candidate in a 4-beat clip, rebuilds
    // the first loop. An equal score shows an absent clip is scored as an empty 4-beat one.
    EXPECT_DOUBLE_EQ(editor->scoreCandidate(LayerId::Bass, bass), candidate);
}

// ---------------------------------------------------------------- through the processor

TEST_F(EditorLoopOpsTest, TheComposedLoopPlaysAndGoesIntoTheStateChunk)
{
    compose();

    FakePlayHead head;
    head.playing = true;
    processor->setPlayHead(&head);
    processor->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> audio(2, 512);
    int noteOns = 0;
    for (int block = 0; block < 200 && noteOns == 0; ++block) { // about two seconds, four bars at 120
        juce::MidiBuffer midi;
        // At 48 kHz and 120 BPM a quarter note lasts 24000 samples, so each 512-sample block moves
        // ppq on by about 0.0213. Block 47 sits near ppq 1.0. The loop stops at the first block
        // that yields a note-on.
        head.ppq = block * 512 / 24000.0;
        processor->processBlock(audio, midi);
        for (const auto meta : midi)
            noteOns += meta.getMessage().isNoteOn() ? 1 : 0;
    }
    // The play head is a local object, so it is detached before it goes out of scope, leaving the
    // processor no pointer to it.
    processor->setPlayHead(nullptr);
    EXPECT_GT(noteOns, 0);

    juce::MemoryBlock chunk;
    processor->getStateInformation(chunk);
    QuorvandelProcessor restored;
    // The state chunk is loaded into a separate processor, so the restored clips are new objects.
    // They are compared by value, not by shared data.
    restored.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        SCOPED_TRACE(i);
        const OptionalClip& composed = processor->project.clips[i];
        ASSERT_TRUE(composed.has_value());
        ASSERT_TRUE(restored.project.clips[i].has_value());
        EXPECT_EQ(**restored.project.clips[i], **composed);
    }
    EXPECT_EQ(restored.project.settings, processor->project.settings);
}

} // namespace
} // namespace qv::test
