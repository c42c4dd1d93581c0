/*
 * Brings song settings into their ranges and tells which layers are switched off.
 * sanitizeSongSettings clamps or resets each field in turn, leaving tempo, loop length and pitch
 * classes to helpers and each progression chord to sanitizeChord. An invalid time signature is
 * replaced as a pair by 4/4. isOff and offMask both exempt the Chords layer.
 */
#include "plugin/SongSettings.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Clamped into lo..hi; NaN, which no clamp catches, takes the fallback.
double clampOr(double x, double lo, double hi, double fallback)
{
    // Infinity is not NaN, so it clamps to the nearer bound: an infinite swing becomes 75.
    if (std::isnan(x))
        return fallback;
    return std::clamp(x, lo, hi);
}

void sanitizeChord(ProgressionChord& c)
{
    c.root = pitchClass(c.root);
    if (c.type >= theory::kChordTypeCount)
        c.type = ProgressionChord{}.type;
    if (c.inversion < 0)
        c.inversion = 0;
    // Negative bass values, with -1 meaning none, pass unchanged; 14 becomes 2.
    if (c.bass >= 0)
        c.bass %= 12;
    c.startBar = std::isfinite(c.startBar) ? std::clamp(c.startBar, 0.0, kMaxProgressionBar) : 0.0;
    // A zero, negative or non-finite length becomes one bar; 0.01 rises to 1/16.
    c.lengthBars = std::isfinite(c.lengthBars) && c.lengthBars > 0.0
                       ? std::clamp(c.lengthBars, kMinChordBars, kMaxChordBars)
                       : 1.0;
}

} // namespace

bool validTimeSignature(int32_t numerator, int32_t denominator)
{
    const bool powerOfTwo = denominator > 0 && (denominator & (denominator - 1)) == 0;
    return numerator >= 1 && numerator <= kMaxNumerator && powerOfTwo
           && denominator <= kMaxDenominator;
}

SongSettings sanitizeSongSettings(SongSettings s)
{
    const SongSettings defaults;
    s.key = pitchClass(s.key);
    if (s.scale >= theory::kScaleCount)
        s.scale = defaults.scale;
    s.tempo = clampTempo(s.tempo);
    s.swing = clampOr(s.swing, kMinSwing, kMaxSwing, defaults.swing);
    s.loopBars = snapLoopBars(s.loopBars);
    // If either half is invalid, both are reset: 7/12 becomes 4/4, not 7/4.
    if (!validTimeSignature(s.numerator, s.denominator)) {
        s.numerator = 4;
        s.denominator = 4;
    }
    s.energy = clampOr(s.energy, 0.0, 1.0, defaults.energy);
    s.tension = clampOr(s.tension, 0.0, 1.0, defaults.tension);
    s.simplicity = clampOr(s.simplicity, 0.0, 1.0, defaults.simplicity);
    s.emotion = clampOr(s.emotion, 0.0, 1.0, defaults.emotion);
    // Layer stats fall back to 0 on NaN, not to a default.
    for (double& stat : s.layerStats)
        stat = clampOr(stat, 0.0, 1.0, 0.0);
    if (s.section >= kNumSections)
        s.section = defaults.section;
    // Cleared even though isOff ignores it, so stored settings never mark Chords off.
    s.off[layerIndex(LayerId::Chords)] = false;
    for (ProgressionChord& c : s.progression)
        sanitizeChord(c);
    return s;
}

bool SongSettings::isOff(size_t layer) const
{
    return layer != size_t(layerIndex(LayerId::Chords)) && off[layer];
}

std::array<bool, kNumLayers> SongSettings::offMask(const std::array<bool, kNumLayers>& extra) const
{
    std::array<bool, kNumLayers> mask{};
    // extra cannot switch Chords off either: an all-true extra yields false for Chords only.
    for (size_t layer = 0; layer < kNumLayers; ++layer)
        mask[layer] = isOff(layer) || (layer != size_t(layerIndex(LayerId::Chords)) && extra[layer]);
    return mask;
}

} // namespace qv
