// The clip editor host's chord side: chord row and palette refresh, chord
// edits with their status texts, chord audition on the platform's clock, the
// magnet targets, and chord drops through the ruler and the note grid.

#include "editing/NoteEditCommands.h"
#include "tests/support/ChordBlockFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "ui/clip_editor/ClipEditorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

using test::addChord;
using test::chordBlock;
using test::clipOf;
using test::note;
using ChordClips = std::array<OptionalClip, kNumLayers>;

// One audition note as the host sends it, with the clock's time.
struct HeardNote {
    // The time on the platform's test clock when the host sent the note.
    juce::uint32 ms;
    int pitch;
    int velocity;
    bool on;
    // Field-by-field equality, so whole sequences of heard notes can be compared.
    bool operator==(const HeardNote&) const = default;
};

// A Chords clip of C major (0..4) and F major (4..8), 8 beats.
Clip chordHostTwoChords(bool locked = false)
{
    // Each chord has three notes of 4 beats; the clip is 8 beats long, so the F chord ends exactly
    // at the clip end.
    std::vector<NoteEvent> notes;
    addChord(notes, 0.0, 4.0, {60, 64, 67});
    addChord(notes, 4.0, 4.0, {65, 69, 72});
    return clipOf(std::move(notes), 8.0, locked);
}

// A host on the test platform's clock that records what it hands on.
struct ChordHostRig {
    ChordHostRig()
    {
        host.setSize(900, 420);
        host.clipBar.setSize(268, 30);
        // Only the clip is recorded; the layer is always the one the test opened.
        host.onClipChanged = [this](LayerId, const Clip& clip) { changes.push_back(clip); };
        // Each note is stamped with the platform clock's current time, which tests move forward
        // with advance.
        host.onAuditionNote = [this](int pitch, int velocity, bool on) {
            heard.push_back({platform.ms, pitch, velocity, on});
        };
        // Returns the rig's context as it is at the time of each call, so a test can change it
        // between edits.
        host.chordApplyContextProvider = [this] { return context; };
        host.onChordApplyStats = [this](const editor::ChordApplyStats& s) { stats.push_back(s); };
    }

    void open(LayerId layer, const ChordClips& clips)
    {
        // Every open uses the rig's current settings, so a test can change them between opens.
        host.openClip(layer, clips, settings, 120.0, 1, {});
    }
    void openChords(Clip chords)
    {
        ChordClips clips;
        clips[kChords] = std::move(chords);
        open(LayerId::Chords, clips);
    }

    // Declared before the host, so the platform exists when the host is built and outlives it.
    test::TestPlatform platform;
    SongSettings settings;
    editor::ChordApplyContext context;
    ClipEditorHost host;
    std::vector<Clip> changes;
    std::vector<HeardNote> heard;
    std::vector<editor::ChordApplyStats> stats;
};

// Note-ons carry velocity 90 and note-offs velocity 0, all with the same time stamp.
std::vector<HeardNote> chordNotes(juce::uint32 ms, std::vector<int> pitches, bool on)
{
    std::vector<HeardNote> out;
    for (int p : pitches)
        out.push_back({ms, p, on ? 90 : 0, on});
    return out;
}

// Takes the first list by value and appends the second to it.
std::vector<HeardNote> joined(std::vector<HeardNote> a, const std::vector<HeardNote>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// -- audition -------------------------------------------------------------------

TEST(ClipEditorHostChords, AShortClickSoundsAtLeast150MillisecondsALongPressUntilRelease)
{
    // A release 40 ms after the press waits: the note-offs go 150 ms after the press, so at 149 ms
    // there are still only the three note-ons.
    ChordHostRig r;
    const theory::ChordSpec c{0, theory::kChordMajor, -1};
    // C major with bass -1 sounds as 48, 52 and 55.
    const juce::uint32 t0 = r.platform.ms;

    r.host.auditionChord(c, true);
    EXPECT_EQ(r.heard, chordNotes(t0, {48, 52, 55}, true));
    r.platform.advance(40);
    r.host.auditionChord(c, false);
    r.platform.advance(109);
    EXPECT_EQ(r.heard.size(), 3u) << "still sounding 149 ms after the press";
    r.platform.advance(1);
    EXPECT_EQ(r.heard, joined(chordNotes(t0, {48, 52, 55}, true), chordNotes(t0 + 150, {48, 52, 55}, false)));

    // Released after 300 ms: the note-offs go at once, and the 4000 ms stop
    // sends nothing more.
    r.heard.clear();
    const juce::uint32 t1 = r.platform.ms;
    r.host.auditionChord(c, true);
    r.platform.advance(300);
    r.host.auditionChord(c, false);
    EXPECT_EQ(r.heard, joined(chordNotes(t1, {48, 52, 55}, true), chordNotes(t1 + 300, {48, 52, 55}, false)));
    // Advancing 5000 ms passes the press's 4000 ms stop, which finds nothing sounding and sends
    // nothing.
    r.platform.advance(5000);
    EXPECT_EQ(r.heard.size(), 6u);
    // Nothing is held after the release.
    EXPECT_TRUE(r.host.auditionPitches.empty());
}

TEST(ClipEditorHostChords, AHeldChordStopsAfter4000MillisecondsAndASecondPressEndsTheFirst)
{
    ChordHostRig r;
    const theory::ChordSpec c{0, theory::kChordMajor, -1};
    const theory::ChordSpec am{9, theory::kChordMinor, -1};
    const juce::uint32 t0 = r.platform.ms;

    // Held with no release, the chord sounds for exactly 4000 ms and then stops itself.
    r.host.auditionChord(c, true);
    r.platform.advance(3999);
    EXPECT_EQ(r.heard.size(), 3u);
    r.platform.advance(1);
    EXPECT_EQ(r.heard, joined(chordNotes(t0, {48, 52, 55}, true), chordNotes(t0 + 4000, {48, 52, 55}, false)));
    r.host.auditionChord(c, false); // the late release finds nothing held
    r.platform.advance(500);
    EXPECT_EQ(r.heard.size(), 6u);

    // A second chord while the first sounds: the first ends before the second
    // starts, and the first's 4000 ms stop does not cut the second.
    r.heard.clear();
    const juce::uint32 t1 = r.platform.ms;
    r.host.auditionChord(c, true);
    r.platform.advance(1000);
    // The second press sends the first chord's note-offs and then the new note-ons, all at t1 +
    // 1000.
    r.host.auditionChord(am, true);
    EXPECT_EQ(r.heard, joined(joined(chordNotes(t1, {48, 52, 55}, true), chordNotes(t1 + 1000, {48, 52, 55}, false)),
                              chordNotes(t1 + 1000, {57, 60, 64}, true)));
    r.platform.advance(3000); // the first press's stop falls due here
    EXPECT_EQ(r.heard.size(), 9u);
    // The second chord's own stop is due 4000 ms after its press, at t1 + 5000.
    r.platform.advance(1000);
    EXPECT_EQ(r.heard, joined(joined(joined(chordNotes(t1, {48, 52, 55}, true),
                                            chordNotes(t1 + 1000, {48, 52, 55}, false)),
                                     chordNotes(t1 + 1000, {57, 60, 64}, true)),
                              chordNotes(t1 + 5000, {57, 60, 64}, false)));
}

TEST(ClipEditorHostChords, SlashChordsAndTheWiredSourcesSound)
{
    ChordHostRig r;
    // C/E inverts onto its third; C/D adds the D below the root.
    r.host.auditionChord({0, theory::kChordMajor, 4}, true);
    // Stopping in between keeps the two slash chords' note-ons apart, so the on list is C/E
    // followed by C/D.
    r.host.stopAudition();
    r.host.auditionChord({0, theory::kChordMajor, 2}, true);
    std::vector<int> pitches;
    for (const HeardNote& n : r.heard)
        if (n.on)
            pitches.push_back(n.pitch);
    const auto expected = [](int bass) {
        // The expected notes come from the same slash chord function, based at 48.
        std::vector<int> p = theory::slashChordNotes(48, theory::kChordMajor, bass);
        return p;
    };
    std::vector<int> both = expected(4);
    const std::vector<int> slashD = expected(2);
    both.insert(both.end(), slashD.begin(), slashD.end());
    EXPECT_EQ(pitches, both);
    // The first note of C/E is its bass E, 52.
    EXPECT_EQ(pitches.front(), 52);

    // The palette's tiles and the chord row's blocks reach the audition.
    r.host.stopAudition();
    r.heard.clear();
    // The tile press and the ruler release reach the same audition. The release comes at once, so
    // the note-offs wait until 150 ms after the press: with the press at ms - 200, that is ms -
    // 50.
    r.host.palette.onChordAudition({7, theory::kChordMajor, -1}, true);
    r.host.view.ruler.onAuditionChord({7, theory::kChordMajor, -1}, false);
    r.platform.advance(200);
    EXPECT_EQ(r.heard, joined(chordNotes(r.platform.ms - 200, {55, 59, 62}, true),
                              chordNotes(r.platform.ms - 50, {55, 59, 62}, false)));

    // Without the audition callback nothing is held.
    r.host.onAuditionNote = nullptr;
    // With no onAuditionNote callback, a press holds no pitches.
    r.host.auditionChord({0, theory::kChordMajor, -1}, true);
    EXPECT_TRUE(r.host.auditionPitches.empty());
}

TEST(ClipEditorHostChords, AStopDueAfterTheHostIsGoneDoesNothing)
{
    test::TestPlatform platform;
    int heard = 0;
    {
        ClipEditorHost host;
        host.onAuditionNote = [&](int, int, bool) { ++heard; };
        host.auditionChord({0, theory::kChordMajor, -1}, true);
        host.onAuditionNote = nullptr;
    }
    // The stop that falls due after the host is gone reaches nothing, so heard stays at the three
    // note-ons.
    platform.advance(5000);
    EXPECT_EQ(heard, 3);
}

TEST(ClipEditorHostChords, EndingAuditionsStopsTheChordAndTheHeldKey)
{
    ChordHostRig r;
    // Both kinds of audition are held before the end: the chord, and key 70 on the view's
    // keyboard.
    r.host.auditionChord({0, theory::kChordMajor, -1}, true);
    r.host.view.keyboard.startNote(70);
    r.heard.clear();
    r.host.endAuditions();
    // The chord's three note-offs come first, then the held key's note-off with velocity 0, and
    // the keyboard forgets the key.
    EXPECT_EQ(r.heard, joined(chordNotes(r.platform.ms, {48, 52, 55}, false), {{r.platform.ms, 70, 0, false}}));
    EXPECT_EQ(r.host.view.keyboard.heldPitch, -1);
    // A second call finds nothing held and sends nothing.
    r.host.endAuditions();
    EXPECT_EQ(r.heard.size(), 4u);
}

// -- chord view -----------------------------------------------------------------

TEST(ClipEditorHostChords, TheChordRowIsEditableOnlyForTheChordsClip)
{
    ChordHostRig r;
    RulerStrip& ruler = r.host.view.ruler;
    // With no clip open the row is inactive and the grid takes no chord drops.
    r.host.refreshChordView();
    EXPECT_FALSE(ruler.chordRowActive);
    EXPECT_FALSE(r.host.view.grid.chordDropsEnabled);

    ChordClips clips;
    clips[kChords] = chordHostTwoChords();
    clips[kBass] = clipOf({note(0.0, 1.0, 36)}, 4.0);
    // Opening Bass shows the Chords clip's blocks read-only at the Bass clip's 4-beat length, and
    // the host keeps no blocks of its own.
    r.open(LayerId::Bass, clips);
    EXPECT_TRUE(ruler.chordRowActive);
    EXPECT_TRUE(ruler.chordRowReadOnly);
    EXPECT_FALSE(ruler.chordRowEditable());
    EXPECT_FALSE(r.host.view.grid.chordDropsEnabled);
    ASSERT_EQ(ruler.blocks.size(), 2u);
    EXPECT_EQ(ruler.blocks[1].chord(), (theory::ChordSpec{5, theory::kChordMajor, -1}));
    EXPECT_EQ(ruler.clipLength, 4.0) << "the open clip's length";
    EXPECT_TRUE(r.host.blocks.empty()) << "only the Chords clip's blocks are kept";

    // Only with the Chords clip open is the row editable and are grid drops on, and then the
    // host's blocks are the row's blocks.
    r.open(LayerId::Chords, clips);
    EXPECT_FALSE(ruler.chordRowReadOnly);
    EXPECT_TRUE(ruler.chordRowEditable());
    EXPECT_TRUE(r.host.view.grid.chordDropsEnabled);
    EXPECT_EQ(r.host.blocks, ruler.blocks);
    EXPECT_EQ(ruler.clipLength, 8.0);
    EXPECT_TRUE(r.host.palette.isEnabled());

    // Back on Bass the kept blocks stay those of the Chords clip.
    r.open(LayerId::Bass, clips);
    EXPECT_EQ(r.host.blocks.size(), 2u);

    // A locked Chords layer or clip is shown but cannot be edited.
    r.settings.layerLocks[kChords] = true;
    r.open(LayerId::Chords, clips);
    EXPECT_FALSE(r.host.palette.isEnabled());
    EXPECT_FALSE(ruler.isEnabled());
    EXPECT_FALSE(ruler.chordRowEditable());
    r.settings.layerLocks[kChords] = false;
    // A locked clip also disables the palette, and opening it unlocked again enables it.
    r.openChords(chordHostTwoChords(true));
    EXPECT_FALSE(r.host.palette.isEnabled());
    r.openChords(chordHostTwoChords());
    EXPECT_TRUE(r.host.palette.isEnabled());
    EXPECT_TRUE(ruler.isEnabled());
}

TEST(ClipEditorHostChords, ThePaletteIsKeyedOncePerOpenAndTheSelectionFollowsTheBlockStarts)
{
    ChordHostRig r;
    // Key 2 in Dorian keys the palette, the host's paletteKey and the ruler.
    r.settings.key = 2;
    r.settings.scale = theory::kScaleDorian;
    r.openChords(chordHostTwoChords());
    EXPECT_EQ(r.host.palette.keyRoot, 2);
    EXPECT_EQ(r.host.palette.scale, theory::kScaleDorian);
    EXPECT_EQ(r.host.paletteKey, 2);
    EXPECT_EQ(r.host.view.ruler.key, 2);

    // A refresh with the same key leaves the palette alone.
    r.host.palette.setKey(7, theory::kScaleIonian);
    r.host.refreshChordView();
    r.host.commitEdit();
    EXPECT_EQ(r.host.palette.keyRoot, 7);
    // Another key re-keys it.
    r.host.key = 4;
    r.host.refreshChordView();
    EXPECT_EQ(r.host.palette.keyRoot, 4);

    // The F block (start 4) stays selected when the C chord goes.
    RulerStrip& ruler = r.host.view.ruler;
    // After the C notes are deleted, the selection left is the F block at its new index 0, which
    // is also the anchor.
    ruler.selection = {1, 5};
    std::vector<uint32_t> cIds;
    for (const auto& e : r.host.model.data()->notes)
        if (e.note.start == 0.0)
            cIds.push_back(e.id);
    ASSERT_TRUE(r.host.history.execute(r.host.model, editor::makeDeleteNotesCommand(r.host.model, cIds), false));
    // The commit rebuilds the blocks from the changed notes, and that is where the row's selection
    // is remapped.
    r.host.commitEdit();
    ASSERT_EQ(ruler.blocks.size(), 1u);
    EXPECT_EQ(ruler.blocks[0].start, 4.0);
    EXPECT_EQ(ruler.selection, (std::vector<int32_t>{0}));
    EXPECT_EQ(ruler.selectionAnchor, 0);
}

TEST(ClipEditorHostChords, TheSelectedBlockGivesThePaletteItsChordAndTheToolbarItsEnables)
{
    ChordHostRig r;
    std::vector<NoteEvent> notes;
    addChord(notes, 0.0, 4.0, {57, 60, 64}); // A minor
    addChord(notes, 4.0, 4.0, {62, 65, 69}); // D minor, to the clip end
    r.openChords(clipOf(std::move(notes), 8.0));
    RulerStrip& ruler = r.host.view.ruler;
    ruler.selection = {1};
    // Calls the ruler's callback as a click would, so the host reads the selected block.
    ruler.onSelectionChanged(ruler.selection);

    ASSERT_TRUE(r.host.palette.hasVariationBase);
    // The selected D minor block becomes the palette's variation base, root 2.
    EXPECT_EQ(r.host.palette.variationBase, (theory::ChordSpec{2, theory::kChordMinor, -1}));
    EXPECT_FALSE(r.host.palette.variationTiles.empty());
    const auto enabled = [&](ChordToolbarAction a) { return r.host.palette.toolbarButton(a).isEnabled(); };
    EXPECT_TRUE(enabled(ChordToolbarAction::OctaveUp));
    EXPECT_TRUE(enabled(ChordToolbarAction::OctaveDown));
    EXPECT_TRUE(enabled(ChordToolbarAction::MoreComplex));
    EXPECT_TRUE(enabled(ChordToolbarAction::HalfLength));
    EXPECT_FALSE(enabled(ChordToolbarAction::DoubleLength)) << "the block already reaches the clip end";

    // An unknown block leaves the palette's chord as it was.
    r.host.blocks[0].known = false;
    ruler.selection = {0};
    r.host.refreshChordTools();
    EXPECT_EQ(r.host.palette.variationBase, (theory::ChordSpec{2, theory::kChordMinor, -1}));
}

// -- chord edits ------------------------------------------------------------------

TEST(ClipEditorHostChords, ChordEditStatusTexts)
{
    // The optional parts appear only when their count is above zero, and "chord" is singular only
    // for a count of 1. For example, 1 rewritten with nothing dropped or unknown gives just "1
    // chord rewritten, 0 locked notes kept".
    struct Case {
        int rewritten, kept, dropped, unknown;
        const char* text;
    };
    const Case cases[] = {
        {3, 1, 2, 1, "Chord edit: 3 chords rewritten, 1 locked notes kept, 2 fell off the clip end, 1 unknown (?) "
                     "skipped"},
        {1, 0, 0, 0, "Chord edit: 1 chord rewritten, 0 locked notes kept"},
        {0, 2, 0, 3, "Chord edit: 0 chords rewritten, 2 locked notes kept, 3 unknown (?) skipped"},
        {2, 0, 1, 0, "Chord edit: 2 chords rewritten, 0 locked notes kept, 1 fell off the clip end"},
    };
    for (const Case& c : cases) {
        editor::ChordApplyStats stats;
        stats.outcome = editor::chord_apply::kApplied;
        stats.blocksRewritten = c.rewritten;
        stats.lockedNotes = c.kept;
        stats.unknownSkipped = c.unknown;
        // The count of dropped notes is passed apart from the stats.
        EXPECT_EQ(chordEditStatusText(stats, c.dropped), c.text);
    }
}

TEST(ClipEditorHostChords, AChordEditRewritesTheClipAsOneUndoStep)
{
    ChordHostRig r;
    r.openChords(chordHostTwoChords());
    ASSERT_EQ(r.host.blocks.size(), 2u);
    std::vector<editor::ChordBlock> edited = r.host.blocks;
    edited[0].root = 7; // C becomes G

    // The view's callback goes through the same apply, so the edit becomes one "Chord edit" undo
    // step.
    r.host.view.onBlocksEdited(edited, 0);
    EXPECT_EQ(r.host.status, "Chord edit: 1 chord rewritten, 0 locked notes kept");
    ASSERT_EQ(r.changes.size(), 1u);
    ASSERT_EQ(r.stats.size(), 1u);
    EXPECT_EQ(r.stats[0].blocksRewritten, 1);
    EXPECT_TRUE(r.host.history.canUndo());
    EXPECT_EQ(r.host.history.command(0).name(), "Chord edit");
    ASSERT_EQ(r.host.blocks.size(), 2u);
    EXPECT_EQ(r.host.blocks[0].chord(), (theory::ChordSpec{7, theory::kChordMajor, -1}));
    EXPECT_EQ(r.host.view.ruler.blocks, r.host.blocks);

    // The same list again changes nothing.
    r.host.applyChordEdit(r.host.blocks, 0);
    EXPECT_EQ(r.host.status, "No change");
    EXPECT_EQ(r.changes.size(), 1u);
}

TEST(ClipEditorHostChords, RefusedChordEditsLeaveTheClipAndRestoreTheRow)
{
    ChordHostRig r;
    r.openChords(chordHostTwoChords(true));
    RulerStrip& ruler = r.host.view.ruler;
    const auto original = ruler.blocks;
    std::vector<editor::ChordBlock> edited = original;
    edited[0].root = 7;
    // The row already shows the edit, and a refused apply must put the original blocks back.
    ruler.blocks = edited; // as a row showing the edit would
    r.host.applyChordEdit(edited, 0);
    EXPECT_EQ(r.host.status, "Clip is locked");
    EXPECT_EQ(ruler.blocks, original);
    EXPECT_TRUE(r.changes.empty());
    EXPECT_FALSE(r.host.history.canUndo());

    // The layer lock is read from the apply context the provider returns, not from the settings
    // given at open.
    r.context.settings.layerLocks[kChords] = true;
    r.openChords(chordHostTwoChords());
    r.host.applyChordEdit(edited, 0);
    EXPECT_EQ(r.host.status, "Chords layer is locked");
    EXPECT_TRUE(r.changes.empty());

    // Without a provider the edit cannot be applied, and that is reported as not connected.
    r.host.chordApplyContextProvider = nullptr;
    r.host.applyChordEdit(edited, 0);
    EXPECT_EQ(r.host.status, "Chord view: not connected");

    // Block lists never reach another layer's clip.
    ChordHostRig other;
    ChordClips clips;
    clips[kChords] = chordHostTwoChords();
    clips[kArp] = clipOf({note(0.0, 1.0, 72)}, 8.0);
    other.open(LayerId::Arp, clips);
    // With Arp open, a block list is refused with the same text and the Arp clip is not touched.
    other.host.applyChordEdit(edited, 0);
    EXPECT_EQ(other.host.status, "Chord view: not connected");
    EXPECT_TRUE(other.changes.empty());
}

TEST(ClipEditorHostChords, PaletteToolsEditTheSelectedBlocks)
{
    ChordHostRig r;
    r.openChords(chordHostTwoChords());
    RulerStrip& ruler = r.host.view.ruler;
    ruler.selection = {0};
    // The mean pitch of the notes that start before beat 4, that is, of the first block.
    const auto meanOfFirstChord = [&] {
        double sum = 0.0;
        int count = 0;
        for (const auto& e : r.host.model.data()->notes)
            if (e.note.start < 4.0) {
                sum += e.note.pitch;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const double before = meanOfFirstChord();
    r.host.palette.onToolbarAction(ChordToolbarAction::OctaveUp);
    ASSERT_EQ(r.changes.size(), 1u);
    EXPECT_EQ(r.host.status, "Chord edit: 1 chord rewritten, 0 locked notes kept");
    EXPECT_GT(meanOfFirstChord(), before) << "voiced higher";
    // The tool keeps the selected block selected after its edit.
    EXPECT_EQ(ruler.selection, (std::vector<int32_t>{0}));

    // Halving the selected block drops nothing and moves F earlier.
    r.host.palette.onToolbarAction(ChordToolbarAction::HalfLength);
    ASSERT_EQ(r.changes.size(), 2u);
    EXPECT_EQ(r.host.blocks[1].start, 2.0);

    // Refused while the layer is locked.
    r.host.layerLocked = true;
    r.host.palette.onToolbarAction(ChordToolbarAction::OctaveDown);
    EXPECT_EQ(r.changes.size(), 2u);
}

// -- magnet targets ---------------------------------------------------------------

TEST(ClipEditorHostChords, OpeningGivesTheViewTheMagnetTargets)
{
    ChordHostRig r;
    ChordClips clips;
    clips[kChords] = chordHostTwoChords();
    clips[kBass] = clipOf({note(0.5, 1.0, 36), note(6.0, 1.0, 36)}, 8.0);
    clips[kMelody] = clipOf({note(1.0, 1.0, 72)}, 8.0);
    r.open(LayerId::Melody, clips);
    // The Chords block bounds 0, 4 and 8 join the Bass starts 0.5 and 6.0, sorted. The open
    // Melody's own note at 1.0 is left out.
    EXPECT_EQ(r.host.view.magnetTargets, (std::vector<double>{0.0, 0.5, 4.0, 6.0, 8.0}));
    r.host.view.magnetOn = true;
    r.host.view.pushToolState();
    // Once pushed, the grid's magnet points at the view's own target list rather than at a copy.
    EXPECT_EQ(r.host.view.grid.tools.magnetBeats, &r.host.view.magnetTargets);

    // With Chords open there are no spans: the other layers' starts only.
    r.open(LayerId::Chords, clips);
    EXPECT_TRUE(r.host.chordSpans.empty());
    // With Chords open there are no block bounds, only the Bass and Melody starts.
    EXPECT_EQ(r.host.view.magnetTargets, (std::vector<double>{0.5, 1.0, 6.0}));

    // A switched-off layer offers none.
    r.settings.off[kBass] = true;
    r.open(LayerId::Melody, clips);
    // The off Bass layer's starts go, and only the Chords bounds remain.
    EXPECT_EQ(r.host.view.magnetTargets, (std::vector<double>{0.0, 4.0, 8.0}));
}

// -- drops --------------------------------------------------------------------------

juce::DragAndDropTarget::SourceDetails chordHostDrag(const char* text, juce::Component& source, int x)
{
    // The drag point is at y 30, with x given by each test.
    return {juce::var(text), &source, {x, 30}};
}

TEST(ClipEditorHostChords, ChordsDroppedOnTheGridLandOnTheChordRow)
{
    ChordHostRig r;
    r.openChords(chordHostTwoChords());
    NoteGridView& grid = r.host.view.grid;
    const double ppb = grid.view.pixelsPerBeat;
    // Converts a beat to an x in the grid with its current scroll and zoom.
    const auto xOf = [&](double beat) { return static_cast<int>((beat - grid.view.scrollBeat) * ppb); };
    juce::Component source;

    // The four-part chord text is accepted; a three-part one and any other text are refused.
    EXPECT_TRUE(grid.isInterestedInDragSource(chordHostDrag("chord:7:0:-1", source, xOf(2.0))));
    EXPECT_FALSE(grid.isInterestedInDragSource(chordHostDrag("chord:7:0", source, xOf(2.0))));
    EXPECT_FALSE(grid.isInterestedInDragSource(chordHostDrag("files", source, xOf(2.0))));

    // Over the middle of the C block: the whole block lights up.
    grid.itemDragEnter(chordHostDrag("chord:7:0:-1", source, xOf(2.0)));
    ASSERT_TRUE(grid.dropRange);
    EXPECT_EQ(grid.dropRange->startBeat, 0.0);
    EXPECT_EQ(grid.dropRange->endBeat, 4.0);
    // Near its end: the insertion point between the blocks.
    grid.itemDragMove(chordHostDrag("chord:7:0:-1", source, xOf(3.5)));
    ASSERT_TRUE(grid.dropRange);
    EXPECT_EQ(grid.dropRange->startBeat, 4.0);
    EXPECT_EQ(grid.dropRange->endBeat, 4.0);

    // Dropping at beat 2 replaces the C block with G and clears the highlight.
    grid.itemDropped(chordHostDrag("chord:7:0:-1", source, xOf(2.0)));
    EXPECT_FALSE(grid.dropRange);
    ASSERT_EQ(r.changes.size(), 1u);
    EXPECT_EQ(r.host.blocks[0].chord(), (theory::ChordSpec{7, theory::kChordMajor, -1}));

    // Another layer open: no drops, no highlight.
    ChordClips clips;
    clips[kChords] = chordHostTwoChords();
    // With Arp open, both the grid and the ruler refuse chord drops and nothing changes.
    r.open(LayerId::Arp, clips);
    EXPECT_FALSE(grid.isInterestedInDragSource(chordHostDrag("chord:7:0:-1", source, xOf(2.0))));
    EXPECT_FALSE(r.host.view.ruler.chordDropHighlight("chord:7:0:-1", 2.0, false));
    r.host.view.ruler.dropOnChordRow("chord:7:0:-1", 2.0, false);
    EXPECT_EQ(r.changes.size(), 1u);
}

TEST(ClipEditorHostChords, BlocksDroppedOnTheRulerMoveOrCopyWithCtrl)
{
    ChordHostRig r;
    std::vector<NoteEvent> notes;
    addChord(notes, 0.0, 4.0, {60, 64, 67});
    addChord(notes, 4.0, 4.0, {65, 69, 72});
    addChord(notes, 8.0, 4.0, {67, 71, 74});
    r.openChords(clipOf(std::move(notes), 16.0));
    RulerStrip& ruler = r.host.view.ruler;
    juce::Component source;
    // The x of a beat in the ruler as the piano roll last laid it out.
    const auto xOf = [&](double beat) {
        return static_cast<int>(std::lround((beat - ruler.view.scrollBeat) * ruler.view.pixelsPerBeat));
    };

    // A block text needs a numeric index, so "block:x" is refused.
    EXPECT_TRUE(ruler.isInterestedInDragSource(chordHostDrag("block:0", source, xOf(11.5))));
    EXPECT_FALSE(ruler.isInterestedInDragSource(chordHostDrag("block:x", source, xOf(11.5))));

    // Dragged after G (beat 11.5): a move; with Ctrl a copy.
    ruler.itemDragEnter(chordHostDrag("block:0", source, xOf(11.5)));
    // The target after G: with no modifier the drop is a move.
    EXPECT_EQ(ruler.dropTarget, (chordgesture::DropTarget{4, 2, 3, 0}));
    // JUCE's command modifier is Ctrl outside macOS, and it turns the drop into a copy, which
    // changes the target's first field from 4 to 5.
    r.platform.modifiers = juce::ModifierKeys::commandModifier;
    ruler.itemDragMove(chordHostDrag("block:0", source, xOf(11.5)));
    EXPECT_EQ(ruler.dropTarget, (chordgesture::DropTarget{5, 2, 3, 0}));
    r.platform.modifiers = {};
    // Leaving the ruler clears the target.
    ruler.itemDragExit(chordHostDrag("block:0", source, xOf(11.5)));
    EXPECT_EQ(ruler.dropTarget, chordgesture::DropTarget{});

    // Dropping C after G moves it: the order becomes F, G, C, with C at beat 8.
    ruler.itemDropped(chordHostDrag("block:0", source, xOf(11.5)));
    EXPECT_EQ(ruler.dropTarget, chordgesture::DropTarget{});
    ASSERT_EQ(r.changes.size(), 1u);
    ASSERT_EQ(r.host.blocks.size(), 3u);
    EXPECT_EQ(r.host.blocks[0].root, 5);
    EXPECT_EQ(r.host.blocks[1].root, 7);
    EXPECT_EQ(r.host.blocks[2].root, 0);
    EXPECT_EQ(r.host.blocks[2].start, 8.0);

    // A drop onto itself changes nothing.
    ruler.itemDropped(chordHostDrag("block:1", source, xOf(6.0)));
    EXPECT_EQ(r.changes.size(), 1u);
    EXPECT_TRUE(ruler.shouldDrawDragImageWhenOver());
}

// A window holding the palette above the host, the container of their drags.
struct ChordHostDragWindow : juce::Component, juce::DragAndDropContainer {
};

TEST(ClipEditorHostChordsWindow, ATileDraggedOntoTheGridReplacesTheChordUnderIt)
{
    if (!test::hasDisplay())
        GTEST_SKIP() << "needs a display";
    ChordHostRig r;
    r.openChords(chordHostTwoChords());
    ChordHostDragWindow window;
    window.setBounds(100, 100, 900, 560);
    // The palette and the host share one window, the container of the tile's drag, so the drag can
    // go from a tile to the grid.
    window.addAndMakeVisible(r.host.palette);
    window.addAndMakeVisible(r.host);
    r.host.palette.setBounds(0, 0, 900, 130);
    r.host.setBounds(0, 130, 900, 430);
    // Fits the clip to the view, so the beat-to-x mapping of gridAt lands inside the grid.
    r.host.view.fitClip();
    window.addToDesktop(0);
    window.setVisible(true);
    test::pumpMessages(2000, [&] { return window.isShowing(); });
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);

    // The A minor tile of the C major palette.
    ChordPalettePanel::Tile* am = nullptr;
    // Finds the A minor tile among the palette's key tiles; without it the test stops.
    for (auto& t : r.host.palette.keyTiles)
        if (t->tile.chord == theory::ChordSpec{9, theory::kChordMinor, -1})
            am = t.get();
    ASSERT_NE(am, nullptr);

    NoteGridView& grid = r.host.view.grid;
    // Converts a point in a child component to window coordinates as a float, as the peer expects.
    const auto inWindow = [&](juce::Component& c, juce::Point<int> p) { return window.getLocalPoint(&c, p).toFloat(); };
    const auto gridAt = [&](double beat) {
        const int x = static_cast<int>((beat - grid.view.scrollBeat) * grid.view.pixelsPerBeat);
        return inWindow(grid, {x, grid.getHeight() / 2});
    };
    // Each event gets a larger time stamp than the last.
    juce::int64 time = juce::Time::currentTimeMillis();
    const auto send = [&](juce::Point<float> p, juce::ModifierKeys mods) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               ++time);
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto start = inWindow(*am, am->getLocalBounds().getCentre());
    // A move with no button, then the press, then a move of 8 px with the button held.
    send(start, {});
    send(start, left);
    send(start + juce::Point<float>(8, 0), left); // the tile's drag starts
    send(gridAt(5.0), left);                      // over the middle of F
    send(gridAt(6.0), left);
    ASSERT_TRUE(grid.dropRange);
    EXPECT_EQ(grid.dropRange->startBeat, 4.0);
    EXPECT_EQ(grid.dropRange->endBeat, 8.0);
    // Letting go over beat 6 drops the tile onto the F block under it.
    send(gridAt(6.0), {});
    // Runs pending messages so that the drop has completed before the checks.
    test::flushMessages();

    EXPECT_FALSE(grid.dropRange);
    ASSERT_EQ(r.changes.size(), 1u);
    ASSERT_EQ(r.host.blocks.size(), 2u);
    EXPECT_EQ(r.host.blocks[1].chord(), (theory::ChordSpec{9, theory::kChordMinor, -1}));
    window.removeFromDesktop();
    // The host and palette belong to the rig, so they are taken out of the window before teardown.
    window.removeChildComponent(&r.host);
    window.removeChildComponent(&r.host.palette);
}

} // namespace
} // namespace qv::ui
