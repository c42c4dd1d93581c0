#include "theory/pool/PoolFormat.h"

#include "theory/pool/Crc32.h"
#include "theory/pool/PoolPlatform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace qv::pool {
namespace {

static_assert(sizeof(gen::PoolBarMasks) == 10, "bar masks are read as five packed words");
static_assert(sizeof(PoolEntry) == 112);

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// std::lround for |x| below 2^52 (every value rounded here is within
// -255..255): x - trunc(x) is exact there, so the half test is exact too.
QV_POOL_INLINE long roundHalfAway(double x)
{
    const double a = x < 0.0 ? -x : x;
    const auto whole = static_cast<long>(a);
    const long r = whole + (a - static_cast<double>(whole) >= 0.5 ? 1 : 0);
    return x < 0.0 ? -r : r;
}

QV_POOL_INLINE uint8_t toByte(double x)
{
    return static_cast<uint8_t>(roundHalfAway(x * 255.0));
}

// Onset counts of the first `bars` bars: all onsets, accented, doubled and
// ghosted onsets, and twice the syncopation sum (an off-beat eighth counts 1,
// an odd sixteenth 2).
struct OnsetCounts {
    int onsets = 0, accents = 0, doubles = 0, ghosts = 0, syncopation2 = 0;
};

// Adds the counts of one bar. std::popcount: one instruction inside the
// parser's popcount clone.
QV_POOL_INLINE void countBar(OnsetCounts& c, const gen::PoolBarMasks& m)
{
    const uint64_t on = m.onsets;
    c.onsets += std::popcount(on);
    c.accents += std::popcount(on & m.accents);
    c.doubles += std::popcount(on & m.doubles);
    c.ghosts += std::popcount(on & m.ghosts);
    const uint64_t odd = on & 0xAAAAu;
    c.syncopation2 += std::popcount((on & 0x4444u) | odd << 16 | odd << 32);
}

inline OnsetCounts countOnsetKinds(const PoolEntry& e, int bars)
{
    OnsetCounts c;
    for (int b = 0; b < bars; ++b)
        countBar(c, e.masks[b]);
    return c;
}

// What the contour needs of a degree list: its length and the sums of its
// first and last halves (for an odd length the middle value is in neither).
struct DegreeSums {
    size_t count = 0;
    int first = 0, last = 0; // at most 255 values of -128..127 each
};

QV_POOL_INLINE DegreeSums degreeSums(const uint8_t* degrees, size_t count, size_t readable)
{
    const size_t h = count / 2;
    return {count, platform::sumSignedBytes(degrees, h, readable),
            platform::sumSignedBytes(degrees + (count - h), h, readable - (count - h))};
}

// 1 / n for the onset counts of up to eight bars; the same correctly rounded
// doubles a division gives.
constexpr std::array<double, 16 * kMaxPoolBars + 1> kInverse = [] {
    std::array<double, 16 * kMaxPoolBars + 1> t{};
    for (size_t n = 1; n < t.size(); ++n)
        t[n] = 1.0 / double(n);
    return t;
}();

QV_POOL_INLINE PoolFeatures featuresOf(int bars, const OnsetCounts& c, const DegreeSums& degrees)
{
    // Double arithmetic in exactly this order: the stored bytes are compared
    // with these results, so any reordering could flip a rounding. Each onset
    // weighs 0 on a beat, 0.5 on the off-beat eighth and 1.0 on an odd step;
    // sums of halves are exact in a double, so counting first changes nothing.
    // Dividing by 16 x bars, a power of two for valid bars, is exactly a
    // multiplication by its inverse.
    const int on = c.onsets;
    const double sum = 0.5 * c.syncopation2;
    const double steps = double(16 * bars);
    const double share = isPoolBars(bars) ? double(on) * kInverse[16 * bars] : double(on) / steps;
    const double density = std::clamp(share, 0.0, 1.0);
    const double inv = kInverse[on];
    const double syncopation = std::clamp(inv * sum, 0.0, 1.0);
    double e = std::min(inv * c.accents, 1.0) * 0.2 + density * 0.55;
    e += std::min(inv * c.doubles, 1.0) * 0.15;
    e += syncopation * 0.1;
    e -= std::min(inv * c.ghosts, 1.0) * 0.1;
    e += 0.05;
    e -= 0.08;
    e /= 0.52;
    const double energy = std::clamp(e, 0.0, 1.0);

    PoolFeatures f;
    f.density = toByte(density);
    f.syncopation = toByte(syncopation);
    f.energy = toByte(energy);

    if (degrees.count >= 2) {
        // The contour is lround(z - a) of the half means a and z. The doubles
        // differ from the exact quotient (last - first) / h by far less than
        // 1 / (2h), its least distance from a half when it is not one, so it
        // rounds like the exact quotient except at an exact half, where the
        // doubles decide (0.2 - 0.7 lies just above -0.5).
        const int h = static_cast<int>(degrees.count / 2);
        const int difference = degrees.last - degrees.first;
        const int twice = 2 * std::abs(difference);
        long rounded = 0;
        if (twice % h == 0 && (twice / h) % 2 == 1) {
            const double a = double(degrees.first) / double(h);
            const double z = double(degrees.last) / double(h);
            rounded = roundHalfAway(z - a);
        } else {
            rounded = (twice + h) / (2 * h);
            rounded = difference < 0 ? -rounded : rounded;
        }
        // Within -255..255 even for a hand-made list of 255 extremes.
        f.contour = static_cast<int8_t>(std::clamp<long>(rounded, -127, 127));
    }
    return f;
}

// The features of an entry from its masks and degrees.
PoolFeatures entryFeatures(const PoolEntry& e, int bars)
{
    const auto* degrees = reinterpret_cast<const uint8_t*>(e.degrees.data());
    return featuresOf(bars, countOnsetKinds(e, bars), degreeSums(degrees, e.degrees.size(), e.degrees.size()));
}

// The first failed check of an entry, or null when it is valid. The parser
// calls this form so that a valid record builds no string.
const char* entryProblem(const PoolEntry& e)
{
    if (e.role >= kPoolLayers)
        return "role out of range";
    if (!isPoolBars(e.bars))
        return "bars must be 1, 2, 4 or 8";
    if (e.source >= 3)
        return "source out of range";
    if (e.degrees.size() > 255)
        return "too many degrees";
    for (int b = 0; b < kMaxPoolBars; ++b) {
        const gen::PoolBarMasks& m = e.masks[b];
        if (b < e.bars) {
            const uint16_t flags = m.accents | m.holds | m.ghosts | m.doubles;
            if (flags & ~m.onsets)
                return "flag set on a step without an onset";
            if (m.accents & m.ghosts)
                return "accent and ghost on the same step";
        } else if (m.onsets | m.accents | m.holds | m.ghosts | m.doubles) {
            return "unused bar is not empty";
        }
    }
    if (countOnsetKinds(e, e.bars).onsets == 0)
        return "no onset";
    const PoolFeatures f = entryFeatures(e, e.bars);
    if (f.density != e.density || f.syncopation != e.syncopation || f.energy != e.energy || f.contour != e.contour)
        return "features do not match the masks (call finalize)";
    return nullptr;
}

// Byte masks over the 80 bytes of eight bar slots: all ones over the first
// `bars` slots, zero after (little-endian words).
constexpr std::array<std::array<uint64_t, 10>, kMaxPoolBars + 1> kMaskBytesOfBars = [] {
    std::array<std::array<uint64_t, 10>, kMaxPoolBars + 1> t{};
    for (size_t bars = 0; bars <= kMaxPoolBars; ++bars)
        for (size_t byte = 0; byte < 10 * bars; ++byte)
            t[bars][byte / 8] |= uint64_t(0xFF) << (8 * (byte % 8));
    return t;
}();

// What the feature check of one parsed entry needs: the stored values and
// the counts they are computed from.
struct FeatureCheck {
    PoolFeatures stored;
    int bars = 1;
    OnsetCounts counts;
    DegreeSums degrees;
};

// The checks of an entry as the parser reads it, apart from the features:
// role, bars, source and the degree count are in range already, and the bar
// slots from `bars` on are still empty (the reader fills only the used ones).
// Its degrees are also the bytes at `degrees` in the block, of which
// `readable` may be read. False when a check fails; else `check` is set up
// for checkFeatures. The parser's hot path, compiled with and without the
// popcount instruction where the platform allows (PoolPlatform.h).
QV_POOL_POPCOUNT_CLONES bool checkMasks(const PoolEntry& e, const uint8_t* degrees, size_t readable, FeatureCheck& check)
{
    uint16_t problems = 0;
    OnsetCounts counts;
    for (int b = 0; b < e.bars; ++b) {
        const gen::PoolBarMasks& m = e.masks[b];
        const uint16_t flags = m.accents | m.holds | m.ghosts | m.doubles;
        problems |= (flags & ~m.onsets) | (m.accents & m.ghosts);
        countBar(counts, m);
    }
    check.stored = {e.density, e.syncopation, e.energy, e.contour};
    check.bars = e.bars;
    check.counts = counts;
    check.degrees = degreeSums(degrees, e.degrees.size(), readable);
    return problems == 0 && counts.onsets != 0;
}

// True when every entry's stored features are the computed ones. A tight loop
// apart from the reading: the divisions of neighbouring entries overlap.
bool checkFeatures(const FeatureCheck* checks, size_t count)
{
    bool same = true;
    for (size_t i = 0; i < count; ++i) {
        const FeatureCheck& c = checks[i];
        same &= featuresOf(c.bars, c.counts, c.degrees) == c.stored;
    }
    return same;
}

ParseResult fail(ReadStatus status)
{
    return {status, std::make_unique<PoolIndex>()};
}

} // namespace

PoolIndex::PoolIndex(PoolIndex&& other) noexcept
    : layers(std::move(other.layers))
    , degreeStore_(std::move(other.degreeStore_))
    , scan_(std::move(other.scan_))
{
    for (auto& list : other.layers)
        list.clear();
}

PoolIndex& PoolIndex::operator=(PoolIndex&& other) noexcept
{
    if (this != &other) {
        layers = std::move(other.layers);
        degreeStore_ = std::move(other.degreeStore_);
        scan_ = std::move(other.scan_);
        for (auto& list : other.layers)
            list.clear();
    }
    return *this;
}

bool PoolIndex::nonEmpty() const
{
    return std::any_of(layers.begin(), layers.end(), [](const auto& list) { return !list.empty(); });
}

const char* readStatusMessage(ReadStatus status)
{
    switch (status) {
    case ReadStatus::Ok: return "ok";
    case ReadStatus::TooShort: return "file too short";
    case ReadStatus::BadMagic: return "bad magic";
    case ReadStatus::BadVersion: return "unsupported version";
    case ReadStatus::CrcMismatch: return "CRC mismatch";
    case ReadStatus::Truncated: return "truncated entry data";
    case ReadStatus::InvalidEntry: return "invalid entry";
    case ReadStatus::CountOutOfRange: return "entry count out of range";
    case ReadStatus::Stopped: return "parse stopped";
    }
    return "?";
}

int countOnsets(const PoolEntry& entry)
{
    const int bars = std::min<int>(entry.bars, kMaxPoolBars);
    int n = 0;
    for (int b = 0; b < bars; ++b)
        n += countBits16(entry.masks[b].onsets);
    return n;
}

PoolFeatures computeFeatures(const PoolEntry& entry)
{
    return entryFeatures(entry, std::clamp<int>(entry.bars, 1, kMaxPoolBars));
}

void finalizeEntry(PoolEntry& entry)
{
    const PoolFeatures f = computeFeatures(entry);
    entry.density = f.density;
    entry.syncopation = f.syncopation;
    entry.energy = f.energy;
    entry.contour = f.contour;
}

std::string validateEntry(const PoolEntry& entry)
{
    const char* problem = entryProblem(entry);
    return problem ? std::string(problem) : std::string();
}

// The parse in steps: header checks, the checksum, the counts, then the
// records.
class PoolParser {
public:
    PoolParser(const uint8_t* data, uint64_t size, std::stop_token stop)
        : data_(data), size_(size), stop_(std::move(stop))
    {
    }

    ParseResult run()
    {
        if (data_ == nullptr || size_ < kPoolHeaderSize + kPoolTrailerSize)
            return fail(ReadStatus::TooShort);
        if (data_[0] != 'Q' || data_[1] != 'V' || data_[2] != 'P' || data_[3] != 'L')
            return fail(ReadStatus::BadMagic);
        if (readU16(data_ + 4) != 1)
            return fail(ReadStatus::BadVersion);
        end_ = size_ - kPoolTrailerSize;

        uint32_t crc = 0;
        for (uint64_t pos = 0; pos < end_; pos += kCrcChunk) {
            if (stop_.stop_requested())
                return fail(ReadStatus::Stopped);
            crc = crc32Extend(crc, data_ + pos, static_cast<size_t>(std::min(kCrcChunk, end_ - pos)));
        }
        if (crc != readU32(data_ + end_))
            return fail(ReadStatus::CrcMismatch);

        for (int layer = 0; layer < kPoolLayers; ++layer) {
            counts_[layer] = readU32(data_ + 8 + 4 * layer);
            if (counts_[layer] > kMaxPoolCount)
                return fail(ReadStatus::CountOutOfRange);
        }

        auto index = std::make_unique<PoolIndex>();
        // The four lists share one block (and its large pages) when the
        // counts fit the block at all; else each list is reserved alone.
        std::optional<PoolMemoryBatch> batch;
        uint64_t records = 0;
        for (int layer = 0; layer < kPoolLayers; ++layer)
            records += counts_[layer];
        if (records <= (end_ - kPoolHeaderSize) / kMinRecordSize) {
            std::vector<size_t> sizes;
            for (int layer = 0; layer < kPoolLayers; ++layer)
                sizes.push_back(size_t(counts_[layer]) * sizeof(PoolEntry));
            batch.emplace(sizes);
        }
        DegreeStoreFiller store(index->degreeStore_);
        uint64_t pos = kPoolHeaderSize;
        for (int layer = 0; layer < kPoolLayers; ++layer) {
            if (counts_[layer] > (end_ - pos) / kMinRecordSize)
                return fail(ReadStatus::Truncated);
            PoolList& list = index->layers[layer];
            list.reserve(counts_[layer]);
            // Records are read a batch at a time and their features checked
            // after the batch. A record that cannot be read fails only after
            // the features before it passed, so the first failure in block
            // order still decides the status.
            for (uint32_t first = 0; first < counts_[layer]; first += kBatch) {
                if (first % kRecordChunk == 0 && stop_.stop_requested())
                    return fail(ReadStatus::Stopped);
                const uint32_t batch = std::min(kBatch, counts_[layer] - first);
                ReadStatus status = ReadStatus::Ok;
                uint32_t read = 0;
                for (; read < batch; ++read) {
                    status = readEntry(pos, layer, list, store, checks_[read]);
                    if (status != ReadStatus::Ok)
                        break;
                }
                if (!checkFeatures(checks_, read))
                    return fail(ReadStatus::InvalidEntry);
                if (status != ReadStatus::Ok)
                    return fail(status);
            }
        }
        if (pos != end_)
            return fail(ReadStatus::InvalidEntry);
        return {ReadStatus::Ok, std::move(index)};
    }

private:
    static constexpr uint64_t kCrcChunk = 1 << 20;
    static constexpr uint32_t kRecordChunk = 4096;
    static constexpr uint32_t kBatch = 256;

    // Reads the record at `pos` onto the end of `list` and runs every check
    // but the feature check, which `check` is set up for.
    ReadStatus readEntry(uint64_t& pos, int layer, PoolList& list, DegreeStoreFiller& store, FeatureCheck& check)
    {
        // Appended as a copy of a blank entry, then filled in place: a
        // default-constructed entry would be cleared as a whole first, which
        // costs more. On failure the index is dropped, appended entry and all.
        PoolEntry& stored = list.emplace_back(std::move(blank_));
        const RecordRead read = readRecord(pos, layer, stored);
        if (read.status != ReadStatus::Ok)
            return read.status;
        const uint8_t* degrees = data_ + read.degrees;
        store.fill(stored.degrees, degrees, read.count, static_cast<size_t>(end_ - read.degrees));
        if (!checkMasks(stored, degrees, static_cast<size_t>(size_ - read.degrees), check))
            return ReadStatus::InvalidEntry;
        return ReadStatus::Ok;
    }

    struct RecordRead {
        ReadStatus status = ReadStatus::Ok;
        uint64_t degrees = 0; // offset of the degree bytes
        size_t count = 0;
    };

    // Reads the record at `pos` into `e`, apart from its degrees, and moves
    // past it; the entry checks are left to the caller. Every field but the
    // degrees is written.
    RecordRead readRecord(uint64_t& pos, int layer, PoolEntry& e) const
    {
        if (end_ - pos < 8)
            return {ReadStatus::Truncated};
        const uint8_t* r = data_ + pos;
        e.role = static_cast<uint8_t>(layer);
        e.bars = r[0];
        e.source = r[1];
        e.style = r[2];
        e.density = r[3];
        e.syncopation = r[4];
        e.energy = r[5];
        e.contour = static_cast<int8_t>(r[6]);
        const uint64_t count = r[7];
        if (!isPoolBars(e.bars) || e.source >= 3)
            return {ReadStatus::InvalidEntry};
        const uint64_t length = 8 + 10 * uint64_t(e.bars) + count;
        if (end_ - pos < length)
            return {ReadStatus::Truncated};
        const uint8_t* w = r + 8;
        if (std::endian::native == std::endian::little && end_ - pos >= 8 + sizeof(e.masks)) [[likely]] {
            // All eight slots' worth of bytes at once, the ones past the
            // record's bars masked to zero: no branch on the bar count.
            const auto& keep = kMaskBytesOfBars[e.bars];
            auto* masks = reinterpret_cast<unsigned char*>(e.masks.data());
            for (int i = 0; i < 10; ++i) {
                uint64_t word = 0;
                std::memcpy(&word, w + 8 * i, 8);
                word &= keep[i];
                std::memcpy(masks + 8 * i, &word, 8);
            }
        } else {
            e.masks.fill({});
            for (int b = 0; b < e.bars; ++b) {
                gen::PoolBarMasks& m = e.masks[b];
                m.onsets = readU16(w + 10 * b);
                m.accents = readU16(w + 10 * b + 2);
                m.holds = readU16(w + 10 * b + 4);
                m.ghosts = readU16(w + 10 * b + 6);
                m.doubles = readU16(w + 10 * b + 8);
            }
        }
        const RecordRead read{ReadStatus::Ok, pos + 8 + 10 * uint64_t(e.bars), static_cast<size_t>(count)};
        pos += length;
        return read;
    }

    const uint8_t* data_;
    uint64_t size_;
    std::stop_token stop_;
    uint64_t end_ = 0;
    uint32_t counts_[kPoolLayers] = {};
    FeatureCheck checks_[kBatch];
    PoolEntry blank_; // moving from it leaves it as it is
};

ParseResult parsePool(const uint8_t* data, uint64_t size)
{
    return PoolParser(data, size, std::stop_token()).run();
}

ParseResult parsePool(const uint8_t* data, uint64_t size, std::stop_token stop)
{
    return PoolParser(data, size, std::move(stop)).run();
}

} // namespace qv::pool
