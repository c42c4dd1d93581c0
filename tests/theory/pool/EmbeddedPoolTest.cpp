// The embedded pattern pool as the generator makes it: its counts and
// distributions, the rules of each layer's pitch material, and that the
// content moves like music rather than noise.

#include "theory/ChordTypes.h"
#include "theory/Scales.h"
#include "theory/pool/Crc32.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace qv::pool {
namespace {

class EmbeddedPool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const EmbeddedBlock block = embeddedPoolData();
        auto [status, parsed] = parsePool(block.data, block.size);
        status_ = status;
        index_ = parsed.release();
    }
    static void TearDownTestSuite()
    {
        delete index_;
        index_ = nullptr;
    }
    static const PoolList& layer(int l) { return index_->layers[l]; }

    static inline ReadStatus status_ = ReadStatus::TooShort;
    static inline PoolIndex* index_ = nullptr;
};

TEST_F(EmbeddedPool, BlockParsesWithTheStatedCounts)
{
    const EmbeddedBlock block = embeddedPoolData();
    ASSERT_NE(block.data, nullptr);
    EXPECT_EQ(block.size, kEmbeddedPoolSize);
    EXPECT_EQ(block.size, 13'920'206u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data), 4), "QVPL");
    EXPECT_EQ(block.data[4] | block.data[5] << 8, 1);
    EXPECT_EQ(block.data[6] | block.data[7] << 8, 0);
    ASSERT_EQ(status_, ReadStatus::Ok);

    const int split[4][4] = {{10319, 13117, 13404, 13160},
                             {3972, 12084, 18611, 15333},
                             {12824, 12457, 12366, 12353},
                             {10870, 13443, 13192, 12495}};
    int library = 0, generated = 0;
    for (int l = 0; l < 4; ++l) {
        ASSERT_EQ(layer(l).size(), 50'000u);
        int bars[9] = {};
        for (const PoolEntry& e : layer(l)) {
            ++bars[e.bars];
            ASSERT_EQ(e.role, l);
            ASSERT_EQ(validateEntry(e), "");
            if (e.source == 1 && e.style == 0)
                ++generated;
            else if (e.source == 0 && e.style >= 1 && e.style <= 13)
                ++library;
            else
                ADD_FAILURE() << "source " << int(e.source) << " style " << int(e.style);
        }
        EXPECT_EQ(bars[1], split[l][0]) << l;
        EXPECT_EQ(bars[2], split[l][1]) << l;
        EXPECT_EQ(bars[4], split[l][2]) << l;
        EXPECT_EQ(bars[8], split[l][3]) << l;
    }
    EXPECT_EQ(generated, 196'922);
    EXPECT_EQ(library, 3'078);
}

// The pinned CRC of the block: the generator is deterministic, and any change
// to what it makes shows here.
TEST_F(EmbeddedPool, GeneratorOutputIsPinned)
{
    const EmbeddedBlock block = embeddedPoolData();
    ASSERT_EQ(block.size, kEmbeddedPoolSize);
    const uint8_t* t = block.data + block.size - 4;
    EXPECT_EQ(uint32_t(t[0] | t[1] << 8 | t[2] << 16 | uint32_t(t[3]) << 24), 0xCD7AAB84u);
}

TEST_F(EmbeddedPool, PitchMaterialFollowsEachLayersRules)
{
    ASSERT_EQ(status_, ReadStatus::Ok);
    const int range[4][2] = {{-7, 7}, {0, 0}, {0, 11}, {-5, 12}};
    for (int l : {0, 2, 3}) {
        for (const PoolEntry& e : layer(l)) {
            ASSERT_EQ(e.degrees.size(), size_t(countOnsets(e)));
            ASSERT_GE(e.degrees.size(), 1u);
            ASSERT_LE(e.degrees.size(), 124u);
            for (int8_t d : e.degrees) {
                ASSERT_GE(d, range[l][0]) << l;
                ASSERT_LE(d, range[l][1]) << l;
            }
        }
    }
    for (const PoolEntry& e : layer(1)) {
        const size_t n = e.degrees.size();
        ASSERT_TRUE(n >= 3 && n <= 24 && n % 3 == 0) << n;
        ASSERT_LE(int(n / 3), countOnsets(e));
        int beats = 0;
        for (size_t i = 0; i < n; i += 3) {
            ASSERT_TRUE(e.degrees[i] >= 0 && e.degrees[i] <= 11);
            ASSERT_TRUE(e.degrees[i + 1] >= 0 && e.degrees[i + 1] <= 41);
            ASSERT_TRUE(e.degrees[i + 2] >= 1 && e.degrees[i + 2] <= 127);
            beats += e.degrees[i + 2];
        }
        ASSERT_EQ(beats, e.bars * 4);
        for (int b = 0; b < 8; ++b)
            ASSERT_EQ(e.masks[b].doubles, 0);
    }
}

// Every Chords record is in key: the tones of all its chords, whatever their
// colour, lie in one seven-tone mode of the scale table above the tonic. And
// the colours are not all plain triads.
TEST_F(EmbeddedPool, ChordsRecordsFitAModeOfTheScaleTable)
{
    ASSERT_EQ(status_, ReadStatus::Ok);
    std::vector<uint16_t> modes;
    for (const theory::ScaleInfo& scale : theory::kScales)
        if (scale.count == 7)
            modes.push_back(theory::scaleMask(0, static_cast<theory::ScaleId>(scale.id)));
    ASSERT_EQ(modes.size(), 9u);

    int outOfKey = 0;
    long chords = 0, coloured = 0;
    for (const PoolEntry& e : layer(1)) {
        uint16_t tones = 0;
        for (size_t i = 0; i < e.degrees.size(); i += 3) {
            const auto type = static_cast<theory::ChordType>(e.degrees[i + 1]);
            tones |= theory::chordMask(e.degrees[i], type);
            ++chords;
            coloured += type != theory::kChordMajor && type != theory::kChordMinor;
        }
        const bool fits = std::any_of(modes.begin(), modes.end(), [&](uint16_t m) { return (tones & ~m) == 0; });
        if (!fits && ++outOfKey <= 5)
            ADD_FAILURE() << "record " << (&e - layer(1).data()) << " has tones 0x" << std::hex << tones;
    }
    EXPECT_EQ(outOfKey, 0);
    EXPECT_GT(double(coloured) / double(chords), 0.3);
}

TEST_F(EmbeddedPool, NoTwoRecordsAreTheSame)
{
    ASSERT_EQ(status_, ReadStatus::Ok);
    for (int l = 0; l < 4; ++l) {
        std::set<std::string> seen;
        for (const PoolEntry& e : layer(l)) {
            std::string key(1, char(e.bars));
            for (int b = 0; b < e.bars; ++b) {
                const auto& m = e.masks[b];
                for (uint16_t w : {m.onsets, m.accents, m.holds, m.ghosts, m.doubles})
                    key.append({char(w & 0xFF), char(w >> 8)});
            }
            key.append(e.degrees.begin(), e.degrees.end());
            ASSERT_TRUE(seen.insert(key).second) << "layer " << l;
        }
    }
}

// The content moves like the parts it stands for.
TEST_F(EmbeddedPool, ContentIsMusicalInTheLarge)
{
    ASSERT_EQ(status_, ReadStatus::Ok);

    // Bass: the downbeat carries far more notes than any odd sixteenth, and
    // most notes are root, fifth or octave.
    long bars = 0, downbeats = 0, odd = 0, notes = 0, anchors = 0;
    for (const PoolEntry& e : layer(0)) {
        for (int b = 0; b < e.bars; ++b) {
            ++bars;
            downbeats += e.masks[b].onsets & 1;
            odd += popcount16(e.masks[b].onsets & 0xAAAA);
        }
        for (int8_t d : e.degrees) {
            ++notes;
            anchors += d == 0 || d == 4 || d == 7 || d == -7 || d == -3;
        }
    }
    const double downbeatShare = double(downbeats) / bars;
    const double oddShare = double(odd) / (8.0 * bars);
    EXPECT_GT(downbeatShare, 0.7);
    EXPECT_GT(downbeatShare, 2.5 * oddShare);
    EXPECT_GT(double(anchors) / notes, 0.8);

    // Melody: mostly steps and repeats, few wide leaps.
    long moves = 0, steps = 0, wide = 0;
    for (const PoolEntry& e : layer(3)) {
        for (size_t i = 1; i < e.degrees.size(); ++i) {
            const int d = std::abs(e.degrees[i] - e.degrees[i - 1]);
            ++moves;
            steps += d <= 1;
            wide += d >= 5;
        }
    }
    EXPECT_GT(double(steps) / moves, 0.7);
    EXPECT_LT(double(wide) / moves, 0.05);

    // Accents sit on the downbeat far more often than elsewhere, in every
    // layer that accents, and ghost notes sit off the beat.
    for (int l : {0, 1, 3}) {
        long onDownbeat = 0, accentedDownbeat = 0, onOther = 0, accentedOther = 0, ghosts = 0, ghostsOffBeat = 0;
        for (const PoolEntry& e : layer(l)) {
            for (int b = 0; b < e.bars; ++b) {
                const auto& m = e.masks[b];
                onDownbeat += m.onsets & 1;
                accentedDownbeat += m.accents & 1;
                onOther += popcount16(m.onsets & 0xFFFE);
                accentedOther += popcount16(m.accents & 0xFFFE);
                ghosts += popcount16(m.ghosts);
                ghostsOffBeat += popcount16(m.ghosts & 0xEEEE);
            }
        }
        EXPECT_GT(double(accentedDownbeat) / onDownbeat, 2.0 * double(accentedOther) / onOther) << l;
        EXPECT_GE(ghostsOffBeat, ghosts * 9 / 10) << l;
    }

    // Multi-bar records repeat themselves: most have a bar equal to an
    // earlier one.
    long multi = 0, repeating = 0;
    for (int l = 0; l < 4; ++l) {
        for (const PoolEntry& e : layer(l)) {
            if (e.bars < 2)
                continue;
            ++multi;
            bool repeats = false;
            for (int b = 1; b < e.bars && !repeats; ++b)
                for (int a = 0; a < b && !repeats; ++a)
                    repeats = e.masks[a].onsets == e.masks[b].onsets;
            repeating += repeats;
        }
    }
    EXPECT_GT(double(repeating) / multi, 0.6);

    // Densities spread past both ends of what the picks ask of each layer
    // (sparse and busy bass lines, chord comps, arpeggios and melodies).
    const int ends[4][2] = {{64, 144}, {32, 80}, {96, 192}, {40, 96}};
    for (int l = 0; l < 4; ++l) {
        int low = 0, high = 0;
        for (const PoolEntry& e : layer(l)) {
            low += e.density < ends[l][0];
            high += e.density > ends[l][1];
        }
        EXPECT_GT(low, 1000) << l;
        EXPECT_GT(high, 1000) << l;
    }
}

} // namespace
} // namespace qv::pool
