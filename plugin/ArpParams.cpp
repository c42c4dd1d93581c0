/*
 * Brings the Arp parameter records into range. Each sanitized() starts from a copy of *this and a
 * default-constructed record, replaces or clamps the stored fields one by one, and returns the
 * copy, leaving the original as it was. ArpGenParams::sanitized also sanitizes its rate and every
 * step of its pattern.
 */
#include "plugin/ArpParams.h"

#include <utility>

namespace qv::gen {

ArpRate ArpRate::sanitized() const
{
    // The default record supplies the fallback, so a denominator that fails isNoteDenominator,
    // such as 12, becomes 16.
    const ArpRate d;
    return {isNoteDenominator(denominator) ? denominator : d.denominator, knownEnumOr(modifier, d.modifier)};
}

ArpStep ArpStep::sanitized() const
{
    using R = ArpStepRanges;
    const ArpStep d;
    ArpStep s = *this;
    s.ratchet = R::ratchet.clamp(ratchet);
    s.probability = sanitizeReal(probability, R::probability, d.probability);
    s.accent = sanitizeReal(accent, R::accent, d.accent);
    s.gatePct = sanitizeAutoReal(gatePct, R::gatePct);
    return s;
}

ArpGenParams ArpGenParams::sanitized() const
{
    using R = ArpGenRanges;
    const ArpGenParams d;
    ArpGenParams p = *this;
    p.direction = knownEnumOrNone(direction);
    // An empty rate stays empty and keeps its meaning of "not set".
    if (rate)
        p.rate = rate->sanitized();
    p.octaves = R::octaves.clamp(octaves);
    p.gatePct = sanitizeAutoReal(gatePct, R::gatePct);
    p.octave = R::octave.clamp(octave);
    p.lo = R::lo.clamp(lo);
    p.hi = R::hi.clamp(hi);
    // The swap runs after both clamps, so it orders the values that are actually kept: lo 100 with
    // hi 50 gives lo 50 and hi 100.
    if (p.hi < p.lo)
        std::swap(p.lo, p.hi);
    p.velocity = R::velocity.clamp(velocity);
    p.velocityJitter = R::velocityJitter.clamp(velocityJitter);
    p.accentAmount = sanitizeReal(accentAmount, R::accentAmount, d.accentAmount);
    // Truncating before the clamp loop limits that loop to at most maxAccentSteps entries.
    if (p.accentPattern.size() > static_cast<size_t>(R::maxAccentSteps))
        p.accentPattern.resize(static_cast<size_t>(R::maxAccentSteps));
    for (int32_t& a : p.accentPattern)
        a = R::accentStep.clamp(a);
    p.channel = R::channel.clamp(channel);
    p.bars = R::bars.clamp(bars);
    p.syncReset = knownEnumOr(syncReset, d.syncReset);
    p.swing = sanitizeOptionalReal(swing, R::swing);
    p.skipProb = sanitizeReal(skipProb, R::skipProb, d.skipProb);
    p.ratchet = R::ratchet.clamp(ratchet);
    p.passingProb = sanitizeReal(passingProb, R::passingProb, d.passingProb);
    if (p.pattern.size() > static_cast<size_t>(R::maxPatternSteps))
        p.pattern.resize(static_cast<size_t>(R::maxPatternSteps));
    for (ArpStep& step : p.pattern)
        step = step.sanitized();
    // Codes 6, 7 and 11 (Random, RandomNoRepeat, Pattern) become Up here, while every other
    // direction keeps its value.
    p.patternOrder = sanitizeArpCode(patternOrder);
    p.toneMask = R::toneMask.clamp(toneMask);
    p.octaveJumpProb = sanitizeReal(octaveJumpProb, R::octaveJumpProb, d.octaveJumpProb);
    return p;
}

} // namespace qv::gen
