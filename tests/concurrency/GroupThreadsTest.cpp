// Instances of one group on message threads of their own: a Hub publishing
// snapshots and draining re-roll requests, Parts building their loops from
// the snapshots, asking for re-rolls and handing their loops to audio threads
// of their own, and instances joining and leaving the registry. Also run
// under ThreadSanitizer (tools/test.sh).

#include "tests/support/NoteFixtures.h"
#include "plugin/BlockEngine.h"
#include "plugin/Groups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qv::engine {
namespace {

using qv::test::note;

// Four layers whose clips carry `tag` notes each, in clips 4 + tag beats long.
LoopLayers taggedLayers(int tag)
{
    LoopLayers layers;
    for (int i = 0; i < kNumLayers; ++i) {
        ClipData d;
        d.length = 4.0 + tag;
        for (int k = 0; k < tag; ++k)
            d.notes.push_back(note(k * 0.5, 0.4, 40 + 12 * i + k % 12));
        layers.clips[static_cast<size_t>(i)] = makeClip(std::move(d));
    }
    return layers;
}

TEST(GroupThreads, PartsFollowAHubPublishingOnAnotherThread)
{
    GroupRegistry registry;
    constexpr int kPublications = 300;
    const PluginRole parts[] = {PluginRole::Bass, PluginRole::Chords, PluginRole::Arp, PluginRole::Melody};
    std::atomic<bool> done{false};
    std::atomic<int> ready{0};
    std::atomic<long> torn{0};
    std::atomic<long> requested{0};

    GroupMembership hub(registry);
    hub.setRoleAndGroup(PluginRole::Hub, "Threads");
    long received = 0;

    std::vector<std::thread> threads;
    for (const PluginRole role : parts) {
        threads.emplace_back([&, role] {
            GroupMembership part(registry);
            part.setRoleAndGroup(role, "threads"); // one group whatever the case
            LoopPublisher publisher;
            auto engine = std::make_unique<BlockEngine>();
            engine->prepare(48000.0);
            std::atomic<bool> audioDone{false};
            // The Part's audio thread plays whatever loop its publisher holds.
            std::thread audio([&] {
                HostPosition host;
                host.playing = true;
                host.bpm = 240.0;
                while (!audioDone.load()) {
                    const LoopPublisher::Take take = publisher.takeForBlock();
                    LoopView view;
                    if (take.loop != nullptr)
                        view = {take.loop, &take.loop->clip.data(), take.loop->setup};
                    engine->process(view, host, TransportSettings{}, 128);
                    host.ppq += 128 / 48000.0 * 4.0;
                }
            });
            ++ready;
            while (!done.load()) {
                if (part.timerTick(false).republishPart || publisher.current() == nullptr) {
                    PlaybackLoop loop = part.buildPartLoop(PartSettings{});
                    const ClipData& clip = loop.clip.data();
                    // A loop built from a torn snapshot would mix clips of two tags.
                    if (!clip.notes.empty()
                        && static_cast<int>(clip.notes.size()) != static_cast<int>(clip.length) - 4)
                        torn.fetch_add(1);
                    publisher.publish(std::move(loop));
                }
                if (part.requestReroll())
                    requested.fetch_add(1);
                publisher.collect();
                std::this_thread::yield();
            }
            audioDone.store(true);
            audio.join();
        });
    }
    while (ready.load() < 4)
        std::this_thread::yield();

    SongSettings settings;
    for (int i = 1; i <= kPublications; ++i) {
        EXPECT_TRUE(hub.publishSnapshot(taggedLayers(1 + i % 16), settings, 120.0));
        received += static_cast<long>(hub.timerTick(true).rerolls.size());
        hub.refreshHubPresence();
        std::this_thread::yield();
    }
    done.store(true);
    for (std::thread& t : threads)
        t.join();
    received += static_cast<long>(hub.timerTick(true).rerolls.size());

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(hub.group()->version(), kPublications);
    EXPECT_EQ(received, requested.load());
    EXPECT_TRUE(hub.hubPresent());
}

TEST(GroupThreads, InstancesJoinAndLeaveFromManyThreads)
{
    GroupRegistry registry;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&registry, t] {
            GroupMembership member(registry);
            for (int i = 0; i < 300; ++i) {
                const PluginRole role = (i + t) % 3 == 0 ? PluginRole::Hub : PluginRole::Bass;
                member.setRoleAndGroup(role, "Group " + std::to_string(i % 5));
                member.refreshHubPresence();
                member.requestReroll();
                member.timerTick(true);
            }
            member.leave();
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Everyone has left: every group is gone and no Hub is counted anywhere.
    const std::shared_ptr<LoopGroup> again = registry.join("Group 0");
    EXPECT_EQ(again->hubCount(), 0);
    EXPECT_EQ(again->version(), 0);
    EXPECT_EQ(registry.entryCount(), 1u);
}

} // namespace
} // namespace qv::engine
