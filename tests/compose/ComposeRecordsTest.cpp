#include "compose/ComposeRecords.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace qv::engine
