// A composed loop from end to end: composeLoop with the embedded pool, the
// project file, the MIDI file and the state chunk, read back by the project's
// own readers and by independent ones (jq, python3-mido).

#include "tests/persistence/midi/MidiTestSupport.h"
#include "tests/support/JqRunner.h"
#include "tools/composecheck/ComposeCheck.h"

#include "generators/Critic.h"
#include "persistence/forms/ProjectJson.h"
#include "persistence/state/StateChunk.h"
#include "plugin/MusicalTime.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace qv;

// Every test composes through here, so all of them run on the same embedded pool and differ only
// in settings and seed.
tools::ComposeCheckOutput compose(const SongSettings& settings, uint32_t seed)
{
    tools::ComposeCheckInput input;
    input.settings = settings;
    input.seed = seed;
    input.pool = tools::embeddedPool();
    return tools::composeCheck(input);
}

// Key-scale lock is always on for these tests, so the melody checks below can rely on the key and
// scale.
SongSettings settingsOf(int key, uint8_t scale, int numerator, int denominator, int bars, double tempo)
{
    SongSettings s;
    s.key = key;
    s.scale = scale;
    s.numerator = numerator;
    s.denominator = denominator;
    s.loopBars = bars;
    s.tempo = tempo;
    s.keyScaleLock = true;
    return s;
}

TEST(ComposeCheck, PoolIsReady)
{
    // The later tests pass this pointer straight into composeCheck, so a missing pool shows up
    // here first.
    ASSERT_NE(tools::embeddedPool(), nullptr);
}

TEST(ComposeCheck, SameSettingsAndSeedGiveIdenticalFiles)
{
    // All five outputs must match byte for byte, so composing from settings and seed alone is
    // fully repeatable.
    const SongSettings settings = settingsOf(9, theory::kScaleDorian, 4, 4, 4, 96.0);
    const tools::ComposeCheckOutput a = compose(settings, 11);
    const tools::ComposeCheckOutput b = compose(settings, 11);
    EXPECT_EQ(a.projectText, b.projectText);
    EXPECT_EQ(a.midi, b.midi);
    EXPECT_EQ(a.midiName, b.midiName);
    EXPECT_EQ(a.stateChunk, b.stateChunk);
    EXPECT_EQ(a.report, b.report);
    // Another seed composes another loop.
    EXPECT_NE(compose(settings, 12).projectText, a.projectText);
}

// One row of the sanity table. The rows cover every scale, each time
// signature with each loop length, tempos over 60..180 and each layer that
// can be off in turn, without running the full product.
struct SanityRow {
    uint8_t scale;
    int numerator;
    int denominator;
    int bars;
    double tempo;
    int offLayer; // -1 none
};

// Builds 15 rows. For example, row 7 gets scale 7 mod kScaleCount, time 6/8 (7 mod 3 = 1), 4 bars
// (7 mod 5 = 2), tempo 60 + 120 * 7 / 14 = 120 and Melody off (7 mod 4 = 3). Tempo runs from 60 at
// row 0 to 180 at row 14.
std::vector<SanityRow> sanityRows()
{
    constexpr std::array<std::array<int, 2>, 3> kTimes{{{3, 4}, {6, 8}, {4, 4}}};
    constexpr std::array<int, 5> kBars{1, 2, 4, 8, 16};
    constexpr std::array<int, 4> kOff{-1, 0, 2, 3}; // none, Bass, Arp, Melody (Chords is never off)
    std::vector<SanityRow> rows;
    for (int i = 0; i < 15; ++i) {
        // i mod 3 and i mod 5 together meet every pair of time signature and
        // length once over 15 rows.
        rows.push_back({static_cast<uint8_t>(i % theory::kScaleCount), kTimes[static_cast<size_t>(i % 3)][0],
                        kTimes[static_cast<size_t>(i % 3)][1], kBars[static_cast<size_t>(i % 5)],
                        60.0 + 120.0 * i / 14.0, kOff[static_cast<size_t>(i % 4)]});
    }
    // Since 3 and 5 share no factor, 15 rows are just enough to reach all 15 pairs of time
    // signature and length.
    return rows;
}

TEST(ComposeCheck, MusicalSanityOverSettingsAndSeeds)
{
    for (const SanityRow& row : sanityRows()) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            // The key steps by 5 semitones per scale index, wrapping at 12. Scale 3 gets key 15
            // mod 12 = 3, so the tests try different keys without adding more rows.
            SongSettings settings = settingsOf(static_cast<int>(row.scale * 5 % 12), row.scale, row.numerator,
                                               row.denominator, row.bars, row.tempo);
            if (row.offLayer >= 0)
                settings.off[static_cast<size_t>(row.offLayer)] = true;
            // Names the row and seed in every failure message, since one test body runs 45
            // compositions.
            SCOPED_TRACE(::testing::Message() << "scale " << int(row.scale) << " " << row.numerator << "/"
                                              << row.denominator << " bars " << row.bars << " tempo " << row.tempo
                                              << " off " << row.offLayer << " seed " << seed);
            const tools::ComposeCheckOutput out = compose(settings, seed);
            const engine::ComposeResult& r = out.result;
            // The composer must keep the scale and loop length it was given.
            EXPECT_EQ(out.settings.scale, row.scale);
            EXPECT_EQ(out.settings.loopBars, row.bars);
            for (size_t layer = 0; layer < kNumLayers; ++layer) {
                const Clip& clip = r.layers.clips[layer];
                // An off layer must be silent, and its range checks are skipped.
                if (static_cast<int>(layer) == row.offLayer) {
                    EXPECT_EQ(clip.noteCount(), 0u) << "layer " << layer;
                    continue;
                }
                EXPECT_GT(clip.noteCount(), 0u) << "layer " << layer;
                for (const NoteEvent& n : clip->notes) {
                    // Inclusive pitch limits by layer index: 0 Bass 24..64, 1 Chords 36..96, 2 Arp
                    // 36..100, and 3 Melody the critic's default range.
                    const std::array<int, 2> range = layer == 0   ? std::array<int, 2>{24, 64}
                                                     : layer == 1 ? std::array<int, 2>{36, 96}
                                                     : layer == 2 ? std::array<int, 2>{36, 100}
                                                                  : std::array<int, 2>{engine::kCriticDefaultRangeLow,
                                                                                       engine::kCriticDefaultRangeHigh};
                    EXPECT_GE(n.pitch, range[0]) << "layer " << layer;
                    EXPECT_LE(n.pitch, range[1]) << "layer " << layer;
                    // Note starts may lie anywhere from 0 up to and including the clip length.
                    EXPECT_GE(n.start, 0.0);
                    EXPECT_LE(n.start, clip->length);
                }
            }
            // The melody stays in the key apart from the chromatic chord
            // tones its pitch pool takes in from the progression and chromatic
            // approach tones.
            if (row.offLayer != 3) {
                // Marks every pitch class sounded by any chord of the progression, with chord
                // roots taken relative to the key.
                std::array<bool, 12> chordClass{};
                for (const ProgressionChord& chord : out.settings.progression) {
                    for (int pitch : theory::chordNotes(out.settings.key + chord.root,
                                                        static_cast<theory::ChordType>(chord.type)))
                        chordClass[static_cast<size_t>(pitchClass(pitch))] = true;
                }
                const std::vector<NoteEvent>& melody = r.layers.clips[3]->notes;
                // A note passes if it is in the scale, a chord tone, a semitone from either
                // neighbour, or if the report's scale rule already failed.
                for (size_t i = 0; i < melody.size(); ++i) {
                    const int pitch = melody[i].pitch;
                    // A chromatic approach or passing tone: a semitone from its neighbour.
                    const bool approach = (i > 0 && std::abs(melody[i - 1].pitch - pitch) == 1) ||
                                          (i + 1 < melody.size() && std::abs(melody[i + 1].pitch - pitch) == 1);
                    // Any other tone must show in the chosen loop's own report.
                    EXPECT_TRUE(theory::isInScale(pitch, out.settings.key, out.settings.scale) ||
                                chordClass[static_cast<size_t>(pitchClass(pitch))] || approach ||
                                !r.report.checks[engine::kRuleScale].ok)
                        << "melody pitch " << pitch;
                }
                // Range and overlap rules must hold whenever the melody plays, while the scale
                // rule may fail.
                EXPECT_TRUE(r.report.checks[engine::kRuleRange].ok);
                EXPECT_TRUE(r.report.checks[engine::kRuleOverlaps].ok);
            }
            // What a search of 24 candidates reaches: at most two rules fail.
            EXPECT_LE(r.report.failed, 2);
            // Every composition searches exactly 24 candidates and must come out novel.
            EXPECT_EQ(r.candidateCount, 24);
            EXPECT_TRUE(r.novel);
        }
    }
}

TEST(ComposeCheck, FilesReadBackByTheProjectsReaders)
{
    const tools::ComposeCheckOutput out = compose(settingsOf(2, theory::kScaleMixolydian, 6, 8, 2, 140.0), 5);
    Project project;
    // The project file must read back to the same settings and the same notes on all four layers.
    ASSERT_EQ(io::projectFromFileText(out.projectText, project).status, io::ProjectOpenStatus::Opened);
    EXPECT_EQ(project.settings, out.settings);
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        ASSERT_TRUE(project.clips[layer].has_value());
        EXPECT_EQ(project.clips[layer]->data().notes, out.result.layers.clips[layer]->notes);
    }
    const std::optional<io::HostState> state = io::readStateChunk(out.stateChunk, true);
    ASSERT_TRUE(state.has_value());
    // The state chunk's project must write out the same text as the project file.
    EXPECT_EQ(io::projectFileText(state->project), out.projectText);
    EXPECT_EQ(out.midiName, "QV_Loop_DMixolydian_140bpm_2bars.mid");
}

TEST(ComposeCheck, JqReadsTheProject)
{
    const tools::ComposeCheckOutput out = compose(settingsOf(0, theory::kScaleIonian, 4, 4, 4, 120.0), 3);
    bool ok = false;
    // keys_unsorted keeps the clip keys in file order, so the expected array also checks that
    // Bass, Chords, Arp and Melody are written in that order.
    const std::string text = test::runJq(
        out.projectText, "[.format, .name, (.clips | keys_unsorted), (.clips.Melody.notes | length)]", "composecheck",
        ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text, "[\"Quorvandel\",\"Composecheck loop\",[\"Bass\",\"Chords\",\"Arp\",\"Melody\"]," +
                        std::to_string(out.result.layers.clips[3].noteCount()) + "]\n");
}

TEST(ComposeCheck, MidoReadsTheMidiFile)
{
    if (!test::haveDebianPython())
        GTEST_SKIP() << "no /usr/bin/python3";
    const tools::ComposeCheckOutput out = compose(settingsOf(7, theory::kScaleAeolian, 3, 4, 4, 90.0), 4);
    // The process id in the name keeps parallel test runs from sharing a file.
    const std::string path = ::testing::TempDir() + "qv_composecheck_" + std::to_string(getpid()) + ".mid";
    {
        // The inner scope closes the stream, so the file is complete before mido reads it.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(out.midi.data()), static_cast<std::streamsize>(out.midi.size()));
    }
    const test::ToolRun run = test::runMidoTool("dump '" + path + "'");
    // Removed before the assertion, so a failed run leaves no file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(run.ok) << run.output;
    EXPECT_NE(run.output.find("format 1 tpq 960 tracks 5"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("timesig 0 3/4"), std::string::npos);
    // 3/4 at 90 bpm gives 60,000,000 / 90 = 666,666.7 µs per quarter, written as 666667.
    EXPECT_NE(run.output.find("tempo 0 666667"), std::string::npos);
    // Every layer's notes on its default channel: Bass 3, Chords 1, Arp 2, Melody 4.
    const std::array<std::string, kNumLayers> names{"Bass", "Chords", "Arp", "Melody"};
    const std::array<std::string, kNumLayers> channels{"ch3", "ch1", "ch2", "ch4"};
    std::istringstream lines(run.output);
    std::string line;
    // Starts at -1 so that the first track line makes it 0. Track 0 is not checked, and tracks 1
    // to 4 are the layers in order.
    int track = -1;
    std::array<size_t, kNumLayers> counts{};
    while (std::getline(lines, line)) {
        // rfind with position 0 tests only whether the line starts with the prefix.
        if (line.rfind("track ", 0) == 0) {
            ++track;
            if (track >= 1)
                EXPECT_EQ(line, "track " + std::to_string(track) + " " + names[static_cast<size_t>(track - 1)]);
        } else if (line.rfind("note ", 0) == 0 && track >= 1) {
            EXPECT_NE(line.find(channels[static_cast<size_t>(track - 1)]), std::string::npos) << line;
            ++counts[static_cast<size_t>(track - 1)];
        }
    }
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        // The file's note count must equal the layer's unmuted notes, so muted notes are expected
        // to be missing from the file.
        size_t unmuted = 0;
        for (const NoteEvent& n : out.result.layers.clips[layer]->notes)
            unmuted += n.muted ? 0 : 1;
        EXPECT_EQ(counts[layer], unmuted) << names[layer];
    }
}

} // namespace
