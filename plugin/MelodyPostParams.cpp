/*
 * Clamps the melody post-processing settings into their ranges and reports whether swing or any
 * other option would change a melody's notes.
 */
#include "plugin/MelodyPostParams.h"

#include <algorithm>

namespace qv::gen {

MelodyPostParams MelodyPostParams::sanitized() const
{
    using R = MelodyPostRanges;
    // A default-constructed record supplies the default value passed for each sanitized field.
    const MelodyPostParams d;
    // Starting from a copy leaves the on/off switches such as smart, counter and followClip as
    // they were.
    MelodyPostParams p = *this;
    p.swing = sanitizeReal(swing, R::swing, d.swing);
    p.ornamentAmount = sanitizeReal(ornamentAmount, R::ornamentAmount, d.ornamentAmount);
    p.octaveJumpChance = sanitizeReal(octaveJumpChance, R::octaveJumpChance, d.octaveJumpChance);
    p.vibratoAmount = sanitizeReal(vibratoAmount, R::vibratoAmount, d.vibratoAmount);
    p.counterInterval = knownEnumOr(counterInterval, d.counterInterval);
    p.tripletSpice = sanitizeReal(tripletSpice, R::tripletSpice, d.tripletSpice);
    return p;
}

bool MelodyPostParams::swingActive() const
{
    // A NaN swing stays NaN through the clamp and so counts as straight.
    return std::clamp(swing, kSwingRange.lo, kSwingRange.hi) > 50.000000001;
}

bool MelodyPostParams::anyActive() const
{
    // An ornament amount above zero counts only when at least one of the four figures is enabled.
    const bool anyFigure = grace || slide || trill || mordent;
    return swingActive() || (ornamentAmount > 0.0 && anyFigure) || octaveJumpChance > 0.0
           || vibratoAmount > 0.0 || counter;
}

} // namespace qv::gen
