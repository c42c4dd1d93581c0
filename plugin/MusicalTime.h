#pragma once
// Musical time and small value helpers shared by every musical part of the
// system: the tick grid, pitch classes, note values, bar lengths, snapping of
// loop and phrase lengths, value clamps, metric weight, swing, easing and
// evenly spaced note repeats. All pure; only makeNoteRepeats allocates.

#include <cstdint>
#include <vector>

namespace qv {

inline constexpr int32_t kTicksPerBeat = 960;
inline constexpr int32_t kTicksPerSixteenth = 240;
inline constexpr double kMinNoteBeats = 1.0 / 960.0;
// Beat positions compare with this tolerance.
inline constexpr double kBeatEpsilon = 1e-9;

struct TimeSignature {
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool operator==(const TimeSignature&) const = default;
};

// Beats rounded half away from zero to whole ticks, saturated to the int32
// range (notes can be moved and resized without bound); NaN gives 0.
int32_t beatsToTicks(double beats);
// Pitch class 0..11 of any note number (negative numbers wrap upwards).
// Inline: the melody stages and the critic call it in their inner loops.
constexpr int32_t pitchClass(int32_t note)
{
    return note >= 0 ? note % 12 : ((note % 12) + 12) % 12; // one division for the usual note numbers
}
double beatsPerBar(TimeSignature ts);
// Nearest of 1, 2, 4, 8, 16; ties go to the smaller.
int32_t snapLoopBars(int32_t bars);
double clamp01(double x);   // NaN stays NaN
double clampUnit(double x); // NaN gives 0.5
double clampTempo(double bpm);
int32_t clampVelocity(double x);
// x modulo period folded into [0, period), for period > 0: a position in a
// loop or a cycle of bars, whatever the sign of x.
double wrapPeriod(double x, double period);
// Metric weight of a position on the sixteenth grid of a 4/4 bar; 0.1 off the grid.
double gridWeight(double beat);
double applySwing(double beat, double step, double swingPct);
double removeSwing(double beat, double step, double swingPct);

// Easing curve codes.
enum : uint8_t { kCurveLinear = 0, kCurveEaseIn = 1, kCurveEaseOut = 2, kCurveSmooth = 3 };
double shapeCurve(double x, uint8_t curve);

struct RepeatSpec {
    int32_t count = 1;
    int32_t velocityDelta = 0;
    double valueScale = 0.0;
    double gatePct = 80.0;
    uint8_t curve = 0;
};

struct NoteRepeat {
    double start = 0.0;
    double length = 0.0;
    int32_t velocity = 0;
    double value = 0.0;
};

std::vector<NoteRepeat> makeNoteRepeats(double start, double span, int32_t baseVelocity,
                                        const RepeatSpec& spec);

namespace gen {

enum class RateModifier : uint8_t {
    None = 0,
    Dotted = 1,
    Triplet = 2,
    Quintuplet = 3,
    Septuplet = 4,
    DoubleDotted = 5,
};

// Phrase length in bars: quarter-bar steps within 0.25..4; NaN gives 1.
double snapLengthBars(double x);

} // namespace gen

// Length in beats of 1/d of a whole note with a rate modifier.
double noteValueBeats(int32_t denominator, gen::RateModifier modifier);

} // namespace qv
