/*
 * Checks Bass step-letter patterns and brings BassGenParams into range. sanitized() copies the
 * record and clamps each stored field. It keeps the pattern's division and triplet code only when
 * isStepLetterString accepts the pattern.
 */
#include "plugin/BassParams.h"

namespace qv::gen {

bool isStepLetterString(std::string_view text)
{
    // Empty text fails the length check, so front() is read only on text of at least 2 characters.
    if (!BassGenRanges::patternLength.contains(static_cast<int64_t>(text.size())) || text.front() == '-')
        return false;
    // Rests and dashes alone are not enough: "..--" is refused because hasLetter stays false.
    bool hasLetter = false;
    for (char c : text) {
        switch (c) {
        case '.':
        case '-': break;
        case '3': case '4': case '5': case '6': case '7':
        case 'D': case 'O': case 'R': case 'g': case 'r': hasLetter = true; break;
        default: return false;
        }
    }
    return hasLetter;
}

BassGenParams BassGenParams::sanitized() const
{
    using R = BassGenRanges;
    const BassGenParams d;
    BassGenParams p = *this;
    p.style = knownEnumOrNone(style);
    p.octave = R::octave.clamp(octave);
    p.gatePct = sanitizeAutoReal(gatePct, R::gatePct);
    p.velocity = R::velocity.clamp(velocity);
    p.velocityJitter = R::velocityJitter.clamp(velocityJitter);
    p.channel = R::channel.clamp(channel);
    p.bars = R::bars.clamp(bars);
    p.fifthProb = sanitizeAutoReal(fifthProb, R::fifthProb);
    p.octaveProb = sanitizeAutoReal(octaveProb, R::octaveProb);
    p.approachProb = sanitizeAutoReal(approachProb, R::approachProb);
    p.glideMs = sanitizeAutoReal(glideMs, R::glideMs);
    p.bendRangeSemitones = sanitizeReal(bendRangeSemitones, R::bendRangeSemitones, d.bendRangeSemitones);
    p.detuneCents = sanitizeReal(detuneCents, R::detuneCents, d.detuneCents);
    p.swing = sanitizeOptionalReal(swing, R::swing);
    // With a valid pattern, a division other than 4, 8, 16 or 32 falls back to 16, and any triplet
    // code other than 2 becomes 0 (straight).
    if (isStepLetterString(pattern)) {
        if (!isBassPatternDiv(patternDiv))
            p.patternDiv = d.patternDiv;
        p.patternTriplet = patternTriplet == 2 ? 2 : 0;
    } else {
        // A pattern such as "x." fails the check, leaving the record with no pattern and with the
        // default division 16 and triplet code 0.
        p.pattern.clear();
        p.patternDiv = d.patternDiv;
        p.patternTriplet = d.patternTriplet;
    }
    p.movement = sanitizeReal(movement, R::movement, d.movement);
    p.ghostProb = sanitizeReal(ghostProb, R::ghostProb, d.ghostProb);
    return p;
}

} // namespace qv::gen
