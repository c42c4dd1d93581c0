/*
 * Turns a loop plan into a step grid of onsets for the bass, chords, arp and melody, then shapes
 * it as a phrase. buildGrooveGrid weights each step of a bar from the plan's Euclidean skeleton
 * and beat position, marks the chord-change steps, and fills the layer masks in dependency order:
 * bass and chords first, then an arp that avoids them, then a melody that avoids the strong arp
 * steps. buildPhrasePlan reads the grid's size to lay out call-and-response sections, open scale
 * degrees, approach tones and register windows. applyPhrasePlan thins the arp and melody by those
 * sections and adds a pickup, and endMelodyOnOpenDegree nudges a melody clip's last note onto an
 * open degree.
 */
#include "generators/GrooveGrid.h"

#include "plugin/Euclid.h"
#include "plugin/MusicalTime.h"
#include "theory/Scales.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

namespace {

// Weights at or above these mark a step as metrically useful or strong.
constexpr double kUsefulWeight = 0.3;
// A counter hit weighs at least this, and in applyPhrasePlan an onset at this weight or more
// survives in the other layer's section.
constexpr double kStrongWeight = 0.7;

// A Euclidean pattern repeated over one bar of S steps.
std::vector<uint8_t> barPattern(int32_t hits, int32_t steps, int32_t rotation, int32_t barSteps)
{
    const std::vector<uint8_t> pattern = bjorklundRotated(hits, steps, rotation);
    std::vector<uint8_t> bar(static_cast<size_t>(barSteps), 0);
    if (!pattern.empty())
        for (size_t j = 0; j < bar.size(); ++j)
            bar[j] = pattern[j % pattern.size()];
    return bar;
}

// The plan's energy of a bar; bars past the curve take its last value.
double barEnergy(const gen::LoopPlan& plan, int32_t bar)
{
    const int32_t last = std::min(plan.energy.bars, gen::kMaxPlanBars) - 1;
    // The clamp keeps a curve with no bars (last = -1) reading entry 0. With a two-bar curve, bar
    // 3 reads entry 1.
    return plan.energy.perBar[static_cast<size_t>(std::clamp(std::min(bar, last), 0, gen::kMaxPlanBars - 1))];
}

// Scale codes past the table read as the first scale, as the settings do.
theory::ScaleId planScale(const gen::LoopPlan& plan)
{
    return plan.scale < theory::kScaleCount ? plan.scale : theory::ScaleId{theory::kScaleIonian};
}

} // namespace

GrooveGrid buildGrooveGrid(const gen::LoopPlan& plan, const LayerPresence& layerOn)
{
    GrooveGrid g;
    g.bars = std::max(1, plan.bars);
    g.stepsPerBar = std::max(4, plan.stepsPerBar);
    g.layerOn = layerOn;
    const int32_t bars = g.bars;
    const int32_t steps = g.stepsPerBar;
    const int32_t beat = g.beatSteps();
    const int32_t halfBeat = std::max(1, beat / 2);
    const auto total = static_cast<size_t>(g.totalSteps());

    const gen::RhythmSkeleton& sk = plan.skeleton;
    const std::vector<uint8_t> mainHit = barPattern(sk.mainHits, sk.mainSteps, sk.mainRotation, steps);
    const std::vector<uint8_t> counterHit = barPattern(sk.counterHits, sk.counterSteps, sk.counterRotation, steps);

    g.stepWeights.resize(static_cast<size_t>(steps));
    for (int32_t j = 0; j < steps; ++j) {
        // A beat step weighs 0.5, a half-beat step 0.3 and any other step 0.15. A main hit
        // overrides these with 1.0, and a counter hit raises them to at least 0.7.
        const double base = j % beat == 0 ? 0.5 : j % halfBeat == 0 ? kUsefulWeight : 0.15;
        const auto s = static_cast<size_t>(j);
        g.stepWeights[s] = mainHit[s] ? 1.0 : counterHit[s] ? std::max(kStrongWeight, base) : base;
    }

    g.chordChanges.assign(total, 0);
    for (const ProgressionChord& c : plan.chords) {
        if (!std::isfinite(c.startBar))
            continue;
        // The epsilon puts a start a hair below a whole bar into that bar: 1.9999999999 becomes
        // bar 2, step 0.
        const double h = std::floor(c.startBar + 1e-9);
        if (h < 0.0 || h >= static_cast<double>(bars))
            continue;
        // With 16 steps, a start of 1.5 bars lands on bar 1, step 8, which is index 24. A fraction
        // that rounds up to a full bar gives step 16 and is dropped.
        const long step = std::lround((c.startBar - h) * static_cast<double>(steps));
        if (step < 0 || step >= steps)
            continue;
        g.chordChanges[static_cast<size_t>(h) * static_cast<size_t>(steps) + static_cast<size_t>(step)] = 1;
    }
    // The loop start always counts as a change, even when the plan has no chords.
    g.chordChanges[0] = 1;

    for (auto& mask : g.layerMasks)
        mask.assign(total, 0);
    auto& bass = g.layerMasks[kBass];
    auto& chords = g.layerMasks[kChords];
    auto& arp = g.layerMasks[kArp];
    auto& melody = g.layerMasks[kMelody];

    for (int32_t b = 0; b < bars; ++b) {
        const double e = barEnergy(plan, b);
        for (int32_t j = 0; j < steps; ++j) {
            const auto at = static_cast<size_t>(b * steps + j);
            const bool change = g.chordChanges[at] != 0;
            const bool counter = counterHit[static_cast<size_t>(j)] != 0;
            if (change)
                bass[at] = chords[at] = 1;
            // The bass takes the counter hits from energy 0.3. The chords take them from 0.65,
            // only off a change and only where step plus bar is even, so they alternate from bar
            // to bar.
            if (e >= 0.3 && counter)
                bass[at] = 1;
            if (e >= 0.65 && counter && !change && (j + b) % 2 == 0)
                chords[at] = 1;
        }
    }
    // Disabled layers are cleared only after the shared pass, so the arp can fall back to reading
    // the chords.
    if (!layerOn[kBass])
        std::fill(bass.begin(), bass.end(), uint8_t{0});
    if (!layerOn[kChords])
        std::fill(chords.begin(), chords.end(), uint8_t{0});

    auto barHasOnset = [steps](const std::vector<uint8_t>& mask, int32_t b) {
        const auto first = mask.begin() + static_cast<std::ptrdiff_t>(b) * steps;
        return std::find(first, first + steps, uint8_t{1}) != first + steps;
    };

    // An enabled bass gets at least one onset per bar, on the downbeat.
    if (layerOn[kBass])
        for (int32_t b = 0; b < bars; ++b)
            if (!barHasOnset(bass, b))
                bass[static_cast<size_t>(b * steps)] = 1;

    if (layerOn[kArp]) {
        // The arp fills the useful steps that the bass (or the chords without
        // a bass) leaves free; the lower the energy, the more steps count.
        const std::vector<uint8_t>& below = layerOn[kBass] ? bass : chords;
        for (int32_t b = 0; b < bars; ++b) {
            // The threshold is 0.3 at energy 0 (beats, half-beats and hits) and 0.1 at energy 1
            // (every step, since the lowest weight is 0.15). The epsilon lets a weight of exactly
            // 0.3 pass.
            const double threshold = 0.3 - 0.2 * barEnergy(plan, b) - 1e-9;
            for (int32_t j = 0; j < steps; ++j) {
                const auto at = static_cast<size_t>(b * steps + j);
                if (g.stepWeights[static_cast<size_t>(j)] >= threshold && !below[at])
                    arp[at] = 1;
            }
            if (!barHasOnset(arp, b))
                arp[static_cast<size_t>(b * steps + std::min(halfBeat, steps - 1))] = 1;
        }
    }

    if (layerOn[kMelody]) {
        for (int32_t b = 0; b < bars; ++b) {
            for (int32_t j = 0; j < steps; ++j) {
                const auto s = static_cast<size_t>(j);
                const auto at = static_cast<size_t>(b * steps + j);
                // The melody takes the counter hits that the arp does not hold at a weight of 0.3
                // or more, plus any main hit on every second beat of the bar.
                if (counterHit[s] && !(arp[at] && g.stepWeights[s] >= kUsefulWeight))
                    melody[at] = 1;
                if (mainHit[s] && j % (2 * beat) == 0)
                    melody[at] = 1;
            }
            // Leave the step before each chord change free (not the loop's
            // last step for the change at its start).
            for (int32_t j = 0; j < steps; ++j) {
                const auto at = static_cast<size_t>(b * steps + j);
                // The bound stops the final step from being cleared for the change at step 0.
                if (at + 1 < total && g.chordChanges[at + 1])
                    melody[at] = 0;
            }
            if (!barHasOnset(melody, b))
                melody[static_cast<size_t>(b * steps)] = 1;
        }
    }
    return g;
}

PhrasePlan buildPhrasePlan(const gen::LoopPlan& plan, const GrooveGrid& grid)
{
    PhrasePlan p;
    const int32_t bars = std::max(1, grid.bars);
    const int32_t steps = std::max(4, grid.stepsPerBar);
    const int32_t beat = std::max(1, steps / 4);
    const int32_t total = bars * steps;
    p.motif = plan.motif;
    p.totalSteps = total;
    // The turnaround is the loop's last beat: two bars of 16 steps give 32 steps and a turnaround
    // at 28.
    p.turnaroundStep = std::max(0, total - beat);

    // Call and response: the leader alternates per bar (per half bar in a
    // one-bar loop), starting with the Melody on an even seed.
    const uint8_t first = plan.seed % 2 == 0 ? kMelody : kArp;
    const uint8_t second = first == kMelody ? kArp : kMelody;
    if (bars == 1) {
        // A one-bar loop splits at half the bar, so the leader changes mid-bar.
        p.sections.push_back({0, steps / 2, first});
        p.sections.push_back({steps / 2, steps, second});
    } else {
        for (int32_t b = 0; b < bars; ++b)
            p.sections.push_back({b * steps, (b + 1) * steps, b % 2 == 0 ? first : second});
    }

    // Open endings: the 2nd, 4th, 5th and 7th tones of the scale.
    const std::vector<int> intervals = theory::scaleIntervals(planScale(plan));
    // Scale indices 1, 3, 4 and 6, folded into one octave; a scale with fewer tones yields only
    // the indices it has.
    for (const size_t degree : {1u, 3u, 4u, 6u})
        if (degree < intervals.size())
            p.openDegrees.push_back(intervals[degree] % 12);
    if (p.openDegrees.empty() && intervals.size() >= 2)
        p.openDegrees.push_back(intervals[1] % 12);

    const size_t n = plan.chords.size();
    for (size_t f = 0; f < n; ++f) {
        // Each chord gets an approach to the chord after it. The last chord wraps to the first,
        // and its target step is the loop's end.
        const ProgressionChord& next = plan.chords[(f + 1) % n];
        ApproachTone a;
        if (f + 1 == n) {
            a.step = total;
        } else {
            // Chord starts are in bars: 1.5 bars at 16 steps is step 24.
            const double at = static_cast<double>(steps) * next.startBar;
            a.step = std::isfinite(at) ? static_cast<int32_t>(std::lround(at)) : 0;
        }
        a.target = pitchClass(next.root);
        // Bit f mod 60 of the seed picks the direction. From below, the approach is one semitone
        // under the target (+11 mod 12), otherwise one above: a target of 0 gives 11 or 1.
        a.fromBelow = ((plan.seed >> (f % 60)) & 1u) == 0;
        a.approach = (a.target + (a.fromBelow ? 11 : 1)) % 12;
        p.approaches.push_back(a);
    }

    const bool hot = plan.energy.perBar[0] > 0.85;
    // Low/high MIDI pairs, indexed by layer code times two. The top two values rise when the first
    // bar's energy is above 0.85.
    p.windows = {28, 48, 48, 72, 55, 84, hot ? 79 : 67, hot ? 108 : 96};
    int32_t& arpLow = p.windows[2 * kArp];
    int32_t& arpHigh = p.windows[2 * kArp + 1];
    const int32_t melodyLow = p.windows[2 * kMelody];
    const int32_t melodyHigh = p.windows[2 * kMelody + 1];
    auto overlap = [&] { return std::min(arpHigh, melodyHigh) - std::max(arpLow, melodyLow); };
    if (overlap() > 2) {
        // When the arp and melody windows share more than 2 semitones, the arp's ceiling drops to
        // 67 or to two above the melody's floor, whichever is higher.
        arpHigh = std::max(67, melodyLow + 2);
        p.arpNarrowed = true;
    }
    p.windowOverlap = std::max(0, overlap());
    return p;
}

void GrooveGrid::applyPhrasePlan(const PhrasePlan& phrase)
{
    const int32_t total = totalSteps();
    for (const auto& mask : layerMasks)
        if (mask.size() != static_cast<size_t>(total) || total <= 0)
            return;

    if (layerOn[kArp] && layerOn[kMelody] && stepWeights.size() == static_cast<size_t>(stepsPerBar)) {
        // Steps outside every section count as led by the Melody.
        auto leaderAt = [&phrase](int32_t step) -> size_t {
            for (const PhraseSection& s : phrase.sections)
                if (step >= s.startStep && step < s.endStep)
                    return s.leader;
            return kMelody;
        };
        std::vector<size_t> leader(static_cast<size_t>(stepsPerBar));
        std::vector<size_t> weak;
        for (int32_t b = 0; b < bars; ++b) {
            const int32_t barStart = b * stepsPerBar;
            for (int32_t j = 0; j < stepsPerBar; ++j)
                leader[static_cast<size_t>(j)] = leaderAt(barStart + j);
            for (const size_t layer : {kArp, kMelody}) {
                const size_t other = layer == kArp ? kMelody : kArp;
                std::vector<uint8_t>& mask = layerMasks[layer];
                bool strong = false;
                bool own = false;
                weak.clear();
                // Per bar and layer: onsets on the layer's own leader steps set own, strong onsets
                // in the other layer's steps set strong, and weak ones are collected in step
                // order. Clearing one layer's mask never affects the other's pass.
                for (int32_t j = 0; j < stepsPerBar; ++j) {
                    const auto at = static_cast<size_t>(barStart + j);
                    if (!mask[at])
                        continue;
                    const size_t lead = leader[static_cast<size_t>(j)];
                    if (lead == layer)
                        own = true;
                    else if (lead == other) {
                        if (stepWeights[static_cast<size_t>(j)] >= kStrongWeight)
                            strong = true;
                        else
                            weak.push_back(at);
                    }
                }
                // A layer keeps one soft answer in a bar where it would
                // otherwise fall silent.
                const size_t keep = !strong && !own ? 1 : 0;
                // Only the first weak onset can survive, and only when own and strong are both
                // false.
                for (size_t w = keep; w < weak.size(); ++w)
                    mask[weak[w]] = 0;
            }
        }
    }

    const int32_t pickup =
        std::clamp(phrase.turnaroundStep + std::max(1, stepsPerBar / 4) / 2, 0, total - 1);
    if (layerOn[kBass])
        layerMasks[kBass][static_cast<size_t>(pickup)] = 1;
    if (layerOn[kMelody])
        layerMasks[kMelody][static_cast<size_t>(pickup)] = 1;
}

bool isOpenDegree(const PhrasePlan& phrase, int32_t semitones)
{
    const int32_t pc = pitchClass(semitones);
    return std::find(phrase.openDegrees.begin(), phrase.openDegrees.end(), pc) != phrase.openDegrees.end();
}

Clip endMelodyOnOpenDegree(const Clip& melody, const gen::LoopPlan& plan, const PhrasePlan& phrase)
{
    const std::vector<NoteEvent>& notes = melody->notes;
    // An empty or locked clip, or a plan with no open degrees, comes back unchanged.
    if (notes.empty() || melody->locked || phrase.openDegrees.empty())
        return melody;
    size_t last = 0;
    int32_t lowest = notes[0].pitch;
    int32_t highest = notes[0].pitch;
    for (size_t i = 0; i < notes.size(); ++i) {
        // With >=, the last of several notes sharing the latest start is chosen.
        if (notes[i].start >= notes[last].start)
            last = i;
        lowest = std::min(lowest, notes[i].pitch);
        highest = std::max(highest, notes[i].pitch);
    }
    const NoteEvent& note = notes[last];
    if (note.locked || isOpenDegree(phrase, note.pitch - plan.keyRoot))
        return melody;
    const theory::ScaleId scale = planScale(plan);
    // The closest moves are tried first, down before up, up to three semitones. A move must stay
    // within two semitones of the melody's range and inside 0..127, and must land on an open
    // degree in the scale. Only the first move that passes is applied, to a copy of the notes.
    for (const int32_t move : {-1, 1, -2, 2, -3, 3}) {
        const int32_t pitch = note.pitch + move;
        if (pitch < lowest - 2 || pitch > highest + 2 || pitch < 0 || pitch > 127)
            continue;
        if (!isOpenDegree(phrase, pitch - plan.keyRoot) || !theory::isInScale(pitch, plan.keyRoot, scale))
            continue;
        std::vector<NoteEvent> moved = notes;
        moved[last].pitch = pitch;
        return replaceNotes(melody, std::move(moved));
    }
    return melody;
}

} // namespace qv::engine
