// A renewal of one layer whose new notes come out empty changes nothing:
// the notes stay, no undo step is recorded, waiting knobs keep waiting, and
// the status line says why, with advice that leads to a loop where the same
// operation works.

#include "tests/ui/shell/EditorFixture.h"

#include "persistence/midi/MidiFileWriter.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/pool/PoolLoader.h"
#include "tests/support/SettledPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/RhythmBank.h"
#include "ui/import/ImportGlue.h"
#include "ui/shell/RhythmIdeas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv::test::empty_renewal {
namespace {

constexpr std::size_t kMelodyContour = 1; // a Melody knob that waits for Apply
constexpr std::size_t kArpSkip = 4;       // an Arp knob that regenerates

// Sixteen notes, one a beat over four bars, from `low` upward in a small wave.
Clip renewalNotesOnEveryBeat(int low, int channel, bool edited)
{
    std::vector<NoteEvent> notes;
    for (int beat = 0; beat < 16; ++beat) {
        NoteEvent n = note(beat, 0.9, low + beat % 5, channel);
        n.edited = edited;
        notes.push_back(n);
    }
    return clipOf(std::move(notes), 16.0);
}

// A triad on every downbeat of four bars: C, G, Am, F.
Clip renewalChords()
{
    std::vector<NoteEvent> notes;
    const int roots[] = {0, 7, 9, 5};
    for (int bar = 0; bar < 4; ++bar)
        for (const int interval : {0, bar == 2 ? 3 : 4, 7})
            notes.push_back(note(bar * 4.0, 3.9, 60 + roots[bar] + interval, 1));
    return clipOf(std::move(notes), 16.0);
}

class EditorEmptyRenewalTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        processor->lastSeed = 0x5EED4321u;
        // Compose uses the pattern pool once its parse has ended.
        settledPool();
    }

    void load(Project project)
    {
        processor->setProject(std::move(project));
        flushMessages();
    }

    // The loop as it is, with this Melody clip. Compose's own melody depends
    // on its seed, which comes from the clock: the steps after a Compose
    // start from a melody of the test's.
    void replaceMelody(Clip melody)
    {
        Project project = processor->project;
        project.clips[kMelody] = std::move(melody);
        load(std::move(project));
    }

    // A MIDI file of these tracks, imported through the editor's import as
    // hand notes (the starting point).
    void importTracks(const std::vector<io::ExportTrack>& tracks)
    {
        const juce::File file = platform.folder.getChildFile("import.mid");
        const std::vector<uint8_t> bytes = io::writeMidiFile(tracks, io::ExportSpec{});
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        editor->applyMidiImport(file, static_cast<int>(ui::import_glue::Mode::StartingPoint));
        flushMessages();
    }

    // A Contour move, then Apply on the Melody layer.
    void applyMelodyKnob()
    {
        editor->macroMoved(LayerId::Melody, kMelodyContour, 0.5);
        editor->applyKnobs(LayerId::Melody, false);
        flushMessages();
    }

    // Apply changed nothing: the clips are the very ones before, no undo
    // step was added and the knob still waits.
    void expectRefusedApply(const Project& before, std::size_t undoSteps, const char* status)
    {
        EXPECT_EQ(editor->statusText, status);
        EXPECT_EQ(editor->undoStack.size(), undoSteps);
        EXPECT_EQ(editor->waitingKnobs[kMelody][kMelodyContour], 1);
        for (std::size_t i = 0; i < kNumLayers; ++i) {
            const OptionalClip& now = processor->project.clips[i];
            ASSERT_EQ(now.has_value(), before.clips[i].has_value()) << i;
            if (now)
                EXPECT_TRUE(now->sharesDataWith(*before.clips[i])) << i;
        }
    }
};

TEST_F(EditorEmptyRenewalTest, ApplyOnAnImportedMelodyKeepsItAndPointsToCompose)
{
    importTracks({{"Melody", renewalNotesOnEveryBeat(72, 1, false), -1}});
    ASSERT_TRUE(processor->project.clips[kMelody].has_value());
    ASSERT_EQ((*processor->project.clips[kMelody])->notes.size(), 16u);
    ASSERT_TRUE(processor->project.settings.progression.empty()) << "an import sets no progression";
    ASSERT_EQ(editor->undoStack.size(), 1u);

    const Project imported = processor->project;
    applyMelodyKnob();
    expectRefusedApply(imported, 1, "Melody stays: no chord progression yet, press Compose");

    // The advice leads somewhere: Compose writes a progression, on which
    // Apply renews a melody.
    editor->compose();
    flushMessages();
    ASSERT_FALSE(processor->project.settings.progression.empty());
    replaceMelody(renewalNotesOnEveryBeat(72, 1, false));
    const std::size_t steps = editor->undoStack.size();
    applyMelodyKnob();
    EXPECT_TRUE(editor->statusText.startsWith("Melody: ")) << editor->statusText;
    EXPECT_EQ(editor->undoStack.size(), steps + 1);
    EXPECT_EQ(editor->waitingKnobs[kMelody][kMelodyContour], 0);
}

TEST_F(EditorEmptyRenewalTest, WithTheChordsLockedTheAdviceSaysToUnlockThem)
{
    // Chords locked on the layer rail, a hand-made melody, no progression.
    Project project;
    project.clips[kChords] = renewalChords();
    project.clips[kMelody] = renewalNotesOnEveryBeat(72, 4, true);
    project.settings.layerLocks[kChords] = true;
    load(project);
    constexpr const char* kUnlock = "Melody stays: no chord progression yet, unlock Chords and Compose";

    Project before = processor->project;
    applyMelodyKnob();
    expectRefusedApply(before, 0, kUnlock);

    // Compose keeps the locked chords and so sets no progression: Apply is
    // refused again, with the same advice.
    editor->compose();
    flushMessages();
    EXPECT_TRUE(processor->project.settings.progression.empty());
    replaceMelody(renewalNotesOnEveryBeat(72, 4, true));
    before = processor->project;
    applyMelodyKnob();
    expectRefusedApply(before, 1, kUnlock);

    // Unlocked, Compose sets the progression and Apply renews the melody.
    editor->setLayerLock(static_cast<int>(kChords), false);
    editor->compose();
    flushMessages();
    ASSERT_FALSE(processor->project.settings.progression.empty());
    replaceMelody(renewalNotesOnEveryBeat(72, 4, false));
    applyMelodyKnob();
    EXPECT_TRUE(editor->statusText.startsWith("Melody: ")) << editor->statusText;
    EXPECT_EQ(editor->undoStack.size(), 3u);
    EXPECT_EQ(editor->waitingKnobs[kMelody][kMelodyContour], 0);
}

TEST_F(EditorEmptyRenewalTest, EveryOtherRenewalThatComesOutEmptyChangesNothingAndSaysWhy)
{
    // Chords and a melody (plain notes), no progression.
    Project base;
    base.clips[kChords] = renewalChords();
    base.clips[kMelody] = renewalNotesOnEveryBeat(72, 4, false);

    pool::PoolIndex bank;
    pool::PoolEntry entry;
    entry.role = static_cast<std::uint8_t>(kMelody);
    entry.bars = 1;
    entry.source = 1;
    entry.masks[0].onsets = 0x1111; // the four beats
    entry.degrees = {0, 2, 4, 2};
    pool::finalizeEntry(entry);
    bank.layers[kMelody].push_back(entry);

    struct Case {
        const char* what;
        std::function<void(Project&)> change;
        std::function<void(QuorvandelEditor&, TestPlatform&)> act;
        const char* status;
    };
    const Case cases[] = {
        {"the Arp Skip knob", nullptr,
         [](QuorvandelEditor& e, TestPlatform& p) {
             e.macroMoved(LayerId::Arp, kArpSkip, 0.5);
             p.advance(QuorvandelEditor::kRegenDelayMs);
             e.timerCallback();
         },
         "Arp stays: no chord progression yet, press Compose"},
        {"a Part's re-roll of the Arp", nullptr,
         [](QuorvandelEditor& e, TestPlatform&) { e.applyRerollRequests({{static_cast<std::uint8_t>(kArp), 1}}); },
         "Arp stays: no chord progression yet, press Compose"},
        {"a rhythm idea on the Melody", nullptr,
         [&bank](QuorvandelEditor& e, TestPlatform&) {
             e.selectLayer(static_cast<int>(kMelody));
             e.rhythmIdea(ui::kIdeaDice, &bank);
         },
         "Melody stays: no chord progression yet, press Compose"},
        {"the Melody switched on after the loop changed",
         [](Project& p) { p.settings.off[kMelody] = true; },
         [](QuorvandelEditor& e, TestPlatform&) {
             e.wasOff[kMelody] = 1;
             e.setLayerEnabled(LayerId::Melody, false);
         },
         "Melody is on (old notes kept: no chord progression yet, press Compose)"},
        {"Follow after a melody edit", nullptr,
         [](QuorvandelEditor& e, TestPlatform&) {
             e.followTarget.pending = true;
             e.followTarget.editedLayer = static_cast<std::uint8_t>(kMelody);
             e.follow();
         },
         "Follow changed nothing: no chord progression yet, press Compose"},
        {"Apply on a hand-made melody over four chords",
         [](Project& p) {
             p.settings.progression = fourBarSong().progression;
             p.clips[kMelody] = renewalNotesOnEveryBeat(72, 4, true);
         },
         [](QuorvandelEditor& e, TestPlatform&) {
             e.macroMoved(LayerId::Melody, kMelodyContour, 0.5);
             e.applyKnobs(LayerId::Melody, false);
         },
         "Melody stays: no new notes fit beside the hand-made ones"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project = base;
        if (c.change)
            c.change(project);
        load(project);
        editor->undoStack.clear();
        const Project before = processor->project;

        c.act(*editor, platform);
        flushMessages();
        EXPECT_EQ(editor->statusText, c.status);
        EXPECT_TRUE(editor->undoStack.empty());
        for (std::size_t i = 0; i < kNumLayers; ++i) {
            const OptionalClip& now = processor->project.clips[i];
            ASSERT_EQ(now.has_value(), before.clips[i].has_value()) << i;
            if (now)
                EXPECT_TRUE(now->sharesDataWith(*before.clips[i])) << i;
        }
    }
}

} // namespace
} // namespace qv::test::empty_renewal
