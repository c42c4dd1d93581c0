#include "plugin/processor/QuorvandelProcessor.h"

#include "plugin/MusicalTime.h"
#include "theory/pool/PoolLoader.h"

#include <chrono>
#include <utility>

namespace qv {

QuorvandelProcessor::QuorvandelProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    // A stand-alone application has no host tempo to follow.
    setTempoSync(wrapperType != wrapperType_Standalone, 120.0);
    // The pattern pool is parsed once per process, in the background.
    engine::PoolLoader::instance();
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
    // Hosts call this with processing stopped. Playback starts afresh; notes
    // still sounding are ended by the next block.
    blockEngine->prepare(newSampleRate);
}

bool QuorvandelProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono()
           || out == juce::AudioChannelSet::disabled();
}

namespace {

engine::HostPosition readHostPosition(juce::AudioPlayHead* playHead)
{
    engine::HostPosition host;
    if (playHead == nullptr)
        return host;
    const auto position = playHead->getPosition();
    if (!position)
        return host; // stopped at 0 without a tempo
    host.playing = position->getIsPlaying();
    host.ppq = position->getPpqPosition().orFallback(0.0);
    if (const auto bpm = position->getBpm())
        host.bpm = *bpm;
    host.looping = position->getIsLooping();
    if (const auto loop = position->getLoopPoints())
        host.loop = engine::HostPosition::LoopPoints{loop->ppqStart, loop->ppqEnd};
    return host;
}

void addEvent(juce::MidiBuffer& midi, const engine::MidiEvent& e, int size, int n)
{
    const uint8_t bytes[3] = {e.status, e.data1, e.data2};
    midi.addEvent(bytes, size, juce::jlimit(0, n - 1, static_cast<int>(e.offset)));
}

} // namespace

void QuorvandelProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear(); // incoming MIDI is never read
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    const engine::PlaybackLoop* loop = publisher.takeForBlock().loop;
    const engine::LoopView view = loop != nullptr
                                      ? engine::LoopView{loop, &loop->clip.data(), loop->setup}
                                      : engine::LoopView{};
    const engine::TransportSettings settings{
        syncToHost.load(std::memory_order_relaxed), globalBpm.load(std::memory_order_relaxed),
        playWhenStopped.load(std::memory_order_relaxed), sendMmc.load(std::memory_order_relaxed)};
    const engine::BlockOutput& out = blockEngine->process(view, readHostPosition(getPlayHead()), settings, n);

    hostPlaying.store(out.hostPlaying, std::memory_order_relaxed);
    effectiveTempo.store(out.tempo, std::memory_order_relaxed);
    beatPosition.store(out.timing.startBeat, std::memory_order_relaxed);

    // The buffer keeps the events of one sample in the order they were added.
    if (const auto mmc = engine::mmcMessage(out.mmc); !mmc.empty())
        midi.addEvent(mmc.data(), static_cast<int>(mmc.size()), 0);
    for (const engine::MidiEvent& e : out.events)
        addEvent(midi, e, engine::midiMessageSize(e.status), n);
    for (const engine::MidiEvent& e : out.audition)
        addEvent(midi, e, 3, n);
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
    // Counted after the callback, which may have moved instances between groups.
    if (membership.refreshHubPresence())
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
