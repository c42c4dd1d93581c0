// The last steps of an import: bytes to an applicable result, the result
// applied to a project, and the status text; end to end on files written by
// an independent writer (mido, through Debian's python3).

#include "persistence/midi/MidiImport.h"

#include "persistence/forms/ClipJson.h"
#include "persistence/forms/ProjectJson.h"

#include "MidiTestSupport.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProjectFixtures.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace qv::io {
namespace {

using test::note;
using ui::import_glue::Mode;

// The summary and the loader take the mode as a plain int32_t, so the enum values are cast here;
// the last summary case passes 7, which matches neither mode, and still gets the hand-notes
// wording.
constexpr int32_t kStartingPoint = static_cast<int32_t>(Mode::StartingPoint);
constexpr int32_t kLocked = static_cast<int32_t>(Mode::LockedAnchors);
// Every summary carries this right after the closing bracket; a warning, when there is one,
// follows it after another ". ".
const std::string kPress = ". Press Compose to build the other layers around it";

// A result whose listed layers got a track with notes; `trackOnly` layers got
// a track that left no notes in the loop.
MidiImportResult resultFor(std::vector<size_t> filled, int32_t bars, std::vector<size_t> trackOnly = {})
{
    MidiImportResult r;
    r.ok = true;
    r.loopBars = bars;
    // Source tracks are numbered from 1 in call order, filled layers first and then trackOnly
    // ones: resultFor({kMelody, kArp}, 2, {kChords}) gives Melody 1, Arp 2 and Chords 3.
    int32_t track = 1;
    for (size_t layer : filled) {
        r.sourceTrack[layer] = track++;
        // One note at beat 0, pitched 60 plus the layer index, in a clip of four beats per bar, so
        // 2 bars give an 8-beat clip.
        r.clips.clips[layer] = test::clipOf({note(0.0, 1.0, 60 + int(layer))}, bars * 4.0);
    }
    for (size_t layer : trackOnly)
        r.sourceTrack[layer] = track++;
    return r;
}

MidiImportResult withKey(MidiImportResult r, double confidence, int32_t key = 7)
{
    // Sets a found key in Aeolian; the summary and applyMidiImport use it only when the confidence
    // reaches the import threshold, which 0.2 does and 0.15 does not.
    r.keyFound = true;
    r.key = key;
    r.scale = theory::kScaleAeolian;
    r.confidence = confidence;
    return r;
}

TEST(MidiImportSummary, Texts)
{
    MidiImportResult warned = resultFor({kArp}, 16);
    warned.warnings = {"The file is 20 bars long: bars 1 to 16 were imported", "Track 5 has no free layer: ignored"};
    MidiImportResult notFound = resultFor({kMelody}, 4);
    // A high confidence alone is not enough: without keyFound the summary says nothing about the
    // key.
    notFound.confidence = 0.9; // keyFound false
    MidiImportResult noTrack = resultFor({kMelody}, 2);
    // A layer is named only when it has both a source track and notes, so Bass is left out here,
    // as Chords is in the case of tracks without notes.
    noTrack.clips.clips[kBass] = test::clipOf({note(0.0, 1.0, 40)}); // notes, but no track went there
    // Layers are listed in layer order, not in the order resultFor got them, and only the first
    // warning reaches the text.
    const struct {
        const char* name;
        MidiImportResult result;
        int32_t mode;
        std::string expected;
    } cases[] = {
        {"confident melody", withKey(resultFor({kMelody}, 4), 0.9), kStartingPoint,
         "Imported Melody (4 bars, hand notes), key set from the file" + kPress},
        {"one bar", withKey(resultFor({kMelody}, 1), 0.9), kStartingPoint,
         "Imported Melody (1 bar, hand notes), key set from the file" + kPress},
        {"layer order, locked", resultFor({kChords, kBass}, 8), kLocked, "Imported Bass, Chords (8 bars, locked)" + kPress},
        {"confidence 0.15", withKey(resultFor({kMelody}, 4), 0.15), kStartingPoint,
         "Imported Melody (4 bars, hand notes)" + kPress},
        {"confidence 0.2", withKey(resultFor({kMelody}, 4), 0.2), kLocked,
         "Imported Melody (4 bars, locked), key set from the file" + kPress},
        {"key not found", notFound, kStartingPoint, "Imported Melody (4 bars, hand notes)" + kPress},
        {"first warning only", warned, kStartingPoint,
         "Imported Arp (16 bars, hand notes)" + kPress + ". The file is 20 bars long: bars 1 to 16 were imported"},
        {"tracks without notes in the loop", resultFor({kMelody, kArp}, 2, {kChords}), kStartingPoint,
         "Imported Arp, Melody (2 bars, hand notes)" + kPress},
        {"notes without a track", noTrack, kStartingPoint, "Imported Melody (2 bars, hand notes)" + kPress},
        {"bars as the result says", resultFor({kBass}, 3), 7, "Imported Bass (3 bars, hand notes)" + kPress},
    };
    // The case name is streamed so that a failure says which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(midiImportSummaryText(c.result, c.mode), c.expected) << c.name;
}

TEST(MidiImportApply, TakesTheImportedLayersAndTheLoopShape)
{
    Project before = test::sampleProject(); // clips in Bass and Melody
    // Melody is locked, yet the import below still replaces its clip, so the layer locks do not
    // shield a layer from an import.
    before.settings.layerLocks[kMelody] = true;
    before.settings.swing = 58.0;
    before.clips[kChords] = test::clipOf({note(0.0, 4.0, 60), note(0.0, 4.0, 64)}, 8.0);

    // Confidence 0.15 is under the threshold, so key and scale stay; Chords has a track but no
    // notes, so its old clip must survive.
    MidiImportResult r = withKey(resultFor({kMelody, kArp}, 3, {kChords}), 0.15);
    r.numerator = 3;
    r.denominator = 4;
    // The file's tempo is not taken: the expected settings below keep the project's own tempo.
    r.tempoBpm = 140.0;

    const Project after = applyMidiImport(before, r);
    // sharesDataWith checks that the imported clip is taken over without copying its notes.
    EXPECT_TRUE(after.clips[kMelody]->sharesDataWith(r.clips.clips[kMelody]));
    ASSERT_TRUE(after.clips[kArp]); // was empty
    EXPECT_TRUE(after.clips[kArp]->sharesDataWith(r.clips.clips[kArp]));
    EXPECT_TRUE(after.clips[kChords]->sharesDataWith(*before.clips[kChords])); // its track left no notes
    EXPECT_TRUE(after.clips[kBass]->sharesDataWith(*before.clips[kBass]));

    // Starting from the old settings makes any field the import touches unexpectedly show up as a
    // mismatch.
    SongSettings expected = before.settings;
    expected.loopBars = 2; // 3 snaps to the smaller of 2 and 4
    expected.numerator = 3;
    expected.denominator = 4;
    EXPECT_EQ(after.settings, expected); // key, scale, tempo, swing, locks, progression stay
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(test::layerParamsText(after.layerParams), test::layerParamsText(before.layerParams));

    // Confident enough: key and scale come from the file.
    const Project keyed = applyMidiImport(before, withKey(resultFor({kMelody}, 16), 0.2, 2));
    EXPECT_EQ(keyed.settings.key, 2);
    EXPECT_EQ(keyed.settings.scale, theory::kScaleAeolian);
    EXPECT_EQ(keyed.settings.loopBars, 16);
    EXPECT_EQ(keyed.settings.numerator, 4);
    EXPECT_EQ(keyed.settings.tempo, before.settings.tempo);
}

TEST(MidiImportApply, ProjectMovesWithoutCopying)
{
    // Moving a Project must not throw; the checks below show that it also leaves every heap buffer
    // where it was.
    static_assert(std::is_nothrow_move_constructible_v<Project>);
    Project source = test::sampleProject();
    source.name.assign(64, 'n'); // past any small-string buffer
    // Buffer addresses taken before the move; afterwards the moved project must point at the same
    // memory.
    const char* name = source.name.data();
    const ProgressionChord* progression = source.settings.progression.data();
    const gen::ChordHit* hits = source.layerParams.chords.custom.data();
    // Copying a Clip shares its data, so this copy marks the bass buffer to compare against after
    // the move.
    const Clip bass = *source.clips[kBass];

    const Project moved(std::move(source));
    EXPECT_EQ(moved.name.data(), name);
    EXPECT_EQ(moved.settings.progression.data(), progression);
    EXPECT_EQ(moved.layerParams.chords.custom.data(), hits);
    EXPECT_TRUE(moved.clips[kBass]->sharesDataWith(bass));
    // A layer that was empty stays empty through the move.
    EXPECT_FALSE(moved.clips[kChords].has_value());
}

TEST(MidiImportClipLimit, LayerPastTheLimitKeepsItsEarliestNotesAndSaysSo)
{
    // A lead track of 200,500 notes in 20 bars: 200,000 on the sixteenths of
    // beats 0 to 15, then 500 at beat 15 and one in bar 20. The clip keeps the
    // first 200,000 and the summary names the loss, before the bar window's
    // warning; the project then saves and reads back whole.
    constexpr int kEarly = static_cast<int>(kMaxClipEvents);
    constexpr int kLate = 500;
    MidiTrack lead;
    lead.name = "Lead";
    constexpr int kMajorScale[] = {60, 62, 64, 65, 67, 69, 71};
    // Starts cycle through 0 to 14.75 in quarter-beat steps, 60 slots, so each of the first
    // 200,000 notes begins before beat 15.
    for (int i = 0; i < kEarly; ++i)
        lead.notes.push_back(note((i % 60) * 0.25, 0.25, kMajorScale[i % 7]));
    // These 500 come after every early note, so they are the ones dropped once the clip limit is
    // reached.
    for (int i = 0; i < kLate; ++i)
        lead.notes.push_back(note(15.0, 0.25, 72));
    // Beat 76 opens bar 20 in 4/4, making the file 20 bars long; this note lies outside the
    // sixteen imported bars and is not counted in the 200500 of the warning.
    lead.notes.push_back(note(76.0, 1.0, 72));
    sortClipNotes(lead.notes);
    MidiFileData file;
    file.ticksPerQuarter = 960;
    file.tracks.push_back(std::move(lead));

    MidiImportOptions options;
    // Default options; the single lead track lands in Melody.
    const MidiImportResult result = analyseMidiFile(file, options);
    ASSERT_TRUE(result.ok);
    const auto& notes = result.clips.clips[kMelody]->notes;
    ASSERT_EQ(notes.size(), kMaxClipEvents);
    // The earliest notes are kept: none of the 500 at beat 15 made it into the clip.
    EXPECT_LT(notes.back().start, 15.0);
    const std::string cut = "Melody: only the first 200000 of 200500 notes were imported";
    // The clip limit's warning comes before the bar window's.
    ASSERT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(result.warnings[0], cut);
    EXPECT_EQ(result.warnings[1], "The file is 20 bars long: bars 1 to 16 were imported");
    const std::string summary = midiImportSummaryText(result, kStartingPoint);
    // The summary appends only the first warning, so the limit message ends it after ". ".
    EXPECT_EQ(summary.substr(summary.size() - cut.size() - 2), ". " + cut);

    const Project imported = applyMidiImport(Project{}, result);
    Project back;
    // A clip holding exactly kMaxClipEvents notes must survive saving to JSON and reading back.
    ASSERT_TRUE(projectFromJson(projectToJson(imported), back));
    test::expectSameProject(back, imported);
}

TEST(MidiImportLoad, BytesThatAreNoMidiFile)
{
    const std::string text = "C4 E4 G4 - a tune\n";
    const std::vector<uint8_t> textBytes(text.begin(), text.end());
    // Plain text and an empty buffer must both be refused.
    for (const std::vector<uint8_t>& bytes : {textBytes, std::vector<uint8_t>{}}) {
        MidiImportResult result;
        // A marker value: a failed load must leave the result as it was.
        result.loopBars = 99;
        std::string message;
        EXPECT_FALSE(loadMidiImportBytes(bytes, "tune.mid", kStartingPoint, result, message));
        // The message names the file as it was passed in.
        EXPECT_EQ(message, "tune.mid is not a valid MIDI file");
        EXPECT_EQ(result.loopBars, 99); // not replaced
    }
}

class MidiImportFiles : public test::MidoFilesTest {
protected:
    // The import command of mido_tool.py writes this fixture's .mid files into the scratch folder
    // before each test.
    MidiImportFiles() : MidoFilesTest("import", "import") {}

    bool load(const std::string& file, int32_t mode)
    {
        // Preset so that a test can see whether the loader wrote a message at all; a successful
        // load leaves it as it is.
        message = "untouched";
        return loadMidiImportBytes(test::readBytes(dir.path / file), file, mode, result, message);
    }

    MidiImportResult result;
    std::string message;
};

TEST_F(MidiImportFiles, MelodyAsStartingPoint)
{
    ASSERT_TRUE(load("lead.mid", kStartingPoint));
    EXPECT_EQ(message, "untouched");
    // Only Melody took a track, the file's track 1; -1 marks a layer that no track went to.
    EXPECT_EQ(result.sourceTrack, (std::array<int32_t, 4>{-1, -1, -1, 1}));
    const auto& notes = result.clips.clips[kMelody]->notes;
    ASSERT_EQ(notes.size(), 16u);
    // As a starting point the notes count as edited but not locked; the locked mode sets both, as
    // the next test checks.
    EXPECT_TRUE(notes[0].edited);
    EXPECT_FALSE(notes[0].locked);
    EXPECT_EQ(notes[0].channel, 1);
    EXPECT_EQ(result.key, 0);
    EXPECT_EQ(result.scale, theory::kScaleIonian);
    EXPECT_GE(result.confidence, kImportKeyConfidence);
    EXPECT_EQ(midiImportSummaryText(result, kStartingPoint),
              "Imported Melody (4 bars, hand notes), key set from the file" + kPress);

    Project project;
    project.settings.key = 5;
    // The project's key 5 is replaced by the file's confident key, while its tempo stays.
    const Project after = applyMidiImport(std::move(project), result);
    EXPECT_EQ((*after.clips[kMelody])->notes, notes);
    EXPECT_EQ(after.settings.key, 0);
    EXPECT_EQ(after.settings.loopBars, 4);
    EXPECT_EQ(after.settings.tempo, 120.0); // the file's 100 BPM is not taken
    EXPECT_FALSE(after.clips[kBass].has_value());
}

TEST_F(MidiImportFiles, ChordsAndBassLocked)
{
    ASSERT_TRUE(load("band.mid", kLocked));
    EXPECT_EQ(result.sourceTrack, (std::array<int32_t, 4>{2, 1, -1, -1}));
    for (size_t layer : {kBass, kChords})
        for (const NoteEvent& n : result.clips.clips[layer]->notes)
            EXPECT_TRUE(n.edited && n.locked);
    // rfind at position 0 tests for a prefix, so the text after the bracket goes unchecked.
    EXPECT_EQ(midiImportSummaryText(result, kLocked).rfind("Imported Bass, Chords (4 bars, locked)", 0), 0u);
}

TEST_F(MidiImportFiles, OneBarOfThreeFour)
{
    ASSERT_TRUE(load("waltz.mid", kStartingPoint));
    EXPECT_EQ(midiImportSummaryText(result, kStartingPoint).rfind("Imported Melody (1 bar, hand notes)", 0), 0u);
    const Project after = applyMidiImport(Project{}, result);
    // One bar stays one bar; unlike the 3 bars in the apply test, it needs no snapping.
    EXPECT_EQ(after.settings.loopBars, 1);
    EXPECT_EQ(after.settings.numerator, 3);
    EXPECT_EQ(after.settings.denominator, 4);
}

TEST_F(MidiImportFiles, FailuresSayWhy)
{
    EXPECT_FALSE(load("drums.mid", kStartingPoint));
    // A failed load explains itself in the message, naming the drums-only track.
    EXPECT_EQ(message, "Track 1 is drums only: ignored");
    // Notes only past the sixteen imported bars: nothing would land in a layer.
    EXPECT_FALSE(load("late.mid", kStartingPoint));
    EXPECT_EQ(message, "Nothing to import");
}

} // namespace
} // namespace qv::io
