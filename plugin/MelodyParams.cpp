/*
 * Sanitises the melody generator's settings. Each nested record has its own sanitized() that
 * clamps numbers to its ranges and replaces unknown enum values and non-finite reals, and
 * MelodyGenParams::sanitized calls them all. Optional parts are sanitised only when present and
 * otherwise stay absent. ShapeCurve resamples an over-long point list down to kMaxPoints by linear
 * interpolation.
 */
#include "plugin/MelodyParams.h"

#include "plugin/MusicalTime.h"
#include "plugin/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv::gen {

MelodyConstraints MelodyConstraints::sanitized() const
{
    using R = MelodyConstraintsRanges;
    const MelodyConstraints d;
    MelodyConstraints m = *this;
    m.c = sanitizeReal(c, R::c, d.c);
    m.maxNotesPerBar = R::maxNotesPerBar.clamp(maxNotesPerBar);
    // A shortest note that is not a valid note denominator falls back to the default instead of
    // being clamped.
    if (!isNoteDenominator(shortestNote))
        m.shortestNote = d.shortestNote;
    m.rangeSemitones = sanitizeReal(rangeSemitones, R::rangeSemitones, d.rangeSemitones);
    m.leapProbability = sanitizeReal(leapProbability, R::leapProbability, d.leapProbability);
    m.syncopationProb = sanitizeReal(syncopationProb, R::syncopationProb, d.syncopationProb);
    m.restShareMin = sanitizeReal(restShareMin, R::restShareMin, d.restShareMin);
    m.motifLength = R::motifLength.clamp(motifLength);
    return m;
}

LetterRhythm LetterRhythm::sanitized() const
{
    using R = LetterRhythmRanges;
    const LetterRhythm d;
    LetterRhythm r = *this;
    // Density and rests go through sanitizeAutoReal, so their auto setting is kept; length in bars
    // is snapped, not clamped.
    r.density = sanitizeAutoReal(density, R::density);
    r.triplets = sanitizeReal(triplets, R::triplets, d.triplets);
    r.rests = sanitizeAutoReal(rests, R::rests);
    r.seed = R::seed.clamp(seed);
    r.lengthBars = snapLengthBars(lengthBars);
    return r;
}

MelodyHarmony MelodyHarmony::sanitized() const
{
    const MelodyHarmony d;
    // The brace order has to match the member order follow, chordBias, toneSet.
    return {knownEnumOr(follow, d.follow), sanitizeReal(chordBias, MelodyHarmonyRanges::chordBias, d.chordBias),
            knownEnumOr(toneSet, d.toneSet)};
}

ShapeCurve ShapeCurve::fromPoints(std::span<const double> input)
{
    ShapeCurve curve;
    const size_t n = input.size();
    // With fewer than kMinPoints inputs, the default curve is returned.
    if (n < static_cast<size_t>(kMinPoints))
        return curve;
    if (n <= static_cast<size_t>(kMaxPoints)) {
        curve.count = static_cast<int32_t>(n);
        for (size_t i = 0; i < n; ++i)
            curve.points[i] = clampUnit(input[i]);
        return curve;
    }
    curve.count = kMaxPoints;
    const double last = static_cast<double>(n - 1);
    for (int32_t i = 0; i < kMaxPoints; ++i) {
        // Output point i sits at b = i/(M-1) x (n-1) along the input, where M is kMaxPoints. For i
        // = 0, b = 0 gives input[0]. For the last i, b = n-1, k is capped at n-2 and t = 1, so it
        // takes input[n-1] without reading past the end.
        const double b = static_cast<double>(i) / double(kMaxPoints - 1) * last;
        const size_t k = std::min(static_cast<size_t>(b), n - 2);
        const double t = b - static_cast<double>(k);
        curve.points[static_cast<size_t>(i)] = clampUnit((1.0 - t) * input[k] + t * input[k + 1]);
    }
    return curve;
}

ShapeCurve ShapeCurve::sanitized() const
{
    if (!hasCurve())
        return {};
    return fromPoints(std::span<const double>(points.data(), static_cast<size_t>(count)));
}

LetterShape LetterShape::sanitized() const
{
    const LetterShape d;
    return {knownEnumOr(preset, d.preset), knownEnumOr(dir, d.dir),
            sanitizeReal(strength, LetterShapeRanges::strength, d.strength), curve.sanitized()};
}

MelodyEnding MelodyEnding::sanitized() const
{
    // An ending survives only every 4 or 8 bars with a length of 1 or 2: every 8 with length 5
    // becomes {8, 2}, and every 6 becomes {0, 1}.
    if (every == 4 || every == 8)
        return {every, length >= 2 ? 2 : 1};
    return {0, 1};
}

MelodyGenParams MelodyGenParams::sanitized() const
{
    using R = MelodyGenRanges;
    MelodyGenParams p = *this;
    p.style = knownEnumOrNone(style);
    p.form = knownEnumOrNone(form);
    p.contour = knownEnumOrNone(contour);
    p.bars = R::bars.clamp(bars);
    p.rangeLow = R::rangeLow.clampAuto(rangeLow);
    p.rangeHigh = R::rangeHigh.clampAuto(rangeHigh);
    // The ends are swapped only when both are 0 or more, so a negative end is left alone; low 72
    // and high 60 become 60 and 72.
    if (p.rangeLow >= 0 && p.rangeHigh >= 0 && p.rangeHigh < p.rangeLow)
        std::swap(p.rangeLow, p.rangeHigh);
    p.leadOctave = R::leadOctave.clamp(leadOctave);
    if (budget)
        p.budget = budget->sanitized();
    p.hookLength = R::hookLength.clamp(hookLength);
    p.restShare = sanitizeAutoReal(restShare, R::restShare);
    p.leapProb = sanitizeAutoReal(leapProb, R::leapProb);
    p.tensionAmount = sanitizeAutoReal(tensionAmount, R::tensionAmount);
    p.noteLength = sanitizeAutoReal(noteLength, R::noteLength);
    p.rhythmA = rhythmA.sanitized();
    p.rhythmB = rhythmB.sanitized();
    p.harmony = harmony.sanitized();
    if (formPreset)
        p.formPreset = knownEnumOr(*formPreset, R::formPresetFallback);
    // Over-long form text is cut to the byte length that utf8Prefix returns for the limit, not to
    // the raw byte limit.
    if (p.formText.size() > R::maxFormTextBytes)
        p.formText.resize(utf8Prefix(p.formText, R::maxFormTextBytes).size());
    p.ending = ending.sanitized();
    for (size_t i = 0; i < 3; ++i) {
        p.motifSeed[i] = R::motifSeed.clamp(motifSeed[i]);
        p.letterTransform[i] = R::letterTransform.clamp(letterTransform[i]);
        if (letterShape[i])
            p.letterShape[i] = letterShape[i]->sanitized();
    }
    p.velocity = R::velocity.clamp(velocity);
    p.velocityJitter = R::velocityJitter.clamp(velocityJitter);
    p.channel = R::channel.clamp(channel);
    return p;
}

} // namespace qv::gen
