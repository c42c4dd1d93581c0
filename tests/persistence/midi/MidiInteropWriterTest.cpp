// Files of the writer read by an independent reader (mido, through Debian's
// python3): notes, channels, track names, tempo, bends and controllers must
// come out as they were written.

#include "persistence/midi/MidiFileWriter.h"

#include "MidiTestSupport.h"
#include "plugin/MusicalTime.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace qv::io {
namespace {

std::vector<ExportTrack> fourLayers()
{
    using test::clipWith;
    std::vector<NoteEvent> bass, chords, arp, melody;
    for (int bar = 0; bar < 4; ++bar) {
        // Roots move up a fourth each bar and wrap within an octave: bars 0 to 3 give 36, 41, 46
        // and 39.
        const int root = 36 + (bar * 5) % 12;
        bass.push_back(test::note(bar * 4.0, 1.5, root, 3, 100));
        bass.push_back(test::note(bar * 4.0 + 2.0, 0.5, root + 7, 3, 90));
        for (int p : {0, 4, 7})
            chords.push_back(test::note(bar * 4.0, 4.0, root + 24 + p, 1, 80));
        for (int s = 0; s < 16; ++s)
            arp.push_back(test::note(bar * 4.0 + s * 0.25, 0.2, root + 36 + (s % 3) * 4, 2, 70 + s));
    }
    melody = {test::note(0.0, 1.5, 72, 4, 96), test::note(1.5, 0.5, 74, 4, 96), test::note(2.0, 2.0, 76, 4, 110),
              test::note(8.0, 3.0, 79, 4, 100)};
    return {
        {"Bass", clipWith(bass, {{1.0, 8192, 3}, {1.25, 12000, 3}, {1.5, 8192, 3}}, {}, 16.0), -1},
        {"Chords", clipWith(chords, {}, {{0.0, 64, 127, 1}, {12.0, 64, 0, 1}}, 16.0), 4},
        {"Arp", clipWith(arp, {}, {{0.0, 74, 20, 2}, {4.0, 74, 90, 2}}, 16.0), -1},
        {"Melody", clipWith(melody, {{2.0, 8192, 4}, {2.5, 0, 4}, {3.0, 16383, 4}, {3.5, 8192, 4}},
                        {{0.0, 1, 10, 4}, {2.0, 1, 100, 4}}, 16.0), 81},
    };
}

// What the dump of mido_tool.py should print for these tracks.
std::string expectedDump(const std::vector<ExportTrack>& tracks, long tempoUs)
{
    std::ostringstream out;
    // One track more than the layers, because the writer adds a conductor track carrying the tempo
    // and a 4/4 time signature.
    out << "format 1 tpq 960 tracks " << tracks.size() + 1 << "\n";
    out << "track 0 Conductor\ntempo 0 " << tempoUs << "\ntimesig 0 4/4\nend 0\n";
    for (size_t i = 0; i < tracks.size(); ++i) {
        const ClipData& c = tracks[i].clip.data();
        out << "track " << i + 1 << " " << tracks[i].name << "\n";
        for (const NoteEvent& n : c.notes)
            out << "note " << beatsToTicks(n.start) << " " << beatsToTicks(n.start + n.length) << " " << n.pitch
                << " ch" << n.channel << " " << n.velocity << "\n";
        // Points in file order: by tick; at one tick the program, then bends, then controllers.
        std::vector<std::pair<int32_t, std::string>> points;
        if (tracks[i].program >= 0)
            points.push_back({0, "program 0 ch" + std::to_string(c.notes.front().channel) + " "
                                     + std::to_string(tracks[i].program)});
        for (const BendPoint& b : c.bends)
            points.push_back({beatsToTicks(b.time), "bend " + std::to_string(beatsToTicks(b.time)) + " ch"
                                                        + std::to_string(b.channel) + " " + std::to_string(b.value)});
        for (const CcPoint& p : c.ccs)
            points.push_back({beatsToTicks(p.time), "cc " + std::to_string(beatsToTicks(p.time)) + " ch"
                                                        + std::to_string(p.channel) + " "
                                                        + std::to_string(p.controller) + " "
                                                        + std::to_string(p.value)});
        // stable_sort keeps push order among points at the same tick, which gives program, then
        // bends, then controllers.
        std::stable_sort(points.begin(), points.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& p : points)
            out << p.second << "\n";
        // The end of track sits at the clip's length, 16 beats, not at its last event.
        out << "end " << beatsToTicks(c.length) << "\n";
    }
    return out.str();
}

TEST(MidiInterop, IndependentReaderReadsWhatWasWritten)
{
    // The test is skipped rather than failed when the interpreter is absent.
    if (!test::haveDebianPython())
        GTEST_SKIP() << "no " << test::kDebianPython;
    const auto tracks = fourLayers();
    ExportSpec spec;
    spec.bpm = 128.0;
    const test::ScratchDir dir("writer");
    const auto file = dir.path / "loop.mid";
    test::writeBytes(file, writeMidiFile(tracks, spec));

    const test::ToolRun run = test::runMidoTool("dump '" + file.string() + "'");
    ASSERT_TRUE(run.ok) << run.output;
    // 60,000,000 / 128 BPM = 468750 microseconds per quarter, the tempo the dump must show.
    EXPECT_EQ(run.output, expectedDump(tracks, 468750));
}

} // namespace
} // namespace qv::io
