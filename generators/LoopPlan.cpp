/*
 * Builds a LoopPlan from song settings. planWithoutHarmony draws the rhythm skeleton, the energy
 * curve and the motif, each from a generator seeded with its own stage tag, and generateLoopPlan
 * adds the harmony from a fourth tagged generator. The harmony step picks a progression template
 * and chooses key root and scale. It then lays the template's chords end to end with
 * buildChordTimeline and repeats them over the loop with tileProgression. planFromSettings reuses
 * the non-harmony stages but takes key, scale and chords straight from the settings.
 */
#include "generators/LoopPlan.h"

#include "generators/ProgressionTemplates.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace qv::gen {

namespace {

constexpr double kTileEpsilon = 1e-9;

// below(n) as a signed value; every n passed here is positive.
int32_t drawBelow(Rng& rng, int32_t n)
{
    // rng.below takes an unsigned count, so the signed count is cast across and the result cast
    // back.
    return static_cast<int32_t>(rng.below(static_cast<uint32_t>(n)));
}

// Everything of a plan but its harmony (template, key, scale, chords).
LoopPlan planWithoutHarmony(const SongSettings& s, int32_t variation)
{
    LoopPlan plan;
    // Tag 0 gives the plan's own seed, which is kept apart from every stage stream.
    plan.seed = derivePlanSeed(s.seed, variation, 0);
    plan.bars = s.loopBars;
    plan.stepsPerBar = planStepsPerBar(s.numerator, s.denominator);

    Rng rhythm(derivePlanSeed(s.seed, variation, kTagRhyt));
    const SkeletonDraw drawn = drawRhythmSkeleton(rhythm, plan.stepsPerBar);
    plan.skeleton = drawn.skeleton;
    plan.swing = drawn.swing;

    Rng energy(derivePlanSeed(s.seed, variation, kTagEnrg));
    plan.energy = drawEnergyCurve(energy, plan.bars, s.energy);

    Rng motif(derivePlanSeed(s.seed, variation, kTagMoti));
    plan.motif = drawMotif(motif);
    return plan;
}

} // namespace

uint64_t derivePlanSeed(uint64_t seed, int32_t variation, uint64_t tag)
{
    return hashCombine(hash3(seed, kTagLoop, static_cast<uint64_t>(variation)), tag);
}

int32_t planStepsPerBar(int32_t numerator, int32_t denominator)
{
    // Non-positive meters fall back to 16 steps.
    if (numerator <= 0 || denominator <= 0)
        return 16;
    // The step count is 16 × numerator / denominator: 4/4 gives 16, 6/8 gives 12 and 7/8 gives 14;
    // 1/4 is clamped up to 4, and 9/4 is clamped from 36 down to 32.
    const long steps = std::lround(numerator * 4.0 / denominator * 4.0);
    return static_cast<int32_t>(std::clamp(steps, 4L, 32L));
}

SkeletonDraw drawRhythmSkeleton(Rng& rng, int32_t stepsPerBar)
{
    const int32_t S = std::max(1, stepsPerBar);
    // q is a quarter note in steps, so S / q is the number of beats in the bar: 16 steps give 4,
    // and 12 steps give q = 3 and again 4.
    const int32_t q = std::max(1, S / 4);

    SkeletonDraw out;
    RhythmSkeleton& k = out.skeleton;
    k.archetype = static_cast<uint8_t>(rng.below(kRhythmArchetypeCount));
    // This swing draw is taken for every archetype, even archetype 3, which replaces it, so the
    // order of draws stays fixed.
    out.swing = 50.0 + 3.0 * rng.uniform();

    // Each archetype draws its columns left to right: main hits, main rotation,
    // counter hits, counter rotation.
    k.mainSteps = S;
    k.counterSteps = S;
    switch (k.archetype) {
    case 0: // straight pulse with a sparse offbeat counter
        k.mainHits = std::max(1, S / q);
        k.mainRotation = 0;
        k.counterHits = 2 + drawBelow(rng, 2);
        // The counter rotation is at least one step.
        k.counterRotation = 1 + drawBelow(rng, std::max(1, S - 1));
        break;
    case 1: // tresillo-like spread
        // About five hits per sixteen steps: 5 at S = 16, and never fewer than 3.
        k.mainHits = std::max(3, 5 * S / 16);
        k.mainRotation = 2 * drawBelow(rng, 2);
        k.counterHits = 3 + drawBelow(rng, 2);
        k.counterRotation = drawBelow(rng, S);
        break;
    case 2: // half-time backbone
        k.mainHits = 2;
        k.mainRotation = 0;
        k.counterHits = 3 + drawBelow(rng, 3);
        k.counterRotation = drawBelow(rng, S);
        break;
    case 3: // swung pulse
        k.mainHits = std::max(1, S / q);
        k.mainRotation = 0;
        k.counterHits = 3 + drawBelow(rng, 3);
        k.counterRotation = drawBelow(rng, S);
        break;
    case 4: // dense syncopated spread
        // Five, six or seven hits per sixteen steps, scaled to the bar length.
        k.mainHits = std::max(3, S * (5 + drawBelow(rng, 3)) / 16);
        k.mainRotation = drawBelow(rng, 4);
        k.counterHits = 3 + drawBelow(rng, 3);
        k.counterRotation = drawBelow(rng, S);
        break;
    case 5: // free Euclidean pair
        // std::max keeps the bound of the draw at least 1 on very short bars.
        k.mainHits = 3 + drawBelow(rng, std::max(1, S / 2 - 1));
        k.mainRotation = drawBelow(rng, S);
        k.counterHits = 2 + drawBelow(rng, 4);
        k.counterRotation = drawBelow(rng, S);
        break;
    default: { // an odd cycle running across the bar line
        static constexpr int32_t kCycles[] = {6, 10, 12, 20, 24};
        // The main pattern runs on a cycle of n steps while the counter keeps the bar's S steps,
        // so the two patterns drift against each other.
        const int32_t n = kCycles[rng.below(5)];
        k.cycleSteps = n;
        k.mainSteps = n;
        // The hit count is half or a third of the cycle and at least 2: a cycle of 6 gives 3 or 2
        // hits.
        k.mainHits = std::max(2, n / (2 + drawBelow(rng, 2)));
        k.mainRotation = 0;
        k.counterHits = 2 + drawBelow(rng, 3);
        k.counterRotation = drawBelow(rng, S);
        break;
    }
    }
    // The swung archetype replaces the earlier swing with 58 plus twelve times a uniform draw,
    // taken after all of the switch's draws.
    if (k.archetype == 3)
        out.swing = 58.0 + 12.0 * rng.uniform();

    // Hits are clamped to 1..steps because the fixed formulas can ask for more hits than steps on
    // short bars: case 1 at S = 2 asks for 3.
    k.mainHits = std::clamp(k.mainHits, 1, k.mainSteps);
    k.counterHits = std::clamp(k.counterHits, 1, k.counterSteps);
    return out;
}

EnergyCurve drawEnergyCurve(Rng& rng, int32_t bars, double energyMacro)
{
    const int32_t n = std::clamp(bars, 1, kMaxPlanBars);
    EnergyCurve curve;
    // A one-bar loop is always flat and skips the shape draw, so its stream differs from that of
    // longer loops from the first draw on.
    curve.shape = n >= 2 ? static_cast<uint8_t>(rng.below(5)) : kEnergyFlat;
    const double amplitude = 0.3 + 0.5 * rng.uniform();
    for (int32_t i = 0; i < n; ++i) {
        // v runs from 0 at the first bar to 1 at the last.
        const double v = n == 1 ? 0.0 : static_cast<double>(i) / (n - 1);
        double shaped = 0.5;
        switch (curve.shape) {
        case kEnergyRising: shaped = v; break;
        case kEnergyFalling: shaped = 1.0 - v; break;
        // The arch peaks in the middle bar and the valley dips there; the flat default stays at
        // 0.5, so it adds only noise around the macro.
        case kEnergyArch: shaped = 1.0 - std::abs(2.0 * v - 1.0); break;
        case kEnergyValley: shaped = std::abs(2.0 * v - 1.0); break;
        default: break;
        }
        const double noise = 0.1 * rng.uniform() - 0.05;
        // The curve is centred on the energy macro. With macro 0.5 and amplitude 0.6, a rising
        // 4-bar curve goes 0.2, 0.4, 0.6, 0.8 before the ±0.05 noise and the clamp to 0.05..1.
        curve.perBar[static_cast<size_t>(i)] =
            std::clamp(energyMacro + (shaped - 0.5) * amplitude + noise, kMinBarEnergy, kMaxBarEnergy);
    }
    curve.bars = n;
    return curve;
}

Motif drawMotif(Rng& rng)
{
    constexpr int kAttempts = 24;
    constexpr int32_t kMaxDrift = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Motif m;
        // The length is 3 plus a draw below 3.
        m.length = 3 + drawBelow(rng, 3);
        for (int32_t i = 0; i < m.length; ++i) {
            // Every step takes this draw; a repeated-note step keeps its 0 and takes no direction
            // or size draws.
            if (rng.uniform() < 0.1)
                continue; // a repeated note
            const int32_t direction = rng.uniform() < 0.5 ? 1 : -1;
            // A move of one to three scale steps, up or down.
            m.steps[static_cast<size_t>(i)] = direction * (1 + drawBelow(rng, 3));
        }
        // A motif needs some shape and must not wander off its starting note.
        bool allEqual = true;
        bool bounded = true;
        int32_t sum = 0;
        for (int32_t i = 0; i < m.length; ++i) {
            allEqual = allEqual && m.steps[static_cast<size_t>(i)] == m.steps[0];
            sum += m.steps[static_cast<size_t>(i)];
            // Every running sum is checked, not only the final one, so a motif that climbs 5 and
            // comes back is still rejected.
            bounded = bounded && std::abs(sum) <= kMaxDrift;
        }
        if (!allEqual && bounded)
            return m;
    }
    // After 24 rejected attempts this fixed motif is used; it passes both checks, with running
    // sums 2, 3 and 1.
    return Motif{3, {2, 1, -2, 0, 0}};
}

LoopPlan generateLoopPlan(SongSettings settings, int32_t variation, bool keepKey)
{
    // Settings are sanitised once, and every stage and the query read the sanitised copy.
    const SongSettings s = sanitizeSongSettings(std::move(settings));
    LoopPlan plan = planWithoutHarmony(s, variation);

    Rng rng(derivePlanSeed(s.seed, variation, kTagHrmn));
    // A scale of -1 lets the template search accept any scale; keepKey limits it to the song's
    // scale.
    ProgressionQuery query{
        .emotion = s.emotion,
        .tension = s.tension,
        .simplicity = s.simplicity,
        .scale = keepKey ? static_cast<int32_t>(s.scale) : -1,
    };
    int32_t index = pickProgressionTemplate(query, rng, plan.bars);
    if (index < 0 && keepKey) {
        // No template suits the key's scale: take the best of any scale.
        query.scale = -1;
        index = pickProgressionTemplate(query, rng, plan.bars);
    }
    // An index still out of range after the searches falls back to template 0, so the lookup below
    // stays in bounds.
    if (index < 0 || index >= kProgressionTemplateCount)
        index = 0;

    const ProgressionTemplate& chosen = progressionTemplates[static_cast<size_t>(index)];
    plan.progressionIndex = index;
    if (keepKey) {
        plan.keyRoot = s.key;
        plan.scale = s.scale;
    } else {
        // The random key root comes from the harmony stream after the template pick, and it is
        // drawn only when the key is not kept.
        plan.keyRoot = drawBelow(rng, 12);
        plan.scale = chosen.scale;
    }
    plan.chords = tileProgression(buildChordTimeline(chosen), plan.bars);
    return plan;
}

std::vector<ProgressionChord> tileProgression(const std::vector<ProgressionChord>& chords, int32_t bars)
{
    std::vector<ProgressionChord> out;
    const double period = chordTimelineEnd(chords);
    // The negated test also rejects a NaN period.
    if (!(period > 0.0) || bars <= 0)
        return out;
    // The epsilon keeps a chord whose start reaches the loop end only through rounding from being
    // emitted with a near-zero length.
    const double end = static_cast<double>(bars) - kTileEpsilon;
    for (int32_t pass = 0;; ++pass) {
        const double offset = pass * period;
        if (!(offset < end))
            break;
        for (const ProgressionChord& chord : chords) {
            ProgressionChord copy = chord;
            copy.startBar = offset + chord.startBar;
            // Chords within one pass have ascending starts, so the first one at or past the end
            // stops the pass. Example: a 3-bar progression over 4 bars gives its chords at 0..3,
            // then a copy of the first chord at bar 3, cut to 1 bar.
            if (!(copy.startBar < end))
                break;
            // The cut is measured against bars, not the epsilon end, so the last chord ends
            // exactly on the loop end.
            if (copy.startBar + copy.lengthBars > bars)
                copy.lengthBars = bars - copy.startBar;
            out.push_back(copy);
        }
    }
    return out;
}

} // namespace qv::gen

namespace qv {

std::vector<ProgressionChord> buildChordTimeline(const gen::ProgressionTemplate& progression)
{
    std::vector<ProgressionChord> out;
    // The count is clamped to the template's array size, so a chordCount beyond it cannot read
    // past the array.
    const int32_t count = std::clamp(progression.chordCount, 0, gen::kTemplateMaxChords);
    out.reserve(static_cast<size_t>(count));
    double start = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const gen::TemplateChord& t = progression.chords[i];
        ProgressionChord c;
        c.root = t.rootOffset;
        c.type = static_cast<uint8_t>(t.type);
        c.inversion = 0;
        // Any negative bass offset is stored as -1.
        c.bass = t.bassOffset >= 0 ? t.bassOffset : -1;
        c.startBar = start;
        // Example: a template chord of 6 beats becomes 1.5 bars.
        c.lengthBars = t.beats / 4.0; // template bars are always of four beats
        start += c.lengthBars;
        out.push_back(c);
    }
    return out;
}

double chordTimelineEnd(const std::vector<ProgressionChord>& chords)
{
    double end = 0.0;
    // This is the latest end of any chord, not the end of the last chord, so chords given in any
    // order still yield the full length.
    for (const ProgressionChord& c : chords)
        end = std::max(end, c.startBar + c.lengthBars);
    return end;
}

} // namespace qv

namespace qv::engine {

gen::LoopPlan planFromSettings(const SongSettings& settings, int32_t variation)
{
    // The harmony of a fresh plan would be replaced whole below, so only the
    // other stages are drawn; their streams do not depend on the harmony's.
    gen::LoopPlan plan = gen::planWithoutHarmony(sanitizeSongSettings(settings), variation);
    // Key, scale and progression are copied from the raw settings, not from the sanitised copy
    // that the stages used.
    plan.keyRoot = settings.key;
    plan.scale = settings.scale;
    plan.chords = settings.progression;
    plan.progressionIndex = -1;
    // bars is reset from the raw loop length, with at least 1, while the energy curve was drawn
    // for the sanitised length.
    plan.bars = std::max(1, settings.loopBars);
    return plan;
}

} // namespace qv::engine
