// The audio thread against the message thread: loops handed over while blocks
// play, and audition messages queued while blocks drain them. These tests
// also run under ThreadSanitizer (tools/test.sh), which reports any access the
// hand-over does not order; under AddressSanitizer a loop freed too early
// shows up as a use after free.

#include "tests/support/NoteFixtures.h"
#include "plugin/AuditionQueue.h"
#include "plugin/BlockEngine.h"
#include "plugin/PlaybackLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace qv::engine {
namespace {

using qv::test::note;

const LayerChannels kChannels{3, 1, 2, 4}; // Bass, Chords, Arp, Melody

// A Hub loop whose Chords layer holds `tag` notes in a clip 4 + tag beats
// long, so a reader can check it got one whole loop.
PlaybackLoop taggedHubLoop(int tag)
{
    ClipData d;
    d.length = 4.0 + tag;
    for (int i = 0; i < tag; ++i)
        d.notes.push_back(note(i * 0.25, 0.2, 36 + i % 60));
    LoopLayers layers;
    layers.clips[layerIndex(LayerId::Chords)] = makeClip(std::move(d));
    BendSettings bend;
    bend.mpe = tag % 2 == 0;
    return buildHubPlaybackLoop(layers, kChannels, bend, true);
}

bool wholeLoop(const PlaybackLoop& loop)
{
    const ClipData& clip = loop.clip.data();
    const int tag = static_cast<int>(clip.length) - 4;
    return static_cast<int>(clip.notes.size()) == tag && !loop.setup.empty();
}

// Starts `work` on its own thread and waits until it has begun.
template <typename Work>
std::thread startThread(std::atomic<bool>& started, Work work)
{
    std::thread t(std::move(work));
    while (!started.load())
        std::this_thread::yield();
    return t;
}

// The message thread publishes as fast as it can while the audio thread takes
// a loop per block and reads all of it.
TEST(PlaybackThreads, HandOverHoldsUpUnderConcurrentPublication)
{
    LoopPublisher publisher;
    publisher.publish(taggedHubLoop(1));
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<long> torn{0};

    std::thread audio = startThread(started, [&] {
        started.store(true);
        while (!done.load()) {
            const LoopPublisher::Take take = publisher.takeForBlock();
            if (take.loop != nullptr && !wholeLoop(*take.loop))
                torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i)
        publisher.publish(taggedHubLoop(1 + i % 40));
    done.store(true);
    audio.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_LE(publisher.retiredCount(), 1u); // at most the loop the audio thread still holds
    EXPECT_EQ(publisher.takeForBlock().loop, publisher.current());
    publisher.collect();
    EXPECT_EQ(publisher.retiredCount(), 0u);
}

// The whole audio path: the block engine plays whatever loop the publisher
// hands it while the message thread publishes, collects retired loops and
// queues audition notes. Every note the engine starts gets its note-off.
TEST(PlaybackThreads, BlocksPlayWhileLoopsAndAuditionsArrive)
{
    LoopPublisher publisher;
    publisher.publish(taggedHubLoop(8));
    auto engine = std::make_unique<BlockEngine>();
    engine->prepare(48000.0);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<long> unmatched{0};

    std::thread audio = startThread(started, [&] {
        started.store(true);
        std::vector<int> sounding(16 * 128, 0);
        const auto count = [&](const MidiEvent& e) {
            const int kind = e.status & 0xF0;
            if (kind == 0x90 || kind == 0x80)
                sounding[static_cast<size_t>((e.status & 0x0F) * 128 + e.data1)] += kind == 0x90 ? 1 : -1;
        };
        HostPosition host;
        host.bpm = 600.0; // many loop cycles per second of test
        for (long block = 0; !done.load() || host.playing; ++block) {
            host.playing = !done.load() && block % 200 < 190; // stops now and then
            const LoopPublisher::Take take = publisher.takeForBlock();
            LoopView view;
            if (take.loop != nullptr)
                view = {take.loop, &take.loop->clip.data(), take.loop->setup};
            const BlockOutput& out = engine->process(view, host, TransportSettings{}, 256);
            for (const MidiEvent& e : out.events)
                count(e);
            if (host.playing)
                host.ppq = out.timing.startBeat + 256 / 48000.0 * 10.0;
            else
                host.ppq = 0.0;
        }
        for (int s : sounding)
            if (s != 0)
                unmatched.fetch_add(1);
    });
    for (int i = 0; i < 400; ++i) {
        publisher.publish(taggedHubLoop(1 + i % 24));
        publisher.collect();
        engine->pushAudition({0x90, static_cast<uint8_t>(60 + i % 12), 100, 100});
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();

    EXPECT_EQ(unmatched.load(), 0);
    EXPECT_EQ(engine->scheduler().pendingCount, 0);
}

TEST(PlaybackThreads, AuditionQueueHandsOverInOrder)
{
    AuditionQueue queue;
    constexpr int kEvents = 50000;
    std::atomic<bool> started{false};
    std::thread producer = startThread(started, [&] {
        started.store(true);
        for (int i = 0; i < kEvents;) {
            const AuditionEvent e{0x90, static_cast<uint8_t>(i & 0x7F),
                                  static_cast<uint8_t>((i >> 7) & 0x7F), i};
            if (queue.push(e))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int next = 0;
    bool inOrder = true;
    while (next < kEvents) {
        queue.drain([&](const AuditionEvent& e) {
            inOrder = inOrder && e.duration == next && e.data1 == (next & 0x7F)
                      && e.data2 == ((next >> 7) & 0x7F);
            ++next;
        });
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.size(), 0);
}

} // namespace
} // namespace qv::engine
