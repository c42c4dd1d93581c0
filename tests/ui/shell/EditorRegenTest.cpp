// The macro knobs, the delayed regeneration of a layer and Apply, on a loop
// composed once by the real engine with a fixed seed and the pattern pool.

#include "tests/ui/shell/EditorFixture.h"

#include "compose/ComposeLoop.h"
#include "compose/Repitch.h"
#include "theory/pool/PoolLoader.h"
#include "tests/support/SettledPool.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Fixed seed used both to compose the shared loop and as the processor's lastSeed in load(), so
// every regeneration in these tests starts from the same seed.
constexpr std::uint32_t kRegenTestSeed = 0x5EED1234u;

// Four layers composed by the engine, the song settings taken from its plan,
// the same for every test of the run.
const Project& regenComposedLoop()
{
    // A function-local static is built on the first call and then reused, so every test of the run
    // copies one and the same composed project.
    static const Project loop = [] {
        Project project;
        engine::ComposeRequest request;
        request.seed = kRegenTestSeed;
        // The request points at the layer params of the project being built, so the composer reads
        // that project's own params.
        request.layerParams = &project.layerParams;
        request.styleParams = true;
        // Every caller is a fixture test, whose SetUp has already called settledPool() before this
        // first runs.
        request.pool = engine::PoolLoader::poll();
        const engine::ComposeResult result = engine::composeLoop(project.settings, request, nullptr);
        // All kNumLayers clips are taken from the result, so each layer starts with the engine's
        // notes.
        for (std::size_t i = 0; i < kNumLayers; ++i)
            project.clips[i] = result.layers.clips[i];
        // Key, scale, chords and bars come from the plan, so later regenerations of one layer fit
        // the song the other layers were composed in.
        project.settings.key = result.plan.keyRoot;
        project.settings.scale = result.plan.scale;
        project.settings.progression = result.plan.chords;
        project.settings.loopBars = result.plan.bars;
        return project;
    }();
    return loop;
}

// The sixteenth-note steps on which a clip's notes start.
std::set<long> regenOnsetSteps(const Clip& clip)
{
    // Start beats times four, rounded: a note at beat 1.75 lands on step 7. The set keeps one
    // entry per onset, so stacked chord notes count once and only the rhythm is compared, not the
    // pitches.
    std::set<long> steps;
    for (const NoteEvent& n : clip->notes)
        steps.insert(std::lround(n.start * 4.0));
    return steps;
}

// Sums the waiting flags over every layer and knob; with flags of 0 or 1 this is the number of
// knobs waiting for Apply.
int regenWaitingCount(const QuorvandelEditor& editor)
{
    int count = 0;
    for (const auto& knobs : editor.waitingKnobs)
        for (const std::uint8_t k : knobs)
            count += k;
    return count;
}

class EditorRegenTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The pattern pool is settled before any test composes or polls it.
        settledPool();
    }

    void load(Project project)
    {
        // The seed is set after setProject, and the flush lets the editor handle the processor's
        // change message before the test goes on.
        processor->setProject(std::move(project));
        processor->lastSeed = kRegenTestSeed;
        flushMessages();
    }

    // The composed loop with a change made to it first.
    template <typename Change>
    void loadComposed(Change change)
    {
        // A copy, so the change never touches the shared static loop.
        Project project = regenComposedLoop();
        change(project);
        load(std::move(project));
    }

    void loadComposed()
    {
        loadComposed([](Project&) {});
    }

    // One timer tick once the knob's delay has passed, the mouse up.
    void runDueRegeneration()
    {
        // Moving the clock by exactly the delay makes the pending regeneration due on this one
        // tick.
        platform.advance(QuorvandelEditor::kRegenDelayMs);
        editor->timerCallback();
        flushMessages();
    }

    // Dereferences the optional, so the layer must have a clip.
    const Clip& clipOfLayer(std::size_t layer) const { return *processor->project.clips[layer]; }
};

// ---------------------------------------------------------------- status texts

TEST(EditorRegenStatus, RegeneratedAndAppliedTexts)
{
    // The score is shown without decimals: 81.4 gives 81, and 80.5 gives 80, so a half is not
    // rounded up here.
    EXPECT_EQ(QuorvandelEditor::regeneratedStatus(LayerId::Arp, false, 81.4), "Arp regenerated: score 81");
    EXPECT_EQ(QuorvandelEditor::regeneratedStatus(LayerId::Arp, true, 81.0), "Arp + followers regenerated: score 81");
    EXPECT_EQ(QuorvandelEditor::regeneratedStatus(LayerId::Bass, false, 80.5), "Bass regenerated: score 80");

    // Exact rhythm and an unchanged warning count give the short form, "same rhythm" with no
    // warning part; 79.6 shows as 80.
    engine::RepitchResult same;
    same.noteCount = 12;
    same.rhythmExact = true;
    same.scoreTotal = 79.6;
    same.warningsBefore = same.warningsAfter = 2;
    EXPECT_EQ(QuorvandelEditor::appliedStatus(LayerId::Bass, same), "Bass: 12 notes, same rhythm, score 80");

    // Warnings going from 2 to 3 add "1 new hard warning(s)", and the spice flag adds the
    // bracketed note.
    engine::RepitchResult moved = same;
    moved.rhythmExact = false;
    moved.hitsLost = 2;
    moved.hitsAdded = 1;
    moved.warningsAfter = 3;
    moved.spiceSuppressed = true;
    EXPECT_EQ(QuorvandelEditor::appliedStatus(LayerId::Bass, moved),
              "Bass: 12 notes, 2 hits lost, 1 added, score 80, 1 new hard warning(s) (Melody Spice skipped by Apply)");

    // Fewer warnings than before are not mentioned.
    moved.warningsAfter = 0;
    // Warnings dropping from 2 to 0 give no warning part, and without the flag there is no
    // bracket.
    moved.spiceSuppressed = false;
    EXPECT_EQ(QuorvandelEditor::appliedStatus(LayerId::Melody, moved), "Melody: 12 notes, 2 hits lost, 1 added, score 80");
}

// ---------------------------------------------------------------- knobs and the timer

TEST_F(EditorRegenTest, ASkipDragRegeneratesTheArpOnceAfterTheRelease)
{
    // The loaded loop carries the fixed seed, so the one regeneration below is repeatable.
    loadComposed();
    editor->selectLayer(kArp);
    ui::Knob& skip = editor->loopView.macroBar.knobs[4];
    const Clip before = clipOfLayer(kArp);

    // Three moves 50 ms apart with the button held until 400 ms after the
    // first; the timer ticks every 33 ms throughout.
    const juce::uint32 start = platform.ms;
    platform.mouseDown = true;
    juce::uint32 lastMove = 0;
    std::vector<juce::uint32> regenerations;
    for (juce::uint32 t = 0; t <= 700; ++t) {
        if (t == 0 || t == 50 || t == 100) {
            // The knob takes 0.2, 0.4 and 0.6 at t 0, 50 and 100; each move only sets the status
            // and starts the wait.
            skip.setValue(0.2 + t / 250.0, juce::sendNotificationSync);
            lastMove = t;
            EXPECT_EQ(editor->statusText, "Skip set");
        }
        if (t == 400)
            platform.mouseDown = false;
        // Ticks fall on multiples of 33: …, 396, 429. The button goes up at 400, so 429 is the
        // first tick that sees it released.
        if (t % 33 == 0) {
            const int runs = editor->timerRuns.regeneration;
            editor->timerCallback();
            if (editor->timerRuns.regeneration != runs)
                regenerations.push_back(t);
        }
        platform.advance(1);
    }
    flushMessages();
    // The loop ran t from 0 to 700 and advanced one ms each time, 701 ms in all.
    ASSERT_EQ(start + 701, platform.ms);

    ASSERT_EQ(regenerations.size(), 1u);
    EXPECT_EQ(regenerations[0], 429u); // the first tick after the release
    // 429 − 100 = 329 ms between the last move and the regeneration.
    EXPECT_GE(regenerations[0] - lastMove, QuorvandelEditor::kRegenDelayMs);
    // The last knob value, 0.6, is expected to store a skip probability of 0.36.
    EXPECT_DOUBLE_EQ(processor->project.layerParams.arp.skipProb, 0.6 * 0.6);
    EXPECT_FALSE(clipOfLayer(kArp).sharesDataWith(before));
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->statusText.startsWith("Arp")) << editor->statusText;
    EXPECT_TRUE(editor->statusText.contains(" regenerated: score ")) << editor->statusText;
    // The regeneration cleared the Skip flag, so nothing waits for Apply.
    EXPECT_EQ(regenWaitingCount(*editor), 0);
}

TEST_F(EditorRegenTest, ASpreadKnobMovedTwiceWaitsOnceForApply)
{
    loadComposed();
    editor->selectLayer(kChords);
    ui::Knob& spread = editor->loopView.macroBar.knobs[1];
    // Two moves of the same knob set one waiting flag, not two.
    spread.setValue(3.0, juce::sendNotificationSync);
    spread.setValue(5.0, juce::sendNotificationSync);

    EXPECT_EQ(editor->waitingKnobs[kChords][1], 1);
    EXPECT_EQ(regenWaitingCount(*editor), 1);
    EXPECT_EQ(editor->statusText, "Spread changed: press Apply");
    EXPECT_FALSE(editor->regenPending);
    // The stored voicing is the knob's last value, 5, even though no notes have changed yet.
    EXPECT_EQ(processor->project.layerParams.chords.style, static_cast<theory::VoicingId>(5));
    EXPECT_TRUE(editor->loopView.macroBar.pending[1]);
    EXPECT_EQ(spread.getValue(), 5.0);
    EXPECT_TRUE(editor->loopView.applyBar.isVisible());
    EXPECT_EQ(editor->loopView.applyBar.pendingCount, 1);
    // A waiting knob adds no undo step until Apply runs.
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorRegenTest, RichWritesTheSimplicityAtOnceOutsideTheLoopUndo)
{
    loadComposed();
    editor->selectLayer(kChords);
    const auto* playing = processor->currentPlaybackLoop();
    ChangeCounter changes;
    processor->addChangeListener(&changes);

    // Rich at 0.3 is expected to store a simplicity of 0.7.
    editor->loopView.macroBar.knobs[2].setValue(0.3, juce::sendNotificationSync);
    flushMessages();
    EXPECT_NEAR(processor->project.settings.simplicity, 0.7, 1e-12);
    // The playing loop stays the same object and no change message fires: the value is written
    // without publishing.
    EXPECT_EQ(processor->currentPlaybackLoop(), playing); // not published
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(editor->waitingKnobs[kChords][2], 1);
    EXPECT_EQ(regenWaitingCount(*editor), 1);
    EXPECT_EQ(editor->statusText, "Rich changed: press Apply");
    EXPECT_NEAR(editor->loopView.macroBar.knobs[2].getValue(), 0.3, 1e-12);
    processor->removeChangeListener(&changes);

    editor->compose();
    flushMessages();
    EXPECT_EQ(regenWaitingCount(*editor), 0);
    // Undoing the compose restores the clips but keeps simplicity at 0.7, as the knob's write was
    // never an undo step of its own.
    editor->undoLoop();
    flushMessages();
    EXPECT_NEAR(processor->project.settings.simplicity, 0.7, 1e-12);
}

TEST_F(EditorRegenTest, AMelodyKnobSurvivesALaterQuickBarChange)
{
    loadComposed();
    editor->selectLayer(kMelody);
    // On the Melody layer, knob 3 at 2.0 turns on the counter line with sixths.
    editor->loopView.macroBar.knobs[3].setValue(2.0, juce::sendNotificationSync); // Counter: Sixths
    EXPECT_TRUE(editor->melodyParams.postParams.counter);

    // A later spice choice from the quick bar must keep the counter settings the knob wrote.
    editor->chooseMelodySpice(3);
    const gen::MelodyPostParams& post = processor->project.layerParams.melodyPost;
    EXPECT_TRUE(post.counter);
    EXPECT_EQ(post.counterInterval, gen::CounterInterval::Sixths);
    EXPECT_EQ(editor->melodyParams.spiceControl.selectedId, 4);
}

TEST_F(EditorRegenTest, ARegenerationThatCannotRunKeepsTheKnobAndSaysWhy)
{
    // Captureless lambdas convert to the plain function pointer in each case.
    struct Case {
        const char* what;
        bool composed;
        void (*change)(Project&);
        const char* message;
    };
    const Case cases[] = {
        {"Arp off", true, [](Project& p) { p.settings.off[kArp] = true; },
         "Arp is off: the knob is stored, the notes stay"},
        {"empty loop", false, [](Project&) {},
         "Knob stored: press Compose first, then the knobs change the notes live"},
        {"Arp locked", true, [](Project& p) { p.settings.layerLocks[kArp] = true; },
         "This layer is locked: the knob is stored, the notes stay"},
        {"Arp clip locked", true,
         [](Project& p) {
             // The clip's data is copied out, locked and wrapped in a new clip, so the shared
             // static loop keeps its unlocked clip.
             ClipData data = **p.clips[kArp];
             data.locked = true;
             p.clips[kArp] = makeClip(std::move(data));
         },
         "This layer is locked: the knob is stored, the notes stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty-loop case starts from a default Project with no composed clips.
        Project project = c.composed ? regenComposedLoop() : Project{};
        c.change(project);
        // load() takes the project by value, so the local copy stays for comparing clips
        // afterwards.
        load(project);
        editor->selectLayer(kArp);
        // Knob 4 (Skip) at 0.5 stores a skip probability of 0.3 whether or not the regeneration
        // can run.
        editor->macroMoved(LayerId::Arp, 4, 0.5);
        EXPECT_EQ(editor->statusText, "Skip set");
        EXPECT_DOUBLE_EQ(processor->project.layerParams.arp.skipProb, 0.3);

        runDueRegeneration();
        EXPECT_EQ(editor->statusText, c.message);
        EXPECT_FALSE(editor->regenPending);
        EXPECT_TRUE(editor->undoStack.empty());
        // Each layer keeps both its presence and its very data, so a refused regeneration leaves
        // every clip untouched.
        for (std::size_t i = 0; i < kNumLayers; ++i) {
            const OptionalClip& now = processor->project.clips[i];
            ASSERT_EQ(now.has_value(), project.clips[i].has_value());
            if (now) {
                EXPECT_TRUE(now->sharesDataWith(*project.clips[i])) << i;
            }
        }
        EXPECT_DOUBLE_EQ(processor->project.layerParams.arp.skipProb, 0.3);
    }
}

// ---------------------------------------------------------------- rhythm records

TEST_F(EditorRegenTest, RegenerationKeepsAPinnedRecordAndDropsAnUnpinnedOne)
{
    // Non-null because settledPool() ran in SetUp.
    const pool::PoolIndex* index = engine::PoolLoader::poll();
    ASSERT_NE(index, nullptr);
    loadComposed();
    // An entry fits when its bars bits overlap the mask for the loop's bar count and it has at
    // least one onset.
    const std::uint8_t fitting = pool::barsMaskForLoop(processor->project.settings.loopBars);
    const auto& arpEntries = index->layers[kArp];
    const auto fits = [&](const pool::PoolEntry& e) { return (fitting & e.bars) != 0 && pool::countOnsets(e) > 0; };
    const auto found = std::find_if(arpEntries.begin(), arpEntries.end(), fits);
    ASSERT_NE(found, arpEntries.end());

    for (const bool pinned : {false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "not pinned");
        loadComposed();
        QuorvandelEditor::LayerRhythmState& record = editor->rhythmStates[kArp];
        // The record is reset each pass, so only the fields set below count.
        record = {};
        record.idea.valid = true;
        record.idea.entry = *found;
        // The bank index is the entry's offset within the Arp pool list.
        record.idea.bankIndex = static_cast<std::int32_t>(found - arpEntries.begin());
        record.clip = clipOfLayer(kArp);
        record.pinned = pinned;
        const pool::RhythmIdea idea = record.idea;

        // A pinned record must follow the regenerated clip, sharing data with it; an unpinned one
        // is emptied.
        editor->regenerateLayer(LayerId::Arp);
        flushMessages();
        ASSERT_EQ(editor->undoStack.size(), 1u);
        const auto& now = editor->rhythmStates[kArp];
        if (pinned) {
            EXPECT_TRUE(now.pinned);
            EXPECT_EQ(now.idea, idea);
            ASSERT_TRUE(now.clip.has_value());
            EXPECT_TRUE(now.clip->sharesDataWith(clipOfLayer(kArp)));
        } else {
            EXPECT_FALSE(now.idea.valid);
            EXPECT_FALSE(now.clip.has_value());
        }
        // Clearing undo lets the next pass check for exactly one step again.
        editor->undoStack.clear();
    }
}

// ---------------------------------------------------------------- Apply

TEST_F(EditorRegenTest, ApplyOnChordsClearsOnlyItsOwnWaitingKnobs)
{
    loadComposed();
    editor->selectLayer(kChords);
    // Knobs 1 and 3 wait on Chords; the Bass flag is set by hand to show that Apply leaves other
    // layers' flags alone.
    editor->macroMoved(LayerId::Chords, 1, 4.0 / 11.0);
    editor->macroMoved(LayerId::Chords, 3, 0.75);
    editor->waitingKnobs[kBass][1] = 1;
    const Clip bass = clipOfLayer(kBass);
    const Clip chords = clipOfLayer(kChords);

    click(editor->loopView.applyBar.applyButton);
    flushMessages();
    for (const std::uint8_t k : editor->waitingKnobs[kChords])
        EXPECT_EQ(k, 0);
    EXPECT_EQ(editor->waitingKnobs[kBass][1], 1);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_FALSE(clipOfLayer(kChords).sharesDataWith(chords));
    // Without followers, Apply leaves the Bass clip's data shared.
    EXPECT_TRUE(clipOfLayer(kBass).sharesDataWith(bass)); // no followers asked for
    EXPECT_TRUE(editor->statusText.startsWith("Chords: ")) << editor->statusText;
    EXPECT_TRUE(editor->statusText.contains(" notes, ")) << editor->statusText;
    EXPECT_TRUE(editor->statusText.contains(", score ")) << editor->statusText;
    // The bar hides once no knob waits on the selected layer.
    EXPECT_FALSE(editor->loopView.applyBar.isVisible()); // nothing waits on Chords now
}

TEST_F(EditorRegenTest, ApplyThatCannotRunKeepsTheWaitingKnobs)
{
    struct Case {
        const char* what;
        void (*change)(Project&);
        const char* message;
    };
    const Case cases[] = {
        {"Bass off", [](Project& p) { p.settings.off[kBass] = true; }, "Bass is off: turn it on first"},
        {"Bass locked", [](Project& p) { p.settings.layerLocks[kBass] = true; },
         "Bass: nothing applied (layer locked or no notes yet)"},
        {"Bass empty", [](Project& p) { p.clips[kBass].reset(); },
         "Bass: nothing applied (layer locked or no notes yet)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadComposed(c.change);
        // Flags left from an earlier pass are cleared, so only this Register move waits.
        editor->waitingKnobs = {};
        editor->macroMoved(LayerId::Bass, 1, 1.0); // Register
        editor->applyKnobs(LayerId::Bass, false);
        EXPECT_EQ(editor->statusText, c.message);
        EXPECT_EQ(editor->waitingKnobs[kBass][1], 1);
        EXPECT_TRUE(editor->undoStack.empty());
        // The refused Apply leaves the Bass octave at 2.
        EXPECT_EQ(processor->project.layerParams.bass.octave, 2);
    }
}

TEST_F(EditorRegenTest, ApplyWithFollowersOnArpIsApplyWithoutThem)
{
    // Index 0 holds the notes without followers, index 1 the notes with them.
    std::array<std::vector<NoteEvent>, kNumLayers> results[2];
    for (const bool followers : {false, true}) {
        loadComposed();
        editor->undoStack.clear();
        editor->applyKnobs(LayerId::Arp, followers);
        ASSERT_EQ(editor->undoStack.size(), 1u);
        for (std::size_t i = 0; i < kNumLayers; ++i)
            results[followers ? 1 : 0][i] = clipOfLayer(i)->notes;
    }
    // Both runs start from the same loaded loop and seed, so equal notes show that the followers
    // flag changed nothing for Arp.
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(EditorRegenTest, ApplyWithFollowersOnChordsKeepsTheOtherLayersRhythms)
{
    loadComposed();
    std::array<std::set<long>, kNumLayers> before;
    std::array<Clip, kNumLayers> clips;
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        clips[i] = clipOfLayer(i);
        before[i] = regenOnsetSteps(clips[i]);
    }

    editor->applyKnobs(LayerId::Chords, true);
    flushMessages();
    ASSERT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(editor->statusText.startsWith("Chords: ")) << editor->statusText;
    int refitted = 0;
    for (const std::size_t i : {kBass, kArp, kMelody}) {
        SCOPED_TRACE(static_cast<int>(i));
        if (!clipOfLayer(i).sharesDataWith(clips[i]))
            ++refitted;
        // Refitted followers may change pitch but must keep their onset steps.
        EXPECT_EQ(regenOnsetSteps(clipOfLayer(i)), before[i]);
    }
    // At least one of Bass, Arp or Melody got a new clip, so the check above covers a real refit.
    EXPECT_GT(refitted, 0);
}

} // namespace
} // namespace qv::test
