#include "plugin/LayerRules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LayerRules, ChannelsDistinctComparesClampedChannels)
{
    EXPECT_TRUE(channelsDistinct({3, 1, 2, 4}));
    EXPECT_FALSE(channelsDistinct({3, 3, 2, 4}));
    EXPECT_FALSE(channelsDistinct({0, 1, 2, 4}));   // 0 reads as 1
    EXPECT_FALSE(channelsDistinct({3, 1, 16, 40})); // 40 reads as 16
    EXPECT_TRUE(channelsDistinct({16, 1, 2, 15}));
}

TEST(LayerRules, AssignLayerChannel)
{
    struct Case {
        LayerChannels channels;
        LayerId layer;
        int32_t channel;
        LayerChannels expected;
    };
    const Case cases[] = {
        // Distinct: the layer holding the channel takes the old one.
        {{3, 1, 2, 4}, LayerId::Bass, 1, {1, 3, 2, 4}},
        {{3, 1, 2, 4}, LayerId::Melody, 2, {3, 1, 4, 2}},
        // A free channel moves only the layer.
        {{3, 1, 2, 4}, LayerId::Arp, 9, {3, 1, 9, 4}},
        // Already shared: no swap.
        {{3, 3, 2, 4}, LayerId::Bass, 1, {1, 3, 2, 4}},
        {{3, 3, 2, 4}, LayerId::Bass, 2, {2, 3, 2, 4}},
        // The new channel is clamped; the swap compares clamped channels and
        // hands over the old channel clamped.
        {{3, 1, 2, 4}, LayerId::Melody, 20, {3, 1, 2, 16}},
        {{3, 1, 2, 16}, LayerId::Bass, 99, {16, 1, 2, 3}},
        {{30, 1, 2, 4}, LayerId::Chords, 16, {1, 16, 2, 4}},
        {{-5, 2, 3, 4}, LayerId::Chords, 0, {2, 1, 3, 4}},
        {{-5, 2, 3, 4}, LayerId::Bass, 2, {2, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assignLayerChannel(c.channels, c.layer, c.channel), c.expected)
            << "layer " << layerIndex(c.layer) << " channel " << c.channel;
    }
}

TEST(LayerRules, LockableLayers)
{
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(isLockableLayer(uint8_t(code)), code != 1 && code != 4) << code;
}

} // namespace
} // namespace qv
