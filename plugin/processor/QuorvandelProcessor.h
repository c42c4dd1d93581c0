#pragma once
// The VST3 audio processor. It makes no sound: its one stereo output stays
// silent, incoming MIDI is discarded, and everything it produces leaves on the
// MIDI output. It owns the project and every setting that lives outside it.
//
// Threads: the host's audio thread calls only processBlock; everything else
// (construction, prepareToPlay, state, every editor operation) runs on the
// message thread. The settings the audio thread reads are single atomics, and
// the values it reports back to the editor are relaxed atomics.

#include "plugin/AuditionQueue.h"
#include "plugin/BlockEngine.h"
#include "plugin/Groups.h"
#include "plugin/MidiSetup.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/PartSettings.h"
#include "plugin/PlaybackLoop.h"
#include "plugin/PluginRole.h"
#include "plugin/Publication.h"
#include "plugin/Project.h"
#include "plugin/RoutingState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::io {
struct HostState;
}

namespace qv {

class QuorvandelProcessor : public juce::AudioProcessor,
                            public juce::ChangeBroadcaster,
                            private juce::Timer {
public:
    using AuditionEvent = engine::AuditionEvent;
    using AuditionSlot = engine::AuditionSlot;

    QuorvandelProcessor();
    ~QuorvandelProcessor() override;

    // ---- Host slots --------------------------------------------------------
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock; // the double-precision slot stays the framework's

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    // The host state chunk: the project and every setting kept outside it, as
    // compact JSON text appended to the block. Restoring a chunk that is not
    // one changes nothing; a valid one replaces everything it covers (missing
    // members take their defaults), republishes and tells the editor.
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // ---- Operations for the editor (message thread) --------------------------

    // Takes over the whole document and tells the listeners.
    void setProject(Project&& newProject);

    // Stores one layer's clip (a note edit of the clip editor) and publishes
    // the loop. Sends no change message: the editor that made the edit keeps
    // its panels as they are.
    void setLayerClip(LayerId layer, Clip clip);

    // Stores the sync flag, then the own tempo clamped to 20..300 (NaN or
    // infinite gives 120). Republishes nothing.
    void setTempoSync(bool sync, double bpm);

    // A fresh seed for Compose and Variation: the wall-clock milliseconds since
    // 1970 plus 1 plus the call counter, so two calls within one millisecond
    // still differ.
    uint32_t newSeed();
    static uint32_t seedFromClock(uint64_t millisSinceEpoch, uint32_t counter) noexcept;

    // Rebuilds what plays after the loop or a playback setting changed: a Hub
    // stores a snapshot into its group and hands its merged loop to the audio
    // thread; a Part builds its loop from the group's snapshot.
    void publishLoop();

    // Leaves the current group, takes the role (codes above 4 read as Hub) and
    // the sanitised group name, joins that group and (re)starts the 50 ms
    // group timer. The caller publishes afterwards.
    void setRoleAndGroup(PluginRole newRole, std::string_view name);

    // The 50 ms group tick: a Part rebuilds its loop when the Hub published, a
    // Hub hands queued re-roll requests to the editor. Public for tests.
    void timerCallback() override;

    PluginRole role() const noexcept { return membership.role(); }
    const std::string& groupName() const noexcept { return membership.groupName(); }
    bool hasPublished() const noexcept { return membership.hasPublished(); }
    int64_t lastSeenVersion() const noexcept { return membership.lastSeenVersion(); }
    bool hubPresent() const noexcept { return membership.hubPresent(); }
    // The group this instance belongs to (always one after construction).
    const std::shared_ptr<engine::LoopGroup>& group() const noexcept { return membership.group(); }
    // A Part's dice: asks the Hub for a new variation of this Part's layer.
    bool requestReroll() { return membership.requestReroll(); }
    // The loop the audio thread plays from its next block.
    const engine::PlaybackLoop* currentPlaybackLoop() const noexcept { return publisher.current(); }

    // Queues a short MIDI message (usually a note-on, optionally with its own
    // note-off after a number of samples) for the start of the next block;
    // dropped when 63 wait. Whether to audition at all is the caller's choice.
    void pushAuditionEvent(const AuditionEvent& event) noexcept { blockEngine->pushAudition(event); }
    // The editor is going: the next block ends every audition note still
    // sounding without a note-off of its own, after the messages queued
    // before this call (the editor's own note-offs).
    void releaseHeldAuditions() noexcept { blockEngine->requestAuditionRelease(); }

    // The sample rate of the last prepareToPlay (44100 before the first).
    double getPlaybackSampleRate() const noexcept { return blockEngine->sampleRate(); }

    // ---- Editor-facing state (message thread unless atomic) -------------------
    // Installed by the editor; a Hub's timer hands it the queued re-roll requests.
    std::function<void(const std::vector<engine::RerollRequest>&)> rerollCallback;
    Project project;          // replaced whole through setProject
    ui::RoutingState routing; // state key "mix"
    engine::BendSettings bend;
    engine::NoveltyMemory noveltyMemory;
    uint32_t seedCounter = 0; // advanced by newSeed
    uint32_t lastSeed = 0;    // seed of the last compose, kept by the editor
    PartSettings partSettings;
    bool hubOutputAll = true; // a Hub plays its merged loop

    std::atomic<bool> syncToHost{true};
    std::atomic<double> globalBpm{120.0}; // always stored clamped
    std::atomic<bool> playWhenStopped{false};
    std::atomic<bool> sendMmc{false};
    std::atomic<bool> auditionToMidi{true};
    std::atomic<bool> liveFollow{false};

    // ---- Written by the audio thread once per block, read by the editor -------
    std::atomic<double> effectiveTempo{120.0};
    std::atomic<double> beatPosition{0.0};
    std::atomic<bool> hostPlaying{false};

private:
    // The chunk's view of this instance, and storing a restored one.
    io::HostState hostState() const;
    void applyHostState(io::HostState&& state);

    // Role, group name and group, and what this instance remembers of the group.
    engine::GroupMembership membership;
    // The current playback loop, the retained ones and the audio thread's hold on one.
    engine::LoopPublisher publisher;

    // The audio thread's playback state: scheduler, event buffer, own clock,
    // audition queue and slots (also reset by prepareToPlay).
    std::unique_ptr<engine::BlockEngine> blockEngine = std::make_unique<engine::BlockEngine>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QuorvandelProcessor)
};

} // namespace qv
