// Fuzz target for the MIDI file reader. Any input must either be rejected or
// read into sane values (never past the data, never hanging: the sanitizers
// and libFuzzer's timeout watch). A file that reads is then written and read
// again: the written file must read, and once on the writer's grid, writing
// what was read back must give the very same bytes. Where the first file's
// notes and points are exactly representable (960 ticks per quarter, within
// range, no same-key overlaps, no zero lengths), they must read back equal.

#include "persistence/midi/MidiFileReader.h"
#include "persistence/midi/MidiFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace qv;
using namespace qv::io;

// Stops the run with the failed condition and its line.
#define require(cond)                                                              \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "failed: %s (line %d)\n", #cond, __LINE__);       \
            std::abort();                                                          \
        }                                                                          \
    } while (false)

void checkSane(const MidiFileData& f)
{
    require(f.format <= 2 && f.ticksPerQuarter >= 1 && f.ticksPerQuarter <= 32767);
    require(std::isfinite(f.tempoBpm) && f.tempoBpm >= 0.0);
    for (const MidiTrack& t : f.tracks) {
        for (size_t i = 0; i < t.notes.size(); ++i) {
            const NoteEvent& n = t.notes[i];
            require(n.pitch >= 0 && n.pitch <= 127 && n.velocity >= 1 && n.velocity <= 127);
            require(n.channel >= 1 && n.channel <= 16 && n.start >= 0.0 && n.length >= 0.0);
            if (i > 0) {
                const NoteEvent& p = t.notes[i - 1];
                require(p.start < n.start || (p.start == n.start && (p.pitch < n.pitch
                        || (p.pitch == n.pitch && p.channel <= n.channel))));
            }
        }
        for (const BendPoint& b : t.bends)
            require(b.value >= 0 && b.value <= 16383 && b.channel >= 1 && b.channel <= 16);
        for (const CcPoint& c : t.ccs)
            require(c.controller >= 0 && c.controller <= 127 && c.value >= 0 && c.value <= 127);
        for (int32_t p : t.programs)
            require(p >= 0 && p <= 127);
    }
}

// The export records of a read file's tracks from `first` on.
std::vector<ExportTrack> exportTracks(const MidiFileData& f, size_t first)
{
    std::vector<ExportTrack> tracks;
    for (size_t i = first; i < f.tracks.size(); ++i) {
        const MidiTrack& t = f.tracks[i];
        ClipData d;
        d.length = t.lengthBeats;
        d.notes = t.notes;
        d.bends = t.bends;
        d.ccs = t.ccs;
        tracks.push_back({t.name, makeClip(std::move(d)), t.programs.empty() ? -1 : t.programs.front()});
    }
    return tracks;
}

std::vector<uint8_t> writeBack(const MidiFileData& f, const std::vector<ExportTrack>& tracks)
{
    ExportSpec spec;
    spec.bpm = f.tempoBpm;
    spec.numerator = f.numerator;
    spec.denominator = f.denominator;
    spec.markers = f.markers;
    return writeMidiFile(tracks, spec);
}

// Positions the file format holds exactly: on the writer's tick grid, within its range.
constexpr double kFar = (kMaxMidiFileTick - 1) / 960.0;

// True when writing cannot change the clip's notes.
bool notesExact(const ClipData& clip)
{
    std::vector<NoteEvent> byKey = clip.notes;
    std::stable_sort(byKey.begin(), byKey.end(), [](const NoteEvent& a, const NoteEvent& b) {
        return a.channel != b.channel ? a.channel < b.channel
             : a.pitch != b.pitch     ? a.pitch < b.pitch
                                      : a.start < b.start;
    });
    for (size_t i = 0; i < byKey.size(); ++i) {
        const NoteEvent& n = byKey[i];
        if (n.length <= 0.0 || n.start + n.length >= kFar)
            return false;
        if (i + 1 < byKey.size() && byKey[i + 1].channel == n.channel && byKey[i + 1].pitch == n.pitch
            && byKey[i + 1].start < n.start + n.length)
            return false;
    }
    return true;
}

template <typename Points>
bool pointsInRange(const Points& points)
{
    return std::all_of(points.begin(), points.end(), [](const auto& p) { return p.time < kFar; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto first = readMidiFile({data, size});
    if (!first)
        return 0;
    checkSane(*first);
    if (first->tracks.size() >= kMaxNoteTrackChunks)
        return 0; // the header cannot announce one more track

    const std::vector<ExportTrack> tracks = exportTracks(*first, 0);
    const std::vector<uint8_t> written = writeBack(*first, tracks);
    const auto second = readMidiFile(written);
    require(second.has_value());
    checkSane(*second);
    require(second->tracks.size() == first->tracks.size() + 1);
    if (first->ticksPerQuarter == kMidiFileTicksPerQuarter) {
        for (size_t i = 0; i < tracks.size(); ++i) {
            const ClipData& clip = tracks[i].clip.data();
            const MidiTrack& back = second->tracks[i + 1];
            if (notesExact(clip))
                require(back.notes == clip.notes);
            if (pointsInRange(clip.bends))
                require(back.bends == clip.bends);
            if (pointsInRange(clip.ccs))
                require(back.ccs == clip.ccs);
        }
    }

    // Once on the file's grid, writing what was read gives the very same bytes.
    // (The first write may still merge positions onto one tick, which reorders
    // points of that tick; the conductor track is made anew on every write.)
    const std::vector<uint8_t> rewritten = writeBack(*second, exportTracks(*second, 1));
    const auto third = readMidiFile(rewritten);
    require(third.has_value());
    require(writeBack(*third, exportTracks(*third, 1)) == rewritten);
    return 0;
}
