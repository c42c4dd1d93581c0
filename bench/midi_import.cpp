// MIDI import analysis of a typical file (four tracks, 16 bars, about 700
// notes) and of a dropped file of a million notes: four tracks of 250,000
// notes each, one of them a stack of eight-note chords over a long span, so
// the onset counting of the track shapes sees many notes sounding at once.

#include "persistence/midi/MidiImportAnalysis.h"
#include "plugin/Rng.h"
#include "tests/support/NoteFixtures.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;
using test::note;

// Tracks "Bass", "Chords", "Arp", "Lead" with about `notesPerTrack` notes each.
io::MidiFileData makeFile(int notesPerTrack)
{
    Rng rng(7);
    io::MidiFileData f;
    f.format = 1;
    f.ticksPerQuarter = 960;
    f.tempoBpm = 124.0;
    f.numerator = 4;
    f.denominator = 4;
    io::MidiTrack bass{"Bass"}, chords{"Chords"}, arp{"Arp"}, lead{"Lead"};
    for (int i = 0; i < notesPerTrack; ++i) {
        bass.notes.push_back(note(i * 0.5, 0.45, 36 + int(rng.below(12)), 1, 100));
        chords.notes.push_back(note((i / 8) * 2.0, 2.0, 55 + int(rng.below(24)), 1, 90));
        arp.notes.push_back(note(i * 0.25 + 0.01, 0.2, 60 + int(rng.below(24)), 1, 80 + int(rng.below(40))));
        lead.notes.push_back(note(i * 0.75, 0.6, 67 + int(rng.below(17)), 1, 96));
    }
    for (io::MidiTrack* t : {&bass, &chords, &arp, &lead}) {
        sortClipNotes(t->notes);
        f.tracks.push_back(std::move(*t));
    }
    return f;
}

void BM_AnalyseTypicalFile(benchmark::State& state)
{
    const io::MidiFileData file = makeFile(180);
    for (auto _ : state) {
        io::MidiImportResult r = io::analyseMidiFile(file, {});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AnalyseTypicalFile)->Unit(benchmark::kMicrosecond);

void BM_AnalyseMillionNotes(benchmark::State& state)
{
    const io::MidiFileData file = makeFile(250000);
    for (auto _ : state) {
        io::MidiImportResult r = io::analyseMidiFile(file, {});
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AnalyseMillionNotes)->Unit(benchmark::kMillisecond);

// Every note sounding at every onset: comparing pairs would take 10^12 steps.
void BM_TrackProfileStacked(benchmark::State& state)
{
    std::vector<NoteEvent> notes(1000000, note(0.0, 4.0, 60));
    for (auto _ : state) {
        io::TrackStats s = io::trackProfile(notes, 4.0);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_TrackProfileStacked)->Unit(benchmark::kMillisecond);

} // namespace
