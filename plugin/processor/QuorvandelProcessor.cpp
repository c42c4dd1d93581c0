/*
 * Runs the plugin on two threads. Construction picks the sync mode, starts the pattern pool, joins
 * the default group as Hub and publishes a first loop. Each processBlock takes the loop the
 * publisher holds, the host position and the atomic settings, and lets the block engine fill the
 * MIDI buffer. Editor operations, state restore and the 50 ms group timer rebuild the loop through
 * publishLoop or publishPartLoop and tell listeners with change messages. State leaves and returns
 * as io::HostState text.
 */
#include "plugin/processor/QuorvandelProcessor.h"

#include "persistence/state/StateChunk.h"
#include "plugin/MusicalTime.h"
#include "theory/pool/PoolLoader.h"
#include "ui/shell/QuorvandelEditor.h"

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
    // The role and group must be set before publishing, since what publishLoop builds depends on
    // them.
    setRoleAndGroup(PluginRole::Hub, kDefaultGroupName);
    publishLoop();
}

QuorvandelProcessor::~QuorvandelProcessor()
{
    // The timer stops first, so no later tick reaches the membership or publisher while they are
    // torn down.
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

juce::AudioProcessorEditor* QuorvandelProcessor::createEditor()
{
    return new QuorvandelEditor(*this);
}

bool QuorvandelProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // A disabled output is also accepted, since the audio output only ever carries silence.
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
    // An empty position leaves every member at the HostPosition defaults.
    if (!position)
        return host; // stopped at 0 without a tempo
    host.playing = position->getIsPlaying();
    // A host without a musical position reads as beat 0.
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
    // Offsets are clamped into the block: with n = 512, an offset of 600 lands on sample 511.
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

    // With nothing published the loop is null and an empty LoopView is played.
    const engine::PlaybackLoop* loop = publisher.takeForBlock().loop;
    const engine::LoopView view = loop != nullptr
                                      ? engine::LoopView{loop, &loop->clip.data(), loop->setup}
                                      : engine::LoopView{};
    const engine::TransportSettings settings{
        syncToHost.load(std::memory_order_relaxed), globalBpm.load(std::memory_order_relaxed),
        playWhenStopped.load(std::memory_order_relaxed), sendMmc.load(std::memory_order_relaxed)};
    // The output is a reference into the block engine and is read only within this call.
    const engine::BlockOutput& out = blockEngine->process(view, readHostPosition(getPlayHead()), settings, n);

    hostPlaying.store(out.hostPlaying, std::memory_order_relaxed);
    effectiveTempo.store(out.tempo, std::memory_order_relaxed);
    beatPosition.store(out.timing.startBeat, std::memory_order_relaxed);

    // The buffer keeps the events of one sample in the order they were added.
    if (const auto mmc = engine::mmcMessage(out.mmc); !mmc.empty())
        midi.addEvent(mmc.data(), static_cast<int>(mmc.size()), 0);
    // Scheduled events take the size their status byte calls for; audition messages are always
    // three bytes and follow them on a shared sample.
    for (const engine::MidiEvent& e : out.events)
        addEvent(midi, e, engine::midiMessageSize(e.status), n);
    for (const engine::MidiEvent& e : out.audition)
        addEvent(midi, e, 3, n);
}

void QuorvandelProcessor::setProject(Project&& newProject)
{
    project = std::move(newProject);
    publishLoop();
    // Listeners are told after publishing, so they see the new loop.
    sendChangeMessage();
}

void QuorvandelProcessor::setLayerClip(LayerId layer, Clip clip)
{
    project.clips[static_cast<size_t>(layerIndex(layer))] = std::move(clip);
    publishLoop();
}

void QuorvandelProcessor::publishLoop()
{
    // The tempo passed in is the one the audio thread last reported, not the stored own tempo.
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
    // The tick learns whether an editor callback is installed to take re-roll requests.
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
    // Runs at the end of each tick, after any republish above.
    publisher.collect();
}

void QuorvandelProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const std::string text = io::stateChunkText(hostState());
    // Appends to the block rather than replacing what it already holds.
    destData.append(text.data(), text.size());
}

void QuorvandelProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // A null or empty chunk is ignored and nothing changes.
    if (data == nullptr || sizeInBytes < 1)
        return;
    const bool insideHost = wrapperType != wrapperType_Standalone;
    if (auto state = io::readStateChunk({static_cast<const char*>(data), static_cast<size_t>(sizeInBytes)}, insideHost))
        applyHostState(std::move(*state));
}

io::HostState QuorvandelProcessor::hostState() const
{
    io::HostState s;
    s.project = project;
    s.routing = routing;
    s.bend = bend;
    s.syncToHost = syncToHost.load();
    s.globalBpm = globalBpm.load();
    s.sendMmc = sendMmc.load();
    s.auditionToMidi = auditionToMidi.load();
    s.liveFollow = liveFollow.load();
    s.noveltyMemory = noveltyMemory;
    s.role = role();
    s.group = groupName();
    s.part = partSettings;
    s.hubOutputAll = hubOutputAll;
    return s;
}

void QuorvandelProcessor::applyHostState(io::HostState&& state)
{
    project = std::move(state.project);
    routing = state.routing;
    bend = state.bend;
    // The audio thread reads these five: single atomic stores.
    syncToHost.store(state.syncToHost);
    // Clamped again because a chunk may carry any number.
    globalBpm.store(clampTempo(state.globalBpm));
    sendMmc.store(state.sendMmc);
    auditionToMidi.store(state.auditionToMidi);
    liveFollow.store(state.liveFollow);
    noveltyMemory = std::move(state.noveltyMemory);
    partSettings = state.part;
    hubOutputAll = state.hubOutputAll;
    // Joining the restored group comes before publishLoop, which needs the role and group.
    setRoleAndGroup(state.role, state.group);
    publishLoop();
    sendChangeMessage();
}

void QuorvandelProcessor::setTempoSync(bool sync, double bpm)
{
    // Used as atomic stores; the old values are discarded.
    syncToHost.exchange(sync);
    globalBpm.exchange(clampTempo(bpm));
}

uint32_t QuorvandelProcessor::seedFromClock(uint64_t millisSinceEpoch, uint32_t counter) noexcept
{
    // Unsigned arithmetic keeps the low 32 bits: 1000 ms with counter 0 gives 1001, and with
    // counter 1 gives 1002.
    return static_cast<uint32_t>(millisSinceEpoch + 1u + counter);
}

uint32_t QuorvandelProcessor::newSeed()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // Post-increment, so the first call uses counter 0.
    return seedFromClock(static_cast<uint64_t>(ms), seedCounter++);
}

} // namespace qv

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point the plugin wrapper calls to create each instance.
    return new qv::QuorvandelProcessor();
}
