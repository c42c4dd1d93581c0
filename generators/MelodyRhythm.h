#pragma once
// Melody rhythm: the note cells of every bar of a melody.
//
// Each form letter (A, B, C) has a rhythm of its own, periodic with the
// letter's length: generated on the grid when the letter is first stated
// (weighted slot choice with triplet beats, rests and gate), taken from a
// melody-rhythm library pattern, or copied from letter A. Later bars of the
// letter tile that rhythm on from the letter's phase, or transform its first
// bar (augment, diminish, a fresh rhythm). A pinned pool rhythm replaces the
// cells of every bar. Nothing here touches pitches.
//
// Times are in beats; a letter rhythm starts at 0, a bar's cells at the bar
// line. Every function is deterministic: the draws it makes, and their order,
// are stated with it. The bar loop runs inside the melody search, so the bar
// functions write into caller-owned vectors and the slot work stays on the
// stack for letters of up to 128 slots.

#include "generators/MelodyContext.h"
#include "plugin/MelodyParams.h"
#include "plugin/PoolBarMasks.h"
#include "plugin/Rng.h"

#include <array>
#include <bitset>
#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace qv::gen {

// How a later bar of a letter relates to its first bar. Codes 0 and 1 act
// as Repeat.
enum class LetterTransform : uint8_t {
    Repeat = 2,
    Sequence = 3,
    Invert = 4,
    Retrograde = 5,
    NewRhythm = 6,
    Vary = 7,
    Augment = 8,
    Diminish = 9,
};

} // namespace qv::gen

namespace qv::gen::detail {

// One note of a rhythm.
struct Cell {
    double start = 0.0; // beats
    double length = 0.0;

    bool operator==(const Cell&) const = default;
};

// What placeRhythm places.
struct RhythmSpec {
    double length = 4.0;      // beats of the rhythm (at least 0.25 is used)
    double step = 0.25;       // grid step in beats (clamped to 1/16..1)
    int32_t notes = 4;        // wanted note count
    double triplets = 0.0;    // share of whole beats played as triplets, 0..1
    double rests = 0.0;       // 0..1: fewer and shorter notes
    double styleGate = 1.0;   // the style's note-length factor
    double styleLongest = 4.0; // the style's longest note, beats
    double gate = 1.0;        // the melody's note-length factor
    bool firstBar = false;    // the melody's first bar: the downbeat may be skipped
    double skipChance = 0.0;  // chance of leaving the downbeat free in the first bar
};

// Rhythms are at most this many beats long (4 bars of the longest bar); the
// triplet-beat set has one bit per beat.
inline constexpr int32_t kMaxRhythmBeats = 512;
using TripletBeats = std::bitset<kMaxRhythmBeats>;

// A non-owning reference to a callable double(double): the slot weight of a
// time. Holds no copy, so the callable must outlive the call it is passed to.
class WeightFn {
public:
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, WeightFn> && !std::is_function_v<F> &&
                 std::is_invocable_r_v<double, const F&, double>)
    WeightFn(const F& f) // implicit: passed like a function
        : call_([](Target t, double x) -> double { return (*static_cast<const F*>(t.object))(x); })
    {
        target_.object = &f;
    }

    WeightFn(double (*f)(double)) // implicit: passed like a function
        : call_([](Target t, double x) -> double { return t.function(x); })
    {
        target_.function = f;
    }

    double operator()(double t) const { return call_(target_, t); }

private:
    union Target {
        const void* object;
        double (*function)(double);
    };
    Target target_{};
    double (*call_)(Target, double);
};

// The syncopation value of the context: (style syncopation + 0.5) x the
// budget's syncopation probability.
double syncopationValue(const MelCtx& ctx);

// Weight of a slot at time t of a letter rhythm: 4.0 on the downbeat, 2.5 on
// another strong beat of the metre, 1.5 on a whole beat, 2s + 0.5 on an
// eighth, s + 0.25 elsewhere (s the syncopation value).
struct BeatWeight {
    TimeSignature meter;
    double syncopation = 0.0;

    double operator()(double t) const;
};

// The weight function of the context's metre and syncopation value.
BeatWeight beatWeight(const MelCtx& ctx);

// Places the notes of a rhythm on the slots of the grid (triplet beats get
// three slots) by weighted choice, then gives each note its length. Draws, in
// order: those of pickTripletBeats; one uniform for the downbeat skip (only
// in the first bar, with at least 3 notes and a free slot left); one uniform
// per chosen note after the first.
std::vector<Cell> placeRhythm(Rng& rng, const RhythmSpec& spec, WeightFn beatWeight);
// The same, written into out (cleared first; its capacity is reused).
void placeRhythm(Rng& rng, const RhythmSpec& spec, WeightFn beatWeight, std::vector<Cell>& out);

// A letter rhythm from the context's style and budget and the letter's
// triplet and rest settings (automatic rests count as 0).
std::vector<Cell> makeRhythm(const MelCtx& ctx, Rng& rng, int32_t notes, double length, double step, bool firstBar,
                             const LetterRhythm& rhythm, double gate);
void makeRhythm(const MelCtx& ctx, Rng& rng, int32_t notes, double length, double step, bool firstBar,
                const LetterRhythm& rhythm, double gate, std::vector<Cell>& out);

// Which of the first `beats` whole beats (at most kMaxRhythmBeats) are played
// as triplets: lround(beats x share) of them (at least one when share > 0),
// drawn with the last beat weighted 3 and the beat before the middle 1.5.
// One uniform per chosen beat; none for beats <= 0 or share <= 0.
TripletBeats pickTripletBeats(Rng& rng, int32_t beats, double share);

// The cells of a rhythm of the given period repeated over time, seen through
// the window [phase, phase + window): starts relative to the window, lengths
// cut at its end. Empty without cells, period or window (or a non-finite one).
std::vector<Cell> tileRhythm(const std::vector<Cell>& cells, double period, double phase, double window);
void tileRhythm(std::span<const Cell> cells, double period, double phase, double window, std::vector<Cell>& out);

// A later bar made from a letter's first bar: Augment doubles starts and
// lengths (cells past the bar dropped), Diminish plays the bar twice at half
// time when every half start is on the grid and every half length at least
// a step. Anything else, or a transform that cannot apply, is a copy.
std::vector<Cell> transformRhythm(const std::vector<Cell>& firstBar, double barLength, double step, uint8_t transform);
void transformRhythm(std::span<const Cell> firstBar, double barLength, double step, uint8_t transform,
                     std::vector<Cell>& out);

// Equal cell counts and every start within 1e-6; lengths are not compared.
bool sameOnsets(std::span<const Cell> a, std::span<const Cell> b);

// The letter's rhythm settings: rhythmA for letter A and for every letter
// when copyRhythmFromA is on, else rhythmB.
const LetterRhythm& letterRhythmOf(const MelodyGenParams& params, int32_t letter);

// The rhythm generator of a letter at a bar, from the letter's rhythm seed
// and the melody's base seed.
Rng letterRhythmRng(const MelodyGenParams& params, uint64_t base, int32_t letter, int64_t bar);

// The rhythm grid of one melody and its gate factor.
struct RhythmGrid {
    double beatsPerBar = 4.0;
    double step = 0.25;      // beats
    int32_t stepsPerBar = 16;
    int32_t beatsInBar = 4;
    double gate = 1.0;       // note-length factor from the noteLength parameter
    bool usePinned = false;  // the pinned pool rhythm gives every bar's cells
};

// The grid of the context's metre, budget and style: step = min(beats per
// bar, 4 / g) with g = min(shortest note of the budget, the style's grid, 16)
// (at least 1); the gate factor of params.noteLength; usePinned from
// poolStepsUsable of params.poolRhythm.
RhythmGrid rhythmGrid(const MelCtx& ctx, const MelodyGenParams& params);

// clamp(noteLength, 0, 1) x 1.2 + 0.4 when set (>= 0), else 1.0.
double gateFactor(double noteLength);

// The note count of a letter's first statement. For letters B and C it draws
// the offset (motif.below(3)) first; with automatic density and no hook
// length set it then draws the hook length (one motif.below).
int32_t letterNoteCount(const MelCtx& ctx, const RhythmGrid& grid, const LetterRhythm& rhythm, int32_t hookLength,
                        int32_t letter, Rng& motif);

// The cells a pinned pool rhythm gives bar `bar` of a melody of `bars` bars:
// one per onset step, lasting to the next onset (ghosts at most 0.125 beat,
// steps without hold at most max(step, gate x styleLongest)). Masks must not
// be empty.
void poolBarCells(std::span<const PoolBarMasks> masks, int32_t bar, int32_t bars, double step, double gate,
                  double styleLongest, std::vector<Cell>& out);

// The rhythm of one letter across the bars of a melody.
struct LetterRhythmState {
    bool stated = false;
    std::vector<Cell> rhythm; // periodic with period, starting at 0
    double period = 0.0;      // beats
    double phase = 0.0;       // where the next bar enters the rhythm
    std::vector<Cell> firstBar; // the cells of the letter's first bar
};

using LetterRhythms = std::array<LetterRhythmState, 3>;

// What the bar loop passes for one bar.
struct BarRhythmCall {
    int32_t bar = 0;     // melody bar index
    int32_t letter = 0;  // 0 A, 1 B, 2 C
    uint8_t transform = 0; // a LetterTransform code, used once the letter is stated
};

// The cells of one bar of the melody (written into out), and the letter's
// state moved on: a first statement (generated in up to 5 attempts, from
// library hits, or copied from A), a transform of a stated letter, the phase
// update, the pinned pool rhythm, and the empty-bar fallback; a first
// statement then records the bar as the letter's first bar and marks it
// stated. Draws from `motif` only for the note count of a generated first
// statement; every other draw comes from the letter rhythm generators.
void barRhythm(const MelCtx& ctx, const MelodyGenParams& params, const RhythmGrid& grid, uint64_t base,
               LetterRhythms& letters, const BarRhythmCall& call, Rng& motif, std::vector<Cell>& out);

} // namespace qv::gen::detail
