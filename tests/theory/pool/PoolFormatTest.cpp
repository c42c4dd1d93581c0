/*
 * Checks the pool's binary format: the CRC-32 against a bitwise reference and in chunks,
 * computeFeatures against a step-by-step double reference, status messages, and a writePool then
 * parsePool round trip of the fixture index. Damaged blocks are good blocks with bytes edited at
 * offsets from recordOffset, mostly resealed with resealPool so that parsing gets past the CRC to
 * the check under test. validateEntry cases fix which message wins when an entry breaks several
 * rules.
 */
#include "theory/pool/Crc32.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolWriter.h"

#include "tests/theory/pool/PoolFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace qv::pool {
namespace {

using testing::makeEntry;
using testing::makeSmallIndex;
using testing::steps;

uint32_t bitwiseCrc(const uint8_t* p, size_t n)
{
    // Reflected CRC-32 with polynomial 0xEDB88320: start from all ones, shift one bit at a time,
    // and complement at the end, so an empty input gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

void putU32(std::vector<uint8_t>& block, size_t at, uint32_t v)
{
    // Writes v little-endian, lowest byte first, at offset at. The vector must already be long
    // enough.
    for (int k = 0; k < 4; ++k)
        block[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Offset of the first record of a layer in a block written from an index.
size_t recordOffset(const PoolIndex& index, int layer, size_t record)
{
    // Sums whole records of earlier layers, then the first record records of the target layer.
    // Each record is 8 fixed bytes, 10 per bar and one per degree, so the fixture's bass, with 2
    // bars and 8 degrees, takes 36 bytes.
    size_t pos = kPoolHeaderSize;
    for (int l = 0; l <= layer; ++l)
        for (size_t i = 0; i < (l == layer ? record : index.layers[l].size()); ++i)
            pos += 8 + 10 * size_t(index.layers[l][i].bars) + index.layers[l][i].degrees.size();
    return pos;
}

// Short inputs take the table form; from 64 bytes on, the carry-less
// multiply form where the CPU has it, with the table for the tail.
TEST(PoolCrc, MatchesTheIsoHdlcCheckValueAndTheBitwiseForm)
{
    const char* check = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    // A fixed linear congruential sequence fills 4133 bytes, taking bits 23 to 30 of each state,
    // so runs repeat exactly.
    std::vector<uint8_t> bytes(4133);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 23);
    }
    // Every length from 0 to 300 crosses the 64-byte switch and each tail length the table form
    // handles.
    for (size_t n = 0; n <= 300; ++n)
        EXPECT_EQ(crc32(bytes.data(), n), bitwiseCrc(bytes.data(), n)) << n;
    // Starting one byte in gives misaligned inputs of 1022, 1023, 4095 and 4132 bytes.
    for (size_t n : {1023u, 1024u, 4096u, 4133u})
        EXPECT_EQ(crc32(bytes.data() + 1, n - 1), bitwiseCrc(bytes.data() + 1, n - 1)) << n;

    // In chunks, from any split point.
    const uint32_t whole = crc32(bytes.data(), bytes.size());
    // Split 0 extends the empty CRC, 0, over everything, and split 4133 extends over nothing. Both
    // must still equal the one-shot result.
    for (size_t split : {0u, 1u, 63u, 64u, 65u, 1000u, 4133u})
        EXPECT_EQ(crc32Extend(crc32(bytes.data(), split), bytes.data() + split, bytes.size() - split), whole)
            << split;
}

// The features computed literally, step by step, as the format defines them.
// The production code counts with bit operations and rounds the contour in
// integers where the doubles cannot differ; both must give these bytes.
PoolFeatures referenceFeatures(const PoolEntry& entry)
{
    // Bars are clamped to 1..8, so an entry with bars 0 is still read as one bar here.
    const int bars = std::clamp<int>(entry.bars, 1, 8);
    int on = 0, acc = 0, dbl = 0, gh = 0;
    double sum = 0.0;
    for (int b = 0; b < bars; ++b) {
        const auto& m = entry.masks[b];
        for (int s = 0; s < 16; ++s) {
            if (!(m.onsets >> s & 1))
                continue;
            ++on;
            acc += m.accents >> s & 1;
            dbl += m.doubles >> s & 1;
            gh += m.ghosts >> s & 1;
            // The syncopation weight of a step within its beat: 0 on the beat (s%4 0), 0.5 on the
            // half (s%4 2), and 1 on the other two sixteenths.
            sum += s % 4 == 0 ? 0.0 : s % 4 == 2 ? 0.5 : 1.0;
        }
    }
    const double density = std::clamp(double(on) / (16.0 * bars), 0.0, 1.0);
    const double inv = on > 0 ? 1.0 / on : 0.0;
    const double syncopation = std::clamp(inv * sum, 0.0, 1.0);
    // For example, a single onset on step 1 of one bar gives density 0.0625 and syncopation 1, so
    // e is (0.034 + 0.1 + 0.05 - 0.08) / 0.52, about 0.2007, which is 51 after scaling to 255.
    double e = std::min(inv * acc, 1.0) * 0.2 + density * 0.55;
    e += std::min(inv * dbl, 1.0) * 0.15;
    e += syncopation * 0.1;
    e -= std::min(inv * gh, 1.0) * 0.1;
    e += 0.05;
    e -= 0.08;
    e /= 0.52;
    const double energy = std::clamp(e, 0.0, 1.0);
    PoolFeatures f;
    f.density = static_cast<uint8_t>(std::lround(density * 255));
    f.syncopation = static_cast<uint8_t>(std::lround(syncopation * 255));
    f.energy = static_cast<uint8_t>(std::lround(energy * 255));
    const size_t n = entry.degrees.size();
    if (n >= 2) {
        // The first h and last h degrees are compared. For odd n the middle one is in neither
        // half: {1, 2, 9, 4, 5} has half means 1.5 and 4.5, so the contour is 3.
        const size_t h = n / 2;
        double first = 0, last = 0;
        for (size_t i = 0; i < h; ++i) {
            first += entry.degrees[i];
            last += entry.degrees[n - h + i];
        }
        // The two means are divided and subtracted in double, so representation error decides near
        // halves. With h 10 and sums 7 and 2, 0.2 - 0.7 lands just above -0.5 and lround gives 0.
        // Results are clamped to -127..127.
        f.contour = static_cast<int8_t>(std::clamp<long>(std::lround(last / h - first / h), -127, 127));
    }
    return f;
}

TEST(PoolFormat, FeaturesMatchTheStepByStepDefinition)
{
    // A fixed seed makes every trial repeatable, and the trial number in the failure message
    // locates it.
    std::mt19937 rng(20240611);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 20000; ++trial) {
        PoolEntry e;
        e.bars = static_cast<uint8_t>(below(9)); // 0 and odd counts too: features clamp
        for (int b = 0; b < 8; ++b) {
            auto& m = e.masks[b];
            // Flag masks are random and not limited to onsets, and all 8 bars are filled whatever
            // bars says, so both sides must ignore flags off onsets and bars past the count.
            m.onsets = static_cast<uint16_t>(rng());
            m.accents = static_cast<uint16_t>(rng());
            m.ghosts = static_cast<uint16_t>(rng());
            m.doubles = static_cast<uint16_t>(rng());
        }
        // Short and long lists, small steps and extremes, and runs that put
        // the half means exactly half a step apart.
        const int n = trial % 4 == 0 ? below(256) : below(40);
        const int spread = trial % 3 == 0 ? 256 : 8;
        for (int i = 0; i < n; ++i)
            e.degrees.push_back(static_cast<int8_t>(spread == 256 ? below(256) - 128 : below(spread) - 3));
        // Every fifth trial with two or more degrees becomes zeros with one raised last value. For
        // even h that value is h/2: with h 4 it is 2, the last-half mean is 0.5, and the contour
        // sits exactly on a half.
        if (trial % 5 == 0 && n >= 2) {
            const int h = n / 2;
            for (int i = 0; i < n; ++i)
                e.degrees[i] = 0;
            e.degrees[n - 1] = static_cast<int8_t>(std::min(127, h / 2 + (h % 2 == 0 ? 0 : 1)));
        }
        ASSERT_EQ(computeFeatures(e), referenceFeatures(e)) << "trial " << trial;
    }
    // Half means exactly half a step apart (and their neighbours), for many
    // half lengths and sums, where the rounding of the two means decides.
    auto spread = [](DegreeList& list, size_t from, int h, int sum) {
        // Spreads sum over h entries as evenly as possible, giving the first |sum % h| of them an
        // extra step toward sum's sign. For example, h 4 and sum -6 give -2, -2, -1, -1.
        for (int i = 0; i < h; ++i)
            list[from + size_t(i)] = static_cast<int8_t>(sum / h + (i < std::abs(sum % h) ? (sum < 0 ? -1 : 1) : 0));
    };
    for (int h = 1; h <= 60; ++h) {
        for (int first = -3 * h; first <= 3 * h; first += 1 + h / 8) {
            for (int k = -5; k <= 5; ++k) {
                // Half sums that differ by twice/2 make the half means differ by (2k + 1) / 2 when
                // h is even. A nudge of ±1 gives the neighbours, and an odd twice + nudge is
                // skipped because a sum must be whole.
                const int twice = (2 * k + 1) * h; // 2 x (last - first) at an exact half
                for (int nudge : {-1, 0, 1}) {
                    if ((twice + nudge) % 2 != 0)
                        continue;
                    PoolEntry e = testing::makeEntry(3, 1, testing::steps({0}), {});
                    // k & 1 adds one middle zero for odd k, including negative k, so odd lengths
                    // are tested too.
                    e.degrees.assign(size_t(2 * h + (k & 1)), 0); // odd lengths have a middle value
                    spread(e.degrees, 0, h, first);
                    spread(e.degrees, e.degrees.size() - size_t(h), h, first + (twice + nudge) / 2);
                    ASSERT_EQ(computeFeatures(e).contour, referenceFeatures(e).contour)
                        << "h " << h << " first " << first << " k " << k << " nudge " << nudge;
                }
            }
        }
    }
}

TEST(PoolFormat, StatusMessages)
{
    // Out-of-range values on either side map to "?".
    const std::pair<ReadStatus, std::string> cases[] = {
        {ReadStatus::Ok, "ok"},
        {ReadStatus::TooShort, "file too short"},
        {ReadStatus::BadMagic, "bad magic"},
        {ReadStatus::BadVersion, "unsupported version"},
        {ReadStatus::CrcMismatch, "CRC mismatch"},
        {ReadStatus::Truncated, "truncated entry data"},
        {ReadStatus::InvalidEntry, "invalid entry"},
        {ReadStatus::CountOutOfRange, "entry count out of range"},
        {ReadStatus::Stopped, "parse stopped"},
        {ReadStatus(9), "?"},
        {ReadStatus(-1), "?"},
    };
    for (const auto& [status, message] : cases)
        EXPECT_EQ(readStatusMessage(status), message);
}

TEST(PoolFormat, WriteThenParseGivesTheEntriesBack)
{
    const PoolIndex index = makeSmallIndex();
    const std::vector<uint8_t> block = writePool(index);
    // The fixture's records take 36 + 24 + 26 + 60 bytes after a 24-byte header, and a 4-byte CRC
    // trailer follows, so the block is 174 bytes.
    ASSERT_EQ(block.size(), recordOffset(index, 3, 1) + 4);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "QVPL");

    auto [status, parsed] = parsePool(block.data(), block.size());
    ASSERT_EQ(status, ReadStatus::Ok);
    ASSERT_NE(parsed, nullptr);
    for (int layer = 0; layer < kPoolLayers; ++layer) {
        ASSERT_EQ(parsed->layers[layer].size(), 1u);
        EXPECT_EQ(parsed->layers[layer][0], index.layers[layer][0]) << layer;
    }
    EXPECT_TRUE(parsed->nonEmpty());

    // The writer computes the features and takes the role from the list.
    PoolIndex stale;
    // A wrong role and stale features are written anyway. The writer recomputes the features and
    // takes the role from the layer, so the entry reads back equal to the original.
    PoolEntry e = index.layers[3][0];
    e.role = 0;
    e.density = 1;
    e.contour = 99;
    stale.layers[3].push_back(e);
    const std::vector<uint8_t> staleBlock = writePool(stale);
    auto reparsed = parsePool(staleBlock.data(), staleBlock.size());
    ASSERT_EQ(reparsed.first, ReadStatus::Ok);
    EXPECT_EQ(reparsed.second->layers[3][0], index.layers[3][0]);

    // An entry that stays invalid with computed features is refused.
    PoolIndex bad;
    // An entry with no onset fails validation even after its features are computed, and writePool
    // then returns no bytes at all.
    bad.layers[0].push_back(makeEntry(0, 1, 0, {}));
    EXPECT_TRUE(writePool(bad).empty());
}

TEST(PoolFormat, IndexMovesLeaveTheSourceEmpty)
{
    PoolIndex a = makeSmallIndex();
    PoolIndex b(std::move(a));
    // A moved-from index is left with no entries, both after move construction and after move
    // assignment.
    EXPECT_FALSE(a.nonEmpty());
    EXPECT_TRUE(b.nonEmpty());
    PoolIndex c;
    c = std::move(b);
    EXPECT_FALSE(b.nonEmpty());
    EXPECT_EQ(c.layers[2].size(), 1u);
    EXPECT_FALSE(PoolIndex().nonEmpty());
}

// Blocks written from a small valid index, then damaged.
TEST(PoolFormat, DamagedBlocks)
{
    const PoolIndex index = makeSmallIndex();
    const std::vector<uint8_t> good = writePool(index);
    // Byte 0 of a record holds bars, byte 1 source, byte 3 a feature byte and byte 7 the degree
    // count, as the edits below rely on.
    const size_t melody = recordOffset(index, 3, 0);
    const size_t chords = recordOffset(index, 1, 0);

    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        ReadStatus status;
    };
    // The unsealed cases fix the order of checks: the version is read before the CRC, and the CRC
    // before any record. The limit on a count is 2,000,000, and that count is accepted, then runs
    // out of bytes.
    const Case cases[] = {
        {"empty pool, 28 bytes", [] { return writePool(PoolIndex()); }, ReadStatus::Ok},
        {"27 bytes", [] { auto b = writePool(PoolIndex()); b.pop_back(); return b; }, ReadStatus::TooShort},
        {"no bytes", [] { return std::vector<uint8_t>(); }, ReadStatus::TooShort},
        {"bad magic", [&] { auto b = good; b[3] = 'X'; resealPool(b); return b; }, ReadStatus::BadMagic},
        {"version 2, CRC not updated", [&] { auto b = good; b[4] = 2; return b; }, ReadStatus::BadVersion},
        {"wrong CRC over a broken record",
         [&] { auto b = good; b[chords] = 3; b[chords + 7] = 200; return b; }, ReadStatus::CrcMismatch},
        {"reserved field is not checked", [&] { auto b = good; b[6] = 0xAB; resealPool(b); return b; }, ReadStatus::Ok},
        {"count 2,000,001 in layer 3",
         [&] { auto b = good; putU32(b, 20, 2'000'001); resealPool(b); return b; }, ReadStatus::CountOutOfRange},
        {"count 2,000,000 in layer 3",
         [&] { auto b = good; putU32(b, 20, 2'000'000); resealPool(b); return b; }, ReadStatus::Truncated},
        {"counts ask for more records than there are",
         [&] { auto b = good; putU32(b, 8, 2); resealPool(b); return b; }, ReadStatus::Truncated},
        {"bars 3", [&] { auto b = good; b[chords] = 3; resealPool(b); return b; }, ReadStatus::InvalidEntry},
        {"source 3", [&] { auto b = good; b[chords + 1] = 3; resealPool(b); return b; }, ReadStatus::InvalidEntry},
        {"degrees run into the trailer",
         [&] { auto b = good; b[melody + 7] += 1; resealPool(b); return b; }, ReadStatus::Truncated},
        {"one spare byte before the trailer",
         [&] { auto b = good; b.insert(b.end() - 4, 0); resealPool(b); return b; }, ReadStatus::InvalidEntry},
        {"ghost bit without an onset",
         [&] { auto b = good; b[melody + 8 + 6] |= 0x02; resealPool(b); return b; }, ReadStatus::InvalidEntry},
        {"stale feature byte",
         [&] { auto b = good; b[melody + 3] += 1; resealPool(b); return b; }, ReadStatus::InvalidEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> block = c.make();
        auto [status, parsed] = parsePool(block.data(), block.size());
        EXPECT_EQ(status, c.status);
        ASSERT_NE(parsed, nullptr);
        // Any failure leaves the returned index with no entries. The 28-byte empty pool must also
        // parse to no entries.
        if (status != ReadStatus::Ok || block.size() == 28)
            EXPECT_FALSE(parsed->nonEmpty());
    }
    EXPECT_EQ(writePool(PoolIndex()).size(), 28u);
    // A null pointer with a nonzero size still reports TooShort and returns an index object rather
    // than null.
    auto [status, parsed] = parsePool(nullptr, 1000);
    EXPECT_EQ(status, ReadStatus::TooShort);
    EXPECT_NE(parsed, nullptr);
}

TEST(PoolFormat, ValidationMessagesFirstFailureWins)
{
    // The good entry, 3 onsets in each of 2 bars with degrees 0 to 5, has contour 3, so setting it
    // to 0 is stale.
    const PoolEntry good = makeEntry(3, 2, steps({0, 4, 8}), {0, 1, 2, 3, 4, 5});
    struct Case {
        const char* name;
        std::function<void(PoolEntry&)> damage;
        std::string message;
    };
    // Cases with two faults show the order: role before bars, and a flag off an onset before an
    // accent and ghost sharing a step.
    const Case cases[] = {
        {"valid", [](PoolEntry&) {}, ""},
        {"role 4 and bars 3", [](PoolEntry& e) { e.role = 4; e.bars = 3; }, "role out of range"},
        {"bars 3", [](PoolEntry& e) { e.bars = 3; }, "bars must be 1, 2, 4 or 8"},
        {"bars 0", [](PoolEntry& e) { e.bars = 0; }, "bars must be 1, 2, 4 or 8"},
        {"source 3", [](PoolEntry& e) { e.source = 3; }, "source out of range"},
        {"256 degrees", [](PoolEntry& e) { e.degrees.assign(256, 0); }, "too many degrees"},
        {"ghost and accent on a step without onset",
         [](PoolEntry& e) { e.masks[1].ghosts = steps({2}); e.masks[1].accents = steps({2}); },
         "flag set on a step without an onset"},
        {"hold without onset", [](PoolEntry& e) { e.masks[0].holds = steps({15}); },
         "flag set on a step without an onset"},
        {"accent and ghost on an onset",
         [](PoolEntry& e) { e.masks[0].ghosts = steps({4}); e.masks[0].accents = steps({4}); },
         "accent and ghost on the same step"},
        {"unused bar", [](PoolEntry& e) { e.masks[7].doubles = 1; }, "unused bar is not empty"},
        {"no onset", [](PoolEntry& e) { e.masks[0] = {}; e.masks[1] = {}; e.density = 0; }, "no onset"},
        {"stale features", [](PoolEntry& e) { e.masks[0].accents = steps({0}); },
         "features do not match the masks (call finalize)"},
        {"stale contour", [](PoolEntry& e) { e.contour = 0; }, "features do not match the masks (call finalize)"},
    };
    for (const Case& c : cases) {
        PoolEntry e = good;
        c.damage(e);
        EXPECT_EQ(validateEntry(e), c.message) << c.name;
    }
}

TEST(PoolFormat, Features)
{
    struct Case {
        const char* name;
        PoolEntry entry;
        PoolFeatures features;
    };
    // The accent on step 12 has no onset and is not counted. Two accents, one ghost and one double
    // over 3 onsets give energy (0.133 + 0.103 + 0.05 + 0.033 - 0.033 - 0.03) / 0.52, about 0.493,
    // which is 126.
    PoolEntry accented = makeEntry(0, 1, steps({0, 3, 8}), {});
    accented.masks[0].accents = steps({0, 8, 12});
    accented.masks[0].ghosts = steps({3});
    accented.masks[0].doubles = steps({8});

    std::vector<int8_t> twenty(20, 0);
    for (int i = 0; i < 7; ++i)
        twenty[i] = 1;
    twenty[10] = 2;

    std::vector<int8_t> falling(10, 127);
    for (int i = 5; i < 10; ++i)
        falling[i] = -128;

    // The offbeat eighth repeats in both bars, giving 2/32, and syncopation 0.5 rounds half away
    // from zero to 128. For every step, each bar sums 4 × 0.5 + 8 × 1 = 10 over 16 onsets, which
    // is 159, and energy clamps at 255.
    const Case cases[] = {
        // e = (0.0625 x 0.55 + 0.05 - 0.08) / 0.52 -> 2; with full syncopation -> 51.
        {"one onset on step 0", makeEntry(0, 1, steps({0}), {}), {16, 0, 2, 0}},
        {"one onset on step 1", makeEntry(0, 1, steps({1}), {}), {16, 255, 51, 0}},
        {"offbeat eighth over two bars", makeEntry(0, 2, steps({2}), {}), {16, 128, 27, 0}},
        {"flags count only on onsets", accented, {48, 85, 126, 0}},
        {"middle degree of five is in neither half", makeEntry(3, 1, steps({0}), {1, 2, 9, 4, 5}), {16, 0, 2, 3}},
        {"0.2 - 0.7 rounds to 0, not -1", makeEntry(3, 1, steps({0}), twenty), {16, 0, 2, 0}},
        {"contour clamps to -127", makeEntry(3, 1, steps({0}), falling), {16, 0, 2, -127}},
        {"one degree has no contour", makeEntry(3, 1, steps({0}), {12}), {16, 0, 2, 0}},
        {"every step", makeEntry(2, 8, 0xFFFF, {}), {255, 159, 255, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computeFeatures(c.entry), c.features) << c.name;

    PoolEntry zero;
    // countOnsets reads no bar when bars is 0, unlike the clamped reference. 2 onsets in each of 8
    // bars give 16.
    zero.bars = 0;
    EXPECT_EQ(countOnsets(zero), 0);
    EXPECT_EQ(countOnsets(makeEntry(0, 8, steps({0, 5}), {})), 16);
    EXPECT_EQ(popcount16(0xFFFF), 16);
    EXPECT_EQ(popcount16(0x8001), 2);
}

} // namespace
} // namespace qv::pool
