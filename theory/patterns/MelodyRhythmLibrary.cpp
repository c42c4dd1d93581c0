/*
 * Turns melody step strings into timed hits and writes or recognizes library rows in melody
 * parameters. HitCursor walks a string one hit at a time, converting steps to beats through the
 * grid and scaling each length by the note-length percent. parseMelodyRhythm collects every hit,
 * while hitsMatchSteps compares against stored hits as it goes. applyPattern writes both letters'
 * hits and snapped lengths. patternMatches and patternIndex run the same conversion the other way,
 * with every value compared within 1e-6.
 */
#include "theory/patterns/MelodyRhythmLibrary.h"

#include "plugin/MusicalTime.h"
#include "theory/patterns/PatternFind.h"
#include "theory/patterns/StepString.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace qv::gen {
namespace {

constexpr double kHitTolerance = 1e-6;

// The hits of a step string one at a time, so a match against stored hits
// can stop at the first difference without building a list.
class HitCursor {
public:
    // A grid of zero or less gives an empty string, so the cursor yields no hits and never divides
    // by the grid.
    HitCursor(std::string_view steps, int32_t grid, int32_t lengthPct)
        : steps_(grid > 0 ? steps : std::string_view{}), step_(grid > 0 ? 1.0 / grid : 0.0), pct_(lengthPct)
    {
    }

    bool next(RhythmHit& hit)
    {
        StepHit stepHit;
        if (!steps_.next(stepHit))
            return false;
        // For example, grid 4, position 2, 3 steps and 90 % give a start of 0.5 beats and a length
        // of 3 × 0.25 × 0.9 = 0.675.
        hit.start = static_cast<double>(stepHit.position) * step_;
        hit.length = static_cast<double>(stepHit.steps) * step_ * pct_ / 100.0;
        hit.velocityFactor = stepHitAccent(stepHit.letter);
        return true;
    }

private:
    StepHitCursor steps_;
    double step_;
    int32_t pct_;
};

bool sameHit(const RhythmHit& a, const RhythmHit& b)
{
    return std::abs(a.start - b.start) <= kHitTolerance && std::abs(a.length - b.length) <= kHitTolerance &&
           std::abs(a.velocityFactor - b.velocityFactor) <= kHitTolerance;
}

// sameHits(hits, parseMelodyRhythm(steps, grid, pct)) without the list.
bool hitsMatchSteps(const std::vector<RhythmHit>& hits, std::string_view steps, int32_t grid, int32_t pct)
{
    HitCursor cursor(steps, grid, pct);
    RhythmHit hit;
    for (const RhythmHit& stored : hits)
        if (!cursor.next(hit) || !sameHit(stored, hit))
            return false;
    // Once all stored hits have matched, the string must have no hit left over, so a string with
    // extra notes fails.
    return !cursor.next(hit);
}

double letterLengthBars(std::string_view steps, int32_t grid)
{
    return snapLengthBars(melodyLetterBars(steps, grid));
}

LetterRhythm withPatternHits(LetterRhythm rhythm, std::string_view steps, int32_t grid, int32_t pct)
{
    rhythm.hits = parseMelodyRhythm(steps, grid, pct);
    rhythm.lengthBars = letterLengthBars(steps, grid);
    return rhythm;
}

// The stored length is snapped as well, so both sides go through the same rounding before the
// comparison.
bool letterMatches(const LetterRhythm& rhythm, std::string_view steps, int32_t grid, int32_t pct)
{
    return std::abs(snapLengthBars(rhythm.lengthBars) - letterLengthBars(steps, grid)) <= kHitTolerance &&
           hitsMatchSteps(rhythm.hits, steps, grid, pct);
}

} // namespace

std::vector<RhythmHit> parseMelodyRhythm(std::string_view steps, int32_t grid, int32_t lengthPct)
{
    std::vector<RhythmHit> hits;
    HitCursor cursor(steps, grid, lengthPct);
    RhythmHit hit;
    while (cursor.next(hit))
        hits.push_back(hit);
    return hits;
}

bool sameHits(const std::vector<RhythmHit>& a, const std::vector<RhythmHit>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameHit(a[i], b[i]))
            return false;
    return true;
}

double melodyLetterBars(std::string_view steps, int32_t grid)
{
    if (grid < 1)
        return 0.0;
    // For example, 16 steps on grid 4 give 1 bar, 12 on grid 3 give 1 bar, and 32 on grid 2 give 4
    // bars.
    return static_cast<double>(steps.size()) / (grid * 4.0);
}

MelodyGenParams MelodyGenParams::applyPattern(MelodyGenParams params, const MelodyRhythmPreset& pattern)
{
    params.rhythmA = withPatternHits(std::move(params.rhythmA), pattern.stepsA, pattern.gridA, pattern.lengthPct);
    params.rhythmB = withPatternHits(std::move(params.rhythmB), pattern.stepsB, pattern.gridB, pattern.lengthPct);
    // Clearing this makes letter B play its own pattern hits instead of copying A's.
    params.copyRhythmFromA = false;
    return params;
}

bool MelodyGenParams::patternMatches(const MelodyGenParams& params, const MelodyRhythmPreset& pattern)
{
    // Parameters that copy A, or that have no hits on either letter, never count as a row.
    if (params.copyRhythmFromA || params.rhythmA.hits.empty() || params.rhythmB.hits.empty())
        return false;
    return letterMatches(params.rhythmA, pattern.stepsA, pattern.gridA, pattern.lengthPct) &&
           letterMatches(params.rhythmB, pattern.stepsB, pattern.gridB, pattern.lengthPct);
}

int32_t MelodyGenParams::patternIndex(const MelodyGenParams& params, int32_t hint)
{
    // Uses the same hint-first search as the chord library, testing every preset with
    // patternMatches.
    return findPatternWithHint(kMelodyRhythmPresetCount, hint, [&](int index) {
        return patternMatches(params, melodyRhythmPresets[static_cast<size_t>(index)]);
    });
}

} // namespace qv::gen
