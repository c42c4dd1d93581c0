#include "persistence/midi/MidiImportAnalysis.h"

#include "persistence/midi/MidiFileReader.h"
#include "persistence/midi/MidiFileWriter.h"
#include "plugin/Rng.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::io {
namespace {

using test::note;

MidiTrack midiTrack(std::string name, std::vector<NoteEvent> notes)
{
    MidiTrack t;
    t.name = std::move(name);
    t.notes = std::move(notes);
    return t;
}

MidiFileData fileOf(std::vector<MidiTrack> tracks, int32_t numerator = 4, int32_t denominator = 4)
{
    MidiFileData f;
    f.format = 1;
    f.ticksPerQuarter = 960;
    f.tracks = std::move(tracks);
    f.tempoBpm = 97.5;
    f.numerator = numerator;
    f.denominator = denominator;
    return f;
}

// n notes of one pitch, one every `step` beats from `from`, each `length` long.
std::vector<NoteEvent> line(int n, double step, double length, int pitch, double from = 0.0)
{
    std::vector<NoteEvent> out;
    for (int i = 0; i < n; ++i)
        out.push_back(note(from + i * step, length, pitch));
    return out;
}

// Held triads, one a bar.
std::vector<NoteEvent> triads(int bars, int root = 60)
{
    std::vector<NoteEvent> out;
    for (int b = 0; b < bars; ++b)
        for (int i : {0, 4, 7})
            out.push_back(note(b * 4.0, 4.0, root + i));
    return out;
}

// The b-th note of the C major scale upwards from C2: every bar's note differs.
int cMajorStep(int b)
{
    static constexpr int kSteps[] = {0, 2, 4, 5, 7, 9, 11};
    return 36 + 12 * (b / 7) + kSteps[b % 7];
}

std::vector<double> startsOf(const Clip& c)
{
    std::vector<double> out;
    for (const NoteEvent& n : c->notes)
        out.push_back(n.start);
    return out;
}

TEST(MidiImportAnalysis, LayerFromTrackName)
{
    const struct {
        const char* name;
        int32_t layer;
    } cases[] = {
        {"Sub Bass Synth", 0}, {"Synth Pad", 1}, {"Bassoon", 0},   {"Lead Vox", 3}, {"Drums", -1},
        {"PIANO", 1},          {"Pluck Bass", 0}, {"Keys Lead", 1}, {"ARP 1", 2},   {"Topline", 3},
        {"", -1},              {"\xC3\x84rp", -1}, // only ASCII letters are folded
    };
    for (const auto& c : cases)
        EXPECT_EQ(layerForTrackName(midiTrack(c.name, {})), c.layer) << c.name;
}

TEST(MidiImportAnalysis, DrumOnlyAndEmptyFilesImportNothing)
{
    std::vector<NoteEvent> drums = line(8, 0.5, 0.25, 36);
    for (NoteEvent& n : drums)
        n.channel = 10;
    // Odd time signature too: a failed import still reports its cause first.
    MidiImportResult r = analyseMidiFile(fileOf({midiTrack("Drums", drums), midiTrack("Empty", {})}, 5, 3), {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.warnings,
              (std::vector<std::string>{"Track 1 is drums only: ignored", "The file has no melodic notes"}));
    EXPECT_EQ(r.tempoBpm, 97.5);
    EXPECT_EQ(r.sourceTrack, (std::array<int32_t, 4>{-1, -1, -1, -1}));
    for (const Clip& c : r.clips.clips)
        EXPECT_EQ(c.data(), makeEmptyClip().data());

    r = analyseMidiFile(MidiFileData{}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"The file has no melodic notes"});

    // Drum notes inside a melodic track are left out; the rest imports.
    std::vector<NoteEvent> mixed = drums;
    mixed.push_back(note(0.0, 1.0, 72, 3));
    r = analyseMidiFile(fileOf({midiTrack("", mixed)}), {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sourceTrack[kMelody], 0);
    ASSERT_EQ(r.clips.clips[kMelody].noteCount(), 1u);
    EXPECT_EQ(r.clips.clips[kMelody]->notes[0].pitch, 72);
}

TEST(MidiImportAnalysis, TracksChooseLayersByShapeAndNoteCount)
{
    // No names: chords (most notes at three-note onsets), a low line, a fast
    // line and a slow line. File order differs from note-count order.
    const MidiTrack slow = midiTrack("", line(6, 2.0, 1.5, 72));                         // 6 notes
    const MidiTrack low = midiTrack("", line(8, 2.0, 1.0, 40));                          // 8 notes
    const MidiTrack chords = midiTrack("", triads(4));                                   // 12 notes
    const MidiTrack fast = midiTrack("", line(64, 0.25, 0.25, 67));                      // 64 notes
    const MidiImportResult r = analyseMidiFile(fileOf({slow, low, chords, fast}), {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.sourceTrack, (std::array<int32_t, 4>{1, 2, 3, 0}));
    EXPECT_EQ(r.clips.clips[kArp].noteCount(), 64u);

    // A name wins over the shape; the other tracks take what is left in their order.
    const MidiImportResult named = analyseMidiFile(fileOf({midiTrack("Lead", triads(4)), low}), {});
    EXPECT_EQ(named.sourceTrack, (std::array<int32_t, 4>{1, -1, -1, 0}));
    // A hinted layer already taken: the shape's order follows, unchanged.
    const MidiImportResult taken =
        analyseMidiFile(fileOf({midiTrack("Lead", line(20, 0.5, 0.5, 72)), midiTrack("Lead 2", triads(4))}), {});
    EXPECT_EQ(taken.sourceTrack, (std::array<int32_t, 4>{-1, 1, -1, 0}));

    // Equal note counts: the earlier track chooses first and gets its layer.
    const MidiImportResult equal = analyseMidiFile(fileOf({slow, midiTrack("", line(6, 2.0, 1.5, 74))}), {});
    EXPECT_EQ(equal.sourceTrack, (std::array<int32_t, 4>{-1, -1, 1, 0}));
}

TEST(MidiImportAnalysis, FifthTrackHasNoFreeLayer)
{
    // Note counts 9, 5, 8, 7, 6 in file order: track 2 is ordered last.
    std::vector<MidiTrack> tracks;
    for (int count : {9, 5, 8, 7, 6})
        tracks.push_back(midiTrack("", line(count, 1.0, 0.5, 60)));
    const MidiImportResult r = analyseMidiFile(fileOf(tracks), {});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], "Track 2 has no free layer: ignored");
    for (int32_t t : r.sourceTrack)
        EXPECT_NE(t, 1);
}

TEST(MidiImportAnalysis, BarsWindowAndRepetition)
{
    const struct {
        const char* what;
        double lastEnd;   // end of the file's last note, beats
        int32_t loopBars; // option
        int32_t startBar; // option
        int32_t bars;     // chosen loop
        size_t copies;    // of the first note, at bar 0 of the window
        std::string warning;
    } cases[] = {
        {"20 bars", 80.0, 0, 0, 16, 1, "The file is 20 bars long: bars 1 to 16 were imported"},
        {"3 bars", 12.0, 0, 0, 4, 1, ""},
        {"ends on bar 4", 16.0, 0, 0, 4, 1, ""},
        {"a hair past bar 4", 16.001, 0, 0, 8, 1, ""},
        {"2 bars into 8", 8.0, 8, 0, 8, 4, ""},
        {"3 bars into 8", 12.0, 8, 0, 8, 1, ""},
        {"20 bars from bar 3", 80.0, 0, 2, 16, 1, "The file is 18 bars long: bars 3 to 18 were imported"},
        {"1 bar into 16 at most", 4.0, 1000, 0, 16, 16, ""},
    };
    for (const auto& c : cases) {
        // A note at the start of every bar, the last one ending at lastEnd.
        std::vector<NoteEvent> notes;
        const int bars = int(std::ceil(c.lastEnd / 4.0));
        for (int b = 0; b < bars; ++b)
            notes.push_back(note(b * 4.0, b + 1 == bars ? c.lastEnd - b * 4.0 : 1.0, cMajorStep(b)));
        MidiImportOptions options;
        options.loopBars = c.loopBars;
        options.startBar = c.startBar;
        const MidiImportResult r = analyseMidiFile(fileOf({midiTrack("Lead", notes)}), options);
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(r.loopBars, c.bars) << c.what;
        const Clip& clip = r.clips.clips[kMelody];
        EXPECT_EQ(clip->length, c.bars * 4.0) << c.what;
        const int firstPitch = cMajorStep(c.startBar);
        const auto copies = std::count_if(clip->notes.begin(), clip->notes.end(),
                                          [&](const NoteEvent& n) { return n.pitch == firstPitch; });
        EXPECT_EQ(size_t(copies), c.copies) << c.what;
        EXPECT_EQ(clip->notes.front().start, 0.0) << c.what;
        const std::vector<std::string> warnings =
            c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
        EXPECT_EQ(r.warnings, warnings) << c.what;
    }

    // Repeats land a whole span apart; material past the window is left out.
    MidiImportOptions eight;
    eight.loopBars = 8;
    const MidiImportResult r = analyseMidiFile(
        fileOf({midiTrack("Lead", {note(0.5, 1.0, 60), note(5.0, 1.0, 62)})}), eight);
    EXPECT_EQ(startsOf(r.clips.clips[kMelody]), (std::vector<double>{0.5, 5.0, 8.5, 13.0, 16.5, 21.0, 24.5, 29.0}));

    // 3 bars in a loop of 4: the fourth bar stays empty.
    const MidiImportResult three = analyseMidiFile(fileOf({midiTrack("Lead", line(3, 4.0, 4.0, 60))}), {});
    EXPECT_EQ(startsOf(three.clips.clips[kMelody]), (std::vector<double>{0.0, 4.0, 8.0}));
    EXPECT_EQ(three.clips.clips[kMelody]->length, 16.0);

    // A negative first bar moves the window before the file's start.
    MidiImportOptions early;
    early.startBar = -1;
    early.loopBars = 4;
    const MidiImportResult moved = analyseMidiFile(fileOf({midiTrack("Lead", line(3, 4.0, 4.0, 60))}), early);
    EXPECT_EQ(startsOf(moved.clips.clips[kMelody]), (std::vector<double>{4.0, 8.0, 12.0}));
}

TEST(MidiImportAnalysis, NotesSnapToTheGridAndBecomeHandNotes)
{
    std::vector<NoteEvent> notes = {
        note(0.97, 0.97, 60, 3, 100), note(4.35, 0.01, 62, 5, 90), note(8.40, 0.40, 64, 3, 80),
        note(12.0, 0.30, 65, 3, 0),   note(13.0, 1.0, 67, 3, 200),
    };
    for (const bool locked : {false, true}) {
        MidiImportOptions options;
        options.locked = locked;
        const MidiImportResult r = analyseMidiFile(fileOf({midiTrack("Lead", notes)}), options);
        ASSERT_TRUE(r.ok);
        const Clip& clip = r.clips.clips[kMelody];
        EXPECT_FALSE(clip->locked);
        EXPECT_TRUE(clip->bends.empty());
        ASSERT_EQ(clip.noteCount(), 5u);
        const struct {
            double start, length;
            int velocity;
        } want[] = {{1.0, 1.0, 100}, {4.0 + 1.0 / 3.0, 0.0625, 90}, {8.40, 0.40, 80}, {12.0, 0.25, 1}, {13.0, 1.0, 127}};
        for (size_t i = 0; i < 5; ++i) {
            const NoteEvent& n = clip->notes[i];
            EXPECT_DOUBLE_EQ(n.start, want[i].start) << i;
            EXPECT_DOUBLE_EQ(n.length, want[i].length) << i;
            EXPECT_EQ(n.velocity, want[i].velocity) << i;
            EXPECT_EQ(n.channel, 1) << i;
            EXPECT_TRUE(n.edited);
            EXPECT_EQ(n.locked, locked);
            EXPECT_FALSE(n.ghost || n.generated || n.muted);
        }
    }

    // Cut at the loop end; a note the snap moves onto the loop end is dropped.
    MidiImportOptions four;
    four.loopBars = 4;
    const MidiImportResult r = analyseMidiFile(
        fileOf({midiTrack("Lead", {note(0.0, 1.0, 60), note(15.5, 2.0, 62), note(15.97, 0.5, 64), note(17.0, 1.0, 65)})}),
        four);
    const Clip& clip = r.clips.clips[kMelody];
    ASSERT_EQ(clip.noteCount(), 2u);
    EXPECT_EQ(clip->notes[1].start, 15.5);
    EXPECT_EQ(clip->notes[1].length, 0.5);
}

TEST(MidiImportAnalysis, TimeSignatureSetsTheBarOrFallsBackToFourFour)
{
    // 7/8: bars of 3.5 beats, 7 beats of material make 2 bars.
    MidiImportResult r = analyseMidiFile(fileOf({midiTrack("Lead", line(2, 3.5, 3.5, 60))}, 7, 8), {});
    EXPECT_EQ(r.numerator, 7);
    EXPECT_EQ(r.denominator, 8);
    EXPECT_EQ(r.loopBars, 2);
    EXPECT_EQ(r.clips.clips[kMelody]->length, 7.0);
    EXPECT_TRUE(r.warnings.empty());

    // A signature the song cannot hold: 4/4 and a warning before the others.
    for (const auto& [num, den] : {std::pair{5, 3}, std::pair{33, 4}, std::pair{3, 64}}) {
        r = analyseMidiFile(fileOf({midiTrack("Lead", line(2, 4.0, 4.0, 60))}, num, den), {});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.numerator, 4);
        EXPECT_EQ(r.denominator, 4);
        EXPECT_EQ(r.loopBars, 2);
        EXPECT_EQ(r.warnings, std::vector<std::string>{"The file's time signature " + std::to_string(num) + "/"
                                                       + std::to_string(den) + " is not supported: 4/4 was used"});
    }

    // No signature: 4/4 without a word. A bar length option overrides the signature.
    r = analyseMidiFile(fileOf({midiTrack("Lead", line(2, 3.0, 3.0, 60))}, 0, 0), {});
    EXPECT_EQ(r.numerator, 4);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.loopBars, 2);
    MidiImportOptions three;
    three.beatsPerBar = 3.0;
    r = analyseMidiFile(fileOf({midiTrack("Lead", line(2, 3.0, 3.0, 60))}, 0, 0), three);
    EXPECT_EQ(r.loopBars, 2);
    EXPECT_EQ(r.clips.clips[kMelody]->length, 6.0);
}

TEST(MidiImportAnalysis, KeyRanking)
{
    // The profile tables as transcribed: plain and position-weighted sums.
    double major = 0.0, minor = 0.0, majorMoment = 0.0, minorMoment = 0.0;
    for (size_t i = 0; i < 12; ++i) {
        major += kMajorKeyProfile[i];
        minor += kMinorKeyProfile[i];
        majorMoment += double(i) * kMajorKeyProfile[i];
        minorMoment += double(i) * kMinorKeyProfile[i];
    }
    EXPECT_NEAR(major, 41.79, 1e-9);
    EXPECT_NEAR(minor, 44.51, 1e-9);
    EXPECT_NEAR(majorMoment, 212.24, 1e-9);
    EXPECT_NEAR(minorMoment, 226.72, 1e-9);

    std::array<double, 12> cMajor{};
    for (int pc : {0, 2, 4, 5, 7, 9, 11})
        cMajor[size_t(pc)] = 1.0;
    const std::vector<KeyCandidate> ranked = rankKeys(cMajor);
    ASSERT_EQ(ranked.size(), 24u);
    EXPECT_EQ(ranked[0].tonic, 0);
    EXPECT_FALSE(ranked[0].minor);
    for (size_t i = 1; i < ranked.size(); ++i)
        EXPECT_GE(ranked[i - 1].correlation, ranked[i].correlation);

    // The profile itself, rotated to a tonic, correlates perfectly.
    std::array<double, 12> aMinor{};
    for (int pc = 0; pc < 12; ++pc)
        aMinor[size_t((pc + 9) % 12)] = kMinorKeyProfile[size_t(pc)];
    EXPECT_EQ(rankKeys(aMinor)[0].tonic, 9);
    EXPECT_TRUE(rankKeys(aMinor)[0].minor);
    EXPECT_NEAR(rankKeys(aMinor)[0].correlation, 1.0, 1e-12);

    std::array<double, 12> flat{};
    flat.fill(2.0);
    EXPECT_TRUE(rankKeys(flat).empty());
    EXPECT_TRUE(rankKeys({}).empty());
    std::array<double, 12> infinite = cMajor;
    infinite[0] = INFINITY;
    EXPECT_TRUE(rankKeys(infinite).empty());
    EXPECT_EQ(pearsonCorrelation(flat, cMajor), 0.0);
    EXPECT_NEAR(pearsonCorrelation(cMajor, cMajor), 1.0, 1e-12);

    // detectKey: pitch classes of any octave, weights at or below 0 left out.
    std::vector<WeightedPitch> pitches;
    for (int p : {48, 62, 76, 77, 55, 69, 83})
        pitches.push_back({p, 1.0});
    pitches.push_back({61, 0.0});
    pitches.push_back({66, -5.0});
    const KeyEstimate key = detectKey(pitches);
    ASSERT_TRUE(key.found);
    EXPECT_EQ(key.best.tonic, 0);
    EXPECT_FALSE(key.best.minor);
    const double want = std::clamp(key.best.correlation, 0.0, 1.0)
                        * std::clamp((key.best.correlation - key.second.correlation) / 0.2, 0.0, 1.0);
    EXPECT_EQ(key.confidence, want);
    EXPECT_EQ(key.second.correlation, ranked[1].correlation);
    EXPECT_FALSE(detectKey({}).found);
    EXPECT_TRUE(detectKey({{60, 1.0}, {72, 2.0}}).found); // one pitch class is not flat
}

TEST(MidiImportAnalysis, KeyAndFitOfTheImportedLayers)
{
    // Chords in C major hold most of the weight; the melody has one note of four outside.
    const MidiTrack chords = midiTrack("Pad", [] {
        std::vector<NoteEvent> n;
        for (int b = 0; b < 4; ++b)
            for (int p : b % 2 == 0 ? std::vector<int>{60, 64, 67} : std::vector<int>{65, 69, 72})
                n.push_back(note(b * 4.0, 4.0, p));
        return n;
    }());
    const MidiTrack lead = midiTrack("Lead", {note(0.0, 1.0, 72), note(1.0, 1.0, 74), note(2.0, 1.0, 78), note(3.0, 1.0, 76)});
    const MidiImportResult r = analyseMidiFile(fileOf({chords, lead}), {});
    ASSERT_TRUE(r.ok);
    ASSERT_TRUE(r.keyFound);
    EXPECT_EQ(r.key, 0);
    EXPECT_EQ(r.scale, 0);
    EXPECT_GT(r.confidence, 0.0);
    EXPECT_LE(r.confidence, 1.0);
    EXPECT_EQ(r.fit, (std::array<double, 4>{1.0, 1.0, 1.0, 0.75}));
    EXPECT_EQ(r.warnings,
              std::vector<std::string>{"Poor fit: only 75 % of the layer 3 notes are in the detected key"});

    // 4 of 5 notes in the key is a fit of 0.8: no warning.
    const MidiImportResult good = analyseMidiFile(
        fileOf({chords, midiTrack("Lead", {note(0.0, 1.0, 72), note(1.0, 1.0, 74), note(2.0, 1.0, 78),
                                       note(3.0, 1.0, 76), note(4.0, 1.0, 77)})}),
        {});
    EXPECT_EQ(good.fit[kMelody], 0.8);
    EXPECT_TRUE(good.warnings.empty());

    // Only bass notes: their lengths alone weigh (velocity is left out).
    std::vector<NoteEvent> bass = {note(0.0, 3.0, 33, 1, 10), note(3.0, 0.5, 40, 1, 127),
                                   note(4.0, 2.0, 36, 1, 20), note(6.0, 0.5, 38, 1, 127)};
    const MidiImportResult b = analyseMidiFile(fileOf({midiTrack("Bass", bass)}), {});
    std::vector<WeightedPitch> byLength;
    for (const NoteEvent& n : b.clips.clips[kBass]->notes)
        byLength.push_back({n.pitch, n.length});
    const KeyEstimate want = detectKey(byLength);
    ASSERT_TRUE(b.keyFound);
    EXPECT_EQ(b.key, want.best.tonic);
    EXPECT_EQ(b.scale, want.best.minor ? 5 : 0);
    EXPECT_EQ(b.confidence, want.confidence);
    EXPECT_EQ(b.key, 9); // A, the longest notes
    EXPECT_TRUE(want.best.minor);
}

TEST(MidiImportAnalysis, ExportedLoopImportsIntoItsLayers)
{
    // Our own export, read back: the conductor track has no notes and is
    // passed over; the drum track is left out; every layer finds its track by name.
    const std::array<std::vector<NoteEvent>, 4> layers = {{
        {note(0.0, 0.75, 36, 3, 110), note(1.0, 0.5, 36, 3, 90), note(4.0, 1.0, 41, 3, 100), note(6.0, 2.0, 43, 3, 100)},
        {note(0.0, 4.0, 60, 1, 80), note(0.0, 4.0, 64, 1, 80), note(0.0, 4.0, 67, 1, 80), note(4.0, 4.0, 65, 1, 70),
         note(4.0, 4.0, 69, 1, 70), note(4.0, 4.0, 72, 1, 70)},
        {note(0.0, 0.25, 72, 2, 90), note(0.5, 0.25, 76, 2, 60), note(1.0, 0.25, 79, 2, 90), note(2.0 / 3.0, 1.0 / 3.0, 84, 2, 75)},
        {note(0.0, 1.5, 76, 4, 100), note(2.0, 0.5, 74, 4, 96), note(3.0, 1.0, 72, 4, 96), note(5.0, 2.0, 77, 4, 90)},
    }};
    std::vector<ExportTrack> tracks;
    const char* names[] = {"Bass", "Chords", "Arp", "Melody"};
    for (size_t l = 0; l < 4; ++l)
        tracks.push_back({names[l], test::clipOf(layers[l], 8.0)});
    tracks.push_back({"Drums", test::clipOf({note(0.0, 0.25, 36, 10), note(1.0, 0.25, 38, 10)}, 8.0)});
    ExportSpec spec;
    spec.bpm = 128.0;
    const std::optional<MidiFileData> file = readMidiFile(writeMidiFile(tracks, spec));
    ASSERT_TRUE(file.has_value());

    for (const bool locked : {false, true}) {
        MidiImportOptions options;
        options.locked = locked;
        const MidiImportResult r = analyseMidiFile(*file, options);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.tempoBpm, 128.0);
        EXPECT_EQ(r.loopBars, 2);
        EXPECT_EQ(r.sourceTrack, (std::array<int32_t, 4>{1, 2, 3, 4}));
        EXPECT_EQ(r.warnings, std::vector<std::string>{"Track 6 is drums only: ignored"});
        for (size_t l = 0; l < 4; ++l) {
            std::vector<NoteEvent> want = layers[l];
            for (NoteEvent& n : want) {
                n.channel = 1;
                n.edited = true;
                n.locked = locked;
            }
            const Clip& got = r.clips.clips[l];
            EXPECT_EQ(got->length, 8.0);
            ASSERT_EQ(got.noteCount(), want.size()) << l;
            sortClipNotes(want);
            for (size_t i = 0; i < want.size(); ++i) {
                // Ticks at 960 a quarter make the thirds inexact; the snap restores them.
                EXPECT_EQ(got->notes[i].start, want[i].start) << l << " " << i;
                EXPECT_EQ(got->notes[i].length, want[i].length) << l << " " << i;
                EXPECT_EQ(got->notes[i], want[i]) << l << " " << i;
            }
        }
        EXPECT_TRUE(r.keyFound);
        EXPECT_EQ(r.key, 0);
        EXPECT_EQ(r.scale, 0);
    }
}

// The sounding count compared pair by pair, as the definition reads.
double chordShareByPairs(const std::vector<NoteEvent>& notes)
{
    size_t hits = 0;
    for (const NoteEvent& a : notes) {
        const double t = a.start + 1e-6;
        size_t sounding = 0;
        for (const NoteEvent& b : notes)
            if (b.start <= t && t < b.start + b.length)
                ++sounding;
        if (sounding >= 3)
            ++hits;
    }
    return double(hits) / double(notes.size());
}

TEST(MidiImportAnalysis, TrackProfile)
{
    const TrackStats none = trackProfile({}, 4.0);
    EXPECT_EQ(none.medianPitch, 60.0);
    EXPECT_EQ(none.chordShare, 0.0);
    EXPECT_EQ(none.noteCount, 0);

    // Median: the upper middle value; three notes together make a chord, an
    // ending note no longer sounds, a note a hair later still counts.
    const std::vector<NoteEvent> notes = {note(0.0, 1.0, 50), note(0.0, 1.0, 70), note(0.0000005, 1.0, 40),
                                          note(1.0, 1.0, 60), note(1.0, 1.0, 64), note(2.0, 0.0, 67)};
    const TrackStats s = trackProfile(notes, 3.0);
    EXPECT_EQ(s.medianPitch, 64.0);
    EXPECT_DOUBLE_EQ(s.chordShare, 3.0 / 6.0);
    EXPECT_DOUBLE_EQ(s.notesPerBeat, 2.0);
    EXPECT_EQ(s.noteCount, 6);
    EXPECT_EQ(trackProfile(notes, 0.0).notesPerBeat, 0.0);

    // Sort and sweep agree with the pairwise count on ties, zero lengths,
    // negative lengths and ends exactly one slack after another onset.
    Rng rng(31);
    for (int round = 0; round < 200; ++round) {
        std::vector<NoteEvent> random;
        const uint32_t count = 1 + rng.below(40);
        for (uint32_t i = 0; i < count; ++i) {
            const double start = rng.below(16) * 0.25;
            double length = rng.below(9) * 0.125;
            if (rng.below(8) == 0)
                length = -length;
            if (rng.below(8) == 0)
                length = 1e-6;
            random.push_back(note(start, length, 40 + int(rng.below(40))));
        }
        EXPECT_EQ(trackProfile(random, 4.0).chordShare, chordShareByPairs(random)) << round;
    }
}

} // namespace
} // namespace qv::io
