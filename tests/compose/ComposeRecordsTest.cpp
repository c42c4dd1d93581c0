/*
 * Checks the default fields of ComposeRequest, the clamp on candidates per round, which candidate
 * indices take a bank idea, and which idea each of them gets. Copying a request shares its clip
 * data instead of duplicating notes.
 */
#include "compose/ComposeRecords.h"

#include "theory/pool/PoolFormat.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::engine {
namespace {

TEST(ComposeRecords, DefaultsAndSharedClipsOnCopy)
{
    ComposeRequest request;
    EXPECT_EQ(request.candidates, 24);
    EXPECT_DOUBLE_EQ(request.noveltyThreshold, 0.8);
    EXPECT_DOUBLE_EQ(request.spice, 0.35);
    EXPECT_DOUBLE_EQ(request.bankShare, 1.0);
    EXPECT_EQ(request.bankParam, 12);
    for (int layer = 0; layer < kNumLayers; ++layer) {
        EXPECT_FALSE(request.keep[layer]);
        EXPECT_EQ(request.pinned[layer], nullptr);
        EXPECT_DOUBLE_EQ(request.layers.clips[layer]->length, 4.0);
    }

    EXPECT_EQ(NoveltyFingerprint{}.progression, -1); // no template, not template 0

    ClipData d;
    d.notes.push_back(NoteEvent{});
    request.layers.clips[layerIndex(LayerId::Melody)] = makeClip(std::move(d));
    const ComposeRequest copy = request;
    EXPECT_TRUE(copy.layers.clips[layerIndex(LayerId::Melody)].sharesDataWith(
        request.layers.clips[layerIndex(LayerId::Melody)]));
}

TEST(ComposeRecords, CandidatesPerRoundAreClampedTo1Through64)
{
    // Anything below 1 becomes 1 and anything above 64 becomes 64; values inside that range pass
    // unchanged.
    const struct {
        int32_t asked, used;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {24, 24}, {64, 64}, {200, 64}};
    for (const auto& c : cases) {
        ComposeRequest request;
        request.candidates = c.asked;
        EXPECT_EQ(request.candidatesPerRound(), c.used) << c.asked;
    }
}

// The indices 0..11 that take a bank idea, as a bit mask.
int bankIndices(const ComposeRequest& request)
{
    // Bit i is set when candidate i takes a bank idea; twelve indices cover three groups of four.
    int mask = 0;
    for (int32_t i = 0; i < 12; ++i)
        mask |= request.usesBankIdea(i) ? 1 << i : 0;
    return mask;
}

TEST(ComposeRecords, BankIdeasGoToTheStatedShareOfEveryFourCandidates)
{
    const pool::PoolIndex index;
    const std::vector<pool::BankCombo> ideas(3);
    // The share applies to each group of four candidates: share x 4, rounded, gives how many of
    // the first indices in the group take an idea. Shares at or below 0 give none, shares above 1
    // give all, and NaN falls back to the default share of 1.0.
    const struct {
        double share;
        int mask;
    } cases[] = {
        {1.0, 0xFFF},
        {0.5, 0b0011'0011'0011},   // 0, 1, 4, 5, 8, 9
        {0.625, 0b0111'0111'0111}, // 2.5 quarters round up to 3
        {0.3, 0b0001'0001'0001},   // 1.2 quarters round to 1
        {0.0, 0},
        {-1.0, 0},
        {7.0, 0xFFF},
        {std::nan(""), 0xFFF}, // not a number: the default share
    };
    for (const auto& c : cases) {
        ComposeRequest request;
        request.pool = &index;
        request.bankIdeas = &ideas;
        request.bankShare = c.share;
        EXPECT_EQ(bankIndices(request), c.mask) << c.share;
    }

    // No pool, no ideas or an empty list: nobody takes one.
    ComposeRequest request;
    // Both a pool and a non-empty idea list are required; if either is missing, no index gets an
    // idea.
    request.bankIdeas = &ideas;
    EXPECT_EQ(bankIndices(request), 0);
    request.pool = &index;
    request.bankIdeas = nullptr;
    EXPECT_EQ(bankIndices(request), 0);
    const std::vector<pool::BankCombo> none;
    request.bankIdeas = &none;
    EXPECT_EQ(bankIndices(request), 0);
    EXPECT_EQ(request.bankIdeaFor(0), nullptr);
}

TEST(ComposeRecords, CandidateTakesTheIdeaAtItsIndexModuloTheCount)
{
    const pool::PoolIndex index;
    const std::vector<pool::BankCombo> ideas(3);
    ComposeRequest request;
    request.pool = &index;
    request.bankIdeas = &ideas;
    request.bankShare = 0.5;
    // With share 0.5 the taking indices are 0, 1, 4, 5, 8 and 9. Each takes ideas[index % 3], so 4
    // gets ideas[1], 5 gets ideas[2] and 9 gets ideas[0].
    EXPECT_EQ(request.bankIdeaFor(0), &ideas[0]);
    EXPECT_EQ(request.bankIdeaFor(4), &ideas[1]);
    EXPECT_EQ(request.bankIdeaFor(5), &ideas[2]);
    EXPECT_EQ(request.bankIdeaFor(9), &ideas[0]);
    EXPECT_EQ(request.bankIdeaFor(2), nullptr); // not in the share
}

} // namespace
} // namespace qv::engine
