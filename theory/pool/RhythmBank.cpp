#include "theory/pool/RhythmBank.h"

#include "compose/ComposeWorkers.h"
#include "plugin/BitCount.h"
#include "plugin/ChordParams.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <tuple>

namespace qv::pool {

namespace {

constexpr int32_t kBankGridSteps = 16;
constexpr int32_t kMinPerLayer = 2;
constexpr int32_t kMaxPerLayer = 24;
constexpr int32_t kMaxBankResults = 64;
// A Melody rhythm that repeats one bar over the whole loop is drawn again at
// most this many times in a row.
constexpr int kMaxMelodyRedraws = 7;

// The set bits of a 16-step mask from a table of the bytes' counts: fewer
// instructions than the bit arithmetic, for the bound of every row.
constexpr std::array<uint8_t, 256> kBankByteBits = [] {
    std::array<uint8_t, 256> t{};
    for (size_t v = 0; v < t.size(); ++v)
        t[v] = static_cast<uint8_t>(countBits16(static_cast<uint16_t>(v)));
    return t;
}();

int bankBits16(uint16_t mask)
{
    return kBankByteBits[mask & 0xFFu] + kBankByteBits[mask >> 8];
}

// A value in 0..1; NaN reads as 0.
double unitClamp(double v)
{
    return v >= 0.0 ? std::min(v, 1.0) : 0.0;
}

// The pair weight of the clash and room terms: the Chords layer may share
// onsets with the others more freely.
double pairWeight(size_t j, size_t k)
{
    if (j == kChords || k == kChords)
        return j == kMelody || k == kMelody ? 0.5 : 0.3;
    return 1.0;
}

// The onsets of an entry's bars laid over the loop's bars (bar k reads the
// entry's bar k mod its length; slots above 7 read slot 7).
void loopOnsets(const PoolEntry& entry, int32_t bars, uint16_t* out)
{
    const int period = std::max<int>(entry.bars, 1);
    for (int32_t k = 0; k < bars; ++k)
        out[k] = entry.masks[static_cast<size_t>(std::min(k % period, kMaxPoolBars - 1))].onsets;
}

// One bar's fit of the total onset count f to the bar's energy.
double fitTerm(double energy, int f)
{
    return 1.0 - std::min(std::abs(f * 0.0625 - (energy * 0.9 + 0.35)) / 0.6, 1.0);
}

// One bar's cover by the onsets of all layers together.
double coverTerm(int onsets)
{
    return std::min(onsets * 0.0625 / 0.6, 1.0);
}

// The score from its sums, the terms added in their fixed order.
double comboScore(int32_t bars, double cover, double clash, double room, double fit, int32_t hit, int32_t all,
                  int32_t pre, int32_t preAll, double downbeat, double distinct)
{
    // Per-bar means; a target of no bars has none.
    const double coverMean = bars > 0 ? cover / bars : 0.0;
    const double fitMean = bars > 0 ? fit / bars : 0.0;
    return 100.0
        * (coverMean * 0.15 + (room > 0.0 ? 1.0 - clash / room : 1.0) * 0.3 + fitMean * 0.2
           + (all > 0 ? static_cast<double>(hit) / all : 0.0) * 0.2
           + (preAll > 0 ? 1.0 - static_cast<double>(pre) / preAll : 1.0) * 0.05 + downbeat * 0.05
           + distinct * 0.05);
}

// 1 without a Bass, else 1 when the Bass starts bar 0 on its first step.
double downbeatTerm(const uint16_t* bass, int32_t bars)
{
    return bass == nullptr ? 1.0 : bars > 0 && (bass[0] & 1u) != 0 ? 1.0 : 0.0;
}

// 0 when Bass and Arp are both present with equal masks in every bar.
double distinctTerm(const uint16_t* bass, const uint16_t* arp, int32_t bars)
{
    if (bass == nullptr || arp == nullptr)
        return 1.0;
    return std::equal(bass, bass + bars, arp) ? 0.0 : 1.0;
}

// The number of steps just before chord changes over the target's bars.
int32_t stepsBeforeChanges(const BankTarget& target, int32_t bars)
{
    int32_t n = 0;
    for (int32_t i = 0; i < bars; ++i)
        n += countBits16(target.beforeChanges[static_cast<size_t>(i)]);
    return n;
}

// The per-bar terms of one target for every possible count, computed once
// for the many combinations of a query (the very same values as computed
// one by one).
class TargetTables {
public:
    static constexpr int kMaxOnsets = kNumLayers * 16;

    explicit TargetTables(const BankTarget& target)
    {
        for (size_t bar = 0; bar < kMaxBankBars; ++bar)
            for (int f = 0; f <= kMaxOnsets; ++f)
                fit_[bar][static_cast<size_t>(f)] = fitTerm(target.energy[bar], f);
        for (int c = 0; c <= 16; ++c)
            cover_[static_cast<size_t>(c)] = coverTerm(c);
    }

    double fit(size_t bar, int f) const { return fit_[bar][static_cast<size_t>(f)]; }
    double cover(int onsets) const { return cover_[static_cast<size_t>(onsets)]; }

private:
    std::array<std::array<double, kMaxOnsets + 1>, kMaxBankBars> fit_{};
    std::array<double, 17> cover_{};
};

// The rhythms one layer contributes: entry indices, their per-bar masks over
// the loop and what each scores on its own.
struct LayerCandidates {
    bool present = false;
    std::vector<int32_t> index;
    std::vector<uint16_t> masks;  // kMaxBankBars per candidate
    std::vector<uint8_t> counts;  // kMaxBankBars per candidate: onsets per bar
    std::vector<int32_t> onsets;  // all onsets over the loop's bars
    std::vector<int32_t> hits;    // onsets on the grid's expected steps of the layer
    std::vector<int32_t> beforeHits; // onsets on the steps just before chord changes

    const uint16_t* masksOf(size_t c) const { return masks.data() + c * kMaxBankBars; }
    const uint8_t* countsOf(size_t c) const { return counts.data() + c * kMaxBankBars; }
    size_t count() const { return index.size(); }

    void add(int32_t idx, const uint16_t* loopMasks)
    {
        index.push_back(idx);
        masks.insert(masks.end(), loopMasks, loopMasks + kMaxBankBars);
    }

    // Fills the per-candidate sums of layer j against the target.
    void summarize(const BankTarget& target, size_t j)
    {
        const size_t n = count();
        counts.assign(n * kMaxBankBars, 0);
        onsets.assign(n, 0);
        hits.assign(n, 0);
        beforeHits.assign(n, 0);
        for (size_t c = 0; c < n; ++c) {
            for (int32_t i = 0; i < target.bars; ++i) {
                const auto bar = static_cast<size_t>(i);
                const uint16_t m = masks[c * kMaxBankBars + bar];
                counts[c * kMaxBankBars + bar] = static_cast<uint8_t>(countBits16(m));
                onsets[c] += countBits16(m);
                hits[c] += countBits16(static_cast<uint16_t>(m & target.layerMasks[j][bar]));
                beforeHits[c] += countBits16(static_cast<uint16_t>(m & target.beforeChanges[bar]));
            }
        }
    }
};

// Scores the combinations of one choice of Bass, Chords and Arp with every
// Melody candidate at once: the same sums, in the same order, as
// scoreBankCombo, kept per Melody candidate so that the candidates' sums
// advance side by side rather than one long chain after another.
class RowScorer {
public:
    static constexpr size_t kMaxRow = kMaxPerLayer;

    // The running sums of a row's Melody candidates: each thread scoring
    // rows has its own, the scorer's tables are shared.
    struct RowSums {
        std::array<double, kMaxRow> clash{}, room{}, fit{}, cover{};
        std::array<int32_t, kMaxRow> shared{};
    };

    RowScorer(const BankTarget& target, const std::array<LayerCandidates, kNumLayers>& layers)
        : tables_(target)
        , layers_(layers)
        , bars_(target.bars)
        , melody_(layers[kMelody].present)
        , rowSize_(melody_ ? layers[kMelody].count() : 1)
        , preAll_(melody_ ? stepsBeforeChanges(target, target.bars) : 0)
    {
        for (size_t j = 0; j < kMelody; ++j)
            if (layers[j].present)
                outer_[outerCount_++] = j;
        if (melody_) {
            tabulateMelodyPairs();
            tabulateBounds();
        }
    }

    size_t rowSize() const { return rowSize_; }

    struct OuterPairSums {
        double clash = 0.0;
        double room = 0.0;
    };

    // What a row's bounds share: the outer choice's own terms (outerBound)
    // and its onsets on expected steps and in all.
    struct OuterPart {
        double clash = 0.0;
        double room = 0.0;
        double cover = 0.0;
        double fit = 0.0;
        double downbeat = 0.0;
        double distinct = 0.0;
        int32_t hit = 0;
        int32_t all = 0;
    };

    // The onset count and union per bar of the outer layers but the last,
    // kept by a part from row to row while they stay the same.
    // Also their onsets on expected steps and in all, the clash and room
    // of their pairs (with at most three outer layers, every pair without
    // the last comes before those with it), and the first sums of the
    // bound's least clash and most room.
    struct OuterPrefix {
        std::array<size_t, kNumLayers> choice{};
        bool valid = false;
        std::array<int, kMaxBankBars> count{};
        std::array<uint16_t, kMaxBankBars> onsets{};
        int32_t hit = 0;
        int32_t all = 0;
        OuterPairSums pairs;
        double roomUpper = 0.0;
        double clashLower = 0.0;
    };

    // A score no combination of the row of the outer choice reaches: each
    // term of the score taken at its best over the Melody candidates (the
    // outer layers' own part exact), plus a margin far above any rounding.
    // Every term of the score only grows with its inputs, so the bound
    // holds. Without a searched Melody: infinity. `part` receives what the
    // closer bounds of the row read again.
    double upperBound(const std::array<size_t, kNumLayers>& choice, OuterPart& part, OuterPrefix& prefix) const
    {
        if (!melody_ || bars_ <= 0)
            return std::numeric_limits<double>::infinity();
        outerBound(choice, prefix, part);
        const int32_t hit = part.hit;
        const int32_t all = part.all;
        double roomUpper = prefix.roomUpper;
        double clashLower = prefix.clashLower;
        if (outerCount_ > 0) {
            const size_t at = boundBase_[outerCount_ - 1] + choice[outer_[outerCount_ - 1]];
            roomUpper += maxMelodyRoom_[at];
            clashLower += minMelodyClash_[at];
        }
        // Melody pairs add to both sums; a clash needs room, so room > 0 wherever clash > 0.
        roomUpper += part.room;
        clashLower += part.clash;
        const double clashTerm = clashLower > 0.0 ? 1.0 - clashLower / roomUpper : 1.0;
        // The best hit share: only Melody candidates no other one beats in
        // both hits and onsets can have it.
        double hitTerm = 0.0;
        for (size_t f = 0; f < hitFrontSize_; ++f) {
            const auto& [h, a] = hitFront_[f];
            const int32_t ha = hit + h;
            const int32_t aa = all + a;
            hitTerm = std::max(hitTerm, aa > 0 ? static_cast<double>(ha) / aa : 0.0);
        }
        const double preTerm = preAll_ > 0 ? 1.0 - static_cast<double>(leastBeforeHits_) / preAll_ : 1.0;
        return 100.0
                   * (part.cover / bars_ * 0.15 + clashTerm * 0.3 + part.fit / bars_ * 0.2 + hitTerm * 0.2
                      + preTerm * 0.05 + part.downbeat * 0.05 + part.distinct * 0.05)
            + kBoundMargin;
    }

    // A closer bound of the same row, made just before it is scored: the
    // clash, room, hit and chord-change terms of each Melody candidate
    // taken as they are (their sums over the bars added in another order,
    // far inside the margin), the cover and fit at their best as above.
    // Leaves each candidate's clash and room sums in `sums` for
    // fineRowBound.
    double rowBound(const std::array<size_t, kNumLayers>& choice, const OuterPart& part, RowSums& sums) const
    {
        if (!melody_ || bars_ <= 0)
            return std::numeric_limits<double>::infinity();
        const LayerCandidates& mel = layers_[kMelody];
        // Absent outer layers read a run of zeros: adding them changes no sum.
        std::array<const OuterPairSums*, kMelody> runs{zeroRun_.data(), zeroRun_.data(), zeroRun_.data()};
        for (size_t p = 0; p < outerCount_; ++p)
            runs[p] = melodyPairTotals_.data() + (boundBase_[p] + choice[outer_[p]]) * rowSize_;
        double best = 0.0;
        for (size_t d = 0; d < rowSize_; ++d) {
            const double clash = part.clash + runs[0][d].clash + runs[1][d].clash + runs[2][d].clash;
            const double room = part.room + runs[0][d].room + runs[1][d].room + runs[2][d].room;
            sums.clash[d] = clash;
            sums.room[d] = room;
            const double clashTerm = room > 0.0 ? 1.0 - clash / room : 1.0;
            const int32_t h = part.hit + mel.hits[d];
            const int32_t a = part.all + mel.onsets[d];
            const double hitTerm = a > 0 ? static_cast<double>(h) / a : 0.0;
            best = std::max(best, clashTerm * 0.3 + hitTerm * 0.2 + preTerms_[d]);
        }
        return 100.0
                   * (part.cover / bars_ * 0.15 + best + part.fit / bars_ * 0.2 + part.downbeat * 0.05
                      + part.distinct * 0.05)
            + kBoundMargin;
    }

    // The closest bound, for a row that passed rowBound just before (whose
    // clash and room sums it reads): as rowBound, with each Melody
    // candidate's cover and fit taken as they are too.
    double fineRowBound(const std::array<size_t, kNumLayers>& choice, const OuterPart& part, RowSums& sums) const
    {
        if (!melody_ || bars_ <= 0)
            return std::numeric_limits<double>::infinity();
        const OuterChoice outer = outerChoice(choice);
        const LayerCandidates& mel = layers_[kMelody];
        sums.cover.fill(0.0);
        sums.fit.fill(0.0);
        for (int32_t i = 0; i < bars_; ++i) {
            const auto bar = static_cast<size_t>(i);
            const auto [fo, uo] = outerBar(outer, bar);
            const uint16_t* md = melodyMasks_[bar].data();
            const int32_t* cd = melodyCounts_[bar].data();
            for (size_t d = 0; d < rowSize_; ++d) {
                sums.fit[d] += tables_.fit(bar, fo + cd[d]);
                sums.cover[d] += tables_.cover(bankBits16(static_cast<uint16_t>(uo | md[d])));
            }
        }
        double best = 0.0;
        for (size_t d = 0; d < rowSize_; ++d)
            best = std::max(best, comboScore(bars_, sums.cover[d], sums.clash[d], sums.room[d], sums.fit[d],
                                             part.hit + mel.hits[d], part.all + mel.onsets[d], mel.beforeHits[d],
                                             preAll_, part.downbeat, part.distinct));
        return best + kBoundMargin;
    }

    // Scores the row of the outer choice (one candidate per Bass, Chords
    // and Arp; ignored for absent layers) into combos[0 .. rowSize). With a
    // searched Melody the fit and cover sums are those fineRowBound left in
    // `sums` for the same choice: the very same additions.
    void score(const std::array<size_t, kNumLayers>& choice, BankCombo* combos, RowSums& sums) const
    {
        const OuterChoice outer = outerChoice(choice);
        const auto& [m, cnt, hit, all] = outer;
        sums.clash.fill(0.0);
        sums.room.fill(0.0);
        if (!melody_) {
            sums.fit.fill(0.0);
            sums.cover.fill(0.0);
        }
        sums.shared.fill(0);
        int32_t outerShared = 0;
        const LayerCandidates& mel = layers_[kMelody];
        for (int32_t i = 0; i < bars_; ++i) {
            const auto bar = static_cast<size_t>(i);
            // The outer layers' part of this bar: their pair terms in pair
            // order, their onset count and union.
            int fo = 0;
            uint16_t uo = 0;
            std::array<std::array<double, kNumLayers>, kNumLayers> pairClash{};
            std::array<std::array<double, kNumLayers>, kNumLayers> pairRoom{};
            for (size_t p = 0; p < outerCount_; ++p) {
                const size_t j = outer_[p];
                fo += cnt[j][bar];
                uo = static_cast<uint16_t>(uo | m[j][bar]);
                for (size_t q = p + 1; q < outerCount_; ++q) {
                    const size_t k = outer_[q];
                    const double w = pairWeight(j, k);
                    const int s = countBits16(static_cast<uint16_t>(m[j][bar] & m[k][bar]));
                    outerShared += s;
                    pairClash[p][q] = w * s;
                    pairRoom[p][q] = w * std::min(cnt[j][bar], cnt[k][bar]);
                }
            }
            std::array<size_t, kNumLayers> pairs{};
            if (melody_)
                for (size_t p = 0; p < outerCount_; ++p)
                    pairs[p] = melodyPairRow(p, choice[outer_[p]], bar);
            const BarTerms terms{bar, fo, uo, pairClash, pairRoom, pairs};
            switch (outerCount_) {
            case 0: melody_ ? addBar<0, true>(terms, sums) : addBar<0, false>(terms, sums); break;
            case 1: melody_ ? addBar<1, true>(terms, sums) : addBar<1, false>(terms, sums); break;
            case 2: melody_ ? addBar<2, true>(terms, sums) : addBar<2, false>(terms, sums); break;
            default: melody_ ? addBar<3, true>(terms, sums) : addBar<3, false>(terms, sums); break;
            }
        }
        const double downbeat = downbeatTerm(m[kBass], bars_);
        const double distinct = distinctTerm(m[kBass], m[kArp], bars_);
        for (size_t d = 0; d < rowSize_; ++d) {
            BankCombo& c = combos[d];
            for (size_t j = 0; j < kMelody; ++j)
                c.index[j] = layers_[j].present ? layers_[j].index[choice[j]] : -1;
            c.index[kMelody] = melody_ ? mel.index[d] : -1;
            c.score = comboScore(bars_, sums.cover[d], sums.clash[d], sums.room[d], sums.fit[d], hit + (melody_ ? mel.hits[d] : 0),
                                 all + (melody_ ? mel.onsets[d] : 0), melody_ ? mel.beforeHits[d] : 0, preAll_,
                                 downbeat, distinct);
            c.sharedOnsets = outerShared + sums.shared[d];
        }
    }

private:
    // The masks and onset counts per bar of the outer choice's candidates
    // (null for absent layers), their onsets on expected steps and in all.
    struct OuterChoice {
        std::array<const uint16_t*, kNumLayers> masks{};
        std::array<const uint8_t*, kNumLayers> counts{};
        int32_t hit = 0;
        int32_t all = 0;
    };

    // The outer layers' onset count and union in one bar; of the first
    // `layers` of them when given.
    std::pair<int, uint16_t> outerBar(const OuterChoice& outer, size_t bar, size_t layers = kNumLayers) const
    {
        int fo = 0;
        uint16_t uo = 0;
        for (size_t p = 0; p < std::min(layers, outerCount_); ++p) {
            const size_t j = outer_[p];
            fo += outer.counts[j][bar];
            uo = static_cast<uint16_t>(uo | outer.masks[j][bar]);
        }
        return {fo, uo};
    }

    // The parts of a row's bound that do not depend on the Melody
    // candidate: the outer pairs' clash and room over the bars, the cover
    // and fit at their best, the downbeat and distinct terms. The outer
    // layers but the last are summed per bar once for the rows that share
    // them (`prefix`).
    void outerBound(const std::array<size_t, kNumLayers>& choice, OuterPrefix& prefix, OuterPart& b) const
    {
        const size_t shared = outerCount_ > 0 ? outerCount_ - 1 : 0;
        bool same = prefix.valid;
        for (size_t p = 0; p < shared && same; ++p)
            same = prefix.choice[outer_[p]] == choice[outer_[p]];
        if (!same)
            startPrefix(choice, shared, prefix);
        b.clash = prefix.pairs.clash;
        b.room = prefix.pairs.room;
        b.hit = prefix.hit;
        b.all = prefix.all;
        const uint8_t* lastCounts = zeroCounts_.data();
        const uint16_t* lastMasks = zeroMasks_.data();
        if (outerCount_ > 0) {
            const size_t j = outer_[shared];
            const size_t c = choice[j];
            lastCounts = layers_[j].countsOf(c);
            lastMasks = layers_[j].masksOf(c);
            b.hit += layers_[j].hits[c];
            b.all += layers_[j].onsets[c];
            for (size_t p = 0; p < shared; ++p) {
                const OuterPairSums& sums = outerPairSums_[outerPairBase_[p][shared]
                                                           + choice[outer_[p]] * layers_[j].count() + c];
                b.clash += sums.clash;
                b.room += sums.room;
            }
        }
        b.cover = 0.0;
        b.fit = 0.0;
        for (int32_t i = 0; i < bars_; ++i) {
            const auto bar = static_cast<size_t>(i);
            const int fo = prefix.count[bar] + lastCounts[bar];
            const auto uo = static_cast<uint16_t>(prefix.onsets[bar] | lastMasks[bar]);
            // Both the union of the Melody onsets and the most a Melody rhythm adds cap the cover.
            const int covered = std::min(bankBits16(static_cast<uint16_t>(uo | melodyUnion_[bar])),
                                         std::min(bankBits16(uo) + mostMelodyOnsets_[bar], 16));
            b.cover += tables_.cover(covered);
            b.fit += maxFit_[bar][static_cast<size_t>(fo)];
        }
        const uint16_t* bass = layers_[kBass].present ? layers_[kBass].masksOf(choice[kBass]) : nullptr;
        const uint16_t* arp = layers_[kArp].present ? layers_[kArp].masksOf(choice[kArp]) : nullptr;
        b.downbeat = downbeatTerm(bass, bars_);
        b.distinct = distinctTerm(bass, arp, bars_);
    }

    // The prefix of the outer layers before the last (`shared` of them).
    void startPrefix(const std::array<size_t, kNumLayers>& choice, size_t shared, OuterPrefix& prefix) const
    {
        const OuterChoice outer = outerChoice(choice);
        for (int32_t i = 0; i < bars_; ++i) {
            const auto bar = static_cast<size_t>(i);
            std::tie(prefix.count[bar], prefix.onsets[bar]) = outerBar(outer, bar, shared);
        }
        prefix.hit = 0;
        prefix.all = 0;
        prefix.pairs = {};
        prefix.roomUpper = 0.0;
        prefix.clashLower = 0.0;
        for (size_t p = 0; p < shared; ++p) {
            const size_t j = outer_[p];
            prefix.hit += layers_[j].hits[choice[j]];
            prefix.all += layers_[j].onsets[choice[j]];
            for (size_t q = p + 1; q < shared; ++q) {
                const OuterPairSums& sums =
                    outerPairSums_[outerPairBase_[p][q] + choice[j] * layers_[outer_[q]].count() + choice[outer_[q]]];
                prefix.pairs.clash += sums.clash;
                prefix.pairs.room += sums.room;
            }
            const size_t at = boundBase_[p] + choice[j];
            prefix.roomUpper += maxMelodyRoom_[at];
            prefix.clashLower += minMelodyClash_[at];
        }
        prefix.choice = choice;
        prefix.valid = true;
    }

    OuterChoice outerChoice(const std::array<size_t, kNumLayers>& choice) const
    {
        OuterChoice o;
        for (size_t p = 0; p < outerCount_; ++p) {
            const size_t j = outer_[p];
            o.masks[j] = layers_[j].masksOf(choice[j]);
            o.counts[j] = layers_[j].countsOf(choice[j]);
            o.hit += layers_[j].hits[choice[j]];
            o.all += layers_[j].onsets[choice[j]];
        }
        return o;
    }

    // The Melody pair terms depend on one outer layer's choice only, so they
    // are worked out once per query instead of once per combination: per
    // outer layer, its candidate and bar, a run over the Melody candidates
    // of the shared onsets and the weighted clash and room terms, the very
    // products the sums add. Runs of plain numbers let the sums of all
    // Melody candidates advance side by side.
    void tabulateMelodyPairs()
    {
        const LayerCandidates& mel = layers_[kMelody];
        size_t total = 0;
        for (size_t p = 0; p < outerCount_; ++p)
            total += layers_[outer_[p]].count() * static_cast<size_t>(bars_) * rowSize_;
        pairClashRuns_.resize(total);
        pairRoomRuns_.resize(total);
        pairSharedRuns_.resize(total);
        size_t at = 0;
        for (size_t p = 0; p < outerCount_; ++p) {
            const size_t j = outer_[p];
            const LayerCandidates& layer = layers_[j];
            const double w = pairWeight(j, kMelody);
            pairBase_[p] = at;
            for (size_t c = 0; c < layer.count(); ++c) {
                for (int32_t i = 0; i < bars_; ++i) {
                    const auto bar = static_cast<size_t>(i);
                    const uint16_t mj = layer.masksOf(c)[bar];
                    const int cj = layer.countsOf(c)[bar];
                    for (size_t d = 0; d < rowSize_; ++d, ++at) {
                        const int s = bankBits16(static_cast<uint16_t>(mj & mel.masksOf(d)[bar]));
                        pairSharedRuns_[at] = s;
                        pairClashRuns_[at] = w * s;
                        pairRoomRuns_[at] = w * std::min(cj, static_cast<int>(mel.countsOf(d)[bar]));
                    }
                }
            }
        }
        // The Melody candidates' masks and counts by bar.
        for (int32_t i = 0; i < bars_; ++i) {
            const auto bar = static_cast<size_t>(i);
            for (size_t d = 0; d < rowSize_; ++d) {
                melodyMasks_[bar][d] = mel.masksOf(d)[bar];
                melodyCounts_[bar][d] = mel.countsOf(d)[bar];
            }
        }
    }

    // What the bound reads: the best fit term of each bar and outer onset
    // count over the Melody candidates, the union of their onsets and the
    // most onsets of one per bar, the most room and the least clash each
    // outer candidate's pairs with a Melody candidate add up to over the
    // bars, the fewest Melody onsets before chord changes, and the clash and
    // room of every pair of outer candidates over the bars.
    void tabulateBounds()
    {
        const LayerCandidates& mel = layers_[kMelody];
        for (int32_t i = 0; i < bars_; ++i) {
            const auto bar = static_cast<size_t>(i);
            for (int f = 0; f + 16 <= TargetTables::kMaxOnsets; ++f) {
                double best = 0.0;
                for (size_t d = 0; d < rowSize_; ++d)
                    best = std::max(best, tables_.fit(bar, f + melodyCounts_[bar][d]));
                maxFit_[bar][static_cast<size_t>(f)] = best;
            }
            for (size_t d = 0; d < rowSize_; ++d) {
                melodyUnion_[bar] = static_cast<uint16_t>(melodyUnion_[bar] | melodyMasks_[bar][d]);
                mostMelodyOnsets_[bar] = std::max(mostMelodyOnsets_[bar], melodyCounts_[bar][d]);
            }
        }
        for (size_t p = 0; p < outerCount_; ++p) {
            const LayerCandidates& layer = layers_[outer_[p]];
            boundBase_[p] = maxMelodyRoom_.size();
            for (size_t c = 0; c < layer.count(); ++c) {
                double most = 0.0;
                double least = std::numeric_limits<double>::infinity();
                for (size_t d = 0; d < rowSize_; ++d) {
                    double room = 0.0;
                    double clash = 0.0;
                    for (int32_t i = 0; i < bars_; ++i) {
                        room += pairRoomRuns_[melodyPairRow(p, c, static_cast<size_t>(i)) + d];
                        clash += pairClashRuns_[melodyPairRow(p, c, static_cast<size_t>(i)) + d];
                    }
                    most = std::max(most, room);
                    least = std::min(least, clash);
                    melodyPairTotals_.push_back({clash, room});
                }
                maxMelodyRoom_.push_back(most);
                minMelodyClash_.push_back(least);
            }
        }
        leastBeforeHits_ = *std::min_element(mel.beforeHits.begin(), mel.beforeHits.end());
        for (size_t d = 0; d < rowSize_; ++d)
            preTerms_[d] = (preAll_ > 0 ? 1.0 - static_cast<double>(mel.beforeHits[d]) / preAll_ : 1.0) * 0.05;
        // The Melody candidates' hits and onsets that no other candidate with
        // onsets beats (more hits or as many, fewer onsets or as many; of
        // equals the first): with the outer layers' own (hits never above
        // onsets), such a candidate has a hit share as high as any it beats.
        for (size_t d = 0; d < rowSize_; ++d) {
            bool beaten = false;
            for (size_t e = 0; e < rowSize_ && !beaten; ++e) {
                const bool equal = mel.hits[e] == mel.hits[d] && mel.onsets[e] == mel.onsets[d];
                beaten = e != d && mel.onsets[e] >= 1 && mel.hits[e] >= mel.hits[d] && mel.onsets[e] <= mel.onsets[d]
                         && (!equal || e < d);
            }
            if (!beaten)
                hitFront_[hitFrontSize_++] = {mel.hits[d], mel.onsets[d]};
        }
        // Every pair of outer candidates: its clash and room over the bars.
        for (size_t p = 0; p < outerCount_; ++p) {
            for (size_t q = p + 1; q < outerCount_; ++q) {
                const size_t j = outer_[p];
                const size_t k = outer_[q];
                const double w = pairWeight(j, k);
                outerPairBase_[p][q] = outerPairSums_.size();
                for (size_t a = 0; a < layers_[j].count(); ++a)
                    for (size_t b = 0; b < layers_[k].count(); ++b) {
                        const uint16_t* mj = layers_[j].masksOf(a);
                        const uint16_t* mk = layers_[k].masksOf(b);
                        const uint8_t* cj = layers_[j].countsOf(a);
                        const uint8_t* ck = layers_[k].countsOf(b);
                        OuterPairSums sums;
                        for (int32_t i = 0; i < bars_; ++i) {
                            const auto bar = static_cast<size_t>(i);
                            sums.clash += w * bankBits16(static_cast<uint16_t>(mj[bar] & mk[bar]));
                            sums.room += w * std::min(cj[bar], ck[bar]);
                        }
                        outerPairSums_.push_back(sums);
                    }
            }
        }
    }

    // Where the pair run of outer layer p's candidate in one bar starts.
    size_t melodyPairRow(size_t p, size_t choice, size_t bar) const
    {
        return pairBase_[p] + (choice * static_cast<size_t>(bars_) + bar) * rowSize_;
    }

    // What one bar of the outer choice adds to every Melody candidate's sums.
    struct BarTerms {
        size_t bar;
        int fo;      // the outer layers' onsets
        uint16_t uo; // their union
        const std::array<std::array<double, kNumLayers>, kNumLayers>& pairClash;
        const std::array<std::array<double, kNumLayers>, kNumLayers>& pairRoom;
        const std::array<size_t, kNumLayers>& pairs;
    };

    // The sums of one bar for N outer layers, in pair order: each outer
    // layer's pairs with the later outer layers, then its pair with the
    // Melody. Every Melody candidate's sums take the very same additions in
    // the very same order; N is a constant so that the pair loops unroll.
    template <size_t N, bool Melody>
    void addBar(const BarTerms& t, RowSums& sums) const
    {
        std::array<const double*, kNumLayers> mc{};
        std::array<const double*, kNumLayers> mr{};
        std::array<const int32_t*, kNumLayers> ms{};
        if constexpr (Melody) {
            for (size_t p = 0; p < N; ++p) {
                mc[p] = pairClashRuns_.data() + t.pairs[p];
                mr[p] = pairRoomRuns_.data() + t.pairs[p];
                ms[p] = pairSharedRuns_.data() + t.pairs[p];
            }
        }
        double* __restrict clashSums = sums.clash.data();
        double* __restrict roomSums = sums.room.data();
        int32_t* __restrict sharedSums = sums.shared.data();
        for (size_t d = 0; d < rowSize_; ++d) {
            double clash = clashSums[d];
            double room = roomSums[d];
            for (size_t p = 0; p < N; ++p) {
                for (size_t q = p + 1; q < N; ++q) {
                    clash += t.pairClash[p][q];
                    room += t.pairRoom[p][q];
                }
                if constexpr (Melody) {
                    sharedSums[d] += ms[p][d];
                    clash += mc[p][d];
                    room += mr[p][d];
                }
            }
            clashSums[d] = clash;
            roomSums[d] = room;
        }
        if constexpr (!Melody) // with a Melody, fineRowBound summed them
            for (size_t d = 0; d < rowSize_; ++d) {
                sums.fit[d] += tables_.fit(t.bar, t.fo);
                sums.cover[d] += tables_.cover(countBits16(t.uo));
            }
    }

    TargetTables tables_;
    const std::array<LayerCandidates, kNumLayers>& layers_;
    int32_t bars_;
    bool melody_;
    size_t rowSize_;
    int32_t preAll_;
    std::array<size_t, kNumLayers> outer_{};
    size_t outerCount_ = 0;
    // By outer layer, its candidate, bar, Melody candidate.
    std::vector<double> pairClashRuns_;
    std::vector<double> pairRoomRuns_;
    std::vector<int32_t> pairSharedRuns_;
    std::array<size_t, kNumLayers> pairBase_{};
    std::array<std::array<uint16_t, kMaxRow>, kMaxBankBars> melodyMasks_{};
    std::array<std::array<int32_t, kMaxRow>, kMaxBankBars> melodyCounts_{};
    // The bound's tables (tabulateBounds).
    static constexpr double kBoundMargin = 1e-6;
    std::array<std::array<double, TargetTables::kMaxOnsets + 1>, kMaxBankBars> maxFit_{};
    std::array<uint16_t, kMaxBankBars> melodyUnion_{};
    std::vector<double> maxMelodyRoom_;  // by outer layer, then its candidate
    std::vector<double> minMelodyClash_; // likewise
    std::array<int32_t, kMaxBankBars> mostMelodyOnsets_{};
    int32_t leastBeforeHits_ = 0;
    std::array<size_t, kNumLayers> boundBase_{};        // where maxMelodyRoom_ and minMelodyClash_ of an outer layer begin
    std::array<OuterPairSums, kMaxRow> zeroRun_{};
    std::array<uint8_t, kMaxBankBars> zeroCounts_{};
    std::array<uint16_t, kMaxBankBars> zeroMasks_{};
    std::array<double, kMaxRow> preTerms_{};            // each Melody candidate's chord-change term, weighted
    std::array<std::pair<int32_t, int32_t>, kMaxRow> hitFront_{}; // hits and onsets of the Melody candidates the hit bound reads
    size_t hitFrontSize_ = 0;
    std::vector<OuterPairSums> outerPairSums_; // by pair of outer layers, then candidate of each
    std::vector<OuterPairSums> melodyPairTotals_; // by outer layer, its candidate, Melody candidate: over the bars
    std::array<std::array<size_t, kNumLayers>, kNumLayers> outerPairBase_{};
};

// The default density byte wanted of a layer at mean loop energy w.
int32_t defaultDensity(size_t layer, double w)
{
    static constexpr std::array<double, kNumLayers> kSlope{0.4, 0.25, 0.5, 0.3};
    static constexpr std::array<double, kNumLayers> kBase{0.2, 0.06, 0.3, 0.12};
    return static_cast<int32_t>(std::lround(unitClamp(kSlope[layer] * w + kBase[layer]) * 255.0));
}

// Draws up to k rhythms of one layer; the candidates stay empty when the
// layer has nothing that qualifies.
void drawLayer(const PoolIndex& pool, size_t layer, const PreparedPick& pick, const RecentPicks* recent, int32_t k,
               int32_t bars, Rng& rng, LayerCandidates& out)
{
    RecentPicks ring;
    if (recent != nullptr)
        ring = *recent;
    ring.window = std::clamp(std::max(ring.window, k), 1, RecentPicks::kCapacity);

    const PoolList& entries = pool.layers[layer];
    const bool redrawRepeats = layer == kMelody && bars >= 2;
    std::array<uint16_t, kMaxBankBars> masks{};
    int redraws = 0;
    while (static_cast<int32_t>(out.count()) < k) {
        int32_t idx = pick.draw(rng, &ring);
        if (idx < 0)
            idx = pick.draw(rng, nullptr);
        if (idx < 0)
            break;
        ring.record(idx);
        loopOnsets(entries[static_cast<size_t>(idx)], bars, masks.data());
        if (redrawRepeats && redraws < kMaxMelodyRedraws
            && std::all_of(masks.begin() + 1, masks.begin() + bars, [&](uint16_t m) { return m == masks[0]; })) {
            ++redraws;
            continue;
        }
        redraws = 0;
        out.add(idx, masks.data());
    }
}

// Density and syncopation targets from the layer parameters.
void applyParamTargets(const builder::LayerParams& params, BankOptions& options)
{
    const double melodyDensity = params.melody.rhythmA.density;
    if (melodyDensity >= 0.0)
        options.targetDensity[kMelody] =
            static_cast<int32_t>(std::lround(unitClamp(unitClamp(melodyDensity) * 0.5 + 0.06) * 255.0));

    switch (params.chords.rhythm) {
    case gen::ChordRhythm::Quarter:
        options.targetDensity[kChords] = 64;
        break;
    case gen::ChordRhythm::Offbeat:
        options.targetDensity[kChords] = 64;
        options.targetSyncopation[kChords] = 255;
        break;
    case gen::ChordRhythm::Eighth:
        options.targetDensity[kChords] = 128;
        break;
    default:
        break;
    }

    const double skip = unitClamp(params.arp.skipProb);
    if (skip > 0.0)
        options.targetDensity[kArp] = static_cast<int32_t>(std::lround(unitClamp((1.0 - skip) * 0.55) * 255.0));
}

// Chooses n combinations of a best-first list, each Melody rhythm once
// before any repeats, in list order.
std::vector<BankCombo> chooseDiverse(const std::vector<BankCombo>& combos, size_t n)
{
    std::vector<BankCombo> chosen;
    chosen.reserve(n);
    std::vector<bool> taken(combos.size(), false);
    for (size_t i = 0; i < combos.size() && chosen.size() < n; ++i) {
        const int32_t melody = combos[i].index[kMelody];
        const bool seen = std::any_of(chosen.begin(), chosen.end(),
                                      [&](const BankCombo& c) { return c.index[kMelody] == melody; });
        if (!seen) {
            chosen.push_back(combos[i]);
            taken[i] = true;
        }
    }
    for (size_t i = 0; i < combos.size() && chosen.size() < n; ++i)
        if (!taken[i])
            chosen.push_back(combos[i]);
    return chosen;
}

} // namespace

bool comboBefore(const BankCombo& a, const BankCombo& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    return a.index < b.index;
}

uint8_t barsMaskForLoop(int32_t bars)
{
    uint8_t mask = 0;
    for (int32_t b = 1; b <= kMaxPoolBars; b *= 2)
        if (b <= bars && bars % b == 0)
            mask = static_cast<uint8_t>(mask | b);
    return mask != 0 ? mask : uint8_t{1};
}

BankTarget makeBankTarget(const gen::LoopPlan& plan, const engine::GrooveGrid& grid)
{
    BankTarget t;
    t.bars = std::clamp(plan.bars, 1, kMaxBankBars);
    const int32_t count = std::clamp(plan.energy.bars, 0, gen::kMaxPlanBars);
    const auto steps = static_cast<size_t>(std::max(grid.stepsPerBar, 0));
    // Grid entries past the end of a list read as 0.
    auto at = [](const std::vector<uint8_t>& list, size_t i) { return i < list.size() && list[i] != 0; };
    for (int32_t i = 0; i < t.bars; ++i) {
        const auto bar = static_cast<size_t>(i);
        t.energy[bar] = unitClamp(plan.energy.perBar[static_cast<size_t>(std::min(i, std::max(count - 1, 0)))]);
        for (size_t s = 0; s < kBankGridSteps; ++s) {
            const size_t cell = bar * steps + s;
            const auto bit = static_cast<uint16_t>(1u << s);
            for (size_t j = 0; j < kNumLayers; ++j)
                if (at(grid.layerMasks[j], cell))
                    t.layerMasks[j][bar] |= bit;
            if (!at(grid.chordChanges, cell))
                continue;
            t.chordChanges[bar] |= bit;
            if (s > 0)
                t.beforeChanges[bar] |= static_cast<uint16_t>(bit >> 1);
            else if (bar > 0)
                t.beforeChanges[bar - 1] |= uint16_t{0x8000};
        }
    }
    return t;
}

double scoreBankCombo(const BankTarget& target, const ComboMasks& masks, int32_t& shared)
{
    const int32_t bars = std::clamp(target.bars, 0, kMaxBankBars);
    std::array<size_t, kNumLayers> present{};
    size_t n = 0;
    for (size_t j = 0; j < kNumLayers; ++j)
        if (masks[j] != nullptr)
            present[n++] = j;

    int32_t hit = 0, all = 0, pre = 0, preAll = 0, sharedCount = 0;
    double clash = 0.0, room = 0.0, fit = 0.0, cover = 0.0;
    for (int32_t i = 0; i < bars; ++i) {
        const auto bar = static_cast<size_t>(i);
        int f = 0;
        uint16_t all16 = 0;
        for (size_t p = 0; p < n; ++p) {
            const size_t j = present[p];
            const uint16_t m = masks[j][i];
            f += countBits16(m);
            all16 = static_cast<uint16_t>(all16 | m);
            hit += countBits16(static_cast<uint16_t>(m & target.layerMasks[j][bar]));
        }
        all += f;
        for (size_t p = 0; p < n; ++p) {
            for (size_t q = p + 1; q < n; ++q) {
                const uint16_t mj = masks[present[p]][i];
                const uint16_t mk = masks[present[q]][i];
                const double w = pairWeight(present[p], present[q]);
                const int s = countBits16(static_cast<uint16_t>(mj & mk));
                sharedCount += s;
                clash += w * s;
                room += w * std::min(countBits16(mj), countBits16(mk));
            }
        }
        fit += fitTerm(target.energy[bar], f);
        cover += coverTerm(countBits16(all16));
        if (masks[kMelody] != nullptr) {
            pre += countBits16(static_cast<uint16_t>(target.beforeChanges[bar] & masks[kMelody][i]));
            preAll += countBits16(target.beforeChanges[bar]);
        }
    }
    shared = sharedCount;
    return comboScore(bars, cover, clash, room, fit, hit, all, pre, preAll, downbeatTerm(masks[kBass], bars),
                      distinctTerm(masks[kBass], masks[kArp], bars));
}

std::vector<BankCombo> queryBank(const PoolIndex& pool, const gen::LoopPlan& plan, const engine::GrooveGrid& grid,
                                 Rng& rng, const BankOptions& options)
{
    if (!pool.nonEmpty() || plan.stepsPerBar != kBankGridSteps || grid.stepsPerBar != kBankGridSteps)
        return {};

    const BankTarget target = makeBankTarget(plan, grid);
    const int32_t bars = target.bars;
    const int32_t k = std::clamp(options.perLayer, kMinPerLayer, kMaxPerLayer);
    const auto r = static_cast<size_t>(std::clamp(options.maxResults, 1, kMaxBankResults));
    double w = 0.0;
    for (int32_t i = 0; i < bars; ++i)
        w += target.energy[static_cast<size_t>(i)];
    w /= bars;

    // Every pick of a layer uses the same query: its pass over the pool is
    // made once, for the searched layers side by side. The draws that follow
    // share one generator and stay in layer order, on one thread: the first
    // to be free, which draws each layer as soon as its pick is made (and
    // makes a pick no thread has taken yet itself).
    std::array<bool, kNumLayers> wanted{};
    std::array<PoolQuery, kNumLayers> queries{};
    std::array<size_t, kNumLayers> searchedLayers{};
    int32_t searchedCount = 0;
    for (size_t j = 0; j < kNumLayers; ++j) {
        wanted[j] = grid.layerOn[j] != 0 || options.fixed[j] != nullptr;
        if (!wanted[j] || !options.search[j])
            continue;
        PoolQuery& query = queries[j];
        query.barsMask = barsMaskForLoop(bars);
        query.targetDensity = options.targetDensity[j] >= 0 ? std::min(options.targetDensity[j], 255)
                                                            : defaultDensity(j, w);
        query.targetSyncopation = options.targetSyncopation[j] >= 0 ? std::min(options.targetSyncopation[j], 255)
                                                                    : -1;
        searchedLayers[static_cast<size_t>(searchedCount++)] = j;
    }
    std::array<std::optional<PreparedPick>, kNumLayers> picks;
    enum : int32_t { kPickFree, kPickTaken, kPickMade, kPickFailed };
    std::array<std::atomic<int32_t>, kNumLayers> pickState{};
    // False when the pick was not made (it threw). A thread that finds the
    // pick taken by another waits for it when it is to draw from it, and
    // else leaves it to the other.
    const auto makePick = [&](size_t j, bool wait) {
        int32_t state = kPickFree;
        if (pickState[j].compare_exchange_strong(state, kPickTaken)) {
            try {
                picks[j].emplace(pool, static_cast<int>(j), queries[j]);
            } catch (...) {
                pickState[j].store(kPickFailed, std::memory_order_release);
                throw;
            }
            pickState[j].store(kPickMade, std::memory_order_release);
            return true;
        }
        if (!wait)
            return false;
        while ((state = pickState[j].load(std::memory_order_acquire)) == kPickTaken)
            std::this_thread::yield();
        return state == kPickMade;
    };

    std::array<LayerCandidates, kNumLayers> layers;
    bool drawn = false; // every searched layer has candidates, and one layer is searched
    engine::runComposeItems(searchedCount + 1, options.threads, [&](int32_t item) {
        if (item < searchedCount) {
            makePick(searchedLayers[static_cast<size_t>(item)], false);
            return;
        }
        bool searched = false;
        for (size_t j = 0; j < kNumLayers; ++j) {
            const PoolEntry* fixed = options.fixed[j];
            if (!wanted[j])
                continue;
            LayerCandidates& layer = layers[j];
            if (options.search[j]) {
                if (!makePick(j, true))
                    return; // its error is the run's
                drawLayer(pool, j, *picks[j], options.recent[j], k, bars, rng, layer);
                if (layer.count() == 0)
                    return;
                layer.present = true;
                searched = true;
            } else if (fixed != nullptr) {
                std::array<uint16_t, kMaxBankBars> masks{};
                loopOnsets(*fixed, bars, masks.data());
                layer.add(-1, masks.data());
                layer.present = true;
            }
            layer.summarize(target, j);
        }
        drawn = searched;
    });
    if (!drawn)
        return {};

    // Every combination, by rows of one Bass, Chords and Arp choice with
    // every Melody choice; an absent layer is one choice without masks. The
    // best r are kept in a heap whose top is the worst of them.
    std::array<size_t, kNumLayers> counts{};
    for (size_t j = 0; j < kNumLayers; ++j)
        counts[j] = layers[j].present ? layers[j].count() : 1;
    const RowScorer scorer(target, layers);
    // The rows, one Bass, Chords and Arp choice each, are shared out: every
    // n-th row (in the order of the choices) to each of n parts, which
    // bounds its rows and scores them best bound first, keeping its own
    // best r in a heap whose top is the worst of them. A row whose bound is
    // below the worst of a full list cannot add a combination to the best r
    // of all, nor can any row after it: the parts share the highest such
    // worst they reached as a floor. The kept set is the best r under a
    // strict order, so neither the order rows are scored in nor the way
    // they are shared out changes it. A row is known by its place among
    // its part's rows, which orders them as their choices do.
    struct Row {
        double bound;
        uint32_t at;
    };
    const size_t rowCount = counts[kBass] * counts[kChords] * counts[kArp];
    const size_t perBass = counts[kChords] * counts[kArp];
    const int32_t parts = std::clamp(options.threads, 1, static_cast<int32_t>(std::max<size_t>(rowCount, 1)));
    std::vector<std::vector<BankCombo>> keptBy(static_cast<size_t>(parts));
    std::atomic<double> sharedFloor{-std::numeric_limits<double>::infinity()};
    engine::runComposeItems(parts, parts, [&](int32_t part) {
        // A part's rows' block is kept from query to query by the thread
        // (a fresh one would come from the system and go back to it every
        // time), and ordered in place.
        // What the first bound of each row worked out for the closer ones
        // is kept alike, by the row's place.
        thread_local std::vector<Row> reusedRows;
        thread_local std::vector<RowScorer::OuterPart> reusedParts;
        std::vector<Row>& rows = reusedRows;
        std::vector<RowScorer::OuterPart>& outerParts = reusedParts;
        rows.clear();
        const size_t step = static_cast<size_t>(parts);
        const auto choiceOf = [&](size_t at) {
            const size_t i = static_cast<size_t>(part) + at * step;
            return std::array<size_t, kNumLayers>{i / perBass, i % perBass / counts[kArp], i % counts[kArp], 0};
        };
        const size_t partRows = (rowCount - static_cast<size_t>(part) + step - 1) / step;
        outerParts.resize(partRows);
        RowScorer::OuterPrefix prefix;
        // The choices of the part's rows in turn: the Arp's advances by the
        // step, carrying into the Chords' and then the Bass'.
        std::array<size_t, kNumLayers> choice = choiceOf(0);
        for (size_t at = 0; at < partRows; ++at) {
            rows.push_back({scorer.upperBound(choice, outerParts[at], prefix), static_cast<uint32_t>(at)});
            choice[kArp] += step;
            while (choice[kArp] >= counts[kArp]) {
                choice[kArp] -= counts[kArp];
                if (++choice[kChords] == counts[kChords]) {
                    choice[kChords] = 0;
                    ++choice[kBass];
                }
            }
        }
        // Taken best bound first from a heap: most rows are never taken.
        const auto later = [](const Row& x, const Row& y) {
            return y.bound > x.bound || (y.bound == x.bound && y.at < x.at);
        };
        std::make_heap(rows.begin(), rows.end(), later);

        RowScorer::RowSums sums;
        std::vector<BankCombo>& kept = keptBy[static_cast<size_t>(part)];
        kept.reserve(r);
        std::array<BankCombo, RowScorer::kMaxRow> row{};
        double least = -std::numeric_limits<double>::infinity();
        for (auto end = rows.end(); end != rows.begin(); --end) {
            std::pop_heap(rows.begin(), end, later);
            const Row& next = *(end - 1);
            least = std::max(least, sharedFloor.load(std::memory_order_relaxed));
            if (next.bound < least)
                break;
            choice = choiceOf(next.at);
            const RowScorer::OuterPart& outerPart = outerParts[next.at];
            if (scorer.rowBound(choice, outerPart, sums) < least || scorer.fineRowBound(choice, outerPart, sums) < least)
                continue; // no combination of the row reaches the best r
            scorer.score(choice, row.data(), sums);
            for (size_t d = 0; d < scorer.rowSize(); ++d) {
                const BankCombo& combo = row[d];
                if (kept.size() < r) {
                    kept.push_back(combo);
                    std::push_heap(kept.begin(), kept.end(), comboBefore);
                } else if (comboBefore(combo, kept.front())) {
                    std::pop_heap(kept.begin(), kept.end(), comboBefore);
                    kept.back() = combo;
                    std::push_heap(kept.begin(), kept.end(), comboBefore);
                }
            }
            if (kept.size() == r && kept.front().score > least) {
                least = kept.front().score;
                double seen = sharedFloor.load(std::memory_order_relaxed);
                while (seen < least && !sharedFloor.compare_exchange_weak(seen, least, std::memory_order_relaxed)) {
                }
            }
        }
        std::sort_heap(kept.begin(), kept.end(), comboBefore); // best first
    });
    // The parts' lists merged, best first.
    std::vector<BankCombo> kept = std::move(keptBy.front());
    std::vector<BankCombo> merged;
    for (size_t part = 1; part < keptBy.size(); ++part) {
        merged.resize(kept.size() + keptBy[part].size());
        std::merge(kept.begin(), kept.end(), keptBy[part].begin(), keptBy[part].end(), merged.begin(), comboBefore);
        kept.swap(merged);
    }
    if (kept.size() > r)
        kept.resize(r);
    return kept;
}

void queryBankForLoop(const SongSettings& settings, const gen::LoopPlan& plan, const engine::GrooveGrid& grid,
                      engine::ComposeRequest& request, int32_t wanted, std::vector<BankCombo>& out)
{
    out.clear();
    request.bankIdeas = nullptr;
    if (request.pool == nullptr || !(request.bankShare > 0.0) || !request.pool->nonEmpty())
        return;
    const auto n = static_cast<size_t>(std::clamp(wanted, 1, kMaxBankResults));

    BankOptions options;
    const double beatsPerBar = settings.denominator != 0
        ? 4.0 * static_cast<double>(settings.numerator) / static_cast<double>(settings.denominator)
        : 0.0;
    std::array<std::optional<PoolEntry>, kNumLayers> keptRhythms;
    for (size_t j = 0; j < kNumLayers; ++j) {
        if (request.keep[j]) {
            keptRhythms[j] = entryFromNotes(request.layers.clips[j], static_cast<int>(j), plan.bars, beatsPerBar);
            options.fixed[j] = keptRhythms[j] ? &*keptRhythms[j] : nullptr;
        } else if (request.pinned[j] != nullptr) {
            options.fixed[j] = request.pinned[j];
        } else {
            options.search[j] = true;
        }
    }
    const bool melodySearched = options.search[kMelody];
    options.perLayer = request.bankParam;
    options.threads = engine::composeThreads(request.threads);
    options.maxResults = melodySearched ? kMaxBankResults : static_cast<int32_t>(n);
    if (request.layerParams != nullptr)
        applyParamTargets(*request.layerParams, options);

    Rng rng(hash3(settings.seed, kTagPool, request.seed));
    out = queryBank(*request.pool, plan, grid, rng, options);

    if (melodySearched && out.size() > n)
        out = chooseDiverse(out, n);
    else if (out.size() > n)
        out.resize(n);
    if (!out.empty())
        request.bankIdeas = &out;
}

std::optional<PoolEntry> entryFromNotes(const Clip& clip, int role, int32_t bars, double beatsPerBar)
{
    if (clip.noteCount() == 0 || !isPoolBars(bars)
        || !(std::abs(beatsPerBar - 4.0) <= 1e-9))
        return std::nullopt;
    PoolEntry entry;
    entry.role = static_cast<uint8_t>(role);
    entry.bars = static_cast<uint8_t>(bars);
    const double end = bars * 16.0;
    for (const NoteEvent& note : clip->notes) {
        const double sixteenths = nominalStart(note) * 4.0;
        // Starts far outside the bars (or not finite) are ignored before the
        // rounding, which could not represent them.
        if (!(sixteenths > -1.0 && sixteenths < end))
            continue;
        const long c = std::lround(sixteenths);
        const long bar = c / 16;
        const long step = c % 16;
        if (bar < 0 || bar >= bars || step < 0 || step > 15)
            continue;
        entry.masks[static_cast<size_t>(bar)].onsets |= static_cast<uint16_t>(1u << step);
    }
    return entry;
}

RhythmIdea makeRhythmIdea(const Clip& clip, int role, int32_t bars, double beatsPerBar)
{
    RhythmIdea idea;
    if (std::optional<PoolEntry> entry = entryFromNotes(clip, role, bars, beatsPerBar)) {
        idea.valid = true;
        idea.entry = std::move(*entry);
    }
    return idea;
}

} // namespace qv::pool
