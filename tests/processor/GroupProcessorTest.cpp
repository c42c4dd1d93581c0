#include "plugin/processor/QuorvandelProcessor.h"
#include "tests/support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv {
namespace {


// A one-bar clip whose notes are all of one pitch, so each layer is recognisable.
Clip layerClip(int pitch, int channel)
{
    ClipData d;
    for (int beat = 0; beat < 4; ++beat) {
        NoteEvent n;
        n.start = beat;
        n.length = 0.5;
        n.pitch = pitch;
        n.channel = channel;
        d.notes.push_back(n);
    }
    return makeClip(std::move(d));
}

Project fourLayerProject()
{
    Project p;
    p.clips[layerIndex(LayerId::Bass)] = layerClip(36, 3);
    p.clips[layerIndex(LayerId::Chords)] = layerClip(60, 1);
    p.clips[layerIndex(LayerId::Arp)] = layerClip(72, 2);
    p.clips[layerIndex(LayerId::Melody)] = layerClip(84, 4);
    return p;
}

// A host transport that plays from beat 0 at 120 BPM.
struct PlayingHead : juce::AudioPlayHead {
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setPpqPosition(0.0);
        info.setBpm(120.0);
        return info;
    }
};

TEST(GroupProcessor, BassPartPlaysOnlyTheHubsBassLayerOnChannelOne)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "Band Test");
    hub.publishLoop();
    QuorvandelProcessor part;
    part.setRoleAndGroup(PluginRole::Bass, "band test");
    part.publishLoop();
    ASSERT_EQ(part.group(), hub.group());

    hub.setProject(fourLayerProject());
    part.timerCallback();

    const auto* loop = part.currentPlaybackLoop();
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->clip.noteCount(), 4u);
    for (const auto& n : loop->clip->notes) {
        EXPECT_EQ(n.pitch, 36);
        EXPECT_EQ(n.channel, 1);
    }
    EXPECT_TRUE(loop->setup.empty());
    EXPECT_TRUE(part.hubPresent());

    // One block of 2 beats at 48 kHz: the Part sends the Bass notes alone, on channel 1.
    PlayingHead head;
    part.setPlayHead(&head);
    part.prepareToPlay(48000.0, 48000);
    juce::AudioBuffer<float> audio(2, 48000);
    juce::MidiBuffer midi;
    part.processBlock(audio, midi);
    int noteOns = 0;
    for (const auto meta : midi) {
        const auto m = meta.getMessage();
        EXPECT_EQ(m.getChannel(), 1) << m.getDescription();
        if (m.isNoteOnOrOff()) {
            EXPECT_EQ(m.getNoteNumber(), 36);
        }
        noteOns += m.isNoteOn() ? 1 : 0;
    }
    EXPECT_EQ(noteOns, 2);

    // The Hub plays all four layers, merged on their routing channels.
    EXPECT_EQ(hub.currentPlaybackLoop()->clip.noteCount(), 16u);

    // Muting Bass at the Hub silences the Part on its next tick; unmuting restores it.
    hub.routing.mute[layerIndex(LayerId::Bass)] = true;
    hub.publishLoop();
    part.timerCallback();
    EXPECT_EQ(part.currentPlaybackLoop()->clip.noteCount(), 0u);
    hub.routing.mute[layerIndex(LayerId::Bass)] = false;
    hub.publishLoop();
    part.timerCallback();
    EXPECT_EQ(part.currentPlaybackLoop()->clip.noteCount(), 4u);
}

TEST(GroupProcessor, PartDiceReachesTheHubsRerollCallback)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "Dice Test");
    QuorvandelProcessor part;
    part.setRoleAndGroup(PluginRole::Arp, "Dice Test");

    std::vector<engine::RerollRequest> received;
    hub.rerollCallback = [&](const std::vector<engine::RerollRequest>& r) { received = r; };
    EXPECT_TRUE(part.requestReroll());
    EXPECT_FALSE(hub.requestReroll()); // a Hub has no layer to ask for
    hub.timerCallback();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].layer, layerIndex(LayerId::Arp));
    EXPECT_EQ(received[0].delta, 1);
}

TEST(GroupProcessor, DestroyingTheHubLeavesThePartOnTheLastSnapshot)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor part;
    {
        QuorvandelProcessor hub;
        hub.setRoleAndGroup(PluginRole::Hub, "Gone Test");
        hub.setProject(fourLayerProject());
        part.setRoleAndGroup(PluginRole::Melody, "Gone Test");
        part.publishLoop();
        part.timerCallback();
        EXPECT_TRUE(part.hubPresent());
    }
    part.timerCallback();
    EXPECT_FALSE(part.hubPresent());
    EXPECT_EQ(part.currentPlaybackLoop()->clip.noteCount(), 4u);
    EXPECT_EQ(part.currentPlaybackLoop()->clip->notes[0].pitch, 84);
}

TEST(GroupProcessor, TimerTellsListenersOfANewPartLoopAndOfHubPresence)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor part;
    part.setRoleAndGroup(PluginRole::Chords, "Notice Test");
    part.publishLoop();
    test::ChangeCounter listener;
    part.addChangeListener(&listener);
    const auto tick = [&] {
        part.timerCallback();
        part.dispatchPendingMessages();
        return listener.count;
    };
    EXPECT_EQ(tick(), 0); // no Hub, nothing published

    {
        QuorvandelProcessor hub;
        hub.setRoleAndGroup(PluginRole::Hub, "Notice Test"); // joins, publishes nothing yet
        EXPECT_EQ(tick(), 1); // a Hub is there now
        EXPECT_TRUE(part.hubPresent());
        hub.setProject(fourLayerProject());
        EXPECT_EQ(tick(), 2); // the new snapshot
        EXPECT_EQ(part.currentPlaybackLoop()->clip.noteCount(), 4u);
        EXPECT_EQ(tick(), 2);
    }
    EXPECT_EQ(tick(), 3); // the Hub went
    EXPECT_FALSE(part.hubPresent());
    part.removeChangeListener(&listener);
}

TEST(GroupProcessor, HubPresenceIsCountedAfterTheRerollCallback)
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuorvandelProcessor hub;
    hub.setRoleAndGroup(PluginRole::Hub, "Order Test");
    QuorvandelProcessor part;
    part.setRoleAndGroup(PluginRole::Bass, "Order Test");
    ASSERT_TRUE(part.requestReroll());

    // The callback moves its own instance into another group as a Part, and a
    // Hub appears there: the tick that ran it already sees that Hub.
    std::unique_ptr<QuorvandelProcessor> newHub;
    hub.rerollCallback = [&](const std::vector<engine::RerollRequest>&) {
        hub.setRoleAndGroup(PluginRole::Arp, "Order Test Two");
        EXPECT_FALSE(hub.hubPresent());
        newHub = std::make_unique<QuorvandelProcessor>();
        newHub->setRoleAndGroup(PluginRole::Hub, "Order Test Two");
    };
    test::ChangeCounter listener;
    hub.addChangeListener(&listener);
    hub.timerCallback();
    hub.dispatchPendingMessages();
    EXPECT_TRUE(hub.hubPresent());
    EXPECT_EQ(listener.count, 1);
    hub.removeChangeListener(&listener);
}

} // namespace
} // namespace qv
