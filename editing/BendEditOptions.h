#pragma once
// The settings of one shape-bend apply: what the shape-bend panel hands to
// the clip editor host, which writes bend (or mod-wheel) points onto the
// selected notes with them.

#include <cstdint>
#include <vector>

namespace qv::editor {

// Shapes of `BendEditOptions::shape`.
namespace bend_shape {
inline constexpr uint8_t kSlide = 0;
inline constexpr uint8_t kScoop = 1;
inline constexpr uint8_t kDive = 2;
inline constexpr uint8_t kRise = 3;
inline constexpr uint8_t kFallOff = 4;
inline constexpr uint8_t kVibrato = 5;
inline constexpr uint8_t kQuarterTone = 6;
} // namespace bend_shape

struct BendEditOptions {
    uint8_t shape = bend_shape::kSlide;
    uint8_t curve = 4;              // the curve codes of appendBendCurve; 4 S-curve
    double amount = -2.0;           // semitones: sign used by Slide and Quarter tone, size by the others
    double lengthMs = 120.0;        // bend length, used while lengthBeats is not above 0
    double lengthBeats = 0.0;       // bend length in beats, used when above 0
    int32_t steps = 4;              // steps of the Step curve
    double vibratoRate = 5.5;       // Hz
    double vibratoDepth = 25.0;     // cents
    double vibratoDelayMs = 200.0;  // from the note start to the vibrato (or mod wheel) start
    double vibratoFadeMs = 150.0;   // fade-in of the vibrato depth (rise of the mod wheel)
    bool resetAtEnd = true;         // a centred bend at the note end
    double tempo = 120.0;           // beats per minute, turns milliseconds into beats
    double bendRange = 2.0;         // semitones of the open layer's channel
    bool ownChannels = false;       // each shaped note on an MPE member channel of its own
    std::vector<int32_t> channels;  // the member channels; empty: 2..16
    bool vibratoAsModWheel = false; // Vibrato writes controller 1 instead of pitch bend
};

} // namespace qv::editor
