/*
 * Builds the full chord-rhythm table once from the family list and serves every lookup from that
 * one static instance. makeVariant derives a variant row from its base row, and the Library
 * constructor writes each family's base row and then its variants into consecutive rows, parsing
 * every row's steps into hits. Apply copies a row's stored hits, gate and strum into chord
 * parameters. Find compares parameters back against the rows, and describe summarizes a row in one
 * line.
 */
#include "theory/patterns/ChordRhythmLibrary.h"

#include "theory/patterns/PatternFind.h"
#include "theory/patterns/StepString.h"

#include <cmath>

namespace qv::gen {

namespace {

ChordRhythmPattern makeVariant(const ChordRhythmPattern& base, ChordRhythmVariant variant)
{
    // The copy keeps the base row's name, genre, steps and gate. Strum is reset to block and Up so
    // that Short and Legato come out unstrummed. Short halves to 50 from any gate above 50, so 90
    // becomes 50, and a gate of 50 or less becomes 25.
    ChordRhythmPattern row = base;
    row.strum = 0;
    row.strumDirection = ChordStrumDirection::Up;
    switch (variant) {
    case ChordRhythmVariant::Short: row.gate = base.gate <= 50 ? 25 : 50; break;
    case ChordRhythmVariant::Legato: row.gate = 120; break;
    case ChordRhythmVariant::StrumUp: row.strum = 40; break;
    case ChordRhythmVariant::StrumDown:
        row.strum = 40;
        row.strumDirection = ChordStrumDirection::Down;
        break;
    case ChordRhythmVariant::Loose:
        row.strum = 20;
        row.strumDirection = ChordStrumDirection::Random;
        break;
    case ChordRhythmVariant::Harp: row.strum = 80; break;
    case ChordRhythmVariant::WideHarp: row.strum = 120; break;
    }
    return row;
}

// The expanded rows with their parsed hits, built in place once: the variant
// names live here and the rows view them, so the object never moves.
struct Library {
    std::array<std::string, kChordRhythmPatternCount> variantNames;
    std::array<ChordRhythmPattern, kChordRhythmPatternCount> rows;
    std::array<std::vector<ChordHit>, kChordRhythmPatternCount> hits;

    Library()
    {
        // k is the next free row. Each family writes its base row and then its variants back to
        // back, so a variant's index is always just after its base row or previous sibling.
        size_t k = 0;
        for (const auto& family : chordRhythmFamilies()) {
            const ChordRhythmPattern base{family.name, family.genre, family.steps, family.gate, 0,
                                          ChordStrumDirection::Up};
            rows[k++] = base;
            for (int32_t v = 0; v < family.variantCount; ++v) {
                const auto variant = family.variants[static_cast<size_t>(v)];
                // The composed name is stored in variantNames so the row's string_view has
                // something to point at. Base rows view the family's own name instead.
                variantNames[k] = std::string(family.name) + " (" + std::string(enumName(variant)) + ")";
                rows[k] = makeVariant(base, variant);
                rows[k].name = variantNames[k];
                ++k;
            }
        }
        // Hits are parsed only after every row is final, so each stored list matches its row's
        // steps.
        for (size_t i = 0; i < rows.size(); ++i)
            hits[i] = parseChordRhythm(rows[i]);
    }
};

const Library& library()
{
    // A function-local static is built on first call; C++ makes that initialization thread-safe.
    static const Library instance;
    return instance;
}

// Compares in order, not as sets. Offset, length and accent must each agree within 1e-6, so small
// rounding from stored parameters still matches.
bool sameHits(const std::vector<ChordHit>& a, const std::vector<ChordHit>& b)
{
    constexpr double kTolerance = 1e-6;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(std::abs(a[i].offset - b[i].offset) <= kTolerance && std::abs(a[i].length - b[i].length) <= kTolerance
              && std::abs(a[i].accent - b[i].accent) <= kTolerance))
            return false;
    }
    return true;
}

} // namespace

std::span<const ChordRhythmPattern, kChordRhythmPatternCount> chordRhythmPatterns()
{
    return library().rows;
}

std::vector<ChordHit> parseChordRhythm(const ChordRhythmPattern& pattern)
{
    std::vector<ChordHit> hits;
    if (pattern.steps.empty())
        return hits;
    // The string always spans four beats. With 16 steps, one step is 0.25 beats, so a hit at
    // position 4 held 2 steps gives offset 1.0 and length 0.5. An empty string returns early,
    // before the division by zero.
    const double step = 4.0 / static_cast<double>(pattern.steps.size());
    forEachStepHit(pattern.steps, [&](int position, int held, char letter) {
        hits.push_back({position * step, held * step, stepHitAccent(letter)});
    });
    return hits;
}

// params arrive by value, so every field not written here passes through unchanged.
ChordGenParams applyChordRhythmPattern(ChordGenParams params, int index)
{
    if (index < 0 || index >= kChordRhythmPatternCount)
        return params;
    const auto& lib = library();
    const auto& row = lib.rows[static_cast<size_t>(index)];
    params.rhythm = ChordRhythm::Custom;
    params.custom = lib.hits[static_cast<size_t>(index)];
    params.gatePct = row.gate;
    params.strumMs = row.strum;
    params.strumDirection = row.strumDirection;
    return params;
}

int findChordRhythmPattern(const ChordGenParams& params, int hint)
{
    if (params.rhythm != ChordRhythm::Custom)
        return -1;
    const auto& lib = library();
    return findPatternWithHint(kChordRhythmPatternCount, hint, [&](int index) {
        const auto& row = lib.rows[static_cast<size_t>(index)];
        // Strum direction is compared only when the row actually strums, so a block row matches
        // whatever direction the parameters hold.
        return params.gatePct == row.gate && params.strumMs == row.strum
               && (row.strum <= 0 || params.strumDirection == row.strumDirection)
               && sameHits(params.custom, lib.hits[static_cast<size_t>(index)]);
    });
}

std::string describeChordRhythm(const ChordRhythmPattern& pattern)
{
    // The string spans four beats: 4, 8, 12, 16 or 24 steps name their grid.
    const size_t length = pattern.steps.size();
    // A length divisible by 4 and at most 24 gives steps per beat: 16 gives 4 and 12 gives 3. Any
    // other length, such as 32, gives 0.
    const int32_t stepsPerBeat = length % 4 == 0 && length <= 24 ? static_cast<int32_t>(length / 4) : 0;
    const std::string_view grid = gridName(stepsPerBeat);
    const int count = countHitLetters(pattern.steps);

    std::string line(grid);
    line += "  |  " + std::to_string(count) + (count == 1 ? " hit" : " hits");
    if (pattern.strum <= 0) {
        line += "  |  Block";
    } else {
        const char* direction = pattern.strumDirection == ChordStrumDirection::Up     ? "up"
                                : pattern.strumDirection == ChordStrumDirection::Down ? "down"
                                                                                      : "random";
        line += "  |  Strum " + std::to_string(pattern.strum) + " ms " + direction;
    }
    line += "  |  gate " + std::to_string(pattern.gate) + " %";
    return line;
}

} // namespace qv::gen
