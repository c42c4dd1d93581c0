/*
 * Rates one candidate loop, given its four layer clips, its plan, the groove grid and the phrase
 * plan, on ten parts that each run from 0 to 100. scoreLoop decides which parts apply from how
 * many layers hold notes and how many notes the melody has. It fills the parts that apply and
 * passes all values, the applies flags and kLoopScoreWeights to weightedMean for the total. All
 * four clips are dereferenced, and several parts rely on each layer's notes being sorted by start.
 * The per-thread scratch tables are reused by every call on a thread, and each part that uses them
 * refills them first.
 */
#include "generators/LoopScore.h"

#include "generators/Critic.h"
#include "generators/FastRounding.h"
#include "theory/ChordTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv::engine {

namespace {


// Tables the score fills per call, kept per thread so a warm score allocates nothing.
struct LoopScoreScratch {
    std::vector<uint8_t> stepLayers;  // per loop step: one bit per layer with an onset there
    std::vector<uint64_t> barOnsets;  // per bar: the melody's onset steps as bit words
    std::vector<int32_t> barFirst;    // per bar: index of its first melody note
    std::vector<int32_t> barCount;    // per bar: melody notes in it
    std::vector<double> barNotes;     // per bar: notes of all layers
    std::array<std::vector<double>, kNumLayers> latestEnd; // per layer and note: the latest end up to it
};

LoopScoreScratch& loopScoreScratch()
{
    // thread_local gives each thread its own tables, so scoring on several threads shares none of
    // them.
    thread_local LoopScoreScratch s;
    return s;
}

double clip01(double x)
{
    // NaN fails x > 0 and maps to 0.
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

// The loop laid on the grid: B bars of S sixteenth steps.
struct Frame {
    int32_t bars = 1;
    int32_t steps = 1;
    int32_t total = 1;
    // Steps are sixteenths, four per beat: a 16-step bar is 4 beats long.
    double barBeats = 0.25;
    double loopBeats = 0.25;

    explicit Frame(const GrooveGrid& grid)
        : bars(std::max(1, grid.bars)), steps(std::max(1, grid.stepsPerBar)), total(bars * steps),
          barBeats(steps / 4.0), loopBeats(total / 4.0)
    {
    }

    // lround(start x 4) clamped to the loop's steps.
    int32_t stepOf(double start) const
    {
        const double x = gen::roundFast(start * 4.0);
        // Negative and NaN starts map to step 0, and starts at or past the last step map to that
        // step. Example: 3.9 beats is 15.6 steps, rounded to step 16.
        if (!(x > 0.0))
            return 0;
        return x >= double(total - 1) ? total - 1 : int32_t(x);
    }

    // floor(start / bar length) clamped to the loop's bars.
    int32_t barOf(double start) const
    {
        // Bars are clamped the same way: with 4-beat bars, 9 beats is bar 2 and -1 beat is bar 0.
        const double b = gen::floorFast(start / barBeats);
        if (!(b > 0.0))
            return 0;
        return b >= double(bars - 1) ? bars - 1 : int32_t(b);
    }
};

// Whether a note of `notes` that starts before `end` (the notes are sorted by
// start; latestEnd holds the latest end of the notes up to each) sounds at
// t, that is start <= t + eps < start + length, a dissonant distance away
// from pitch. `reach` is t + eps.
bool dissonantAt(const NoteEvent* notes, const double* latestEnd, size_t end, double reach, int32_t pitch)
{
    for (size_t i = end; i > 0; --i) {
        // latestEnd is a running maximum, so once it is at or before reach, no earlier note can
        // still be sounding and the backward walk stops.
        if (latestEnd[i - 1] <= reach)
            break; // no note up to this one reaches t
        const NoteEvent& n = notes[i - 1];
        // The start condition already holds, because only notes that start at or before reach are
        // passed in.
        if (reach < n.start + n.length && isDissonantPair(pitch, n.pitch))
            return true;
    }
    return false;
}

double clashScore(const LayerClips& clips, TimeSignature ts)
{
    std::array<std::vector<double>, kNumLayers>& latestEnd = loopScoreScratch().latestEnd;
    std::array<const NoteEvent*, kNumLayers> notesOf{};
    std::array<size_t, kNumLayers> countOf{};
    for (size_t l = 0; l < kNumLayers; ++l) {
        const auto& notes = clips[l]->notes;
        notesOf[l] = notes.data();
        countOf[l] = notes.size();
        latestEnd[l].resize(notes.size());
        // The running maximum starts at minus infinity, so the first finite end always replaces
        // it.
        double latest = -std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < notes.size(); ++k) {
            const double e = notes[k].start + notes[k].length;
            latest = e > latest ? e : latest; // a NaN end never sounds
            latestEnd[l][k] = latest;
        }
    }

    const gen::StrongBeatGrid strongBeats(ts.numerator, ts.denominator);
    double total = 0.0;
    double clashing = 0.0;
    for (size_t l = 0; l < kNumLayers; ++l) {
        // Per other layer, the end of its notes starting at or before the
        // current note's start: the starts only grow, so the ends only move on.
        std::array<size_t, kNumLayers> upTo{};
        for (size_t i = 0; i < countOf[l]; ++i) {
            const NoteEvent& n = notesOf[l][i];
            // Strong-beat notes weigh four times as much as the rest.
            const double w = strongBeats.has(n.start) ? 1.0 : 0.25;
            total += w;
            // reach is the start plus kBeatEpsilon: another note must still sound beyond it to
            // clash, so a note ending within that margin after this start does not count, while
            // one starting within the margin does.
            const double reach = n.start + kBeatEpsilon;
            for (size_t o = 0; o < kNumLayers; ++o) {
                if (o == l)
                    continue;
                const NoteEvent* other = notesOf[o];
                size_t& k = upTo[o];
                // upTo only advances because this layer's starts are sorted, so each other layer
                // is scanned once per pass over this layer.
                while (k < countOf[o] && other[k].start <= reach)
                    ++k;
                // A note adds its weight once for each other layer it clashes with, while total
                // counts the note once, and a clashing pair is found from both of its sides.
                if (dissonantAt(other, latestEnd[o].data(), k, reach, n.pitch))
                    clashing += w;
            }
        }
    }
    // Six times the weighted clash share is subtracted: a share of 1/12 scores 50, and a share of
    // 1/6 or more scores 0.
    return total > 0.0 ? 100.0 * (1.0 - clip01(6.0 * clashing / total)) : 100.0;
}

// The share of the melody's strong-beat notes that are chord tones; nothing
// when no melody note falls on a strong beat.
bool chordFitScore(const std::vector<NoteEvent>& melody, const gen::LoopPlan& plan, const Frame& f,
                   TimeSignature ts, double& out)
{
    int32_t strong = 0;
    int32_t tones = 0;
    for (const NoteEvent& n : melody) {
        if (!gen::isStrongBeat(n.start, ts))
            continue;
        ++strong;
        // The start in bars is wrapped into the loop, the chord sounding there gives a pitch-class
        // mask, and the note's pitch class picks the bit.
        const uint16_t chord = planChordTonesAt(plan, wrapPeriod(n.start / f.barBeats, f.bars));
        tones += (chord >> pitchClass(n.pitch)) & 1u;
    }
    if (strong == 0)
        return false;
    // Example: 3 chord tones among 4 strong-beat notes give 75.
    out = 100.0 * double(tones) / strong;
    return true;
}

double contourScore(const std::vector<NoteEvent>& m)
{
    const size_t n = m.size();
    // m[0] is read without a check; scoreLoop calls this only when the melody has at least four
    // notes.
    int32_t lowest = m[0].pitch;
    int32_t highest = m[0].pitch;
    size_t peak = 0;
    int32_t steps = 0;
    int32_t leaps = 0;
    int32_t big = 0;
    int32_t answered = 0;
    for (size_t i = 0; i < n; ++i) {
        lowest = std::min(lowest, m[i].pitch);
        // The test is strictly greater, so the peak is the first note at the highest pitch.
        if (m[i].pitch > highest) {
            highest = m[i].pitch;
            peak = i;
        }
        if (i + 1 >= n)
            continue;
        // Moves of up to 2 semitones count as steps, and larger ones as leaps.
        const int32_t move = m[i + 1].pitch - m[i].pitch;
        (std::abs(move) <= 2 ? steps : leaps) += 1;
        // A leap of more than 4 semitones is answered when the next move turns the other way; a
        // leap in the final move has no next move and is not counted.
        if (std::abs(move) > 4 && i + 2 < n) {
            ++big;
            const int32_t next = m[i + 2].pitch - m[i + 1].pitch;
            answered += (move > 0 && next < 0) || (move < 0 && next > 0) ? 1 : 0;
        }
    }
    const bool innerPeak = peak != 0 && peak != n - 1;
    // The range band is 7..19 semitones with falloff 4, and the step-share band is 0.55..0.85; the
    // weights 0.25, 0.35, 0.25 and 0.15 add up to 1, and a melody without big leaps gets full
    // marks for answering.
    const double value = 0.25 * bandScore(highest - lowest, 7, 19, 4)
                         + 0.35 * bandScore(double(steps) / std::max(1, steps + leaps), 0.55, 0.85, 0.2)
                         + 0.25 * (big > 0 ? double(answered) / big : 1.0) + 0.15 * (innerPeak ? 1.0 : 0.3);
    return 100.0 * clip01(value);
}

int32_t moveCode(int32_t from, int32_t to)
{
    // Down is 0, same is 1 and up is 2, so three moves form a base-3 code from 0 to 26, which fits
    // one bit of a 32-bit mask.
    return to < from ? 0 : to == from ? 1 : 2;
}

// Whether every bar holds the same sequence of melody pitches as bar 0. Notes
// are sorted by start, so each bar's notes form one run; notes past the loop
// belong to no bar.
bool barsRepeatBarZero(const std::vector<NoteEvent>& m, const Frame& f, LoopScoreScratch& s)
{
    // barFirst is set by the first note met in each bar, which is that bar's earliest note because
    // the notes are sorted.
    s.barFirst.assign(size_t(f.bars), 0);
    s.barCount.assign(size_t(f.bars), 0);
    for (size_t i = 0; i < m.size(); ++i) {
        const double b = gen::floorFast(m[i].start / f.barBeats);
        // Negative, NaN and past-the-loop starts are skipped, not clamped.
        if (!(b >= 0.0 && b < double(f.bars)))
            continue;
        const auto bar = size_t(b);
        if (s.barCount[bar]++ == 0)
            s.barFirst[bar] = int32_t(i);
    }
    for (size_t bar = 1; bar < size_t(f.bars); ++bar) {
        if (s.barCount[bar] != s.barCount[0])
            return false;
        // Bars are compared note by note on pitch only; their rhythms are compared separately
        // below.
        for (int32_t k = 0; k < s.barCount[0]; ++k)
            if (m[size_t(s.barFirst[bar] + k)].pitch != m[size_t(s.barFirst[0] + k)].pitch)
                return false;
    }
    return true;
}

double repetitionScore(const std::vector<NoteEvent>& m, const Frame& f, LoopScoreScratch& s)
{
    // Motion part: how often a shape of three moves comes back.
    const size_t n = m.size();
    uint32_t seen = 0;
    int32_t repeats = 0;
    for (size_t j = 1; j + 2 < n; ++j) {
        const int32_t code = 9 * moveCode(m[j - 1].pitch, m[j].pitch) + 3 * moveCode(m[j].pitch, m[j + 1].pitch)
                             + moveCode(m[j + 1].pitch, m[j + 2].pitch);
        // This counts a shape seen earlier; the first time a shape appears it only sets its bit.
        repeats += (seen >> code) & 1u;
        seen |= 1u << code;
    }
    // n - 3 is the number of windows: 6 notes give windows at j = 1, 2 and 3. Example: 1 repeat in
    // 3 windows is a share of 0.33, inside the 0.3..0.7 band.
    double motion = bandScore(double(repeats) / double(n - 3), 0.3, 0.7, 0.25);
    // A one-bar loop has no pair of bars to compare, so the motion part alone decides.
    if (f.bars <= 1)
        return 100.0 * clip01(motion);
    // The motion part is halved when every bar replays bar 0's pitches.
    if (barsRepeatBarZero(m, f, s))
        motion *= 0.5;

    // Rhythm part: how alike neighbouring bars' onset steps are.
    const auto words = size_t((f.steps + 63) / 64);
    s.barOnsets.assign(size_t(f.bars) * words, 0);
    for (const NoteEvent& note : m) {
        // stepOf clamps, so notes past the loop end count on the last step.
        const int32_t step = f.stepOf(note.start);
        const auto within = size_t(step % f.steps);
        s.barOnsets[size_t(step / f.steps) * words + within / 64] |= uint64_t{1} << (within % 64);
    }
    double similarity = 0.0;
    int32_t pairs = 0;
    bool identical = true;
    for (size_t b = 0; b + 1 < size_t(f.bars); ++b) {
        int32_t both = 0;
        int32_t either = 0;
        for (size_t w = 0; w < words; ++w) {
            const uint64_t x = s.barOnsets[b * words + w];
            const uint64_t y = s.barOnsets[(b + 1) * words + w];
            both += std::popcount(x & y);
            either += std::popcount(x | y);
        }
        if (either == 0)
            continue;
        // This is the Jaccard similarity of the two bars' onset sets; pairs where both bars are
        // empty are skipped above.
        similarity += double(both) / either;
        ++pairs;
        // identical stays true only if every compared pair has exactly the same onsets.
        identical = identical && both == either;
    }
    if (pairs == 0)
        return 100.0 * clip01(motion);
    double rhythm = bandScore(similarity / pairs, 0.45, 0.85, 0.25);
    // A rhythm repeated exactly in every pair is marked down to 60 percent.
    if (identical)
        rhythm *= 0.6;
    // Motion weighs 0.55 and rhythm 0.45.
    return 100.0 * clip01(0.55 * motion + 0.45 * rhythm);
}

double spreadScore(const LayerClips& clips, const GrooveGrid& grid, const Frame& f, int32_t layersWithNotes,
                   LoopScoreScratch& s)
{
    s.stepLayers.assign(size_t(f.total), 0);
    // Each onset step gets one bit per layer, so several notes of one layer on a step count once.
    for (size_t l = 0; l < kNumLayers; ++l)
        for (const NoteEvent& n : clips[l]->notes)
            s.stepLayers[size_t(f.stepOf(n.start))] |= uint8_t(1u << l);
    int32_t used = 0;
    int32_t piled = 0;
    for (size_t step = 0; step < s.stepLayers.size(); ++step) {
        const uint8_t layers = s.stepLayers[step];
        used += layers != 0 ? 1 : 0;
        const bool change = step < grid.chordChanges.size() && grid.chordChanges[step] != 0;
        // Piling (three or more layers starting together) counts only when at least three layers
        // hold notes, and it is excused on chord-change steps.
        piled += layersWithNotes >= 3 && std::popcount(layers) >= 3 && !change ? 1 : 0;
    }
    // used is at least 1 here, since scoreLoop calls this only when two or more layers hold notes.
    // Coverage is full once 70 percent of steps are used: 32 of 64 steps give 0.71. Each piled
    // step costs 8/used of the first term.
    const double value = 0.4 * (1.0 - clip01(8.0 * piled / used))
                         + 0.6 * std::min(double(used) / f.total / 0.7, 1.0);
    return 100.0 * clip01(value);
}

double registersScore(const LayerClips& clips, const PhrasePlan& phrase)
{
    std::array<double, kNumLayers> mean{};
    int32_t notes = 0;
    int32_t inside = 0;
    for (size_t l = 0; l < kNumLayers; ++l) {
        const auto& layer = clips[l]->notes;
        const int32_t low = phrase.windowLow(LayerId(l));
        const int32_t high = phrase.windowHigh(LayerId(l));
        double sum = 0.0;
        for (const NoteEvent& n : layer) {
            sum += n.pitch;
            // Notes inside their layer's phrase window count toward the in-window share.
            inside += n.pitch >= low && n.pitch <= high ? 1 : 0;
        }
        notes += int32_t(layer.size());
        if (!layer.empty())
            mean[l] = sum / double(layer.size());
    }
    // In each pair, the first layer should sit below the second on average; a pair is skipped when
    // either layer has no notes.
    static constexpr std::array<std::array<size_t, 2>, 4> kBelow{
        {{kBass, kChords}, {kBass, kArp}, {kBass, kMelody}, {kChords, kMelody}}};
    int32_t pairs = 0;
    int32_t held = 0;
    for (const auto& [lower, upper] : kBelow) {
        if (clips[lower]->notes.empty() || clips[upper]->notes.empty())
            continue;
        ++pairs;
        held += mean[lower] < mean[upper] ? 1 : 0;
    }
    const double order = pairs > 0 ? double(held) / pairs : 1.0;
    const double inWindow = notes > 0 ? double(inside) / notes : 1.0;
    // Register order weighs 0.4 and window fit 0.6; with no pairs, or no notes, that term counts
    // as full.
    return 100.0 * clip01(0.4 * order + 0.6 * inWindow);
}

double densityScore(const LayerClips& clips, const gen::LoopPlan& plan, const Frame& f)
{
    // The bass band depends on the skeleton archetype, while the other layers use fixed bands.
    const ArchetypeBand& band = archetypeBand(plan.skeleton.archetype);
    double sum = 0.0;
    int32_t layers = 0;
    for (size_t l = 0; l < kNumLayers; ++l) {
        const double count = double(clips[l]->notes.size());
        if (count == 0.0)
            continue;
        const double perBar = count / f.bars;
        ++layers;
        switch (LayerId(l)) {
        case LayerId::Bass:
            // Bass density is scaled to a 16-step bar: at 12 steps per bar, 6 notes a bar count as
            // 8.
            sum += bandScore(16.0 / f.steps * perBar, band.bassLow, band.bassHigh, 0.3 * band.bassHigh);
            break;
        case LayerId::Chords: sum += bandScore(perBar, 1, 16, 4.8); break;
        case LayerId::Arp: sum += bandScore(perBar, 3, 20, 6); break;
        case LayerId::Melody: sum += bandScore(perBar, 2, 10, 3); break;
        }
    }
    // layers is at least 1, because scoreLoop calls this only when some layer holds notes.
    return 100.0 * clip01(sum / layers);
}

double endingScore(const LayerClips& clips, const gen::LoopPlan& plan, const PhrasePlan& phrase, const Frame& f)
{
    int32_t all = 0;
    int32_t late = 0;
    for (const Clip& c : clips) {
        all += int32_t(c->notes.size());
        // A note that ends more than 1e-6 beat past the loop end counts as late.
        for (const NoteEvent& n : c->notes)
            late += n.start + n.length > f.loopBeats + 1e-6 ? 1 : 0;
    }
    // A late share of 1/4 or more zeroes this term; std::max avoids dividing by zero.
    double sum = 1.0 - clip01(4.0 * late / std::max(1, all));
    int32_t parts = 1;

    const auto& bass = clips[kBass]->notes;
    if (!bass.empty()) {
        const double from = phrase.turnaroundStep / 4.0 - 1e-6;
        const bool turnaround = std::any_of(bass.begin(), bass.end(), [&](const NoteEvent& n) {
            // The turnaround is met by any bass note that starts between the phrase's turnaround
            // step, converted to beats, and the loop end.
            return n.start >= from && n.start < f.loopBeats;
        });
        sum += turnaround ? 1.0 : 0.0;
        ++parts;
    }
    const auto& melody = clips[kMelody]->notes;
    // isOpenDegree judges the melody's last pitch relative to the key root.
    if (!melody.empty()) {
        // Notes are sorted by start: the last one starts latest (the later on a tie).
        sum += isOpenDegree(phrase, melody.back().pitch - plan.keyRoot) ? 1.0 : 0.0;
        ++parts;
    }
    // Late notes, the bass turnaround and the melody ending are averaged over the parts that were
    // counted.
    return 100.0 * clip01(sum / parts);
}

// The plan's energy of a bar; bars past the curve take its last value.
double planBarEnergy(const gen::LoopPlan& plan, int32_t bar)
{
    // With an empty curve last is -1, and the clamp below falls back to entry 0.
    const int32_t last = std::min(plan.energy.bars, gen::kMaxPlanBars) - 1;
    return plan.energy.perBar[size_t(std::clamp(std::min(bar, last), 0, gen::kMaxPlanBars - 1))];
}

// How the note count per bar follows the planned energy (Pearson's r mapped
// to 0..100; 60 when either series is flat).
double energyArcScore(const LayerClips& clips, const gen::LoopPlan& plan, const Frame& f, LoopScoreScratch& s)
{
    s.barNotes.assign(size_t(f.bars), 0.0);
    // Notes of all layers are counted per bar; barOf clamps out-of-range starts into the first or
    // last bar.
    for (const Clip& c : clips)
        for (const NoteEvent& n : c->notes)
            s.barNotes[size_t(f.barOf(n.start))] += 1.0;
    double meanNotes = 0.0;
    double meanEnergy = 0.0;
    for (int32_t b = 0; b < f.bars; ++b) {
        meanNotes += s.barNotes[size_t(b)];
        meanEnergy += planBarEnergy(plan, b);
    }
    meanNotes /= f.bars;
    meanEnergy /= f.bars;
    double ssNotes = 0.0;
    double ssEnergy = 0.0;
    double cross = 0.0;
    for (int32_t b = 0; b < f.bars; ++b) {
        const double x = s.barNotes[size_t(b)] - meanNotes;
        const double y = planBarEnergy(plan, b) - meanEnergy;
        ssNotes += x * x;
        ssEnergy += y * y;
        cross += x * y;
    }
    // When either series is flat, r is undefined, so a neutral 60 is returned.
    if (ssNotes <= 1e-9 || ssEnergy <= 1e-9)
        return 60.0;
    // r is mapped linearly: 1 gives 100, 0 gives 50 and -1 gives 0.
    return 100.0 * clip01(0.5 * cross / std::sqrt(ssNotes * ssEnergy) + 0.5);
}

} // namespace

double LoopScore::part(int32_t index) const
{
    // The order of the member pointers decides which part each index selects.
    static constexpr std::array<double LoopScore::*, kLoopScorePartCount> kParts{
        &LoopScore::clash,       &LoopScore::chordFit, &LoopScore::contour,   &LoopScore::repetition,
        &LoopScore::syncopation, &LoopScore::spread,   &LoopScore::registers, &LoopScore::density,
        &LoopScore::ending,      &LoopScore::energyArc};
    // Out-of-range indices read as 0.
    return index >= 0 && index < kLoopScorePartCount ? this->*kParts[size_t(index)] : 0.0;
}

const ArchetypeBand& archetypeBand(int32_t archetype)
{
    // Archetypes outside 0..6 are clamped to the nearest band.
    return archetypeBands[size_t(std::clamp(archetype, 0, gen::kRhythmArchetypeCount - 1))];
}

double bandScore(double x, double lo, double hi, double falloff)
{
    if (x >= lo && x <= hi)
        return 1.0;
    // Outside the band the score falls linearly to 0 over falloff: with band 7..19 and falloff 4,
    // x = 21 scores 0.5. A NaN x fails both tests and ends at 0 through clip01.
    const double d = x < lo ? lo - x : x - hi;
    return clip01(1.0 - d / falloff);
}

StepShare weakStepShare(std::span<const std::vector<NoteEvent>* const> layers, const GrooveGrid& grid)
{
    const Frame f(grid);
    int32_t weak = 0;
    int32_t count = 0;
    for (const std::vector<NoteEvent>* notes : layers) {
        if (notes == nullptr)
            continue;
        for (const NoteEvent& n : *notes) {
            // The step within the bar indexes the grid's per-step weights; steps beyond the table
            // read as weight 0, and so as weak.
            const auto step = size_t(f.stepOf(n.start) % f.steps);
            const double weight = step < grid.stepWeights.size() ? grid.stepWeights[step] : 0.0;
            // An onset on a step with weight below 0.5 is weak.
            weak += weight < 0.5 ? 1 : 0;
            ++count;
        }
    }
    // The onset count is returned with the share, so that scoreLoop can require a minimum number
    // of onsets.
    return {count > 0 ? double(weak) / count : 0.0, count};
}

uint16_t planChordTonesAt(const gen::LoopPlan& plan, double barPosition)
{
    if (plan.chords.empty())
        return 0;
    // The last chord that starts at or before the position wins; a position before every chord
    // takes the first chord.
    const ProgressionChord* chord = &plan.chords.front();
    for (const ProgressionChord& c : plan.chords)
        if (c.startBar <= barPosition + 1e-9)
            chord = &c;
    // A chord type outside the chord table is read as major.
    const theory::ChordType type = chord->type < theory::kChordTypeCount ? chord->type : theory::ChordType{theory::kChordMajor};
    return theory::chordMask(pitchClass(plan.keyRoot + chord->root), type);
}

LoopScore scoreLoop(const LayerClips& clips, const gen::LoopPlan& plan, const GrooveGrid& grid,
                    const PhrasePlan& phrase, TimeSignature ts)
{
    LoopScoreScratch& s = loopScoreScratch();
    const Frame f(grid);
    const auto& bass = clips[kBass]->notes;
    const auto& arp = clips[kArp]->notes;
    const auto& melody = clips[kMelody]->notes;
    int32_t layersWithNotes = 0;
    for (const Clip& c : clips)
        layersWithNotes += c->notes.empty() ? 0 : 1;

    std::array<double, kLoopScorePartCount> value{};
    std::array<bool, kLoopScorePartCount> applies{};
    auto set = [&](LoopScorePart p, double v) {
        value[size_t(p)] = v;
        applies[size_t(p)] = true;
    };

    // Clash, spread and registers compare layers with each other, so they need two layers with
    // notes.
    if (layersWithNotes >= 2) {
        set(kScoreClash, clashScore(clips, ts));
        set(kScoreSpread, spreadScore(clips, grid, f, layersWithNotes, s));
        set(kScoreRegisters, registersScore(clips, phrase));
    }
    double fit = 0.0;
    // Chord fit needs both melody and chords, and it applies only when some melody note lands on a
    // strong beat.
    if (!melody.empty() && !plan.chords.empty() && chordFitScore(melody, plan, f, ts, fit))
        set(kScoreChordFit, fit);
    // Contour needs at least 4 melody notes, and repetition needs 6, which gives at least three
    // windows of three moves.
    if (melody.size() >= 4)
        set(kScoreContour, contourScore(melody));
    if (melody.size() >= 6)
        set(kScoreRepetition, repetitionScore(melody, f, s));

    const std::array<const std::vector<NoteEvent>*, 2> upper{&arp, &melody};
    StepShare share = weakStepShare(upper, grid);
    // With fewer than 4 upper onsets, the bass is added so that syncopation can still be judged.
    if (share.onsets < 4) {
        const std::array<const std::vector<NoteEvent>*, 3> withBass{&bass, &arp, &melody};
        share = weakStepShare(withBass, grid);
    }
    if (share.onsets >= 4) {
        const ArchetypeBand& band = archetypeBand(plan.skeleton.archetype);
        set(kScoreSyncopation, 100.0 * clip01(bandScore(share.share, band.weakLow, band.weakHigh, 0.15)));
    }

    if (layersWithNotes >= 1) {
        set(kScoreDensity, densityScore(clips, plan, f));
        set(kScoreEnding, endingScore(clips, plan, phrase, f));
        // The energy arc is judged only for loops of several bars with a shaped curve.
        if (f.bars > 1 && plan.energy.shape != gen::kEnergyFlat)
            set(kScoreEnergyArc, energyArcScore(clips, plan, f, s));
    }

    LoopScore out;
    out.clash = value[kScoreClash];
    out.chordFit = value[kScoreChordFit];
    out.contour = value[kScoreContour];
    out.repetition = value[kScoreRepetition];
    out.syncopation = value[kScoreSyncopation];
    out.spread = value[kScoreSpread];
    out.registers = value[kScoreRegisters];
    out.density = value[kScoreDensity];
    out.ending = value[kScoreEnding];
    out.energyArc = value[kScoreEnergyArc];
    out.applies = applies;
    // Parts that do not apply keep a value of 0 and are passed with their applies flag false,
    // together with kLoopScoreWeights, to weightedMean.
    out.total = weightedMean(value, applies, kLoopScoreWeights, 0.0);
    return out;
}

} // namespace qv::engine
