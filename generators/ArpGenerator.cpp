#include "generators/ArpGenerator.h"

#include "generators/BassGenerator.h"
#include "generators/FastRounding.h"
#include "generators/Flavour.h"
#include "generators/LayerGenHelpers.h"
#include "plugin/MusicalTime.h"
#include "plugin/ParamRange.h"
#include "plugin/Rng.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <limits>
#include <span>

namespace qv::gen {

const std::array<ArpFlavourPreset, 12> kArpFlavours{{
    {0, ArpDirection::UpDown, {8, RateModifier::None}, 2, 90.0},
    {1, ArpDirection::Up, {16, RateModifier::None}, 2, 70.0},
    {2, ArpDirection::Up, {16, RateModifier::None}, 2, 55.0},
    {3, ArpDirection::UpDown, {16, RateModifier::None}, 2, 65.0},
    {4, ArpDirection::Up, {16, RateModifier::None}, 1, 50.0},
    {5, ArpDirection::Thumb, {16, RateModifier::None}, 1, 70.0},
    {6, ArpDirection::Up, {16, RateModifier::None}, 2, 80.0},
    {7, ArpDirection::Pinky, {8, RateModifier::None}, 2, 60.0},
    {8, ArpDirection::DownUp, {8, RateModifier::None}, 2, 60.0},
    {9, ArpDirection::Up, {8, RateModifier::None}, 2, 100.0},
    {10, ArpDirection::Converge, {16, RateModifier::None}, 1, 60.0},
    {11, ArpDirection::Diverge, {16, RateModifier::Triplet}, 2, 70.0},
}};
static_assert(kArpFlavours.size() == kFlavourCount);

namespace {

// How close a tied step must follow the step it extends.
constexpr double kTieSlack = 1e-6;
// How far off a whole beat a position may lie and still count as on it.
constexpr double kOnBeatSlack = 0.001;
// Rounding slack when a note of exactly the shortest length is measured.
constexpr double kLengthSlack = 1e-12;
// The most chord tones a slot takes from its chord type.
constexpr size_t kMaxChordTones = 5;
// Steps of a pattern past this many repeat from its start.
constexpr auto kMaxPatternSteps = static_cast<size_t>(ArpGenRanges::maxPatternSteps);
constexpr double kMaxGatePct = ArpStepRanges::gatePct.hi;

// A probability held to 0..1; NaN counts as 0.
double probability(double p)
{
    return p > 0.0 ? std::min(p, 1.0) : 0.0;
}

bool usableRate(const ArpRate& rate)
{
    return rate.denominator >= 1 && rate.denominator <= 128 && noteValueBeats(rate.denominator, rate.modifier) > 0.0;
}

// floor(a / b) and ceil(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b) != 0 && a < 0 ? 1 : 0);
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return -floorDiv(-a, b);
}

struct ArpRegister {
    int32_t low = 60;
    int32_t high = 96;
};

ArpRegister arpRegister(const ArpGenParams& params)
{
    const int64_t o = std::clamp(params.octave, -2, 2);
    const int64_t lo = std::min(params.lo, params.hi);
    const int64_t hi = std::max(params.lo, params.hi);
    const int64_t low = std::clamp<int64_t>(12 * o + lo, 0, 115);
    const int64_t high = std::clamp<int64_t>(std::max(12 * o + hi, low + 11), low + 11, 127);
    return {static_cast<int32_t>(low), static_cast<int32_t>(high)};
}

// The tone-mask bit of an interval class above the chord root.
uint32_t toneBit(int32_t interval)
{
    if (interval == 0)
        return 1u;
    if (interval == 1)
        return 16u;
    if (interval <= 5)
        return 2u;
    if (interval <= 8)
        return 4u;
    return 8u;
}

// The notes of a slot that the tone mask lets through; all of them when it
// lets none through.
void applyToneMask(std::vector<int32_t>& notes, int32_t root, int32_t toneMask)
{
    const auto mask = static_cast<uint32_t>(toneMask);
    if ((mask & 31u) == 31u)
        return;
    auto out = [&](int32_t note) { return (mask & toneBit(pitchClass(note - root))) == 0; };
    if (std::all_of(notes.begin(), notes.end(), out))
        return;
    notes.erase(std::remove_if(notes.begin(), notes.end(), out), notes.end());
}

// Everything the walk reads, resolved once per call.
struct ArpSetup {
    LayerLoop loop;
    ArpRegister reg;
    ArpDirection direction = ArpDirection::Up;
    ArpRate rate;
    int32_t octaves = 1;
    double flavourGate = 80.0;
    bool usePool = false;
    ArpDirection orderCode = ArpDirection::Up;
};

// notesSoundingIn written into out (cleared first; its capacity is reused).
void arpNotesSoundingInto(const Clip& clip, double start, double window, std::vector<int32_t>& out);

// Where a walk over rising times left off in a clip: the time asked last and
// the first note whose latest end reaches past it.
struct ArpReachHint {
    double t = 0.0;
    size_t from = 0;
    bool set = false;
};

// highestNoteAt, walking on from the hint (see below).
int32_t arpHighestNoteAt(const Clip& clip, double time, ArpReachHint* hint);

std::vector<ArpSlot> arpSlots(const SongSettings& settings, const ArpGenParams& params, const ArpSetup& setup)
{
    const std::vector<theory::ChordSpec> specs = progressionChordSpecs(settings);
    const std::vector<ChordOccurrence> occurrences = chordOccurrences(setup.loop, settings.progression);
    const bool sort = setup.orderCode != ArpDirection::AsPlayed;
    std::vector<ArpSlot> slots;
    slots.reserve(occurrences.size());
    std::vector<int32_t> notes;
    for (const ChordOccurrence& o : occurrences) {
        if (!(o.end > o.start + kBeatEpsilon))
            continue;
        const theory::ChordSpec& chord = specs[static_cast<size_t>(o.chord)];
        const theory::ChordTypeInfo& type = theory::kChordTypes[chord.type];
        ArpSlot slot;
        slot.start = o.start;
        slot.end = o.end;
        slot.root = chord.root;
        slot.type = chord.type;
        for (int32_t t = 0; t < type.count && slot.pitchClasses.size() < kMaxChordTones; ++t) {
            const int32_t pc = pitchClass(chord.root + type.intervals[t]);
            if (std::find(slot.pitchClasses.begin(), slot.pitchClasses.end(), pc) == slot.pitchClasses.end())
                slot.pitchClasses.push_back(pc);
        }

        notes.clear();
        if (params.chordFollow)
            arpNotesSoundingInto(params.chordsClip, o.start, o.end - o.start, notes);
        if (!notes.empty()) {
            slot.pitchClasses.clear();
            for (int32_t note : notes) {
                const int32_t pc = pitchClass(note);
                if (std::find(slot.pitchClasses.begin(), slot.pitchClasses.end(), pc) == slot.pitchClasses.end())
                    slot.pitchClasses.push_back(pc);
            }
        } else {
            const int32_t base = foldAbove(chord.root, setup.reg.low);
            for (int32_t pc : slot.pitchClasses)
                notes.push_back(base + pitchClass(pc - chord.root));
            std::sort(notes.begin(), notes.end());
        }
        applyToneMask(notes, chord.root, params.toneMask);
        slot.pool = buildArpPool(notes, setup.reg.low, setup.reg.high, setup.octaves, sort);
        slot.order = arpOrder(static_cast<uint8_t>(setup.orderCode), static_cast<int32_t>(slot.pool.size()));
        slots.push_back(std::move(slot));
    }
    return slots;
}

// The tie target: the last single note played and where its step ends.
struct TieTarget {
    size_t note = 0;
    size_t slot = 0;
    double stepEnd = 0.0;
    bool set = false;
};

// The walk over the step grid; one instance per call, segment by segment.
class ArpWalk {
public:
    ArpWalk(const SongSettings& settings, const ArpGenParams& params, const ArpSetup& setup,
            const std::vector<ArpSlot>& slots)
        : params_(params)
        , setup_(setup)
        , slots_(slots)
        , pool_(params.poolRhythm)
        , key_(pitchClass(settings.key))
        , scale_(settings.scale < theory::kScaleCount ? settings.scale : theory::ScaleId{theory::kScaleIonian})
        , randomMode_(setup.direction == ArpDirection::Random || setup.direction == ArpDirection::RandomNoRepeat)
        , patternMode_(setup.direction == ArpDirection::Pattern && !params.pattern.empty() && !setup.usePool)
        , stepLen_(noteValueBeats(setup.rate.denominator, setup.rate.modifier))
        , bpb_(setup.loop.beatsPerBar)
        , fourFour_(std::abs(setup.loop.beatsPerBar - 4.0) <= kBeatEpsilon)
        , velShift_(energyVelocityShift(settings.energy))
        , jitter_(std::clamp(params.velocityJitter, 0, 20))
        , accentBoost_(probability(params.accentAmount) * 0.35)
        , skip_(probability(params.skipProb))
        , passing_(probability(params.passingProb))
        , jump_(probability(params.octaveJumpProb))
        , bassFloor_(params.useBass && !params.bassClip->notes.empty())
        , rng_(layerRng(settings, LayerId::Arp))
        , jumps_(hashCombine(hash3(settings.seed, static_cast<uint64_t>(LayerId::Arp),
                                   settings.variation[static_cast<size_t>(layerIndex(LayerId::Arp))]),
                             kTagOjum))
    {
    }

    double stepLength() const { return stepLen_; }

    void segment(double start, double end)
    {
        tie_ = {};
        position_ = 0;
        lastIndex_ = -1;
        const double count = std::ceil((end - start) / stepLen_ + 1.0);
        for (int64_t k = 0; k < count; ++k) {
            const double v = start + static_cast<double>(k) * stepLen_;
            if (!(v < end - kBeatEpsilon))
                break;
            step(k, v, end);
        }
    }

    std::vector<ArpNote> notes;

private:
    // The first slot holding v; slots_.size() when none does. When the
    // slots follow one another without overlap at most one holds v, and
    // the steps come in time order: the one found last or the next is
    // tried first.
    size_t slotAt(double v) const
    {
        const auto holds = [v](const ArpSlot& slot) {
            return slot.start - kBeatEpsilon <= v && v < slot.end - kBeatEpsilon;
        };
        if (slotsDisjoint_)
            for (size_t j = slotCursor_, stop = std::min(slotCursor_ + 2, slots_.size()); j < stop; ++j)
                if (holds(slots_[j])) {
                    slotCursor_ = j;
                    return j;
                }
        for (size_t j = 0; j < slots_.size(); ++j)
            if (holds(slots_[j])) {
                slotCursor_ = j;
                return j;
            }
        return slots_.size();
    }

    static bool disjoint(const std::vector<ArpSlot>& slots)
    {
        for (size_t k = 0; k + 1 < slots.size(); ++k)
            if (!(slots[k].start <= slots[k].end && slots[k].end <= slots[k + 1].start))
                return false;
        return true;
    }

    bool onBeat(double pos) const { return std::abs(pos - roundFast(pos)) <= kOnBeatSlack; }

    // gridWeight(pos), remembered for the few positions in the bar that the
    // steps of a walk come back to.
    double gridWeightAt(double pos)
    {
        const auto bits = std::bit_cast<uint64_t>(pos);
        KnownWeight& k = knownWeights_[static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 59)];
        if (!k.valid || k.bits != bits)
            k = {bits, gridWeight(pos), true};
        return k.weight;
    }

    void step(int64_t i, double v, double segmentEnd)
    {
        const double barStart = floorFast(v / bpb_ + kBeatEpsilon) * bpb_;
        // A step without an onset in the pool rhythm plays nothing, whatever
        // slot holds it: it is known before the slot is looked for.
        int64_t bar = 0;
        int32_t s = 0;
        const PoolBarMasks* m = nullptr;
        uint32_t bit = 0;
        if (setup_.usePool) {
            bar = static_cast<int64_t>(floorFast(v / bpb_ + kBeatEpsilon));
            s = static_cast<int32_t>(std::clamp(roundFast(4.0 * (v - barStart)), 0.0, 16.0));
            m = &poolMasksAt(pool_, bar);
            bit = s < 16 ? 1u << s : 0u;
            if ((m->onsets & bit) == 0) {
                tie_.set = false;
                return;
            }
        }
        const size_t slotIndex = slotAt(v);
        if (slotIndex == slots_.size() || slots_[slotIndex].pool.empty()) {
            tie_.set = false;
            return;
        }
        const ArpSlot& slot = slots_[slotIndex];
        const double avail = std::min(segmentEnd, slot.end) - v;

        // The step's settings: a plain step with the parameters' ratchet, or
        // the pattern's step.
        ArpStep st;
        st.ratchet = params_.ratchet;
        double hold = stepLen_;
        if (m != nullptr) {
            if ((m->holds & bit) != 0)
                hold = poolOnsetDistance(pool_, bar, s, setup_.loop.bars) / 4.0;
            const bool ghost = (m->ghosts & bit) != 0;
            if (ghost) {
                st.accent = 0.6;
                st.gatePct = 50.0;
            } else if ((m->accents & bit) != 0) {
                st.accent = 1.15;
            }
            if ((m->doubles & bit) != 0 && !ghost)
                st.ratchet = 2;
        }
        const double len = std::min(avail, hold);
        if (len < kMinNoteBeats)
            return;
        if (patternMode_) {
            const size_t size = std::min(params_.pattern.size(), kMaxPatternSteps);
            st = params_.pattern[static_cast<size_t>(i) % size];
        }
        double gate = st.gatePct > 0.0 ? st.gatePct : params_.gatePct > 0.0 ? params_.gatePct : setup_.flavourGate;
        gate = std::min(gate, kMaxGatePct);

        // The step's draws, always all of them and in this order.
        const uint64_t a = rng_.next64();
        const uint64_t b = rng_.next64();
        const uint64_t c = rng_.next64();
        int32_t r = 0;
        if (jitter_ >= 1)
            r = static_cast<int32_t>(rng_.below(static_cast<uint32_t>(2 * jitter_ + 1))) - jitter_;
        const auto poolSize = static_cast<uint32_t>(slot.pool.size());
        uint32_t index = randomMode_ ? rng_.below(poolSize) : 0;

        if (st.tie && tie_.set && tie_.slot == slotIndex && std::abs(tie_.stepEnd - v) <= kTieSlack) {
            notes[tie_.note].end = v + std::max(gate * len / 100.0, kMinNoteBeats);
            tie_.stepEnd = v + len;
            return;
        }
        tie_.set = false;
        if (!st.active || st.tie)
            return;
        if (!(unitFromBits(a) < probability(st.probability)) || skip_ > unitFromBits(b))
            return;

        const int64_t position = position_;
        if (!randomMode_) {
            index = static_cast<uint32_t>(slot.order[static_cast<size_t>(position) % slot.order.size()]);
        } else if (setup_.direction == ArpDirection::RandomNoRepeat && poolSize > 1 && index == lastIndex_) {
            index = (static_cast<uint32_t>(std::floor((poolSize - 1) * unitFromBits(c))) + index + 1) % poolSize;
        }
        lastIndex_ = index;
        ++position_;
        int32_t n = slot.pool[index];
        double factor = 1.0;

        const double pos = v - barStart;
        const double weight = fourFour_ ? gridWeightAt(pos) : onBeat(pos) ? 1.0 : 0.3;
        const bool weak = fourFour_ ? weight < 0.4 : !onBeat(pos);
        if (passing_ > 0.0 && weak && !randomMode_ && unitFromBits(c) < passing_) {
            const size_t nextPosition = static_cast<size_t>(position + 1) % slot.order.size();
            const int32_t next = slot.pool[static_cast<size_t>(slot.order[nextPosition])];
            const int32_t gap = std::abs(n - next);
            if (gap >= 3 && gap <= 7) {
                const int32_t dir = next > n ? 1 : -1;
                for (int32_t p = n + dir; p != next; p += dir) {
                    const bool chordTone = std::find(slot.pitchClasses.begin(), slot.pitchClasses.end(),
                                                     pitchClass(p)) != slot.pitchClasses.end();
                    if (!chordTone && theory::isInScale(p, key_, scale_)) {
                        n = p;
                        factor = 0.8;
                        break;
                    }
                }
            }
        }

        if (jump_ > 0.0) {
            const double p = jumps_.uniform();
            const double q = jumps_.uniform();
            if (jump_ > p) {
                const int32_t low = setup_.reg.low;
                if (n + 12 > setup_.reg.high || n + 12 > 127) {
                    if (n - 12 >= low)
                        n -= 12;
                } else if (q < 0.6 || n - 12 < low) {
                    n += 12;
                } else {
                    n -= 12;
                }
            }
        }

        if (bassFloor_) {
            const int32_t bass = arpHighestNoteAt(params_.bassClip, v, &bassHint_);
            if (bass >= 0) {
                if (bass >= n)
                    n += 12 * ((bass - n) / 12 + 1);
                if (n > 127 || n > setup_.reg.high)
                    return;
            }
        }

        const std::vector<int32_t>& accents = params_.accentPattern;
        const double base = accents.empty()
                                ? (1.0 - (1.0 - weight) * accentBoost_) * params_.velocity
                                : static_cast<double>(accents[static_cast<size_t>(i) % accents.size()]) +
                                      params_.velocity;
        const int32_t velocity = clampVelocity(r + (base + velShift_) * st.accent * factor);

        const int32_t repeats = std::clamp(st.ratchet, 1, 8);
        if (repeats == 1) {
            tie_ = {notes.size(), slotIndex, v + len, true};
            notes.push_back({v, v + std::max(gate * len / 100.0, kMinNoteBeats), n, velocity});
            return;
        }
        RepeatSpec spec;
        spec.count = repeats;
        spec.gatePct = gate;
        spec.curve = kCurveLinear;
        for (const NoteRepeat& rep : makeNoteRepeats(v, len, velocity, spec))
            notes.push_back({rep.start, rep.start + rep.length, n, rep.velocity});
    }

    const ArpGenParams& params_;
    const ArpSetup& setup_;
    const std::vector<ArpSlot>& slots_;
    const bool slotsDisjoint_ = disjoint(slots_);
    mutable size_t slotCursor_ = 0;
    std::span<const PoolBarMasks> pool_;
    int32_t key_;
    theory::ScaleId scale_;
    bool randomMode_;
    bool patternMode_;
    double stepLen_;
    double bpb_;
    bool fourFour_;
    double velShift_;
    int32_t jitter_;
    double accentBoost_;
    double skip_;
    double passing_;
    double jump_;
    bool bassFloor_;
    Rng rng_;
    Rng jumps_;

    struct KnownWeight {
        uint64_t bits = 0;
        double weight = 0.0;
        bool valid = false;
    };
    std::array<KnownWeight, 32> knownWeights_{};
    ArpReachHint bassHint_;

    // Per segment.
    TieTarget tie_;
    int64_t position_ = 0;
    int64_t lastIndex_ = -1;
};

// Swing, the clip-end cut, the time order and the same-pitch gaps.
std::vector<NoteEvent> finishArpNotes(std::vector<ArpNote>& notes, double clipLen, double swingStep,
                                      double swingPct, int32_t channel)
{
    const bool swing = swingApplies(swingPct);
    for (ArpNote& n : notes) {
        if (swing) {
            n.start = applySwing(n.start, swingStep, swingPct);
            n.end = applySwing(n.end, swingStep, swingPct);
        }
        n.end = std::min(n.end, clipLen);
    }
    // The walk mostly leaves the notes in order already, and a stable sort
    // leaves ordered notes as they are.
    const auto before = [](const ArpNote& x, const ArpNote& y) {
        return x.start < y.start || (x.start == y.start && x.pitch < y.pitch);
    };
    if (!std::is_sorted(notes.begin(), notes.end(), before))
        std::stable_sort(notes.begin(), notes.end(), before);

    std::array<int32_t, 128> lastOfPitch;
    lastOfPitch.fill(-1);
    std::vector<ArpNote> kept;
    kept.reserve(notes.size());
    for (ArpNote n : notes) {
        if (!(n.start < clipLen - kBeatEpsilon) || n.end - n.start < kMinNoteBeats - kBeatEpsilon)
            continue;
        n.pitch = kNoteRange.clamp(n.pitch);
        int32_t& last = lastOfPitch[static_cast<size_t>(n.pitch)];
        if (last >= 0) {
            ArpNote& earlier = kept[static_cast<size_t>(last)];
            earlier.end = std::min(earlier.end, n.start - kRepeatGap);
            if (earlier.end - earlier.start < kMinNoteBeats - kLengthSlack)
                earlier.end = earlier.start + kMinNoteBeats;
        }
        last = static_cast<int32_t>(kept.size());
        kept.push_back(n);
    }

    const int32_t ch = kChannelRange.clamp(channel);
    std::vector<NoteEvent> out;
    out.reserve(kept.size());
    for (const ArpNote& n : kept) {
        NoteEvent e;
        e.start = n.start;
        e.length = n.end - n.start;
        e.pitch = n.pitch;
        e.velocity = n.velocity;
        e.channel = ch;
        e.generated = true;
        out.push_back(e);
    }
    return out;
}

Clip emptyClip(double length)
{
    ClipData data;
    data.length = length;
    return makeClip(std::move(data));
}

} // namespace

std::vector<int32_t> arpOrder(uint8_t direction, int32_t count)
{
    std::vector<int32_t> out;
    if (count <= 0)
        return out;
    const int32_t n = count;
    const auto dir = static_cast<ArpDirection>(direction);
    if (dir == ArpDirection::Random || dir == ArpDirection::RandomNoRepeat)
        return out;
    out.reserve(2 * static_cast<size_t>(n));
    auto converge = [&] {
        int32_t lo = 0;
        int32_t hi = n - 1;
        for (; lo < hi; ++lo, --hi) {
            out.push_back(lo);
            out.push_back(hi);
        }
        if (lo == hi)
            out.push_back(lo);
    };
    switch (dir) {
    case ArpDirection::Down:
        for (int32_t k = n - 1; k >= 0; --k)
            out.push_back(k);
        break;
    case ArpDirection::UpDown:
        for (int32_t k = 0; k < n; ++k)
            out.push_back(k);
        for (int32_t k = n - 2; k >= 1; --k)
            out.push_back(k);
        break;
    case ArpDirection::DownUp:
        for (int32_t k = n - 1; k >= 0; --k)
            out.push_back(k);
        for (int32_t k = 1; k <= n - 2; ++k)
            out.push_back(k);
        break;
    case ArpDirection::Converge: converge(); break;
    case ArpDirection::Diverge:
        converge();
        std::reverse(out.begin(), out.end());
        break;
    case ArpDirection::Thumb:
    case ArpDirection::Pinky: {
        if (n == 1) {
            out.push_back(0);
            break;
        }
        const bool thumb = dir == ArpDirection::Thumb;
        for (int32_t k = thumb ? 1 : 0; k < (thumb ? n : n - 1); ++k) {
            out.push_back(thumb ? 0 : n - 1);
            out.push_back(k);
        }
        break;
    }
    default:
        for (int32_t k = 0; k < n; ++k)
            out.push_back(k);
        break;
    }
    return out;
}

std::vector<int32_t> buildArpPool(const std::vector<int32_t>& notes, int32_t lo, int32_t hi, int32_t octaves,
                                  bool sort)
{
    std::vector<int32_t> pool;
    if (notes.empty())
        return pool;
    const auto [minIt, maxIt] = std::minmax_element(notes.begin(), notes.end());
    const int64_t lowest = *minIt;
    const int64_t highest = *maxIt;
    int64_t shift = 0;
    for (int m = 0; m < 12 && lowest + shift < lo; ++m)
        shift += 12;
    for (int m = 0; m < 12 && highest + shift > hi && lowest + shift - 12 >= lo; ++m)
        shift -= 12;
    thread_local std::vector<int64_t> moved;
    moved.assign(notes.begin(), notes.end());
    for (int64_t& p : moved)
        p += shift;
    if (sort)
        std::sort(moved.begin(), moved.end());

    // A note p lands inside 0..min(hi, 127) for the octaves k from first(p) to
    // last(p), at most 11 of them; the walk visits only those k, in order.
    // Each note's range is worked out once.
    const int64_t top = std::min<int64_t>(hi, 127);
    const int64_t lastOctave = static_cast<int64_t>(octaves) - 1;
    struct Range {
        int64_t first;
        int64_t last;
    };
    thread_local std::vector<Range> ranges;
    ranges.clear();
    size_t count = 0;
    for (const int64_t p : moved) {
        const Range r{std::max<int64_t>(0, ceilDiv(-p, 12)), std::min(lastOctave, floorDiv(top - p, 12))};
        ranges.push_back(r);
        if (r.first <= r.last)
            count += static_cast<size_t>(r.last - r.first + 1);
    }
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    // The smallest octave at or after k at which some note lands.
    auto nextOctave = [&](int64_t k) {
        int64_t best = kNone;
        for (const Range& r : ranges) {
            const int64_t from = std::max(r.first, k);
            if (from <= r.last)
                best = std::min(best, from);
        }
        return best;
    };
    if (top >= 0) {
        pool.reserve(count);
        for (int64_t k = nextOctave(0); k != kNone; k = k < lastOctave ? nextOctave(k + 1) : kNone)
            for (size_t j = 0; j < moved.size(); ++j)
                if (ranges[j].first <= k && k <= ranges[j].last)
                    pool.push_back(static_cast<int32_t>(moved[j] + 12 * k));
    }
    if (pool.empty())
        pool.push_back(kNoteRange.clamp(notes.front()));
    return pool;
}

namespace {

// For the clip last asked about (held, so that its data cannot be replaced
// under the same address), per note the latest start and the latest end of
// the notes up to it (a NaN start counts as the latest, a NaN end never).
struct NoteReach {
    Clip clip;
    bool valid = false;
    std::vector<double> latestStart;
    std::vector<double> latestEnd;

    // This thread's reach for the clip, of one of a few uses that keep their own.
    static const NoteReach& of(const Clip& c, size_t use)
    {
        thread_local std::array<NoteReach, 2> reaches;
        NoteReach& r = reaches[use];
        if (!r.valid || !r.clip.sharesDataWith(c))
            r.build(c);
        return r;
    }

    void build(const Clip& c)
    {
        clip = c;
        valid = true;
        const std::vector<NoteEvent>& notes = c->notes;
        latestStart.resize(notes.size());
        latestEnd.resize(notes.size());
        double start = -std::numeric_limits<double>::infinity();
        double end = start;
        for (size_t k = 0; k < notes.size(); ++k) {
            const double s = notes[k].start;
            const double e = notes[k].start + notes[k].length;
            start = s != s ? std::numeric_limits<double>::infinity() : s > start ? s : start;
            end = e > end ? e : end;
            latestStart[k] = start;
            latestEnd[k] = end;
        }
    }

    // The first note whose latest end passes the test (the test only holds
    // from some note on, as the latest ends never fall).
    template <typename Past>
    size_t firstReaching(Past past) const
    {
        return static_cast<size_t>(std::partition_point(latestEnd.begin(), latestEnd.end(),
                                                         [&past](double e) { return !past(e); })
                                   - latestEnd.begin());
    }
};

constexpr size_t kBassReach = 0;
constexpr size_t kChordsReach = 1;

} // namespace

namespace {

// A note sounding in a window: from when, and its pitch.
struct ArpSoundingNote {
    double at;
    int32_t pitch;
};

// The sounding notes by time, then pitch, equal ones in their order: by
// insertion for the few notes of a chord window, by the library's stable
// sort beyond.
void sortArpSounding(std::vector<ArpSoundingNote>& notes)
{
    const auto before = [](const ArpSoundingNote& x, const ArpSoundingNote& y) {
        return x.at < y.at || (x.at == y.at && x.pitch < y.pitch);
    };
    constexpr size_t kInsertionSortMax = 32;
    if (notes.size() > kInsertionSortMax) {
        std::stable_sort(notes.begin(), notes.end(), before);
        return;
    }
    for (size_t i = 1; i < notes.size(); ++i) {
        const ArpSoundingNote x = notes[i];
        size_t j = i;
        for (; j > 0 && before(x, notes[j - 1]); --j)
            notes[j] = notes[j - 1];
        notes[j] = x;
    }
}

void arpNotesSoundingInto(const Clip& clip, double start, double window, std::vector<int32_t>& out)
{
    out.clear();
    const ClipData& data = *clip;
    const double clipLen = data.length;
    if (data.notes.empty() || !(clipLen > kBeatEpsilon))
        return;
    const double t = wrapPeriod(start, clipLen);
    const double end = std::min(t + window, clipLen);
    if (!(end > t))
        return;

    thread_local std::vector<ArpSoundingNote> sounding;
    sounding.clear();
    // The walk begins at the first note that ends after t: the notes before
    // it would all be passed over, unless one of them starts too late and
    // stops the walk first.
    const NoteReach& reach = NoteReach::of(clip, kChordsReach);
    const size_t from = reach.firstReaching([t](double e) { return e > t + kBeatEpsilon; });
    if (from > 0 && !(reach.latestStart[from - 1] < end - kBeatEpsilon))
        return;
    for (size_t k = from; k < data.notes.size(); ++k) {
        const NoteEvent& n = data.notes[k];
        if (!(n.start < end - kBeatEpsilon))
            break; // the notes are in start order
        if (n.start + n.length > t + kBeatEpsilon)
            sounding.push_back({std::max(n.start, t), n.pitch});
    }
    sortArpSounding(sounding);
    std::bitset<128> seen;
    for (const ArpSoundingNote& s : sounding) {
        const auto p = static_cast<size_t>(kNoteRange.clamp(s.pitch));
        if (!seen[p]) {
            seen[p] = true;
            out.push_back(s.pitch);
        }
    }
}

} // namespace

std::vector<int32_t> notesSoundingIn(const Clip& clip, double start, double window)
{
    std::vector<int32_t> out;
    arpNotesSoundingInto(clip, start, window, out);
    return out;
}

namespace {

// highestNoteAt; with a hint from the time asked before, a later time walks
// on from the note found then (the latest ends never fall, so no note
// before it reaches past a later time either).
int32_t arpHighestNoteAt(const Clip& clip, double time, ArpReachHint* hint)
{
    const ClipData& data = *clip;
    const double clipLen = data.length;
    if (data.notes.empty() || !(clipLen > kBeatEpsilon))
        return -1;
    // fmod is exact, so a time within the clip is its own remainder.
    const double t = time >= 0.0 && time < clipLen ? time : wrapPeriod(time, clipLen);
    if (t != t)
        return -1; // the walk below stops at the first note
    // The walk begins at the first note that ends after t: the notes before
    // it would all be passed over, unless one of them starts after t and
    // stops the walk first.
    const NoteReach& reach = NoteReach::of(clip, kBassReach);
    const auto reaches = [t](double end) { return t < end - kBeatEpsilon; };
    size_t from = 0;
    if (hint != nullptr && hint->set && t >= hint->t) {
        from = hint->from;
        while (from < reach.latestEnd.size() && !reaches(reach.latestEnd[from]))
            ++from;
    } else {
        from = reach.firstReaching(reaches);
    }
    if (hint != nullptr)
        *hint = {t, from, true};
    if (from == data.notes.size() || (from > 0 && !(reach.latestStart[from - 1] - kBeatEpsilon <= t)))
        return -1;
    // The notes are in start order: none after the first that starts later.
    int32_t highest = -1;
    for (size_t k = from; k < data.notes.size(); ++k) {
        const NoteEvent& n = data.notes[k];
        if (!(n.start - kBeatEpsilon <= t))
            break;
        if (t < n.start + n.length - kBeatEpsilon)
            highest = std::max(highest, n.pitch);
    }
    return highest;
}

} // namespace

int32_t highestNoteAt(const Clip& clip, double time)
{
    return arpHighestNoteAt(clip, time, nullptr);
}

ArpGenResult generateArp(const SongSettings& settings, const ArpGenParams& params)
{
    const uint32_t counter = settings.variation[static_cast<size_t>(layerIndex(LayerId::Arp))];
    const ArpFlavourPreset& flavour =
        kArpFlavours[drawFlavour(settings.seed, counter, static_cast<uint8_t>(LayerId::Arp))];

    ArpSetup setup;
    setup.loop = layerLoop(settings, params.bars);
    setup.direction = params.direction.value_or(flavour.direction);
    setup.rate = params.rate && usableRate(*params.rate) ? *params.rate : flavour.rate;
    setup.octaves = std::clamp(params.octaves > 0 ? params.octaves : flavour.octaves, 1, 4);
    setup.flavourGate = flavour.gatePct;
    setup.usePool = poolStepsUsable(params.poolRhythm, setup.loop.beatsPerBar);
    if (setup.usePool)
        setup.rate = {16, RateModifier::None};

    ArpGenResult result;
    result.direction = static_cast<uint8_t>(setup.direction);
    result.rate = setup.rate;
    result.octaves = setup.octaves;
    if (!setup.loop.hasChords() || settings.section == kSectionBreak) {
        result.clip = emptyClip(setup.loop.length);
        return result;
    }

    setup.reg = arpRegister(params);
    setup.orderCode =
        setup.direction == ArpDirection::Pattern ? sanitizeArpCode(params.patternOrder) : setup.direction;
    const std::vector<ArpSlot> slots = arpSlots(settings, params, setup);

    ArpWalk walk(settings, params, setup, slots);
    switch (params.syncReset) {
    case ArpSyncReset::Bar:
        for (int32_t j = 0; j < setup.loop.bars; ++j)
            walk.segment(j * setup.loop.beatsPerBar, (j + 1) * setup.loop.beatsPerBar);
        break;
    case ArpSyncReset::Never: walk.segment(0.0, setup.loop.length); break;
    default:
        for (const ArpSlot& slot : slots)
            walk.segment(slot.start, slot.end);
        break;
    }

    const RateModifier modifier = setup.rate.modifier;
    const int32_t d = setup.rate.denominator;
    const bool swingRate = modifier == RateModifier::None && (d == 8 || d == 16 || d == 32);
    const double swing = params.swing.value_or(settings.swing);
    const double swingPct = swingRate && !std::isnan(swing) ? std::clamp(swing, kMinSwing, kMaxSwing) : kMinSwing;

    ClipData data;
    data.length = setup.loop.length;
    data.notes = finishArpNotes(walk.notes, setup.loop.length, walk.stepLength(), swingPct, params.channel);
    result.clip = makeClip(std::move(data));
    return result;
}

ArpGenParams makeArpGenParams(const builder::LayerParams* layerParams, int32_t loopBars, Clip chords, Clip bass)
{
    ArpGenParams p = layerParams != nullptr ? layerParams->arp : ArpGenParams{};
    p.bars = loopBars;
    p.chordsClip = std::move(chords);
    p.bassClip = std::move(bass);
    return p;
}

} // namespace qv::gen
