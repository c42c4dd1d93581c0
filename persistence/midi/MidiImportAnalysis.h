#pragma once
// Analysis of a read MIDI file for import into the loop: drum notes dropped,
// each remaining track given a layer (by its name where the name says, else
// by the shape of its notes), the bars to import chosen, notes snapped to a
// sixteenth or sixteenth-triplet grid and repeated to fill the loop, the key
// detected with the Krumhansl-Kessler probe-tone profiles, and warnings
// collected for the user. Pure: the project is changed later, by the caller.
// Files come from anywhere: the work is O(n log n) in the file's notes, the
// notes made are at most the longest loop's repeats of them, and no clip holds
// more than kMaxClipEvents notes (the rest are left out with a warning, which
// comes before every other warning).

#include "persistence/midi/MidiFileReader.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LoopLayers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::io {

struct MidiImportOptions {
    bool locked = false;          // mark imported notes locked
    int32_t loopBars = 0;         // loop length in bars; 0 or less: chosen from the file
    int32_t startBar = 0;         // first bar of the file imported, from 0
    double beatsPerBar = 0.0;     // bar length; 0 or less: from the time signature
    double snapTolerance = 0.0625; // beats a start or length may lie off the grid; also the shortest length
};

// The longest loop an import makes, in bars (the longest loop the song holds).
inline constexpr int32_t kMaxImportLoopBars = 16;

struct MidiImportResult {
    bool ok = false;
    engine::LoopLayers clips;     // LayerId order; mute, solo and off stay clear
    int32_t loopBars = 0;
    double tempoBpm = 0.0;        // the file's tempo, 0 when it has none
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool keyFound = false;
    int32_t key = 0;              // tonic pitch class
    uint8_t scale = 0;            // Ionian or Aeolian
    double confidence = 0.0;      // 0..1
    std::array<double, kNumLayers> fit{1.0, 1.0, 1.0, 1.0}; // share of each layer's notes in the key
    std::array<int32_t, kNumLayers> sourceTrack{-1, -1, -1, -1}; // file track index, -1 none
    std::vector<std::string> warnings; // in the order raised
};

// One file track with notes off the drum channel.
struct ImportTrack {
    int32_t trackIndex = 0;       // index in the file's tracks
    std::vector<NoteEvent> notes; // not on channel 10, in track order
    int32_t hint = -1;            // the LayerId its name suggests, -1 none
    double maxEnd = 0.0;          // latest start + length, beats
};

// The shape of a track's notes.
struct TrackStats {
    double medianPitch = 60.0;
    double chordShare = 0.0;      // share of notes at whose onset three or more notes sound
    double notesPerBeat = 0.0;
    int32_t noteCount = 0;
};

struct WeightedPitch {
    int32_t pitch = 0;
    double weight = 0.0;
};

struct KeyCandidate {
    int32_t tonic = 0;            // 0..11
    bool minor = false;
    double correlation = 0.0;
};

struct KeyEstimate {
    KeyCandidate best;
    KeyCandidate second;
    double confidence = 0.0;
    bool found = false;
};

// Probe-tone profiles by interval above the tonic.
inline constexpr std::array<double, 12> kMajorKeyProfile{6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                                         2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
inline constexpr std::array<double, 12> kMinorKeyProfile{6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                                         2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

MidiImportResult analyseMidiFile(const MidiFileData& file, const MidiImportOptions& options);

// The layer a track's name asks for (ASCII case ignored), -1 when it names none.
int32_t layerForTrackName(const MidiTrack& track);

TrackStats trackProfile(const std::vector<NoteEvent>& notes, double spanBeats);

KeyEstimate detectKey(const std::vector<WeightedPitch>& pitches);

// The 24 major and minor keys by correlation with the pitch-class histogram,
// best first; nothing when the histogram is empty or flat.
std::vector<KeyCandidate> rankKeys(const std::array<double, 12>& histogram);

// 0 when either side is flat.
double pearsonCorrelation(const std::array<double, 12>& a, const std::array<double, 12>& b);

} // namespace qv::io
