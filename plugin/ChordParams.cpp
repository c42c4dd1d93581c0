/*
 * Copies chord parameters with each field and each custom hit forced into its range, taking the
 * type's defaults as fallbacks.
 */
#include "plugin/ChordParams.h"

namespace qv::gen {

ChordHit ChordHit::sanitized() const
{
    using R = ChordHitRanges;
    // A default-constructed hit supplies each field's fallback.
    const ChordHit d;
    return {sanitizeReal(offset, R::offset, d.offset), sanitizeReal(length, R::length, d.length),
            sanitizeReal(accent, R::accent, d.accent)};
}

ChordGenParams ChordGenParams::sanitized() const
{
    using R = ChordGenRanges;
    const ChordGenParams d;
    // bassActive, bassStrong and poolRhythm are copied unchanged.
    ChordGenParams p = *this;
    // The style is checked, not clamped: an out-of-range voicing id gives the default, not the
    // nearest.
    if (!R::style.contains(style))
        p.style = d.style;
    p.leading = knownEnumOr(leading, d.leading);
    p.rhythm = knownEnumOr(rhythm, d.rhythm);
    // Truncation keeps the first maxCustomHits hits, and only the kept hits are sanitised.
    if (p.custom.size() > static_cast<size_t>(R::maxCustomHits))
        p.custom.resize(static_cast<size_t>(R::maxCustomHits));
    for (ChordHit& hit : p.custom)
        hit = hit.sanitized();
    p.strumMs = sanitizeReal(strumMs, R::strumMs, d.strumMs);
    p.strumDirection = knownEnumOr(strumDirection, d.strumDirection);
    p.octave = R::octave.clamp(octave);
    p.gatePct = sanitizeReal(gatePct, R::gatePct, d.gatePct);
    p.velocity = R::velocity.clamp(velocity);
    p.channel = R::channel.clamp(channel);
    p.bars = R::bars.clamp(bars);
    p.richProb = sanitizeReal(richProb, R::richProb, d.richProb);
    return p;
}

} // namespace qv::gen
