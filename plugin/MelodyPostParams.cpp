#include "plugin/MelodyPostParams.h"

namespace qv::gen {

MelodyPostParams MelodyPostParams::sanitized() const
{
    using R = MelodyPostRanges;
    const MelodyPostParams d;
    MelodyPostParams p = *this;
    p.swing = sanitizeReal(swing, R::swing, d.swing);
    p.ornamentAmount = sanitizeReal(ornamentAmount, R::ornamentAmount, d.ornamentAmount);
    p.octaveJumpChance = sanitizeReal(octaveJumpChance, R::octaveJumpChance, d.octaveJumpChance);
    p.vibratoAmount = sanitizeReal(vibratoAmount, R::vibratoAmount, d.vibratoAmount);
    p.counterInterval = knownEnumOr(counterInterval, d.counterInterval);
    p.tripletSpice = sanitizeReal(tripletSpice, R::tripletSpice, d.tripletSpice);
    return p;
}

} // namespace qv::gen
