/*
 * Tests for the processor as a host sees it: its fixed answers to host queries, its state after
 * construction, the shared pool parse, publishing a project or a single clip (with or without a
 * change notice), tempo sync that depends on the wrapper type, accepted bus layouts, clean-up of
 * sample rate and tempo, and how seeds are made. A global gtest environment keeps one framework
 * initialiser alive for the whole program, so the tests build processors without their own
 * initialiser. Table-driven tests feed every case to one processor in turn, so each case also runs
 * after the ones before it on the same instance.
 */
#include "plugin/processor/QuorvandelProcessor.h"
#include "tests/support/ChangeCounter.h"
#include "tests/support/SettledPool.h"
#include "theory/pool/PoolLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>

namespace qv {
namespace {

// The framework's message machinery lives for the whole test program.
class JuceEnvironment : public ::testing::Environment {
public:
    // The initialiser is made in SetUp rather than during static initialisation, so it exists only
    // between gtest's environment setup and its teardown.
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { init.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};

// AddGlobalTestEnvironment takes ownership of the environment. The returned pointer is kept only
// so that registration happens during static initialisation, before RUN_ALL_TESTS runs.
[[maybe_unused]] const auto* const juceEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

// NaN and infinity feed the clean-up cases below, where each must fall back to a default rather
// than be stored.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Processor, AnswersTheHostsFixedQuestions)
{
    QuorvandelProcessor p;
    EXPECT_EQ(p.getName(), "Quorvandel");

    // There is no input bus and one stereo output, yet the processor both accepts and produces
    // MIDI.
    EXPECT_EQ(p.getBusCount(true), 0);
    ASSERT_EQ(p.getBusCount(false), 1);
    const auto* out = p.getBus(false, 0);
    EXPECT_EQ(out->getName(), "Output");
    EXPECT_EQ(out->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE(out->isEnabled());

    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_TRUE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);

    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    // Program calls are ignored: with one program, the current index stays 0 and the name stays
    // empty after a rename.
    p.setCurrentProgram(3);
    p.changeProgramName(0, "Renamed");
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "");
}

TEST(Processor, StartsWithTheMixAndRoutingDefaults)
{
    QuorvandelProcessor p;

    EXPECT_TRUE(p.project.name.empty());
    EXPECT_EQ(p.project.settings, SongSettings{});
    for (const auto& clip : p.project.clips)
        EXPECT_FALSE(clip.has_value());

    EXPECT_EQ(p.routing.channel, (LayerChannels{3, 1, 2, 4})); // Bass, Chords, Arp, Melody
    EXPECT_EQ(p.routing.mute, (std::array<bool, 4>{}));
    EXPECT_EQ(p.routing.solo, (std::array<bool, 4>{}));
    for (bool off : p.project.settings.off)
        EXPECT_FALSE(off);

    EXPECT_FALSE(p.bend.mpe);
    EXPECT_EQ(p.bend.mpeMembers, 15);
    EXPECT_EQ(p.bend.bassRange, 12.0);
    EXPECT_EQ(p.bend.otherRange, 2.0);
    EXPECT_EQ(p.noveltyMemory.size(), 0);

    EXPECT_EQ(p.role(), PluginRole::Hub);
    EXPECT_EQ(p.groupName(), "Composer 1");
    EXPECT_EQ(p.partSettings, (PartSettings{false, 0, 100}));
    EXPECT_TRUE(p.hubOutputAll);
    // Construction joined the default group as its Hub and published the empty loop.
    ASSERT_NE(p.group(), nullptr);
    EXPECT_EQ(p.group()->hubCount(), 1);
    EXPECT_TRUE(p.hasPublished());
    EXPECT_EQ(p.lastSeenVersion(), 0);
    ASSERT_NE(p.currentPlaybackLoop(), nullptr);
    EXPECT_EQ(p.currentPlaybackLoop()->clip.noteCount(), 0u);
    EXPECT_EQ(p.seedCounter, 0u);
    EXPECT_EQ(p.lastSeed, 0u);

    EXPECT_TRUE(p.syncToHost.load());
    EXPECT_EQ(p.globalBpm.load(), 120.0);
    EXPECT_FALSE(p.playWhenStopped.load());
    EXPECT_FALSE(p.sendMmc.load());
    EXPECT_TRUE(p.auditionToMidi.load());
    EXPECT_FALSE(p.liveFollow.load());

    EXPECT_EQ(p.effectiveTempo.load(), 120.0);
    EXPECT_EQ(p.beatPosition.load(), 0.0);
    EXPECT_FALSE(p.hostPlaying.load());
    // Before any prepareToPlay the rate is 44100, the same value prepareToPlay falls back to for a
    // bad rate.
    EXPECT_EQ(p.getPlaybackSampleRate(), 44100.0);
}

TEST(Processor, ConstructionStartsTheOneProcessWidePoolParse)
{
    QuorvandelProcessor first;
    auto& loader = engine::PoolLoader::instance();
    // Any state other than Idle shows the first constructor already started the parse. The second
    // constructor must get the same singleton.
    EXPECT_NE(loader.state(), engine::PoolLoader::State::Idle);
    QuorvandelProcessor second;
    EXPECT_EQ(&engine::PoolLoader::instance(), &loader);
    // The editor polls without blocking until the embedded pool is parsed.
    const pool::PoolIndex* index = test::settledPool();
    ASSERT_NE(index, nullptr) << loader.message();
    // poll then hands back the very index that settledPool returned.
    EXPECT_EQ(loader.poll(), index);
}

TEST(Processor, SetProjectTakesTheDocumentAndNotifiesListeners)
{
    test::ChangeCounter listener;

    QuorvandelProcessor p;
    p.addChangeListener(&listener);

    ClipData bass;
    bass.notes.push_back(NoteEvent{});
    Project next;
    next.name = "Night Drive";
    next.settings.tempo = 96.0;
    next.clips[layerIndex(LayerId::Bass)] = makeClip(std::move(bass));
    // The clip is copied before the move so its data address can be compared after setProject.
    const Clip shared = *next.clips[layerIndex(LayerId::Bass)];

    p.setProject(std::move(next));
    // Change notices are asynchronous; dispatching the pending messages delivers them, so the
    // count is exact.
    p.dispatchPendingMessages();

    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(p.project.name, "Night Drive");
    EXPECT_EQ(p.project.settings.tempo, 96.0);
    ASSERT_TRUE(p.project.clips[layerIndex(LayerId::Bass)].has_value());
    EXPECT_EQ(&p.project.clips[layerIndex(LayerId::Bass)]->data(), &shared.data()); // shared, not copied
    EXPECT_FALSE(p.project.clips[layerIndex(LayerId::Melody)].has_value());
    p.removeChangeListener(&listener);
}

TEST(Processor, SetLayerClipPublishesWithoutNotifying)
{
    test::ChangeCounter listener;

    QuorvandelProcessor p;
    p.addChangeListener(&listener);
    const auto* before = p.currentPlaybackLoop();

    ClipData arp;
    NoteEvent n;
    n.pitch = 67;
    arp.notes.push_back(n);
    const Clip clip = makeClip(std::move(arp));
    // Unlike setProject, this changes one layer and publishes, but queues no change message.
    p.setLayerClip(LayerId::Arp, clip);
    p.dispatchPendingMessages();

    EXPECT_EQ(listener.count, 0);
    ASSERT_TRUE(p.project.clips[kArp].has_value());
    EXPECT_TRUE(p.project.clips[kArp]->sharesDataWith(clip));
    EXPECT_FALSE(p.project.clips[kBass].has_value());
    // Published: a new playback loop with the note on the Arp channel (2),
    // and the group's snapshot.
    const auto* after = p.currentPlaybackLoop();
    // The loop is a new object rather than the old one edited; the old pointer is only compared by
    // address.
    ASSERT_NE(after, before);
    ASSERT_EQ(after->clip->notes.size(), 1u);
    EXPECT_EQ(after->clip->notes[0].pitch, 67);
    EXPECT_EQ(after->clip->notes[0].channel, 2);
    const auto snapshot = p.group()->loadSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_TRUE(snapshot->layers.clips[kArp].sharesDataWith(clip));
    p.removeChangeListener(&listener);
}

TEST(Processor, StandaloneApplicationDoesNotFollowAHostTempo)
{
    // The wrapper type is read at construction, so it is set just before and reset right after,
    // leaving other tests' processors on the undefined type.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    QuorvandelProcessor standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_FALSE(standalone.syncToHost.load());
    EXPECT_EQ(standalone.globalBpm.load(), 120.0);

    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST3);
    QuorvandelProcessor plugin;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_TRUE(plugin.syncToHost.load());
}

TEST(Processor, SupportsStereoMonoAndDisabledOutputOnly)
{
    using Set = juce::AudioChannelSet;
    const struct {
        Set set;
        bool supported;
    } cases[] = {
        {Set::stereo(), true},  {Set::mono(), true},     {Set::disabled(), true},
        {Set::create5point1(), false}, {Set::quadraphonic(), false}, {Set::discreteChannels(2), false},
    };
    QuorvandelProcessor p;
    // Two discrete channels are refused although stereo is accepted, so the check looks at the
    // kind of channel set, not just how many channels it has.
    for (const auto& c : cases) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(c.set);
        EXPECT_EQ(p.isBusesLayoutSupported(layout), c.supported) << c.set.getDescription();
    }
}

TEST(Processor, PrepareToPlayReplacesAMissingSampleRate)
{
    const struct {
        double rate;
        int block;
        double expected;
    } cases[] = {
        {0.0, 512, 44100.0}, {48000.0, 64, 48000.0}, {-96000.0, 128, 44100.0},
        {kNaN, 256, 44100.0}, {96000.0, 0, 96000.0},
    };
    QuorvandelProcessor p;
    for (const auto& c : cases) {
        // Zero, negative and NaN rates fall back to 44100, and a zero block size leaves the rate
        // alone. Because 0.0 comes first and -96000 follows 48000, getting 44100 shows the
        // fallback is fixed, not the last good rate.
        p.prepareToPlay(c.rate, c.block);
        EXPECT_EQ(p.getPlaybackSampleRate(), c.expected) << c.rate;
    }
}

TEST(Processor, TempoSyncClampsTheOwnTempo)
{
    const struct {
        bool sync;
        double bpm;
        double stored;
    } cases[] = {
        {true, 500.0, 300.0}, {false, kNaN, 120.0}, {true, kInf, 120.0},
        {false, 10.0, 20.0},  {true, 87.5, 87.5},
    };
    QuorvandelProcessor p;
    for (const auto& c : cases) {
        // Finite tempos clamp to 20..300 BPM, while NaN and infinity fall back to 120 rather than
        // a bound. For example, 500 gives 300, 10 gives 20 and 87.5 is kept. The sync flag is
        // stored as given in every case.
        p.setTempoSync(c.sync, c.bpm);
        EXPECT_EQ(p.syncToHost.load(), c.sync) << c.bpm;
        EXPECT_EQ(p.globalBpm.load(), c.stored) << c.bpm;
    }
}

TEST(Processor, SeedIsClockMillisPlusOnePlusCounterModulo32Bits)
{
    // seedFromClock(ms, counter) is (ms + 1 + counter) modulo 2^32. So 1000 + 1 + 0 = 1001,
    // 0xFFFFFFFF + 1 wraps to 0, and the large millisecond value keeps only its low 32 bits after
    // adding 6.
    EXPECT_EQ(QuorvandelProcessor::seedFromClock(1000, 0), 1001u);
    EXPECT_EQ(QuorvandelProcessor::seedFromClock(1000, 1), 1002u);
    EXPECT_EQ(QuorvandelProcessor::seedFromClock(0xFFFFFFFFull, 0), 0u);
    EXPECT_EQ(QuorvandelProcessor::seedFromClock(1'700'000'000'123ull, 5), uint32_t(1'700'000'000'129ull));
}

// Each seed is the wall clock's millisecond at the call plus one plus the
// counter, so two seeds taken within one millisecond differ by one. Read
// against the clock before and after, whichever milliseconds the calls fall
// in: every seed lies between the two readings' seeds.
TEST(Processor, SeedsFollowTheClockAndTheCounter)
{
    using namespace std::chrono;
    auto nowMs = [] {
        return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    };
    QuorvandelProcessor p;
    // The counter is read rather than assumed to be 0, so the bounds hold whatever construction
    // left in it.
    const uint32_t counter = p.seedCounter;
    const uint64_t before = nowMs();
    const uint32_t a = p.newSeed();
    const uint32_t b = p.newSeed();
    const uint64_t after = nowMs();
    // Each newSeed advances the counter by one, so a used counter and b used counter + 1.
    EXPECT_EQ(p.seedCounter, counter + 2);
    // A seed taken k milliseconds after the reading before exceeds the lower bound by exactly k,
    // and k is at most span.
    const auto span = static_cast<uint32_t>(after - before);
    // Unsigned differences, so that a 32-bit wrap between the readings reads right.
    EXPECT_LE(a - QuorvandelProcessor::seedFromClock(before, counter), span);
    EXPECT_LE(b - QuorvandelProcessor::seedFromClock(before, counter + 1), span);
    // b - a is 1 from the counter plus the milliseconds between the two calls, which is at most
    // span.
    EXPECT_GE(b - a, 1u);
    EXPECT_LE(b - a, 1u + span);
}

} // namespace
} // namespace qv
