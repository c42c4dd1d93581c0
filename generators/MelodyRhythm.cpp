/*
 * Builds a melody's onset rhythms as cells of start and length in beats. placeRhythmWith lays out
 * weighted slots on a step grid, with triplet beats picked by pickTripletBeats and weights from
 * beatWeightAt. It draws onsets by weight without replacement and gates each onset's length up to
 * the next onset. barRhythm drives this bar by bar per letter: a letter's first statement is
 * copied from A, taken from explicit hits or generated, while later bars tile the stored rhythm
 * from a running phase or augment, diminish or regenerate its first bar, and a pinned pool rhythm
 * overrides the result. Each letter's LetterRhythmState carries rhythm, period, phase and first
 * bar between calls, so bars must be asked for in order; per-thread caches keep slot tables and
 * cut pool cells.
 */
#include "generators/MelodyRhythm.h"

#include "generators/Critic.h"
#include "generators/FastRounding.h"
#include "generators/LayerGenHelpers.h"
#include "generators/MelodyForm.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qv::gen::detail {

namespace {

constexpr double kOnsetTolerance = 1e-6; // starts closer than this are the same onset
constexpr double kMinRhythmBeats = 0.25;
constexpr double kMinStep = 1.0 / 16.0;
constexpr double kTripletUnit = 1.0 / 3.0;
constexpr double kTripletFloor = 0.9; // least weight of a triplet slot off its beat
constexpr double kMinGate = 0.1;
constexpr double kSixteenth = 0.25;
constexpr double kGhostLength = 0.125;
constexpr int32_t kAttempts = 5;
// A tile repeats a rhythm at most this often (a bar holds at most five
// periods of the shortest letter), which bounds the work of odd inputs.
constexpr int32_t kMaxTileRepeats = 1024;
// Slots of a rhythm up to this count live on the stack: twice the 64 slots
// of the longest 4/4 letter (four bars) on the sixteenth grid.
constexpr size_t kInlineSlots = 128;

const MelodyStylePreset& styleOf(const MelCtx& ctx)
{
    // Without a style in the context, the Pop vocal preset supplies the grid, gate, longest note
    // and syncopation.
    return ctx.style != nullptr ? *ctx.style : melodyStylePreset(MelodyStyle::PopVocal);
}

// x within lo..hi; NaN gives lo.
double clampOrLow(double x, double lo, double hi)
{
    return x >= lo ? std::min(x, hi) : lo;
}

// A count from a double: NaN and anything below 1 give 1.
int32_t countOf(double x)
{
    return x >= 1.0 ? static_cast<int32_t>(std::min(x, double(std::numeric_limits<int32_t>::max()))) : 1;
}

struct Slot {
    double time;
    double weight; // beatWeight of the time (triplet floor applied)
    double share;  // what the slot adds to the draw: its weight while positive and unchosen, else 0
    bool triplet;
    bool chosen;
};

// A slot not chosen yet, its share its weight while positive.
Slot makeSlot(double t, double w, bool inTriplet)
{
    // A negative weight gets a zero share, so its slot can never be drawn, though it still counts
    // among the slots.
    return Slot{t, w, w > 0.0 ? w : 0.0, inTriplet, false};
}

// The slots of a rhythm: stack storage for the usual sizes, the heap beyond.
class SlotBuffer {
public:
    explicit SlotBuffer(size_t n)
    {
        // slots_ points into this object's own storage: the inline array for up to 128 slots,
        // heap_ beyond that. The buffer is therefore used where it is built.
        if (n > kInlineSlots) {
            heap_.resize(n);
            slots_ = std::span<Slot>(heap_);
        } else {
            slots_ = std::span<Slot>(inline_.data(), n);
        }
    }
    std::span<Slot> slots() { return slots_; }

private:
    std::array<Slot, kInlineSlots> inline_;
    std::vector<Slot> heap_;
    std::span<Slot> slots_;
};

} // namespace

double syncopationValue(const MelCtx& ctx)
{
    // Example: a style syncopation of 0.3 and a budget probability of 0.5 give 0.4; a probability
    // of 0 gives 0 whatever the style.
    return (styleOf(ctx).syncopation + 0.5) * ctx.budget.syncopationProb;
}

namespace {

double beatWeightAt(double t, TimeSignature meter, double syncopation)
{
    // Weights rank the onsets for the draw. Time 0 weighs 4, other strong beats of the meter 2.5,
    // other whole beats 1.5, half beats 2s + 0.5 and everything else s + 0.25. With s = 0.4, a
    // half beat weighs 1.3 and a sixteenth 0.65.
    if (isStrongBeat(t, meter))
        return t < kBeatEpsilon ? 4.0 : 2.5;
    if (std::abs(t - roundFast(t)) < kBeatEpsilon)
        return 1.5;
    if (std::abs(2.0 * t - roundFast(2.0 * t)) < kBeatEpsilon)
        return 2.0 * syncopation + 0.5;
    return syncopation + 0.25;
}

} // namespace

double BeatWeight::operator()(double t) const
{
    return beatWeightAt(t, meter, syncopation);
}

BeatWeight beatWeight(const MelCtx& ctx)
{
    return BeatWeight{ctx.meter, syncopationValue(ctx)};
}

TripletBeats pickTripletBeats(Rng& rng, int32_t beats, double share)
{
    TripletBeats out;
    const int32_t n = std::min(beats, kMaxRhythmBeats);
    // Only up to kMaxRhythmBeats beats can hold a triplet. A share of 0, below 0 or NaN picks none
    // and draws nothing.
    if (n <= 0 || !(share > 0.0))
        return out;
    // k = round(n x share), at least 1 and at most n. Four beats at share 0.25 give one triplet
    // beat, and at share 0.6 they give two.
    const auto k = static_cast<int32_t>(std::min<long>(n, std::max(1L, lroundFast(n * std::min(share, 1.0)))));
    const int32_t middle = n > 3 ? n / 2 - 1 : -1;
    // The last beat weighs 3, the beat n/2 - 1 (only when n > 3) 1.5, other beats 1 and a picked
    // beat 0, so no beat is picked twice. Example with n = 4: the weights 1, 1.5, 1, 3 sum to 6.5,
    // and a draw in [3.5, 6.5) picks beat 3.
    auto weightOf = [&](int32_t b) {
        if (out.test(static_cast<size_t>(b)))
            return 0.0;
        if (b == n - 1)
            return 3.0;
        return b == middle ? 1.5 : 1.0;
    };
    for (int32_t i = 0; i < k; ++i) {
        double sum = 0.0;
        for (int32_t b = 0; b < n; ++b)
            sum += weightOf(b);
        if (sum <= 0.0)
            break;
        const double x = rng.uniform() * sum;
        double run = 0.0;
        int32_t pick = -1;
        for (int32_t b = 0; b < n; ++b) {
            const double w = weightOf(b);
            if (w <= 0.0)
                continue;
            run += w;
            // pick tracks the last positive beat, so a draw that rounding leaves at the full sum
            // still picks a beat.
            pick = b;
            if (run > x)
                break;
        }
        out.set(static_cast<size_t>(pick));
    }
    return out;
}

namespace {

// A triplet slot's weight: off its beat at least the triplet floor.
double tripletSlotWeight(double w, double t)
{
    // Off-beat triplet slots are raised to at least 0.9, while the beat's own slot keeps its
    // weight. With syncopation 0.4, the slot at a third of a beat goes from 0.65 to 0.9.
    return t - floorFast(t + kBeatEpsilon) > kBeatEpsilon ? std::max(w, kTripletFloor) : w;
}

// The slots of a rhythm straight from a weight function: the grid slots
// (b + j x step) of beats from..to-1, the three slots of a triplet beat, and
// a slot past the whole beats.
struct DirectSlotWeights {
    WeightFn weight;
    int32_t perBeat = 1;
    double u = 0.25;

    // The beat count is not needed here, since each weight is computed on request.
    void prepare(int32_t, int32_t slotsPerBeat, double step)
    {
        perBeat = slotsPerBeat;
        u = step;
    }
    // Calls weight once per slot on every call, whereas BeatSlotWeights lays the weights out once
    // per table.
    size_t gridSlots(int32_t from, int32_t to, Slot* out) const
    {
        size_t n = 0;
        for (int32_t b = from; b < to; ++b) {
            const double bt = b;
            for (int32_t j = 0; j < perBeat; ++j) {
                const double t = bt + j * u;
                out[n++] = makeSlot(t, weight(t), false);
            }
        }
        return n;
    }
    void tripletSlots(int32_t b, Slot* out) const
    {
        const double bt = b;
        for (const double t : {bt, bt + kTripletUnit, bt + 2.0 / 3.0})
            *out++ = makeSlot(t, tripletSlotWeight(weight(t), t), true);
    }
    Slot tailSlot(double t) const { return makeSlot(t, weight(t), false); }
};

// The slots of a BeatWeight: the grid slots and triplet slots of every beat
// laid out once, in a few tables per thread by metre, syncopation value and
// step (the takes of a search ask for few of them), grown as longer rhythms
// ask.
struct BeatSlotWeights {
    BeatWeight weight;

    struct Table {
        TimeSignature meter{};
        uint64_t syncopation = 0;
        uint64_t step = 0;
        int32_t perBeat = 0;
        int32_t beats = 0;         // beats laid out
        std::vector<Slot> grid;     // perBeat per beat
        std::vector<Slot> triplets; // 3 per beat
    };
    Table* table = nullptr;

    // Tables are keyed by the exact bits of syncopation and step, by perBeat and by meter. Once
    // all eight are taken, each miss overwrites the next one in turn. table points into this
    // thread's array and stays valid only until the next prepare on the thread; placeRhythmWith
    // calls prepare once before using it.
    void prepare(int32_t beats, int32_t perBeat, double u)
    {
        // A few tables, for the few syncopation values a search meets.
        constexpr size_t kTables = 8;
        thread_local std::array<Table, kTables> known;
        thread_local size_t replace = 0;
        const auto sync = std::bit_cast<uint64_t>(weight.syncopation);
        const auto step = std::bit_cast<uint64_t>(u);
        table = nullptr;
        for (Table& k : known)
            if (k.syncopation == sync && k.step == step && k.perBeat == perBeat
                && k.meter.numerator == weight.meter.numerator && k.meter.denominator == weight.meter.denominator) {
                table = &k;
                break;
            }
        if (table == nullptr) {
            table = &known[replace];
            replace = (replace + 1) % kTables;
            table->meter = weight.meter;
            table->syncopation = sync;
            table->step = step;
            table->perBeat = perBeat;
            table->beats = 0;
            table->grid.clear();
            table->triplets.clear();
        }
        Table& t = *table;
        // A table only grows: beats already laid out are kept, and a longer rhythm adds the beats
        // it is missing. Every beat gets both its grid slots and its triplet slots, so either set
        // can be copied for any beat.
        for (int32_t b = t.beats; b < beats; ++b) {
            const double bt = b;
            for (int32_t j = 0; j < perBeat; ++j) {
                const double x = bt + j * u;
                t.grid.push_back(makeSlot(x, beatWeightAt(x, weight.meter, weight.syncopation), false));
            }
            for (const double x : {bt, bt + kTripletUnit, bt + 2.0 / 3.0})
                t.triplets.push_back(
                    makeSlot(x, tripletSlotWeight(beatWeightAt(x, weight.meter, weight.syncopation), x), true));
        }
        t.beats = std::max(t.beats, beats);
    }
    size_t gridSlots(int32_t from, int32_t to, Slot* out) const
    {
        const auto per = static_cast<size_t>(table->perBeat);
        // Beat b's grid slots start at b x perBeat. This holds because triplet beats have their
        // grid slots laid out too.
        const auto first = table->grid.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(from) * per);
        const auto count = static_cast<size_t>(to - from) * per;
        std::copy(first, first + static_cast<std::ptrdiff_t>(count), out);
        return count;
    }
    void tripletSlots(int32_t b, Slot* out) const
    {
        const auto first = table->triplets.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(b) * 3);
        std::copy(first, first + 3, out);
    }
    Slot tailSlot(double t) const { return makeSlot(t, weight(t), false); }
};

// placeRhythm with the slot weights from `weights` (see DirectSlotWeights).
template <class Weights>
void placeRhythmWith(Rng& rng, const RhythmSpec& spec, Weights& weights, std::vector<Cell>& out)
{
    out.clear();
    // Length is held to 0.25..kMaxRhythmBeats and the step to 1/16..1 beat, with NaN taking the
    // lower bound. Whole beats come from floor(length + 1e-6), so 3.9999999 counts as 4 beats.
    const double length = clampOrLow(spec.length, kMinRhythmBeats, kMaxRhythmBeats);
    const double u = clampOrLow(spec.step, kMinStep, 1.0);
    const auto beats = static_cast<int32_t>(floorFast(length + 1e-6));
    const double rests = clampOrLow(spec.rests, 0.0, 1.0);

    // Triplet beats are drawn first, so their draws come before every slot draw in the stream.
    const TripletBeats triplet = pickTripletBeats(rng, beats, spec.triplets);
    // Example: a step of 0.25 gives 4 slots per beat. A step of 0.3 gives 3 slots per beat, placed
    // 0.3 apart.
    const auto perBeat = static_cast<int32_t>(std::max(1L, lroundFast(1.0 / u)));

    const bool anyTriplet = triplet.any();
    // count must equal the number of slots written below: perBeat per plain beat, 3 per triplet
    // beat and one per step past the whole beats. Example: length 4.5 with step 0.25 adds tail
    // slots at 4 and 4.25.
    size_t count = static_cast<size_t>(beats) * static_cast<size_t>(perBeat);
    if (anyTriplet) {
        count = 0;
        for (int32_t b = 0; b < beats; ++b)
            count += triplet.test(static_cast<size_t>(b)) ? 3 : static_cast<size_t>(perBeat);
    }
    for (double t = beats; t < length - kBeatEpsilon; t += u)
        ++count;

    // Weights do not change while notes are chosen (a chosen slot just
    // drops out), so each slot is weighed once, as it is laid out. Summing
    // the shares adds exact zeros for the slots left out, so the running
    // sums are those of the positive weights alone.
    SlotBuffer buffer(count);
    const std::span<Slot> slots = buffer.slots();
    weights.prepare(beats, perBeat, u);
    size_t n = 0;
    // Each run of plain beats is copied in one call. Each triplet beat adds its three slots
    // together, so the group check below can take them as a triple.
    for (int32_t b = 0; b < beats;) {
        if (triplet.test(static_cast<size_t>(b))) {
            weights.tripletSlots(b, slots.data() + n);
            n += 3;
            ++b;
            continue;
        }
        int32_t e = b + 1; // a run of plain beats
        while (e < beats && !triplet.test(static_cast<size_t>(e)))
            ++e;
        n += weights.gridSlots(b, e, slots.data() + n);
        b = e;
    }
    for (double t = beats; t < length - kBeatEpsilon; t += u)
        slots[n++] = weights.tailSlot(t);
    auto choose = [](Slot& s) {
        s.chosen = true;
        s.share = 0.0;
    };

    // Rests thin out the notes asked for: 8 notes at rests 0.5 give round(8 x 0.7) = round(5.6) =
    // 6. k can never exceed the number of slots.
    const auto wanted = std::max(1L, lroundFast((1.0 - 0.6 * rests) * spec.notes));
    const size_t k = std::min(count, static_cast<size_t>(wanted));

    size_t chosen = 0;
    // The downbeat may be left free only on the first bar, with at least three notes and a slot
    // left unchosen. The chance is drawn only when these conditions hold; otherwise slot 0, at
    // time 0, is always an onset.
    const bool skipDownbeat = spec.firstBar && k >= 3 && count > k && rng.chance(spec.skipChance);
    if (!skipDownbeat) {
        choose(slots[0]);
        chosen = 1;
    }
    // This is a weighted draw without replacement, one uniform per note. It ends early once every
    // slot with a positive weight is taken, so fewer than k notes may come out.
    while (chosen < k) {
        double sum = 0.0;
        for (const Slot& s : slots)
            sum += s.share;
        if (!(sum > 0.0))
            break;
        const double x = rng.uniform() * sum;
        double run = 0.0;
        Slot* pick = nullptr;
        for (Slot& s : slots) {
            run += s.share;
            if (run > x) {
                pick = &s;
                break;
            }
        }
        if (pick == nullptr) // an infinite weight: the last slot that has a share
            for (Slot& s : slots)
                pick = s.share > 0.0 ? &s : pick;
        choose(*pick);
        ++chosen;
    }

    // Every triplet beat keeps at least two of its three notes.
    for (size_t i = 0; anyTriplet && i + 2 < n;) {
        if (!slots[i].triplet) {
            ++i;
            continue;
        }
        const std::span<Slot> group = slots.subspan(i, 3);
        auto have = std::count_if(group.begin(), group.end(), [](const Slot& s) { return s.chosen; });
        // The free slots with the highest weight are added without any draw, which can raise the
        // note count above k.
        while (have < 2) {
            Slot* best = nullptr;
            for (Slot& s : group)
                if (!s.chosen && (best == nullptr || s.weight > best->weight))
                    best = &s;
            choose(*best);
            ++have;
            ++chosen;
        }
        i += 3;
    }

    // The gate is floored at 0.1, and g also shrinks with rests: gate 1, style gate 0.8 and rests
    // 0.5 give g = 0.6.
    const double d = spec.gate > kMinGate ? spec.gate : kMinGate;
    const double g = clampOrLow((1.0 - 0.5 * rests) * d * spec.styleGate, kMinGate, 1.0);
    out.reserve(chosen);
    const auto place = [&](const Slot& s, double next) {
        const double t = s.time;
        const double gap = next - t;
        const double unit = s.triplet ? kTripletUnit : u;
        // Lengths round to whole units of the slot's grid, at least one unit, and never pass the
        // next onset or the longest note, d x styleLongest. Example: step 0.25, gap 1 and g 0.6
        // give floor(2.4 + 0.5) = 2 units, which is 0.5 beats.
        const double gated = std::max(unit, unit * floorFast(gap * g / unit + 0.5));
        out.push_back({t, std::min({gated, gap, std::max(unit, d * spec.styleLongest)})});
    };
    // Each chosen slot lasts until the next chosen one (the last one until
    // the end of the rhythm).
    const Slot* last = nullptr;
    for (size_t i = 0; i < n; ++i) {
        if (!slots[i].chosen)
            continue;
        if (last != nullptr)
            place(*last, slots[i].time);
        last = &slots[i];
    }
    // The last onset is cut at the rhythm's length.
    if (last != nullptr)
        place(*last, length);
}

} // namespace

void placeRhythm(Rng& rng, const RhythmSpec& spec, WeightFn weight, std::vector<Cell>& out)
{
    DirectSlotWeights weights{weight};
    placeRhythmWith(rng, spec, weights, out);
}

std::vector<Cell> placeRhythm(Rng& rng, const RhythmSpec& spec, WeightFn weight)
{
    std::vector<Cell> out;
    placeRhythm(rng, spec, weight, out);
    return out;
}

void makeRhythm(const MelCtx& ctx, Rng& rng, int32_t notes, double length, double step, bool firstBar,
                const LetterRhythm& rhythm, double gate, std::vector<Cell>& out)
{
    const MelodyStylePreset& style = styleOf(ctx);
    RhythmSpec spec;
    spec.length = length;
    spec.step = step;
    spec.notes = notes;
    spec.triplets = std::clamp(rhythm.triplets, 0.0, 1.0);
    // Negative rests count as none. skipChance is half the syncopation value.
    spec.rests = rhythm.rests < 0.0 ? 0.0 : std::clamp(rhythm.rests, 0.0, 1.0);
    spec.styleGate = style.gate;
    spec.styleLongest = style.longestNote;
    spec.gate = gate;
    spec.firstBar = firstBar;
    spec.skipChance = syncopationValue(ctx) * 0.5;
    // The per-thread slot tables serve here, because BeatWeight weights depend only on the meter
    // and the syncopation value.
    BeatSlotWeights weights{beatWeight(ctx)};
    placeRhythmWith(rng, spec, weights, out);
}

std::vector<Cell> makeRhythm(const MelCtx& ctx, Rng& rng, int32_t notes, double length, double step, bool firstBar,
                             const LetterRhythm& rhythm, double gate)
{
    std::vector<Cell> out;
    makeRhythm(ctx, rng, notes, length, step, firstBar, rhythm, gate, out);
    return out;
}

void tileRhythm(std::span<const Cell> cells, double period, double phase, double window, std::vector<Cell>& out)
{
    out.clear();
    // A period, phase or window that is not positive, NaN or infinite gives no cells.
    if (cells.empty() || !(period > kBeatEpsilon) || !(window > kBeatEpsilon) || !std::isfinite(period)
        || !std::isfinite(phase) || !std::isfinite(window))
        return;
    // Cells repeat every period, starting from the repetition that holds phase. Cells starting in
    // [phase, phase + window) are kept, shifted back by phase and cut at the window's end.
    // Example: cells at 0 and 2 with period 4, phase 2 and window 4 give cells at 0 (from 2) and 2
    // (from 4); the one at 6 lies at the window's end and is left out.
    const double end = phase + window - kBeatEpsilon;
    int32_t repeats = 0;
    for (double r = floorFast(phase / period + kBeatEpsilon); r * period < end && repeats < kMaxTileRepeats;
         r += 1.0, ++repeats) {
        for (const Cell& c : cells) {
            const double h = r * period + c.start;
            if (phase - kBeatEpsilon <= h && h < end)
                out.push_back({h - phase, std::min(phase + window - h, c.length)});
        }
    }
}

std::vector<Cell> tileRhythm(const std::vector<Cell>& cells, double period, double phase, double window)
{
    std::vector<Cell> out;
    tileRhythm(cells, period, phase, window, out);
    return out;
}

void transformRhythm(std::span<const Cell> first, double barLength, double step, uint8_t transform,
                     std::vector<Cell>& out)
{
    out.clear();
    if (transform == static_cast<uint8_t>(LetterTransform::Augment)) {
        for (const Cell& c : first) {
            // Augment doubles starts and lengths and stops at the first cell that starts at or
            // past the bar's end, so the cells must be in time order; lengths are cut at the bar's
            // end. In a 4-beat bar, cells at 0, 1 and 2.5 become 0 and 2, and the 5 ends the list.
            const double s = 2.0 * c.start;
            if (s >= barLength - kBeatEpsilon)
                break;
            out.push_back({s, std::min(barLength - s, 2.0 * c.length)});
        }
    } else if (transform == static_cast<uint8_t>(LetterTransform::Diminish)) {
        // Diminish applies only when every halved start lies on the step grid and every halved
        // length is at least one step; it then plays the halved bar once in each half. With step
        // 0.25, a cell at 0.25 halves to 0.125, which is off the grid, so the bar is left as it
        // was.
        const bool fits = std::all_of(first.begin(), first.end(), [&](const Cell& c) {
            const double x = c.start * 0.5 / step;
            return std::abs(x - roundFast(x)) < kOnsetTolerance && c.length * 0.5 >= step - kBeatEpsilon;
        });
        if (fits) {
            for (const Cell& c : first)
                out.push_back({c.start * 0.5, c.length * 0.5});
            for (const Cell& c : first)
                out.push_back({barLength * 0.5 + c.start * 0.5, c.length * 0.5});
        }
    }
    // Any other transform, or a transform that yields nothing, returns the first bar unchanged.
    if (out.empty())
        out.assign(first.begin(), first.end());
}

std::vector<Cell> transformRhythm(const std::vector<Cell>& firstBar, double barLength, double step, uint8_t transform)
{
    std::vector<Cell> out;
    transformRhythm(firstBar, barLength, step, transform, out);
    return out;
}

bool sameOnsets(std::span<const Cell> a, std::span<const Cell> b)
{
    // Lengths are ignored. The counts must match, and each pair of starts must agree within 1e-6.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Cell& x, const Cell& y) { return std::abs(x.start - y.start) <= kOnsetTolerance; });
}

const LetterRhythm& letterRhythmOf(const MelodyGenParams& params, int32_t letter)
{
    // Letter A, and any letter while copyRhythmFromA is set, uses rhythmA; otherwise letters B and
    // C share rhythmB.
    return letter == kLetterA || params.copyRhythmFromA ? params.rhythmA : params.rhythmB;
}

Rng letterRhythmRng(const MelodyGenParams& params, uint64_t base, int32_t letter, int64_t bar)
{
    // Mixes the rhythm's seed (its low 32 bits, unsigned), the letter, the bar and the base seed.
    // Each letter and bar thus gets its own stream, which does not depend on the draws made for
    // other bars.
    const uint64_t r = static_cast<uint32_t>(letterRhythmOf(params, letter).seed);
    const auto l = static_cast<uint64_t>(static_cast<int64_t>(letter) + 1);
    const uint64_t seed = ((r + 1) * 0xBF58476D1CE4E5B9ULL + static_cast<uint64_t>(bar) * 0xFBC97840CC9E25B7ULL) ^
                          (l * 0x9E3779B97F4A7C15ULL) ^ base;
    return Rng(seed);
}

double gateFactor(double noteLength)
{
    // A note length of 0.5 gives 1.0, 1 or more gives 1.6 and 0 gives 0.4; a negative length or
    // NaN gives 1.0.
    return noteLength >= 0.0 ? std::min(noteLength, 1.0) * 1.2 + 0.4 : 1.0;
}

RhythmGrid rhythmGrid(const MelCtx& ctx, const MelodyGenParams& params)
{
    RhythmGrid grid;
    grid.beatsPerBar = beatsPerBar(ctx.meter);
    // Uses the finest grid the budget and the style allow, at most sixteenths: g = 16 gives a step
    // of 0.25 beats and g = 8 a step of 0.5, that is 16 or 8 steps in a 4-beat bar. A step is
    // never longer than the bar.
    const int32_t g = std::max(1, std::min({ctx.budget.shortestNote, styleOf(ctx).grid, 16}));
    grid.step = std::min(grid.beatsPerBar, 4.0 / g);
    grid.stepsPerBar = countOf(floorFast(grid.beatsPerBar / grid.step + 1e-6));
    grid.beatsInBar = countOf(floorFast(grid.beatsPerBar + 1e-6));
    grid.gate = gateFactor(params.noteLength);
    grid.usePinned = poolStepsUsable(params.poolRhythm, grid.beatsPerBar);
    return grid;
}

int32_t letterNoteCount(const MelCtx& ctx, const RhythmGrid& grid, const LetterRhythm& rhythm, int32_t hookLength,
                        int32_t letter, Rng& motif)
{
    const double letterLength = snapLengthBars(rhythm.lengthBars) * grid.beatsPerBar;
    // Letters other than A shift their per-bar count by -1, 0 or +1 with one draw from motif;
    // letter A draws nothing here.
    const int64_t offset = letter == kLetterA ? 0 : int64_t(motif.below(3)) - 1;
    const int32_t tripletSlots = rhythm.triplets > 0.0 ? 3 * grid.beatsInBar : 0;
    // The cap is the budget's notes per bar, limited to the bar's grid steps, or to three per beat
    // when the rhythm has triplets and that is more.
    const int32_t cap =
        std::max(1, std::min(std::max(1, ctx.budget.maxNotesPerBar), std::max(grid.stepsPerBar, tripletSlots)));
    int64_t perBar = 0;
    if (rhythm.density >= 0.0) {
        // Density 0..1 spreads the count from 1 up to the cap: cap 8 with density 0.3 gives
        // round(2.1) + 1 = 3 per bar.
        perBar = std::clamp<int64_t>(lroundFast((cap - 1) * std::min(rhythm.density, 1.0)) + 1, 1, cap);
    } else {
        // Without a density, the count follows the hook length. When that is not set, it is drawn
        // from the style's hook range and capped at the motif length plus one; the letter's offset
        // is added after that.
        int64_t hook = hookLength;
        if (hookLength <= 0) {
            const MelodyStylePreset& style = styleOf(ctx);
            const int32_t lo = std::min(style.hookMin, style.hookMax);
            const int32_t hi = std::max(style.hookMin, style.hookMax);
            const int64_t drawn = lo + int64_t(motif.below(static_cast<uint32_t>(hi - lo + 1)));
            hook = std::min(std::max<int64_t>(1, int64_t(ctx.budget.motifLength) + 1), drawn);
        }
        perBar = std::clamp<int64_t>(hook + offset, 1, std::min(cap, grid.stepsPerBar));
    }
    // The count is the per-bar count times the letter's length in bars: 3 per bar over a two-bar
    // letter gives 6.
    return countOf(roundFast(static_cast<double>(perBar) * letterLength / grid.beatsPerBar));
}

namespace {

// One onset of a pool rhythm's bar: its cell before the cut, and whether a
// hold keeps it from being cut.
struct PoolCell {
    Cell cell;
    bool held = false;
};

// The onsets of one bar of a pool rhythm (bar already wrapped into 0..total).
void poolBarOnsets(std::span<const PoolBarMasks> masks, int64_t b, int32_t total, std::vector<PoolCell>& out)
{
    const PoolBarMasks& m = poolMasksAt(masks, b);
    // Each of the 16 bits is one sixteenth of the bar. An onset lasts poolOnsetDistance
    // sixteenths, and a ghost onset is held to an eighth of a beat.
    for (int32_t j = 0; j < 16; ++j) {
        if (!((m.onsets >> j) & 1u))
            continue;
        double length = static_cast<double>(poolOnsetDistance(masks, b, j, total)) * kSixteenth;
        if ((m.ghosts >> j) & 1u)
            length = std::min(length, kGhostLength);
        out.push_back({{j * kSixteenth, length}, ((m.holds >> j) & 1u) != 0});
    }
}

// The bars' onsets of the pool rhythm last asked for, kept per thread: every
// take of a melody search asks for the same rhythm bar by bar. Each bar also
// keeps its cells as last cut, for the cut they were cut at.
struct PoolCellCache {
    static constexpr int32_t kMaxBars = 64;

    struct Bar {
        std::vector<PoolCell> onsets;
        bool known = false;
        uint64_t cut = 0; // the bits of the cut of `cells`
        bool cutKnown = false;
        std::vector<Cell> cells;
    };

    std::vector<PoolBarMasks> masks;
    int32_t total = 0;
    std::vector<Bar> bars;

    Bar& barOf(std::span<const PoolBarMasks> m, int64_t b, int32_t t)
    {
        static_assert(sizeof(PoolBarMasks) == 5 * sizeof(uint16_t)
                          && std::has_unique_object_representations_v<PoolBarMasks>,
                      "the masks are compared byte by byte");
        // The cache is keyed by the mask contents and the bar total, and any change drops every
        // bar's onsets and cuts. bars has one entry per bar, so b must be below the total.
        if (!(t == total && m.size() == masks.size()
              && (m.empty() || std::memcmp(m.data(), masks.data(), m.size_bytes()) == 0))) {
            masks.assign(m.begin(), m.end());
            total = t;
            bars.resize(static_cast<size_t>(t));
            for (Bar& bar : bars)
                bar.known = bar.cutKnown = false;
        }
        Bar& bar = bars[static_cast<size_t>(b)];
        if (!bar.known) {
            bar.onsets.clear();
            poolBarOnsets(m, b, t, bar.onsets);
            bar.known = true;
        }
        return bar;
    }
};

void cutPoolCells(const std::vector<PoolCell>& onsets, double cut, std::vector<Cell>& out)
{
    // Appends to out, so callers clear it first.
    for (const PoolCell& c : onsets)
        out.push_back({c.cell.start, c.held ? c.cell.length : std::min(c.cell.length, cut)});
}

} // namespace

void poolBarCells(std::span<const PoolBarMasks> masks, int32_t bar, int32_t bars, double step, double gate,
                  double styleLongest, std::vector<Cell>& out)
{
    out.clear();
    if (masks.empty())
        return;
    const int32_t total = std::max(1, bars);
    // The melody's bars wrap.
    const int64_t b = bar >= 0 && bar < total ? bar : ((int64_t(bar) % total) + total) % total;
    // Unheld onsets are cut to the longer of one step and gate x styleLongest. Held onsets keep
    // their full length.
    const double cut = std::max(step, gate * styleLongest);
    // Totals above 64 bars skip the cache and rebuild the onsets on every call.
    if (total > PoolCellCache::kMaxBars) {
        thread_local std::vector<PoolCell> own;
        own.clear();
        poolBarOnsets(masks, b, total, own);
        cutPoolCells(own, cut, out);
        return;
    }
    thread_local PoolCellCache cache;
    PoolCellCache::Bar& known = cache.barOf(masks, b, total);
    const auto cutBits = std::bit_cast<uint64_t>(cut);
    // The cut cells are reused only for the same cut, compared bit for bit.
    if (!known.cutKnown || known.cut != cutBits) {
        known.cells.clear();
        cutPoolCells(known.onsets, cut, known.cells);
        known.cut = cutBits;
        known.cutKnown = true;
    }
    out.assign(known.cells.begin(), known.cells.end());
}

void barRhythm(const MelCtx& ctx, const MelodyGenParams& params, const RhythmGrid& grid, uint64_t base,
               LetterRhythms& letters, const BarRhythmCall& call, Rng& motif, std::vector<Cell>& out)
{
    // A letter out of range is treated as the nearest of A..C.
    const int32_t letter = std::clamp(call.letter, kLetterA, kLetterC);
    LetterRhythmState& st = letters[static_cast<size_t>(letter)];
    const LetterRhythmState& a = letters[kLetterA];
    const LetterRhythm& rhythm = letterRhythmOf(params, letter);
    const MelodyStylePreset& style = styleOf(ctx);
    const double bar = grid.beatsPerBar;
    const bool firstStatement = !st.stated;

    if (firstStatement) {
        // Copying needs A to be stated already; until then, the letter builds its own rhythm
        // below.
        if (letter != kLetterA && params.copyRhythmFromA && a.stated) {
            st.rhythm = a.rhythm;
            st.period = a.period;
            tileRhythm(st.rhythm, st.period, 0.0, bar, out);
        } else if (!rhythm.hits.empty()) {
            st.period = snapLengthBars(rhythm.lengthBars) * bar;
            st.rhythm.clear();
            for (const RhythmHit& h : rhythm.hits) {
                // Explicit hits are kept only if they start inside the letter's period and have a
                // length. Starts just below 0 move to 0, and lengths are cut at the period's end.
                // When no hit is usable, one note is placed at 0.
                if (h.start > -kBeatEpsilon && h.start < st.period - kBeatEpsilon && h.length > kBeatEpsilon) {
                    const double s = std::max(h.start, 0.0);
                    st.rhythm.push_back({s, std::min(h.length, st.period - s)});
                }
            }
            if (st.rhythm.empty())
                st.rhythm.push_back({0.0, std::min(style.longestNote, st.period)});
            tileRhythm(st.rhythm, st.period, 0.0, bar, out);
        } else {
            const int32_t notes = letterNoteCount(ctx, grid, rhythm, params.hookLength, letter, motif);
            st.period = snapLengthBars(rhythm.lengthBars) * bar;
            // A second letter should not open with letter A's onsets.
            const bool avoidA = letter != kLetterA && a.stated && !params.copyRhythmFromA;
            // The same rng carries across attempts, so each retry draws a new rhythm. After five
            // attempts the last rhythm stays, even if it matches A's first bar.
            Rng rng = letterRhythmRng(params, base, letter, 0);
            for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
                makeRhythm(ctx, rng, notes, st.period, grid.step, call.bar == 0, rhythm, grid.gate, st.rhythm);
                tileRhythm(st.rhythm, st.period, 0.0, bar, out);
                if (!avoidA || !sameOnsets(out, a.firstBar))
                    break;
            }
        }
    } else if (call.transform == static_cast<uint8_t>(LetterTransform::Augment) ||
               call.transform == static_cast<uint8_t>(LetterTransform::Diminish)) {
        transformRhythm(st.firstBar, bar, grid.step, call.transform, out);
    } else if (call.transform == static_cast<uint8_t>(LetterTransform::NewRhythm)) {
        // A new rhythm keeps the onset count of the letter's first bar and uses the stream of bar
        // + 1.
        const int32_t notes = std::max<int32_t>(1, static_cast<int32_t>(st.firstBar.size()));
        Rng rng = letterRhythmRng(params, base, letter, int64_t(call.bar) + 1);
        for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
            makeRhythm(ctx, rng, notes, bar, grid.step, false, rhythm, grid.gate, out);
            if (!sameOnsets(out, st.firstBar))
                break;
        }
    } else {
        // Plain repeats tile the stored rhythm from the running phase, so a two-bar rhythm plays
        // its second bar on the next call.
        tileRhythm(st.rhythm, st.period, st.phase, bar, out);
    }

    if (st.period > kBeatEpsilon)
        st.phase = fmodFast(bar + st.phase, st.period);
    // A pinned pool rhythm replaces whatever was built above.
    if (grid.usePinned)
        poolBarCells(params.poolRhythm, call.bar, params.bars, grid.step, grid.gate, style.longestNote, out);
    // An empty result falls back to the stored rhythm from its start, and then to one note on the
    // first beat.
    if (out.empty()) {
        tileRhythm(st.rhythm, st.period, 0.0, bar, out);
        if (out.empty())
            out.push_back({0.0, std::min(style.longestNote, bar)});
    }
    // The letter's first bar is recorded after the fallbacks and the pool override, so later
    // transforms and comparisons use the cells that were actually returned.
    if (firstStatement) {
        st.firstBar.assign(out.begin(), out.end());
        st.stated = true;
    }
}

} // namespace qv::gen::detail
