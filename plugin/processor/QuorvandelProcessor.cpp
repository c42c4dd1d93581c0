#include "plugin/processor/QuorvandelProcessor.h"

#include "plugin/MusicalTime.h"

#include <chrono>
#include <utility>

namespace qv {

QuorvandelProcessor::QuorvandelProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    // A stand-alone application has no host tempo to follow.
    setTempoSync(wrapperType != wrapperType_Standalone, 120.0);
    setRoleAndGroup(PluginRole::Hub, kDefaultGroupName);
    publishLoop();
}

QuorvandelProcessor::~QuorvandelProcessor()
{
    stopTimer();
    membership.leave();
    publisher.clear();
}

const juce::String QuorvandelProcessor::getName() const
{
    return "Quorvandel";
}

void QuorvandelProcessor::prepareToPlay(double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;

    // Forget the playback state without sending anything: hosts call this with
    // processing stopped, and the next block starts afresh.
    ownClockBeat = 0.0;
    ownClockRunning = false;
    wasPlaying = false;
    ownClockWasRunning = false;
    setupIndex = 0;
}

bool QuorvandelProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono()
           || out == juce::AudioChannelSet::disabled();
}

void QuorvandelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
}

void QuorvandelProcessor::setProject(Project&& newProject)
{
    project = std::move(newProject);
    publishLoop();
    sendChangeMessage();
}

void QuorvandelProcessor::publishLoop()
{
    engine::publishLoop(project, {routing, bend, hubOutputAll, partSettings},
                        effectiveTempo.load(std::memory_order_relaxed), membership, publisher);
}

void QuorvandelProcessor::setRoleAndGroup(PluginRole newRole, std::string_view name)
{
    membership.setRoleAndGroup(newRole, name);
    startTimer(50);
}

void QuorvandelProcessor::timerCallback()
{
    auto step = membership.timerTick(static_cast<bool>(rerollCallback));
    if (step.republishPart) {
        engine::publishPartLoop(partSettings, membership, publisher);
        sendChangeMessage();
    }
    if (!step.rerolls.empty())
        rerollCallback(step.rerolls);
    if (step.hubPresenceChanged)
        sendChangeMessage();
    publisher.collect();
}

void QuorvandelProcessor::setTempoSync(bool sync, double bpm)
{
    syncToHost.exchange(sync);
    globalBpm.exchange(clampTempo(bpm));
}

uint32_t QuorvandelProcessor::seedFromClock(uint64_t millisSinceEpoch, uint32_t counter) noexcept
{
    return static_cast<uint32_t>(millisSinceEpoch + 1u + counter);
}

uint32_t QuorvandelProcessor::newSeed()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return seedFromClock(static_cast<uint64_t>(ms), seedCounter++);
}

} // namespace qv

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new qv::QuorvandelProcessor();
}
