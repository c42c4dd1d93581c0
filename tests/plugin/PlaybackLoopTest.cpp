#include "plugin/PlaybackLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qv::engine {
namespace {

const LayerChannels kLoopChannels{3, 1, 2, 4}; // Bass, Chords, Arp, Melody

// A loop whose clip carries `tag` notes, so its data can be told apart and checked.
PlaybackLoop taggedLoop(int tag)
{
    ClipData d;
    for (int i = 0; i < tag; ++i) {
        NoteEvent n;
        n.start = i * 0.25;
        n.pitch = 36 + i % 60;
        d.notes.push_back(n);
    }
    d.length = 4.0 + tag;
    PlaybackLoop loop;
    loop.clip = makeClip(std::move(d));
    return loop;
}

std::weak_ptr<const ClipData> clipOfCurrent(const LoopPublisher& publisher)
{
    return publisher.current()->clip.shared();
}

TEST(PlaybackLoop, SetupMessagesLeaveOnePerSampleAsControllers)
{
    for (const bool mpe : {false, true}) {
        BendSettings bend;
        bend.mpe = mpe;
        const std::vector<CcPoint> points = buildSetupPoints(bend, kLoopChannels);
        const std::vector<MidiEvent> events = buildSetupMessages(bend, kLoopChannels);
        ASSERT_EQ(events.size(), mpe ? 101u : 24u);
        for (size_t i = 0; i < events.size(); ++i) {
            const MidiEvent expected{static_cast<int32_t>(i), kOrderControl,
                                     static_cast<uint8_t>(0xB0 + points[i].channel - 1),
                                     static_cast<uint8_t>(points[i].controller),
                                     static_cast<uint8_t>(points[i].value)};
            EXPECT_EQ(events[i], expected) << "mpe " << mpe << ", message " << i;
        }
    }
    // Default bend settings: controller 6 on channel 3 (the Bass channel) carries 12 semitones.
    const std::vector<MidiEvent> events = buildSetupMessages(BendSettings{}, kLoopChannels);
    EXPECT_EQ(events[10], (MidiEvent{10, kOrderControl, 0xB2, 6, 12}));
}

TEST(PlaybackLoop, HubWithoutOutputPlaysNothingButKeepsItsSetup)
{
    LoopLayers layers;
    ClipData bass;
    bass.notes.push_back(NoteEvent{});
    layers.clips[layerIndex(LayerId::Bass)] = makeClip(std::move(bass));

    const PlaybackLoop on = buildHubPlaybackLoop(layers, kLoopChannels, BendSettings{}, true);
    const PlaybackLoop off = buildHubPlaybackLoop(layers, kLoopChannels, BendSettings{}, false);
    EXPECT_EQ(on.clip->notes.size(), 1u);
    EXPECT_TRUE(off.clip->notes.empty());
    EXPECT_EQ(off.clip->length, 4.0);
    EXPECT_EQ(off.setup, on.setup);
    EXPECT_EQ(off.setup.size(), 24u);
}

TEST(PlaybackLoop, ARetiredLoopLivesUntilTheAudioThreadMovesOn)
{
    LoopPublisher publisher;
    EXPECT_EQ(publisher.takeForBlock().loop, nullptr);

    publisher.publish(taggedLoop(1));
    const PlaybackLoop* first = publisher.current();
    const std::weak_ptr<const ClipData> firstClip = clipOfCurrent(publisher);

    // The audio thread takes the first loop and keeps it cached between blocks.
    const LoopPublisher::Take take = publisher.takeForBlock();
    EXPECT_EQ(take.loop, first);
    EXPECT_TRUE(take.changed);
    EXPECT_FALSE(publisher.takeForBlock().changed);

    // Eight more publications push the first loop out of the retained list, but the
    // audio thread still holds it: it waits, it is not freed.
    std::weak_ptr<const ClipData> secondClip;
    for (int tag = 2; tag <= 9; ++tag) {
        publisher.publish(taggedLoop(tag));
        if (tag == 2)
            secondClip = clipOfCurrent(publisher);
    }
    EXPECT_EQ(publisher.retainedCount(), LoopPublisher::kRetainedLoops);
    EXPECT_EQ(publisher.retiredCount(), 1u);
    EXPECT_FALSE(firstClip.expired());
    EXPECT_EQ(publisher.held(), first);
    EXPECT_EQ(first->clip->notes.size(), 1u);

    // The next block takes the newest loop; only then is the first one freed.
    const LoopPublisher::Take next = publisher.takeForBlock();
    EXPECT_TRUE(next.changed);
    EXPECT_EQ(next.loop, publisher.current());
    EXPECT_EQ(next.loop->clip->notes.size(), 9u);
    publisher.collect();
    EXPECT_TRUE(firstClip.expired());
    EXPECT_EQ(publisher.retiredCount(), 0u);

    // A loop the audio thread never held goes as soon as it leaves the list.
    publisher.publish(taggedLoop(10));
    EXPECT_TRUE(secondClip.expired());
    EXPECT_EQ(publisher.retainedCount(), LoopPublisher::kRetainedLoops);

    publisher.clear();
    EXPECT_EQ(publisher.current(), nullptr);
    EXPECT_EQ(publisher.retainedCount(), 0u);
}

} // namespace
} // namespace qv::engine
