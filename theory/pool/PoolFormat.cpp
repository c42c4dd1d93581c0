#include "theory/pool/PoolFormat.h"

#include "theory/pool/Crc32.h"

#include <algorithm>
#include <cmath>

namespace qv::pool {
namespace {

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bit arithmetic rather than std::popcount: without a popcount instruction
// in the target, the library call costs more than this.
inline int bits(uint16_t mask)
{
    uint32_t x = mask;
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return static_cast<int>((x + (x >> 8)) & 0x1Fu);
}

bool validBars(int bars)
{
    return bars == 1 || bars == 2 || bars == 4 || bars == 8;
}

uint8_t toByte(double x)
{
    return static_cast<uint8_t>(std::lround(x * 255.0));
}

// The first failed check of an entry, or null when it is valid. The parser
// calls this form so that a valid record builds no string.
const char* entryProblem(const PoolEntry& e)
{
    if (e.role >= kPoolLayers)
        return "role out of range";
    if (!validBars(e.bars))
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
    if (countOnsets(e) == 0)
        return "no onset";
    const PoolFeatures f = computeFeatures(e);
    if (f.density != e.density || f.syncopation != e.syncopation || f.energy != e.energy || f.contour != e.contour)
        return "features do not match the masks (call finalize)";
    return nullptr;
}

ParseResult fail(ReadStatus status)
{
    return {status, std::make_unique<PoolIndex>()};
}

} // namespace

PoolIndex::PoolIndex(PoolIndex&& other) noexcept : layers(std::move(other.layers))
{
    for (auto& list : other.layers)
        list.clear();
}

PoolIndex& PoolIndex::operator=(PoolIndex&& other) noexcept
{
    if (this != &other) {
        layers = std::move(other.layers);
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
    }
    return "?";
}

int popcount16(uint16_t mask)
{
    return bits(mask);
}

int countOnsets(const PoolEntry& entry)
{
    const int bars = std::min<int>(entry.bars, kMaxPoolBars);
    int n = 0;
    for (int b = 0; b < bars; ++b)
        n += bits(entry.masks[b].onsets);
    return n;
}

PoolFeatures computeFeatures(const PoolEntry& entry)
{
    // Double arithmetic in exactly this order: the stored bytes are compared
    // with these results, so any reordering could flip a rounding.
    const int bars = std::clamp<int>(entry.bars, 1, kMaxPoolBars);
    int on = 0, acc = 0, dbl = 0, gh = 0;
    double sum = 0.0;
    for (int b = 0; b < bars; ++b) {
        const gen::PoolBarMasks& m = entry.masks[b];
        on += bits(m.onsets);
        acc += bits(m.onsets & m.accents);
        dbl += bits(m.onsets & m.doubles);
        gh += bits(m.onsets & m.ghosts);
        // Each onset weighs 0 on a beat, 0.5 on the off-beat eighth (step
        // mod 4 = 2) and 1.0 on an odd step. Sums of halves are exact in a
        // double, so adding per bar equals adding step by step.
        sum += 0.5 * bits(m.onsets & 0x4444u) + 1.0 * bits(m.onsets & 0xAAAAu);
    }
    const double density = std::clamp(double(on) / double(16 * bars), 0.0, 1.0);
    const double inv = on > 0 ? 1.0 / on : 0.0;
    const double syncopation = std::clamp(inv * sum, 0.0, 1.0);
    double e = std::min(inv * acc, 1.0) * 0.2 + density * 0.55;
    e += std::min(inv * dbl, 1.0) * 0.15;
    e += syncopation * 0.1;
    e -= std::min(inv * gh, 1.0) * 0.1;
    e += 0.05;
    e -= 0.08;
    e /= 0.52;
    const double energy = std::clamp(e, 0.0, 1.0);

    PoolFeatures f;
    f.density = toByte(density);
    f.syncopation = toByte(syncopation);
    f.energy = toByte(energy);

    const size_t n = entry.degrees.size();
    if (n >= 2) {
        const size_t h = n / 2;
        long first = 0, last = 0;
        for (size_t i = 0; i < h; ++i) {
            first += entry.degrees[i];
            last += entry.degrees[n - h + i];
        }
        const double a = double(first) / double(h);
        const double z = double(last) / double(h);
        f.contour = static_cast<int8_t>(std::clamp<long>(std::lround(z - a), -127, 127));
    }
    return f;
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

ParseResult parsePool(const uint8_t* data, uint64_t size)
{
    if (data == nullptr || size < kPoolHeaderSize + kPoolTrailerSize)
        return fail(ReadStatus::TooShort);
    if (data[0] != 'Q' || data[1] != 'V' || data[2] != 'P' || data[3] != 'L')
        return fail(ReadStatus::BadMagic);
    if (readU16(data + 4) != 1)
        return fail(ReadStatus::BadVersion);
    const uint64_t end = size - kPoolTrailerSize;
    if (crc32(data, static_cast<size_t>(end)) != readU32(data + end))
        return fail(ReadStatus::CrcMismatch);

    uint32_t counts[kPoolLayers];
    for (int layer = 0; layer < kPoolLayers; ++layer) {
        counts[layer] = readU32(data + 8 + 4 * layer);
        if (counts[layer] > kMaxPoolCount)
            return fail(ReadStatus::CountOutOfRange);
    }

    auto index = std::make_unique<PoolIndex>();
    uint64_t pos = kPoolHeaderSize;
    for (int layer = 0; layer < kPoolLayers; ++layer) {
        if (counts[layer] > (end - pos) / kMinRecordSize)
            return fail(ReadStatus::Truncated);
        std::vector<PoolEntry>& list = index->layers[layer];
        list.reserve(counts[layer]);
        for (uint32_t i = 0; i < counts[layer]; ++i) {
            if (end - pos < 8)
                return fail(ReadStatus::Truncated);
            const uint8_t* r = data + pos;
            PoolEntry& e = list.emplace_back();
            e.role = static_cast<uint8_t>(layer);
            e.bars = r[0];
            e.source = r[1];
            e.style = r[2];
            e.density = r[3];
            e.syncopation = r[4];
            e.energy = r[5];
            e.contour = static_cast<int8_t>(r[6]);
            const uint64_t count = r[7];
            if (!validBars(e.bars) || e.source >= 3)
                return fail(ReadStatus::InvalidEntry);
            const uint64_t length = 8 + 10 * uint64_t(e.bars) + count;
            if (end - pos < length)
                return fail(ReadStatus::Truncated);
            const uint8_t* w = r + 8;
            for (int b = 0; b < e.bars; ++b, w += 10) {
                gen::PoolBarMasks& m = e.masks[b];
                m.onsets = readU16(w);
                m.accents = readU16(w + 2);
                m.holds = readU16(w + 4);
                m.ghosts = readU16(w + 6);
                m.doubles = readU16(w + 8);
            }
            e.degrees.assign(reinterpret_cast<const int8_t*>(w), reinterpret_cast<const int8_t*>(w + count));
            if (entryProblem(e) != nullptr)
                return fail(ReadStatus::InvalidEntry);
            pos += length;
        }
    }
    if (pos != end)
        return fail(ReadStatus::InvalidEntry);
    return {ReadStatus::Ok, std::move(index)};
}

} // namespace qv::pool
