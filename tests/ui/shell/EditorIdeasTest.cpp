// The idea bar's operations in the editor: Dice, Similar and Mutate on the
// current layer with their guards, records, undo steps and status texts, on
// a small synthetic pattern pool handed in place of the embedded one; and
// Pin. The composition engine runs for real on the dense 8-bar test loop.

#include "tests/ui/shell/EditorFixture.h"

#include "tests/support/LoopFixtures.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace qv::test {
namespace {

// Per melodic layer (Bass, Arp, Melody) 36 distinct rhythms of `bars` bars:
// step 0 and two more onsets, one degree per onset.
pool::PoolIndex ideasEditorPool(std::uint8_t bars = 1)
{
    // Each entry keeps step 0 and adds one even step i (2..12) and one odd step j above it, so no
    // two entries share a mask; for i = 2, j = 3 the onsets are bits 0, 2 and 3 with degrees {0,
    // 2, 3}.
    pool::PoolIndex index;
    for (const std::size_t layer : {kBass, kArp, kMelody}) {
        for (int i = 2; i < 14; i += 2) {
            for (int j = i + 1; j < 16; j += 2) {
                pool::PoolEntry e;
                e.role = static_cast<std::uint8_t>(layer);
                e.bars = bars;
                e.source = 1;
                // The same one-bar mask is repeated in every bar, and three degrees are appended
                // per bar, so a 4-bar entry carries twelve degrees.
                for (std::size_t b = 0; b < bars; ++b) {
                    e.masks[b].onsets = static_cast<std::uint16_t>(1u | 1u << i | 1u << j);
                    for (const int d : {0, i % 5, j % 4})
                        e.degrees.push_back(static_cast<std::int8_t>(d));
                }
                // Called once all bars and degrees are in place, before the entry is stored in its
                // layer's list.
                pool::finalizeEntry(e);
                index.layers[layer].push_back(e);
            }
        }
    }
    return index;
}

// Drives the idea buttons on the Bass layer through the editor, against the pool built above
// unless a test hands in another or none.
class EditorIdeasTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The processor's seed is fixed here, so each test starts its picks from the same seed.
        processor->lastSeed = 4242;
    }

    // The flush delivers the processor's change message, so the editor has taken in the new
    // project before the test looks at it.
    void setProject(Project project)
    {
        processor->setProject(std::move(project));
        flushMessages();
    }

    // The idea acts on the current layer, so Bass is selected first; mode 0 is Dice, 1 Similar, 2
    // Mutate, as the status texts below show, and a null index stands for a bank that is not
    // loaded.
    void ideaOnBass(int mode, const pool::PoolIndex* index)
    {
        editor->selectLayer(0);
        editor->rhythmIdea(mode, index);
        flushMessages();
    }

    const QuorvandelEditor::LayerRhythmState& bassRecord() const { return editor->rhythmStates[kBass]; }
    // Dereferences the layer's clip, so it is called only on layers that hold one.
    const Clip& clipOf(std::size_t layer) const { return *processor->project.clips[layer]; }

    // The default one-bar pool, built for each test in the fixture.
    const pool::PoolIndex bank = ideasEditorPool();
};

TEST_F(EditorIdeasTest, WithoutThePoolEveryIdeaButtonSaysSo)
{
    setProject(denseProject8Bars());
    for (const int mode : {0, 1, 2}) {
        // The status is cleared before each mode, so a stale text from the previous mode cannot
        // pass the check.
        editor->showStatus("", true);
        ideaOnBass(mode, nullptr);
        EXPECT_EQ(editor->statusText, "The rhythm bank is not loaded") << mode;
    }
    // Unlike a bank with no fitting rhythm (see NoRhythmForTheLoopLength...), a missing bank does
    // not count the press.
    EXPECT_EQ(editor->ideaPresses, 0);
    EXPECT_TRUE(editor->undoStack.empty());
}

TEST_F(EditorIdeasTest, GuardsRefuseWithoutAPressOrAnUndoStep)
{
    struct Case {
        const char* what;
        void (*prepare)(Project&);
        const char* text;
    };
    // Each case starts from a fresh dense loop and breaks one precondition of the idea, from the
    // layer being off to a lock on the clip itself.
    const Case cases[] = {
        {"Bass off", [](Project& p) { p.settings.off[kBass] = true; }, "Bass is off: turn it on first"},
        {"empty loop", [](Project& p) { p = Project(); }, "Press Compose first, then the idea buttons change the rhythm"},
        {"Bass locked", [](Project& p) { p.settings.layerLocks[kBass] = true; }, "Bass is locked: its rhythm stays"},
        {"Bass clip locked",
         [](Project& p) {
             // The clip's data is copied out, marked locked and wrapped in a new clip through
             // makeClip, so only the Bass clip of this project changes.
             ClipData data = **p.clips[kBass];
             data.locked = true;
             p.clips[kBass] = makeClip(std::move(data));
         },
         "Bass is locked: its rhythm stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project = denseProject8Bars();
        c.prepare(project);
        setProject(std::move(project));
        ideaOnBass(0, &bank);
        EXPECT_EQ(editor->statusText, c.text);
        EXPECT_EQ(editor->ideaPresses, 0);
        // A refused idea must also leave the list of recent picks empty.
        EXPECT_EQ(editor->recentPicks.size, 0);
        EXPECT_TRUE(editor->undoStack.empty());
    }
}

TEST_F(EditorIdeasTest, DiceWritesTheLayerOnAPickedRhythmAsOneUndoStep)
{
    setProject(denseProject8Bars());
    // A copy of the project before the press, to compare clips by shared data afterwards.
    const Project before = processor->project;
    ideaOnBass(0, &bank);

    const std::string status = editor->statusText.toStdString();
    EXPECT_EQ(status.rfind("Bass: new rhythm, score ", 0), 0u) << status;
    ASSERT_EQ(editor->undoStack.size(), 1u);
    // The single undo step holds the old Bass clip's very data, while the live Bass clip has new
    // data and the other layers keep theirs.
    EXPECT_TRUE(editor->undoStack[0].clips[kBass]->sharesDataWith(*before.clips[kBass]));
    EXPECT_FALSE(clipOf(kBass).sharesDataWith(*before.clips[kBass]));
    for (const std::size_t other : {kChords, kArp, kMelody})
        EXPECT_TRUE(clipOf(other).sharesDataWith(*before.clips[other])) << other;

    const pool::RhythmIdea& idea = bassRecord().idea;
    ASSERT_TRUE(idea.valid);
    EXPECT_TRUE(idea.picked);
    EXPECT_FALSE(idea.mutated);
    ASSERT_GE(idea.bankIndex, 0);
    // bankIndex points back at the entry the editor picked from the Bass list of the handed-in
    // pool.
    EXPECT_EQ(idea.entry, bank.layers[kBass][static_cast<std::size_t>(idea.bankIndex)]);
    ASSERT_TRUE(bassRecord().clip.has_value());
    EXPECT_TRUE(bassRecord().clip->sharesDataWith(clipOf(kBass)));
    EXPECT_FALSE(bassRecord().pinned);
    EXPECT_EQ(editor->ideaPresses, 1);
    EXPECT_EQ(editor->recentPicks.size, 1);

    // The notes play the picked 1-bar rhythm in every bar, and the record is
    // the layer's present rhythm now.
    const pool::RhythmIdea played = pool::makeRhythmIdea(clipOf(kBass), 0, 8, 4.0);
    for (std::size_t bar = 0; bar < 8; ++bar)
        EXPECT_EQ(played.entry.masks[bar].onsets, idea.entry.masks[0].onsets) << bar;
    EXPECT_EQ(editor->currentRhythmIdea(processor->project, LayerId::Bass), idea);
}

TEST_F(EditorIdeasTest, MutateAndSimilarStartFromThePresentRhythm)
{
    setProject(denseProject8Bars());
    ideaOnBass(2, &bank);
    EXPECT_EQ(editor->statusText.toStdString().rfind("Bass: mutated rhythm", 0), 0u) << editor->statusText;
    const pool::RhythmIdea mutated = bassRecord().idea;
    ASSERT_TRUE(mutated.valid);
    EXPECT_TRUE(mutated.mutated);
    EXPECT_FALSE(mutated.picked);
    // A mutated rhythm comes from no bank entry, so its index is -1 and it keeps the loop's own 8
    // bars.
    EXPECT_EQ(mutated.bankIndex, -1);
    EXPECT_EQ(mutated.entry.bars, 8); // the loop's own rhythm, changed
    EXPECT_EQ(pool::validateEntry(mutated.entry), "");

    // Similar after Mutate picks from the bank, adding a second undo step and a second press.
    ideaOnBass(1, &bank);
    EXPECT_EQ(editor->statusText.toStdString().rfind("Bass: similar rhythm", 0), 0u) << editor->statusText;
    EXPECT_TRUE(bassRecord().idea.picked);
    EXPECT_GE(bassRecord().idea.bankIndex, 0);
    EXPECT_EQ(editor->undoStack.size(), 2u);
    EXPECT_EQ(editor->ideaPresses, 2);
}

TEST_F(EditorIdeasTest, MutateWithoutADescribableRhythmActsAsDiceAndSaysMutated)
{
    // In 3/4 the notes are no pool rhythm (bars of 4 beats only).
    Project project = denseProject8Bars();
    // With a 3/4 bar the current notes give no valid rhythm idea, as the assertion below checks
    // first.
    project.settings.numerator = 3;
    setProject(std::move(project));
    ASSERT_FALSE(editor->currentRhythmIdea(processor->project, LayerId::Bass).valid);

    // Mutate then falls back to a bank pick: the record says picked and not mutated, yet the
    // status still says mutated.
    ideaOnBass(2, &bank);
    EXPECT_EQ(editor->statusText.toStdString().rfind("Bass: mutated rhythm, score ", 0), 0u) << editor->statusText;
    EXPECT_TRUE(bassRecord().idea.picked);
    EXPECT_FALSE(bassRecord().idea.mutated);
    EXPECT_GE(bassRecord().idea.bankIndex, 0);
}

TEST_F(EditorIdeasTest, NoRhythmForTheLoopLengthStillCountsThePress)
{
    Project project = denseProject8Bars();
    // A 2-bar loop against a pool of only 4-bar entries leaves the pick nothing to choose from.
    project.settings.loopBars = 2;
    setProject(std::move(project));
    const pool::PoolIndex fourBars = ideasEditorPool(4);
    ideaOnBass(0, &fourBars);
    EXPECT_EQ(editor->statusText, "The bank has no rhythm idea for this loop length");
    EXPECT_EQ(editor->ideaPresses, 1);
    EXPECT_TRUE(editor->undoStack.empty());
    EXPECT_FALSE(bassRecord().idea.valid);
}

TEST_F(EditorIdeasTest, PinKeepsThePresentRhythmWhenItFitsTheLoop)
{
    editor->selectLayer(0);
    // Pin before any project has notes is refused and the pin button stays off.
    editor->pinRhythm(true);
    EXPECT_EQ(editor->statusText, "Pin: Bass has no rhythm to keep yet (press Compose first)");
    EXPECT_FALSE(bassRecord().pinned);
    EXPECT_FALSE(editor->ideaBar.pinButton.getToggleState());

    // A 4-bar rhythm of a loop since set to 2 bars.
    Project project = denseProject8Bars();
    project.settings.loopBars = 2;
    setProject(std::move(project));
    // A hand-made 4-bar record over the Bass clip of a loop now set to 2 bars, which Pin must
    // refuse.
    QuorvandelEditor::LayerRhythmState four;
    four.idea.valid = true;
    four.idea.entry.bars = 4;
    four.idea.entry.masks[0].onsets = 0x0101;
    four.clip = processor->project.clips[kBass];
    editor->rhythmStates[kBass] = four;
    editor->pinRhythm(true);
    EXPECT_EQ(editor->statusText, "Pin: this rhythm does not fit the loop length");
    EXPECT_FALSE(bassRecord().pinned);

    setProject(denseProject8Bars());
    // Clearing the records makes Pin read the rhythm from the Bass clip itself.
    editor->rhythmStates = {};
    editor->selectLayer(0);
    editor->pinRhythm(true);
    EXPECT_EQ(editor->statusText, "Bass: rhythm pinned");
    EXPECT_TRUE(bassRecord().pinned);
    EXPECT_TRUE(editor->ideaBar.pinButton.getToggleState());
    // The pinned record is the clip's own rhythm read over 8 bars, and pinning adds no undo step.
    EXPECT_EQ(bassRecord().idea, pool::makeRhythmIdea(clipOf(kBass), 0, 8, 4.0));
    EXPECT_TRUE(bassRecord().clip->sharesDataWith(clipOf(kBass)));
    EXPECT_TRUE(editor->undoStack.empty());

    editor->pinRhythm(false);
    EXPECT_EQ(editor->statusText, "Bass: rhythm unpinned");
    EXPECT_FALSE(bassRecord().pinned);
    EXPECT_FALSE(editor->ideaBar.pinButton.getToggleState());
}

TEST_F(EditorIdeasTest, APinnedLayerStaysPinnedOnTheRhythmDiceGaveIt)
{
    setProject(denseProject8Bars());
    editor->selectLayer(0);
    editor->pinRhythm(true);
    ASSERT_TRUE(bassRecord().pinned);

    // Dice on a pinned layer writes a new rhythm yet keeps the pin, now on the picked rhythm.
    ideaOnBass(0, &bank);
    EXPECT_EQ(editor->undoStack.size(), 1u);
    EXPECT_TRUE(bassRecord().pinned);
    EXPECT_TRUE(bassRecord().idea.picked);
    EXPECT_TRUE(bassRecord().clip->sharesDataWith(clipOf(kBass)));
    // The pinned entry handed out for Bass is the record's own entry, compared by address.
    EXPECT_EQ(editor->pinnedPoolEntries(processor->project)[kBass], &bassRecord().idea.entry);
    EXPECT_TRUE(editor->ideaBar.pinButton.getToggleState());
}

} // namespace
} // namespace qv::test
