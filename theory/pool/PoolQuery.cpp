#include "theory/pool/PoolQuery.h"

#include "plugin/Rng.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <span>

namespace qv::pool {

namespace {

constexpr int kChordsLayer = 1;

// The onsets of one bar slot; slots above 7 read slot 7.
uint16_t onsetsAt(const PoolEntry& e, int slot)
{
    return e.masks[static_cast<size_t>(std::min(slot, kMaxPoolBars - 1))].onsets;
}

// Whether any bar the entry counts its onsets over has one.
bool hasOnsets(const PoolEntry& e)
{
    const int bars = std::min<int>(e.bars, kMaxPoolBars);
    for (int b = 0; b < bars; ++b)
        if (e.masks[static_cast<size_t>(b)].onsets != 0)
            return true;
    return false;
}

// The number of bars after which an entry's rhythm repeats.
int period(const PoolEntry& e)
{
    return std::max<int>(e.bars, 1);
}

int normalizedHead(int32_t head)
{
    return ((head % RecentPicks::kCapacity) + RecentPicks::kCapacity) % RecentPicks::kCapacity;
}

// The indices a pick avoids, sorted. `excluded` walks them in ascending
// index order: each query must not be below the previous one.
class Exclusions {
public:
    explicit Exclusions(const RecentPicks* recent)
    {
        if (recent == nullptr)
            return;
        const int count = std::clamp(std::min(recent->size, recent->window), 0, RecentPicks::kCapacity);
        const int head = normalizedHead(recent->head);
        for (int k = 0; k < count; ++k)
            values_[static_cast<size_t>(k)] =
                recent->slots[static_cast<size_t>((head - 1 - k + 2 * RecentPicks::kCapacity) % RecentPicks::kCapacity)];
        count_ = count;
        std::sort(values_.begin(), values_.begin() + count_);
    }

    // Calls f once for each distinct avoided index.
    template <typename F>
    void forEachDistinct(F&& f) const
    {
        for (int k = 0; k < count_; ++k)
            if (k == 0 || values_[static_cast<size_t>(k)] != values_[static_cast<size_t>(k - 1)])
                f(values_[static_cast<size_t>(k)]);
    }

    bool excluded(int32_t index)
    {
        while (pos_ < count_ && values_[static_cast<size_t>(pos_)] < index)
            ++pos_;
        return pos_ < count_ && values_[static_cast<size_t>(pos_)] == index;
    }

private:
    std::array<int32_t, RecentPicks::kCapacity> values_{};
    int count_ = 0;
    int pos_ = 0;
};

// (value - target)^2 + 256, the divisor of a weight step, exact for any
// target and capped just above 262144: no weight numerator exceeds 262144, so
// the cap divides to 0 as the true divisor does.
uint32_t targetDivisor(int value, int32_t target)
{
    const int64_t diff = static_cast<int64_t>(value) - target;
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(diff * diff) + 256u, 262145u));
}

// The query test and the weight of one entry, with the byte tests and the
// per-byte weight steps tabulated once per pick.
class Weigher {
public:
    explicit Weigher(const PoolQuery& q)
        : reference_(q.reference)
        , overlapBars_(std::max(q.overlapBars, 1))
        , maxOverlap_(q.reference != nullptr && q.maxOverlap != INT_MAX ? q.maxOverlap : INT_MAX)
        , onsetTest_(q.onsetsMin >= 1 || q.onsetsMax != INT_MAX)
        , syncopationStep_(q.targetSyncopation >= 0)
        , energyStep_(q.targetEnergy >= 0)
    {
        for (int v = 0; v < 256; ++v) {
            const auto i = static_cast<size_t>(v);
            const bool bars = isPoolBars(v);
            barsOk_[i] = bars && (q.barsMask & v) != 0;
            const bool density = v >= q.densityMin && v <= q.densityMax;
            const bool syncopation = v >= q.syncopationMin && v <= q.syncopationMax;
            const bool energy = v >= q.energyMin && v <= q.energyMax;
            const bool onsets = !onsetTest_ || (v >= q.onsetsMin && v <= q.onsetsMax);
            bytesOk_[i] = static_cast<uint8_t>(density | syncopation << 1 | energy << 2 | onsets << 3);
            onsetsMask_[i] = onsets ? ~0u : 0u;
        }
        // The weight steps, each table in one loop of its own (or filled
        // with its constant when the query has no such target).
        densityWeight_.fill(1024u);
        if (q.targetDensity >= 0)
            for (int v = 0; v < 256; ++v)
                densityWeight_[static_cast<size_t>(v)] = 262144u / targetDivisor(v, q.targetDensity);
        syncopationDivisor_.fill(256u);
        if (syncopationStep_)
            for (int v = 0; v < 256; ++v)
                syncopationDivisor_[static_cast<size_t>(v)] = targetDivisor(v, q.targetSyncopation);
        energyDivisor_.fill(256u);
        if (energyStep_)
            for (int v = 0; v < 256; ++v)
                energyDivisor_[static_cast<size_t>(v)] = targetDivisor(v, q.targetEnergy);
        for (size_t i = 0; i < densityWeight_.size(); ++i)
            densityOnlyWeight_[i] = std::max(densityWeight_[i], 1u);
        onsetsFromOne_ = std::all_of(onsetsMask_.begin() + 1, onsetsMask_.end(), [](uint32_t m) { return m != 0; });
        densityOnly_ = !syncopationStep_ && !energyStep_ && q.densityMin == 0 && q.densityMax == 255
                       && q.syncopationMin == 0 && q.syncopationMax == 255 && q.energyMin == 0
                       && q.energyMax == 255;
    }

    // Whether every density, syncopation and energy byte passes and the
    // weight reads the density alone: the no-reference weight of a record is
    // then densityOnlyWeight(density) & onsetsMask(onsets).
    bool densityOnly() const { return densityOnly_; }
    uint32_t densityOnlyWeight(uint8_t density) const { return densityOnlyWeight_[density]; }
    uint32_t onsetsMask(uint8_t onsets) const { return onsetsMask_[onsets]; }
    // Whether every onset count but 0 passes: the mask then only tells
    // entries without onsets apart.
    bool onsetsFromOne() const { return onsetsFromOne_; }
    const uint32_t* densityOnlyWeights() const { return densityOnlyWeight_.data(); }

    bool barsOk(uint8_t bars) const { return barsOk_[bars]; }

    // Density, syncopation and energy ranges.
    bool featuresOk(uint8_t density, uint8_t syncopation, uint8_t energy) const
    {
        return ((bytesOk_[density] & 1) & (bytesOk_[syncopation] >> 1 & 1) & (bytesOk_[energy] >> 2 & 1)) != 0;
    }

    // The onset count (an entry holds at most 128 onsets); always true when
    // the query does not limit it.
    bool onsetsOk(int onsets) const { return (bytesOk_[static_cast<size_t>(std::clamp(onsets, 0, 255))] & 8) != 0; }

    // The steps of the three byte targets of the weight (the result may be
    // 0; the full weight counts 0 as 1).
    uint32_t byteWeight(uint8_t density, uint8_t syncopation, uint8_t energy) const
    {
        uint32_t w = densityWeight_[density];
        if (syncopationStep_)
            w = w * 256u / syncopationDivisor_[syncopation];
        if (energyStep_)
            w = w * 256u / energyDivisor_[energy];
        return w;
    }

    // The weight (>= 1) of an entry that passed the tests above, or 0 when
    // its overlap with the reference is too large.
    uint32_t weight(const PoolEntry& entry) const
    {
        uint32_t w = byteWeight(entry.density, entry.syncopation, entry.energy);
        if (reference_ != nullptr) {
            const int overlap = onsetOverlap(entry, *reference_, overlapBars_);
            if (overlap > maxOverlap_)
                return 0;
            w = w * 4u / (static_cast<uint32_t>(overlap) + 4u);
        }
        return std::max(w, 1u);
    }

    // The whole test and weight of one entry; 0 when it does not qualify.
    uint32_t entryWeight(const PoolEntry& e) const
    {
        if (densityOnly_ && onsetsFromOne_ && reference_ == nullptr) {
            // Only the length, the density and whether it has onsets at all matter.
            if (!barsOk(e.bars) || (onsetsMask_[0] == 0 && !hasOnsets(e)))
                return 0;
            return densityOnlyWeight_[e.density];
        }
        if (!barsOk(e.bars) || !featuresOk(e.density, e.syncopation, e.energy)
            || (onsetTest_ && !onsetsOk(countOnsets(e))))
            return 0;
        return weight(e);
    }

    bool hasReference() const { return reference_ != nullptr; }

private:
    const PoolEntry* reference_;
    int overlapBars_;
    int maxOverlap_;
    bool onsetTest_;
    bool syncopationStep_;
    bool energyStep_;
    bool densityOnly_ = false;
    bool onsetsFromOne_ = false;
    std::array<bool, 256> barsOk_{};
    std::array<uint8_t, 256> bytesOk_{};
    std::array<uint32_t, 256> densityWeight_{};
    std::array<uint32_t, 256> syncopationDivisor_{};
    std::array<uint32_t, 256> energyDivisor_{};
    std::array<uint32_t, 256> densityOnlyWeight_{};
    std::array<uint32_t, 256> onsetsMask_{};
};

// Sums of the qualifying weights over consecutive index blocks of one layer,
// so that the draw's second pass rescans one block instead of the layer.
class BlockTotals {
public:
    static constexpr int kBlocks = 1024;

    explicit BlockTotals(size_t count)
        : shift_(shiftFor(count))
        , blocks_(static_cast<int>(count >> shift_) + 1)
    {
    }

    // The block of index i of a list of `count` entries is i >> shiftFor(count).
    static int shiftFor(size_t count)
    {
        int shift = 0;
        while ((count >> shift) >= kBlocks)
            ++shift;
        return shift;
    }

    // Adds the sum of one block's weights.
    void addToBlock(int b, uint64_t w) { totals_[static_cast<size_t>(b)] += w; }

    // Adds weights of ascending indices, keeping the running block's sum in
    // a register until the block changes.
    class Adder {
    public:
        explicit Adder(BlockTotals& totals) : totals_(totals) {}
        ~Adder() { flush(); }

        void add(uint32_t index, uint32_t w)
        {
            const uint32_t block = index >> totals_.shift_;
            if (block != block_) {
                flush();
                block_ = block;
            }
            sum_ += w;
        }

    private:
        void flush()
        {
            if (sum_ != 0)
                totals_.totals_[block_] += sum_;
            sum_ = 0;
        }

        BlockTotals& totals_;
        uint32_t block_ = 0;
        uint64_t sum_ = 0;
    };

    void subtract(uint32_t index, uint32_t w) { totals_[index >> shift_] -= w; }

    uint64_t total() const
    {
        uint64_t t = 0;
        for (int b = 0; b < blocks_; ++b)
            t += totals_[static_cast<size_t>(b)];
        return t;
    }

    // The block holding position r (< total) of the weight line; r becomes
    // the position within that block.
    int find(uint64_t& r) const
    {
        int b = 0;
        while (r >= totals_[static_cast<size_t>(b)]) {
            r -= totals_[static_cast<size_t>(b)];
            ++b;
        }
        return b;
    }

    int blocks() const { return blocks_; }
    uint64_t at(int b) const { return totals_[static_cast<size_t>(b)]; }
    int blockOf(uint32_t index) const { return static_cast<int>(index >> shift_); }

    size_t blockBegin(int b) const { return static_cast<size_t>(b) << shift_; }
    size_t blockEnd(int b) const { return static_cast<size_t>(b + 1) << shift_; }

private:
    int shift_ = 0;
    int blocks_ = 1;
    std::array<uint64_t, kBlocks> totals_{};
};

// The entry at point r of block [begin, end) on the weight line, the
// excluded entries left out.
int32_t drawInBlock(const PoolList& entries, const Weigher& weigher, size_t begin, size_t end,
                    Exclusions& exclusions, uint64_t r)
{
    end = std::min(end, entries.size());
    for (size_t i = begin; i < end; ++i) {
        if (exclusions.excluded(static_cast<int32_t>(i)))
            continue;
        const uint32_t w = weigher.entryWeight(entries[i]);
        if (r < w)
            return static_cast<int32_t>(i);
        r -= w;
    }
    return -1; // not reached: the block's weights add up to more than r
}

// The weighted draw after the first pass (the weight of every entry that
// matches the query added to the block totals): the avoided recent entries
// are taken out again, then one next64 picks a point on the line of weights
// laid out in list order, and the block holding it is walked again entry by
// entry.
int32_t drawFromTotals(const PoolList& entries, const Weigher& weigher, BlockTotals& blocks,
                       Exclusions& exclusions, Rng& rng)
{
    exclusions.forEachDistinct([&](int32_t i) {
        if (i >= 0 && static_cast<size_t>(i) < entries.size())
            blocks.subtract(static_cast<uint32_t>(i), weigher.entryWeight(entries[static_cast<size_t>(i)]));
    });
    const uint64_t total = blocks.total();
    if (total == 0)
        return -1;
    uint64_t r = rng.next64() % total;
    const int b = blocks.find(r);
    return drawInBlock(entries, weigher, blocks.blockBegin(b), blocks.blockEnd(b), exclusions, r);
}

// The distance terms of the feature bytes, the contour (not for the Chords
// layer) and the length: cheap, and a lower bound of the whole distance.
int distanceWithoutOnsets(const PoolEntry& a, const PoolEntry& b, int layer)
{
    int d = (std::abs(a.density - b.density) + std::abs(a.syncopation - b.syncopation) + std::abs(a.energy - b.energy))
        / 4;
    if (layer != kChordsLayer)
        d += 2 * std::abs(a.contour - b.contour);
    const int logA = std::bit_width(static_cast<unsigned>(period(a))) - 1;
    const int logB = std::bit_width(static_cast<unsigned>(period(b))) - 1;
    return d + 24 * std::abs(logA - logB);
}

// 16 x the onset steps that differ over the longer rhythm's bars (the shorter
// one repeating), per bar.
int onsetDistance(const PoolEntry& a, const PoolEntry& b)
{
    const int pa = period(a);
    const int pb = period(b);
    const int n = std::max(pa, pb);
    int hamming = 0;
    for (int i = 0, ia = 0, ib = 0; i < n; ++i) {
        hamming += countBits16(static_cast<uint16_t>(onsetsAt(a, ia) ^ onsetsAt(b, ib)));
        if (++ia == pa)
            ia = 0;
        if (++ib == pb)
            ib = 0;
    }
    return 16 * hamming / n;
}

bool validLayer(int layer)
{
    return layer >= 0 && layer < kPoolLayers;
}

} // namespace

// The pick lists of an index: for each layer, its entries of 1, 2, 4 and 8
// bars in turn (length code 0..3), each as a record of its position and the
// bytes the query filters on, in list order. All in one array.
class PoolScanIndex {
public:
    static constexpr int kLengths = 4;

    // A number no other scan index of the process carries, so that one
    // made later at the same address is told apart.
    uint64_t serial() const { return serial_; }

    struct Record {
        uint32_t index;
        uint8_t density;
        uint8_t syncopation;
        uint8_t energy;
        uint8_t onsets; // onset count, at most 8 x 16
    };

    // Fills the lists from the index's entries; false when a stop was
    // requested first.
    bool build(const PoolIndex& index, const std::stop_token& stop)
    {
        size_t total = 0;
        for (const PoolList& entries : index.layers)
            total += entries.size();
        // A whole large page at least: the lists of a full pool fill most
        // of one, which then costs a fresh process one first-touch fault
        // instead of hundreds.
        records_.reserve(std::max(total, kLargePage / sizeof(Record)));
        densities_.reserve(total);
        size_t next = 0;
        for (size_t layer = 0; layer < kPoolLayers; ++layer) {
            if (stop.stop_requested())
                return false;
            const PoolList& entries = index.layers[layer];
            data_[layer] = entries.data();
            size_[layer] = entries.size();
            // The lengths counted first (one byte per entry), then every
            // record written straight to its place.
            std::array<size_t, kLengths> counts{};
            for (const PoolEntry& e : entries)
                if (isPoolBars(e.bars)) // other lengths never match a query
                    ++counts[static_cast<size_t>(std::countr_zero(e.bars))];
            auto& begin = begin_[layer];
            begin[0] = next;
            for (size_t code = 0; code < kLengths; ++code)
                begin[code + 1] = begin[code] + counts[code];
            next = begin[kLengths];
            records_.resize(next);
            std::array<size_t, kLengths> at{};
            std::copy_n(begin.begin(), kLengths, at.begin());
            bool withoutOnsets = false;
            // The densities in list order too, kept when every entry has a
            // length a query can allow.
            densityBegin_[layer] = densities_.size();
            densities_.resize(densityBegin_[layer] + entries.size());
            uint8_t* density = densities_.data() + densityBegin_[layer];
            // Where each block of the list (as the first pass of a pick cuts
            // it, BlockTotals) begins among each length's records, taken as
            // the walk reaches the block; blocks past the last entry begin
            // at the end, as does the one more for the end.
            const int shift = BlockTotals::shiftFor(entries.size());
            const size_t blocks = (entries.size() >> shift) + 1;
            const size_t blockMask = (size_t{1} << shift) - 1;
            blockCount_[layer] = blocks;
            const size_t startsAt = starts_.size();
            starts_.resize(startsAt + kLengths * (blocks + 1));
            for (size_t code = 0; code < kLengths; ++code) {
                startsBegin_[layer][code] = startsAt + code * (blocks + 1);
                std::fill_n(starts_.begin() + static_cast<ptrdiff_t>(startsBegin_[layer][code]), blocks + 1,
                            static_cast<uint32_t>(counts[code]));
            }
            for (size_t i = 0; i < entries.size(); ++i) {
                const PoolEntry& e = entries[i];
                density[i] = e.density;
                if ((i & blockMask) == 0)
                    for (size_t code = 0; code < kLengths; ++code)
                        starts_[startsBegin_[layer][code] + (i >> shift)] = static_cast<uint32_t>(at[code] - begin[code]);
                if (isPoolBars(e.bars)) {
                    const auto onsets = static_cast<uint8_t>(countOnsets(e));
                    withoutOnsets |= onsets == 0;
                    records_[at[static_cast<size_t>(std::countr_zero(e.bars))]++] =
                        Record{static_cast<uint32_t>(i), e.density, e.syncopation, e.energy, onsets};
                }
            }
            if (begin[kLengths] - begin[0] != entries.size())
                densities_.resize(densityBegin_[layer]);
            densityEnd_[layer] = densities_.size();
            listWithoutOnsets(layer, withoutOnsets);
        }
        return true;
    }

    // Whether the lengths the bars mask allows hold every entry of the
    // layer and its densities are kept in list order.
    bool allLengthsIn(int layer, uint8_t barsMask) const
    {
        const auto l = static_cast<size_t>(layer);
        if (densityEnd_[l] - densityBegin_[l] != size_[l])
            return false;
        for (int code = 0; code < kLengths; ++code)
            if ((barsMask >> code & 1) == 0 && !records(layer, code).empty())
                return false;
        return true;
    }

    // The layer's densities in list order (see allLengthsIn).
    std::span<const uint8_t> densities(int layer) const
    {
        const auto l = static_cast<size_t>(layer);
        return {densities_.data() + densityBegin_[l], densityEnd_[l] - densityBegin_[l]};
    }

    // Whether the lists were built from these very entries of the layer.
    bool covers(int layer, const PoolList& entries) const
    {
        return data_[layer] == entries.data() && size_[layer] == entries.size();
    }

    // Entries of `layer` with 2^code bars, in list order.
    std::span<const Record> records(int layer, int code) const
    {
        const auto& begin = begin_[layer];
        return {records_.data() + begin[code], begin[code + 1] - begin[code]};
    }

    // Where each block of the layer's list (as the first pass of a pick
    // cuts it, BlockTotals) begins among records(layer, code), one more for
    // the end: the records of block b are [starts[b], starts[b + 1]).
    std::span<const uint32_t> blockStarts(int layer, int code) const
    {
        const size_t at = startsBegin_[static_cast<size_t>(layer)][static_cast<size_t>(code)];
        return {starts_.data() + at, blockCount_[static_cast<size_t>(layer)] + 1};
    }

    // The positions among records(layer, code) of the records without onsets.
    std::span<const uint32_t> withoutOnsets(int layer, int code) const
    {
        const auto& begin = emptyBegin_[static_cast<size_t>(layer)];
        return {empty_.data() + begin[code], begin[code + 1] - begin[code]};
    }

private:
    // The positions of the layer's records without onsets, when it has any.
    void listWithoutOnsets(size_t layer, bool withoutOnsets)
    {
        auto& emptyBegin = emptyBegin_[layer];
        emptyBegin[0] = empty_.size();
        for (int code = 0; code < kLengths; ++code) {
            const std::span<const Record> list = records(static_cast<int>(layer), code);
            if (withoutOnsets)
                for (size_t k = 0; k < list.size(); ++k)
                    if (list[k].onsets == 0)
                        empty_.push_back(static_cast<uint32_t>(k));
            emptyBegin[static_cast<size_t>(code) + 1] = empty_.size();
        }
    }

    std::vector<Record, PoolAllocator<Record>> records_;
    std::array<std::array<size_t, kLengths + 1>, kPoolLayers> begin_{};
    std::vector<uint32_t> starts_;
    std::array<std::array<size_t, kLengths>, kPoolLayers> startsBegin_{};
    std::array<size_t, kPoolLayers> blockCount_{};
    std::vector<uint32_t> empty_;
    std::vector<uint8_t> densities_;
    std::array<size_t, kPoolLayers> densityBegin_{};
    std::array<size_t, kPoolLayers> densityEnd_{};
    std::array<std::array<size_t, kLengths + 1>, kPoolLayers> emptyBegin_{};
    std::array<const PoolEntry*, kPoolLayers> data_{};
    std::array<size_t, kPoolLayers> size_{};
    uint64_t serial_ = nextSerial();

    static uint64_t nextSerial()
    {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
};

void RecentPicks::record(int32_t index)
{
    const int at = normalizedHead(head);
    slots[static_cast<size_t>(at)] = index;
    head = (at + 1) % kCapacity;
    size = std::clamp(size, 0, kCapacity - 1) + 1;
}

int onsetOverlap(const PoolEntry& a, const PoolEntry& b, int bars)
{
    if (bars <= 0)
        return 0;
    const int pa = period(a);
    const int pb = period(b);
    // The pair of slots repeats every lcm(pa, pb) bars, so a long count costs
    // no more than one such cycle.
    const int cycle = std::lcm(pa, pb);
    auto sum = [&](int n) {
        int64_t s = 0;
        for (int i = 0, ia = 0, ib = 0; i < n; ++i) {
            s += countBits16(static_cast<uint16_t>(onsetsAt(a, ia) & onsetsAt(b, ib)));
            if (++ia == pa)
                ia = 0;
            if (++ib == pb)
                ib = 0;
        }
        return s;
    };
    if (bars <= cycle)
        return static_cast<int>(sum(bars));
    const int64_t total = sum(cycle) * (bars / cycle) + sum(bars % cycle);
    return static_cast<int>(std::min<int64_t>(total, INT_MAX));
}

uint64_t rhythmHash(const PoolEntry& entry)
{
    uint64_t h = hashCombine(kTagPool, uint64_t{entry.role} * 256u + entry.bars);
    for (int i = 0; i < entry.bars && i < kMaxPoolBars; ++i) {
        const gen::PoolBarMasks& m = entry.masks[static_cast<size_t>(i)];
        h = hashCombine(h, uint64_t{m.onsets} * 65536u + m.accents);
        h = hashCombine(h, (uint64_t{m.holds} << 32) + uint64_t{m.ghosts} * 65536u + m.doubles);
    }
    return h;
}

uint64_t shapeHash(const PoolEntry& entry)
{
    const auto& degrees = entry.degrees;
    const size_t n = degrees.size();
    uint64_t c = hashCombine(kTagCont, n);
    for (size_t k = 1; k < n; ++k) {
        const uint64_t d = degrees[k] > degrees[k - 1] ? 2u : degrees[k] == degrees[k - 1] ? 1u : 0u;
        c = hashCombine(c, d);
    }
    return hashCombine(rhythmHash(entry), c);
}

bool matchesQuery(const PoolEntry& entry, const PoolQuery& query)
{
    if (!isPoolBars(entry.bars) || (query.barsMask & entry.bars) == 0)
        return false;
    if (entry.density < query.densityMin || entry.density > query.densityMax
        || entry.syncopation < query.syncopationMin || entry.syncopation > query.syncopationMax
        || entry.energy < query.energyMin || entry.energy > query.energyMax)
        return false;
    if (query.onsetsMin >= 1 || query.onsetsMax != INT_MAX) {
        const int onsets = countOnsets(entry);
        if (onsets < query.onsetsMin || onsets > query.onsetsMax)
            return false;
    }
    if (query.reference != nullptr && query.maxOverlap != INT_MAX)
        return onsetOverlap(entry, *query.reference, std::max(query.overlapBars, 1)) <= query.maxOverlap;
    return true;
}

int entryDistance(const PoolEntry& a, const PoolEntry& b, int layer)
{
    return distanceWithoutOnsets(a, b, layer) + onsetDistance(a, b);
}

namespace {

// The sum of the density weights (each at most 1024) of a run of at most
// 2^20 records or density bytes, eight at a time into four 32-bit sums
// (written out: a compiler's vector form of the look-ups costs more).
template <typename T, typename Density = std::identity>
uint64_t sumDensityWeights(const uint32_t* weights, const T* p, const T* end, Density density = {})
{
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (; end - p >= 8; p += 8) {
        s0 += weights[density(p[0])];
        s1 += weights[density(p[1])];
        s2 += weights[density(p[2])];
        s3 += weights[density(p[3])];
        s0 += weights[density(p[4])];
        s1 += weights[density(p[5])];
        s2 += weights[density(p[6])];
        s3 += weights[density(p[7])];
    }
    for (; p != end; ++p)
        s0 += weights[density(*p)];
    return uint64_t{s0} + s1 + s2 + s3;
}

// The first pass of a weighted draw: the weight of every entry of the layer
// that matches the query, added to the block totals; over the index's pick
// lists when they stand for the entries.
void addWeights(const PoolIndex& index, int layer, const PoolQuery& query, const Weigher& weigher,
                BlockTotals& blocks)
{
    const PoolList& entries = index.layers[static_cast<size_t>(layer)];
    const PoolScanIndex* scan = index.scanIndex();
    if (scan == nullptr || !scan->covers(layer, entries)) {
        BlockTotals::Adder adder(blocks);
        for (size_t i = 0; i < entries.size(); ++i)
            adder.add(static_cast<uint32_t>(i), weigher.entryWeight(entries[i]));
        return;
    }
    const bool densityRuns = weigher.densityOnly() && weigher.onsetsFromOne() && BlockTotals::shiftFor(entries.size()) <= 20;
    if (densityRuns && scan->allLengthsIn(layer, query.barsMask)) {
        // Every entry of the layer qualifies by its length: each block's
        // densities summed in one run over the list, those without onsets
        // taken out again when they do not count.
        const std::span<const uint8_t> densities = scan->densities(layer);
        const uint32_t* weights = weigher.densityOnlyWeights();
        for (int b = 0; b < blocks.blocks(); ++b) {
            const size_t end = std::min(blocks.blockEnd(b), densities.size());
            if (const uint64_t sum = sumDensityWeights(weights, densities.data() + blocks.blockBegin(b),
                                                       densities.data() + end);
                sum != 0)
                blocks.addToBlock(b, sum);
        }
        if (weigher.onsetsMask(0) == 0)
            for (int code = 0; code < PoolScanIndex::kLengths; ++code) {
                const PoolScanIndex::Record* rec = scan->records(layer, code).data();
                for (const uint32_t k : scan->withoutOnsets(layer, code))
                    blocks.subtract(rec[k].index, weights[rec[k].density]);
            }
        return;
    }
    // The totals do not depend on the order of the first pass, so it runs
    // over each allowed length's list in turn.
    for (int code = 0; code < PoolScanIndex::kLengths; ++code) {
        if ((query.barsMask >> code & 1) == 0)
            continue;
        BlockTotals::Adder adder(blocks);
        if (weigher.hasReference()) {
            for (const PoolScanIndex::Record& r : scan->records(layer, code))
                if (weigher.featuresOk(r.density, r.syncopation, r.energy) && weigher.onsetsOk(r.onsets))
                    adder.add(r.index, weigher.weight(entries[r.index]));
        } else if (densityRuns) {
            // The common query: a weight by density, for entries with onsets.
            // Each block's records summed in one run, those without onsets
            // taken out again when they do not count.
            const std::span<const PoolScanIndex::Record> records = scan->records(layer, code);
            const std::span<const uint32_t> starts = scan->blockStarts(layer, code);
            const uint32_t* weights = weigher.densityOnlyWeights();
            const PoolScanIndex::Record* rec = records.data();
            for (size_t b = 0; b + 1 < starts.size(); ++b)
                if (const uint64_t sum = sumDensityWeights(weights, rec + starts[b], rec + starts[b + 1],
                                                           [](const PoolScanIndex::Record& r) { return r.density; });
                    sum != 0)
                    blocks.addToBlock(static_cast<int>(b), sum);
            if (weigher.onsetsMask(0) == 0)
                for (const uint32_t k : scan->withoutOnsets(layer, code))
                    blocks.subtract(rec[k].index, weights[rec[k].density]);
        } else if (weigher.densityOnly()) {
            for (const PoolScanIndex::Record& r : scan->records(layer, code))
                adder.add(r.index, weigher.densityOnlyWeight(r.density) & weigher.onsetsMask(r.onsets));
        } else {
            // Without a reference the weight reads only the record:
            // computed for every record, kept for those that match.
            for (const PoolScanIndex::Record& r : scan->records(layer, code)) {
                const bool ok = weigher.featuresOk(r.density, r.syncopation, r.energy) & weigher.onsetsOk(r.onsets);
                const uint32_t w = std::max(weigher.byteWeight(r.density, r.syncopation, r.energy), 1u);
                adder.add(r.index, ok ? w : 0u);
            }
        }
    }
}

} // namespace

int32_t pickRandom(const PoolIndex& index, int layer, const PoolQuery& query, Rng& rng, const RecentPicks* recent)
{
    if (!validLayer(layer))
        return -1;
    const PoolList& entries = index.layers[static_cast<size_t>(layer)];
    if (entries.empty())
        return -1;
    const Weigher weigher(query);
    BlockTotals blocks(entries.size());
    addWeights(index, layer, query, weigher, blocks);
    Exclusions exclusions(recent);
    return drawFromTotals(entries, weigher, blocks, exclusions, rng);
}

struct PreparedPick::State {
    State(const PoolList& list, const PoolQuery& query)
        : entries(list)
        , weigher(query)
        , blocks(list.size())
    {
    }

    const PoolList& entries;
    const Weigher weigher;
    BlockTotals blocks; // the first pass, before any exclusion
    std::vector<uint64_t> before; // per block, the total of the blocks before it; one more for all

    void sumUp()
    {
        before.resize(static_cast<size_t>(blocks.blocks()) + 1);
        uint64_t t = 0;
        for (int b = 0; b < blocks.blocks(); ++b) {
            before[static_cast<size_t>(b)] = t;
            t += blocks.at(b);
        }
        before.back() = t;
    }
};

namespace {

bool sameFilterAndTargets(const PoolQuery& a, const PoolQuery& b)
{
    return a.barsMask == b.barsMask && a.densityMin == b.densityMin && a.densityMax == b.densityMax
           && a.syncopationMin == b.syncopationMin && a.syncopationMax == b.syncopationMax
           && a.energyMin == b.energyMin && a.energyMax == b.energyMax && a.onsetsMin == b.onsetsMin
           && a.onsetsMax == b.onsetsMax && a.targetDensity == b.targetDensity
           && a.targetSyncopation == b.targetSyncopation && a.targetEnergy == b.targetEnergy;
}

// The first passes of recent prepared picks without a reference over a
// layer's pick lists, kept per thread: the weights then depend only on the
// lists and the query's filter and targets, and the rhythm bank asks again
// and again with a few targets. The lists are known by their scan index's
// serial; the oldest of the few kept is made again first.
class FirstPassCache {
public:
    static constexpr size_t kSlots = 16;

    // The kept totals for these lists and query, or null.
    const BlockTotals* find(const PoolScanIndex& scan, int layer, const PoolQuery& query) const
    {
        for (const Slot& slot : slots_)
            if (slot.serial == scan.serial() && slot.layer == layer && sameFilterAndTargets(slot.query, query))
                return &slot.blocks;
        return nullptr;
    }

    void keep(const PoolScanIndex& scan, int layer, const PoolQuery& query, const BlockTotals& blocks)
    {
        Slot& slot = slots_[next_];
        next_ = (next_ + 1) % kSlots;
        slot.serial = scan.serial();
        slot.layer = layer;
        slot.query = query;
        slot.query.reference = nullptr;
        slot.blocks = blocks;
    }

private:
    struct Slot {
        uint64_t serial = 0; // 0: empty
        int layer = -1;
        PoolQuery query;
        BlockTotals blocks{0};
    };
    std::array<Slot, kSlots> slots_{};
    size_t next_ = 0;
};

// The first pass of a pick without a reference over the scan index's lists,
// from this thread's cache when it holds it.
void firstPassFromCache(const PoolIndex& index, int layer, const PoolQuery& query, const PoolScanIndex& scan,
                        const Weigher& weigher, BlockTotals& blocks)
{
    thread_local FirstPassCache cache;
    if (const BlockTotals* kept = cache.find(scan, layer, query)) {
        blocks = *kept;
    } else {
        addWeights(index, layer, query, weigher, blocks);
        cache.keep(scan, layer, query, blocks);
    }
}

} // namespace

PreparedPick::PreparedPick(const PoolIndex& index, int layer, const PoolQuery& query)
{
    if (!validLayer(layer) || index.layers[static_cast<size_t>(layer)].empty())
        return;
    const PoolList& entries = index.layers[static_cast<size_t>(layer)];
    state_ = std::make_unique<State>(entries, query);
    const PoolScanIndex* scan = index.scanIndex();
    if (query.reference != nullptr || scan == nullptr || !scan->covers(layer, entries))
        addWeights(index, layer, query, state_->weigher, state_->blocks);
    else
        firstPassFromCache(index, layer, query, *scan, state_->weigher, state_->blocks);
    state_->sumUp();
}

PreparedPick::~PreparedPick() = default;
PreparedPick::PreparedPick(PreparedPick&&) noexcept = default;
PreparedPick& PreparedPick::operator=(PreparedPick&&) noexcept = default;

int32_t PreparedPick::draw(Rng& rng, const RecentPicks* recent) const
{
    if (state_ == nullptr)
        return -1;
    // As drawFromTotals over a copy of the totals less the avoided entries'
    // weights, without the copy: the few weights taken out are kept aside,
    // and the block holding the drawn point is found by a search over the
    // totals before each block, less what was taken out of earlier blocks.
    const State& st = *state_;
    Exclusions exclusions(recent);
    struct Out {
        int block;
        uint64_t weight;
    };
    std::array<Out, RecentPicks::kCapacity> out{};
    size_t outCount = 0;
    uint64_t removed = 0;
    exclusions.forEachDistinct([&](int32_t i) {
        if (i >= 0 && static_cast<size_t>(i) < st.entries.size()) {
            const uint64_t w = st.weigher.entryWeight(st.entries[static_cast<size_t>(i)]);
            out[outCount++] = {st.blocks.blockOf(static_cast<uint32_t>(i)), w};
            removed += w;
        }
    });
    const uint64_t total = st.before.back() - removed;
    if (total == 0)
        return -1;
    uint64_t r = rng.next64() % total;
    // The weight line up to block b: the totals before it, less the weights
    // taken out of the blocks before it.
    const auto lineBefore = [&](int b) {
        uint64_t t = st.before[static_cast<size_t>(b)];
        for (size_t k = 0; k < outCount; ++k)
            if (out[k].block < b)
                t -= out[k].weight;
        return t;
    };
    // The first block whose line end lies past r.
    int lo = 0;
    int hi = st.blocks.blocks() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (r < lineBefore(mid + 1))
            hi = mid;
        else
            lo = mid + 1;
    }
    const int b = lo;
    r -= lineBefore(b);
    return drawInBlock(st.entries, st.weigher, st.blocks.blockBegin(b), st.blocks.blockEnd(b), exclusions, r);
}

int32_t pickSimilar(const PoolIndex& index, int layer, const PoolEntry& reference, Rng& rng,
                    const RecentPicks* recent)
{
    if (!validLayer(layer))
        return -1;
    const PoolList& entries = index.layers[static_cast<size_t>(layer)];
    const uint64_t refHash = shapeHash(reference);
    struct Near {
        int distance = INT_MAX;
        int32_t index = -1;
    };
    constexpr int kKeep = 8;
    std::array<Near, kKeep> best{};
    int kept = 0;
    Exclusions exclusions(recent);
    const auto count = static_cast<int32_t>(entries.size());
    for (int32_t i = 0; i < count; ++i) {
        if (exclusions.excluded(i))
            continue;
        const PoolEntry& e = entries[static_cast<size_t>(i)];
        const int worst = best[kKeep - 1].distance;
        int dist = distanceWithoutOnsets(reference, e, layer);
        if (dist >= worst)
            continue;
        dist += onsetDistance(reference, e);
        if (dist >= worst || shapeHash(e) == refHash)
            continue;
        // After every kept pair of equal or smaller distance, so that the
        // earlier entry stays ahead among equals.
        int at = 0;
        while (at < kKeep && best[static_cast<size_t>(at)].distance <= dist)
            ++at;
        for (int j = kKeep - 1; j > at; --j)
            best[static_cast<size_t>(j)] = best[static_cast<size_t>(j - 1)];
        best[static_cast<size_t>(at)] = Near{dist, i};
        kept = std::min(kept + 1, kKeep);
    }
    if (kept == 0)
        return -1;
    return best[rng.below(static_cast<uint32_t>(kept))].index;
}

int randomOnsetStep(uint16_t mask, Rng& rng, bool allowStepZero)
{
    const int n = popcount16(mask);
    if (n == 0)
        return -1;
    uint32_t k = rng.below(static_cast<uint32_t>(n));
    unsigned bits = mask;
    for (; k > 0; --k)
        bits &= bits - 1; // drop the lowest set step
    const int step = std::countr_zero(bits);
    return step == 0 && !allowStepZero ? -1 : step;
}

std::vector<int> onsetSteps(const PoolEntry& entry)
{
    std::vector<int> steps;
    steps.reserve(static_cast<size_t>(countOnsets(entry)));
    const int bars = std::min<int>(entry.bars, kMaxPoolBars);
    for (int b = 0; b < bars; ++b) {
        unsigned bits = entry.masks[static_cast<size_t>(b)].onsets;
        while (bits != 0) {
            steps.push_back(b * 16 + std::countr_zero(bits));
            bits &= bits - 1;
        }
    }
    return steps;
}

void buildScanIndex(PoolIndex& index)
{
    buildScanIndex(index, std::stop_token());
}

void buildScanIndex(PoolIndex& index, std::stop_token stop)
{
    index.scan_.reset();
    auto scan = std::make_shared<PoolScanIndex>();
    if (scan->build(index, stop))
        index.scan_ = std::move(scan);
}

} // namespace qv::pool
