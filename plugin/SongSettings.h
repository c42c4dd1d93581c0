#pragma once
// The song-wide settings of a project and their sanitiser. The sanitiser is
// the one place that knows every field's valid range: file and state-chunk
// readers pass what they read through it.

#include "plugin/LayerId.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// One chord of the progression; root and bass are pitch classes relative to the key.
struct ProgressionChord {
    int32_t root = 0;
    uint8_t type = 0;       // index into the chord-type table
    int32_t inversion = 0;
    int32_t bass = -1;      // slash-bass pitch class, -1 for none
    double startBar = 0.0;  // from the loop start
    double lengthBars = 1.0;

    bool operator==(const ProgressionChord&) const = default;
};

struct SongSettings {
    int32_t key = 0;          // root pitch class, C = 0
    uint8_t scale = 0;        // scale table index
    double tempo = 120.0;     // beats per minute
    int32_t numerator = 4;
    int32_t denominator = 4;
    int32_t loopBars = 4;     // 1, 2, 4, 8 or 16
    double swing = 50.0;      // percent, 50 is straight
    int32_t grooveTemplate = -1;
    std::vector<ProgressionChord> progression;
    double energy = 0.5;
    double tension = 0.5;
    double simplicity = 0.5;
    double emotion = 0.5;
    uint8_t section = 1;      // index into kSectionNames, 1 is "Groove"
    uint64_t seed = 1;
    std::array<uint32_t, kNumLayers> variation{}; // raising one changes that layer's streams only
    std::array<bool, kNumLayers> layerLocks{};
    bool rhythmOnly = false;
    bool keyScaleLock = false; // Compose keeps key and scale
    std::array<double, kNumLayers> layerStats{};
    std::array<bool, kNumLayers> off{};            // the Chords layer is never off

    // True when these settings switch the layer off (Bass, Arp or Melody;
    // Chords never is).
    bool isOff(size_t layer) const;
    // The layers a run leaves out: Bass, Arp and Melody when these settings
    // or `extra` switch them off; never Chords.
    std::array<bool, kNumLayers> offMask(const std::array<bool, kNumLayers>& extra = {}) const;

    bool operator==(const SongSettings&) const = default;
};

// Valid ranges of the song settings.
inline constexpr double kMinTempo = 20.0;
inline constexpr double kMaxTempo = 300.0;
inline constexpr double kMinSwing = 50.0;
inline constexpr double kMaxSwing = 75.0;
inline constexpr int32_t kMaxNumerator = 32;
inline constexpr int32_t kMaxDenominator = 32; // and a power of two
// True for a time signature the song settings hold.
bool validTimeSignature(int32_t numerator, int32_t denominator);
inline constexpr uint8_t kNumSections = 10;
// Song section names by code; the names are the saved form of the section.
inline constexpr std::array<std::string_view, kNumSections> kSectionNames{
    "Intro", "Groove", "Build", "Drop", "Break", "Verse", "Pre-Chorus", "Chorus", "Bridge", "Outro",
};
inline constexpr double kMaxProgressionBar = 256.0;
inline constexpr double kMinChordBars = 1.0 / 16.0;
inline constexpr double kMaxChordBars = 256.0;
// Readers take at most this many progression chords.
inline constexpr int32_t kMaxProgressionChords = 64;

// Brings every field into its range; the argument's progression is moved into the result.
SongSettings sanitizeSongSettings(SongSettings settings);

} // namespace qv
