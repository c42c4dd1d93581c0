// The processor's state calls: thin adapters over the state chunk's reader
// and writer that store what a valid chunk holds, republish and notify.

#include "plugin/processor/QuorvandelProcessor.h"

#include "persistence/state/StateChunk.h"

#include "tests/support/ChangeCounter.h"
#include "tests/support/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// The processor is serialised through the host call and the chunk returned as text, so chunks
// compare as strings.
std::string chunkOf(QuorvandelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block.toString().toStdString();
}

// The size is passed explicitly, so zero bytes inside the text still reach the processor.
void restore(QuorvandelProcessor& p, const std::string& chunk)
{
    p.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
}

// Everything a chunk covers, set away from its default.
void changeEverything(QuorvandelProcessor& p, std::string_view group)
{
    p.setProject(test::sampleProject());
    p.routing.channel = {5, 6, 7, 8};
    p.routing.solo[layerIndex(LayerId::Melody)] = true;
    p.bend = {true, 9, 48.0, 12.0};
    p.setTempoSync(false, 142.0);
    p.sendMmc.store(true);
    p.auditionToMidi.store(false);
    p.liveFollow.store(true);
    engine::NoveltyFingerprint f;
    f.contour = 0x1234;
    f.keptMask = 3;
    p.noveltyMemory.push(f);
    p.partSettings = {true, 2, 60};
    p.hubOutputAll = false;
    p.setRoleAndGroup(PluginRole::Hub, group);
    p.publishLoop();
}

TEST(StateChunkProcessor, ChunkThatIsNotAStateChangesNothingAndPublishesNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor p;
    changeEverything(p, "State Reject Test");
    test::ChangeCounter listener;
    p.addChangeListener(&listener);
    p.dispatchPendingMessages();
    // Dispatching and then zeroing drops the notices that changeEverything queued, so the count
    // measures only the restores.
    listener.count = 0;
    const std::string before = chunkOf(p);
    const engine::PlaybackLoop* loop = p.currentPlaybackLoop();

    // A null pointer with a nonzero size, and a zero size with data, are both refused.
    p.setStateInformation(nullptr, 10);
    p.setStateInformation("{}", 0);
    for (const std::string chunk : {"null", "[]", "{\"format\": \"Quorvandel\"}", "{\"format\": \"QuorvandelState\"",
                                    "\x01\x02\x03"})
        restore(p, chunk);
    // A valid chunk made longer than the limit by blanks is refused unread.
    std::string huge = "{\"format\": \"QuorvandelState\"}";
    // The text is one byte over the limit, and the blanks keep the JSON valid, so size alone
    // causes the refusal.
    huge.resize(io::kMaxStateChunkBytes + 1, ' ');
    restore(p, huge);
    p.dispatchPendingMessages();

    EXPECT_EQ(listener.count, 0);
    EXPECT_EQ(p.currentPlaybackLoop(), loop);
    // Comparing whole chunks checks every stored field at once.
    EXPECT_EQ(chunkOf(p), before);
    EXPECT_EQ(p.groupName(), "State Reject Test");
    p.removeChangeListener(&listener);
}

TEST(StateChunkProcessor, FormatAloneRestoresTheDefaultsAndRepublishes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor p;
    changeEverything(p, "State Default Test");
    // Switching to a Part first shows that the bare-format restore also resets the role to Hub.
    p.setRoleAndGroup(PluginRole::Melody, "State Default Test");
    test::ChangeCounter listener;
    p.addChangeListener(&listener);
    p.dispatchPendingMessages();
    listener.count = 0;
    const engine::PlaybackLoop* loop = p.currentPlaybackLoop();

    // With only the format key, every field missing from the chunk takes its default.
    restore(p, R"({"format":"QuorvandelState"})");
    p.dispatchPendingMessages();

    EXPECT_EQ(listener.count, 1);
    EXPECT_NE(p.currentPlaybackLoop(), loop);
    EXPECT_EQ(p.currentPlaybackLoop()->clip.noteCount(), 0u);
    test::expectSameProject(p.project, Project{});
    EXPECT_EQ(p.routing, ui::RoutingState{});
    EXPECT_EQ(p.bend, engine::BendSettings{});
    EXPECT_TRUE(p.syncToHost.load()); // inside a host (not a stand-alone application)
    EXPECT_EQ(p.globalBpm.load(), 120.0);
    EXPECT_FALSE(p.sendMmc.load());
    EXPECT_TRUE(p.auditionToMidi.load());
    EXPECT_FALSE(p.liveFollow.load());
    EXPECT_EQ(p.noveltyMemory.size(), 0);
    EXPECT_EQ(p.partSettings, PartSettings{});
    EXPECT_TRUE(p.hubOutputAll);
    EXPECT_EQ(p.role(), PluginRole::Hub);
    EXPECT_EQ(p.groupName(), "Composer 1"); // an empty group name joins the default group
    p.removeChangeListener(&listener);
}

TEST(StateChunkProcessor, RestoredRoleAndGroupAreJoined)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "State Group Test");
    QuorvandelProcessor part;
    // Joining happens inside the restore: the Part finds the Hub's group by name.
    restore(part, R"({"format":"QuorvandelState","part":{"role":"bass","group":"State Group Test","octave":-1}})");
    EXPECT_EQ(part.role(), PluginRole::Bass);
    EXPECT_EQ(part.groupName(), "State Group Test");
    EXPECT_EQ(part.group(), hub.group());
    EXPECT_EQ(part.partSettings.octave, -1);
}

TEST(StateChunkProcessor, ChunkRestoresIntoAnotherInstance)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor first;
    changeEverything(first, "State Copy Test");
    first.hubOutputAll = true; // plays its merged loop: the soloed Melody
    first.publishLoop();
    const std::string chunk = chunkOf(first);
    // Reading the chunk and writing it again gives the same text.
    EXPECT_EQ(chunk, io::stateChunkText(*io::readStateChunk(chunk, true)));

    // The plug-in wrapper appends its own data after a zero byte.
    QuorvandelProcessor second;
    // The explicit length 16 keeps the four zero bytes. The restored chunk equals the original, so
    // everything after the zero byte is ignored.
    restore(second, chunk + std::string("\0\0\0\0wrapper data", 16));
    EXPECT_EQ(chunkOf(second), chunk);
    EXPECT_EQ(second.groupName(), "State Copy Test");
    EXPECT_EQ(second.globalBpm.load(), 142.0);
    EXPECT_FALSE(second.syncToHost.load());
    test::expectSameProject(second.project, first.project);
    EXPECT_EQ(second.currentPlaybackLoop()->clip.noteCount(), 2u);
    // Matching loop data and setup show that the restore also republished from the restored
    // settings.
    EXPECT_EQ(second.currentPlaybackLoop()->clip.data(), first.currentPlaybackLoop()->clip.data());
    EXPECT_EQ(second.currentPlaybackLoop()->setup, first.currentPlaybackLoop()->setup);
}

} // namespace
} // namespace qv
