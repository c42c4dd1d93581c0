#include "tests/support/NoteFixtures.h"
#include "plugin/BlockEngine.h"
#include "plugin/ClipModel.h"

#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qv::engine {
namespace {

using qv::test::note;

constexpr double kRate = 48000.0; // at 120 BPM a quarter note is 24000 samples
using test::kNaN;

// One message as "<offset> <hex bytes>", e.g. "240 80 3C 00".
std::string text(int32_t offset, const uint8_t* bytes, int32_t size)
{
    std::string s = std::to_string(offset);
    for (int32_t i = 0; i < size; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, " %02X", bytes[i]);
        s += b;
    }
    return s;
}

std::string text(const MidiEvent& e, int32_t size)
{
    const uint8_t bytes[3] = {e.status, e.data1, e.data2};
    return text(e.offset, bytes, size);
}

// Everything a block sends, in sending order.
std::vector<std::string> sent(const BlockOutput& out)
{
    std::vector<std::string> s;
    const auto mmc = mmcMessage(out.mmc);
    if (!mmc.empty())
        s.push_back(text(0, mmc.data(), static_cast<int32_t>(mmc.size())));
    for (const MidiEvent& e : out.events)
        s.push_back(text(e, midiMessageSize(e.status)));
    for (const MidiEvent& e : out.audition)
        s.push_back(text(e, 3));
    return s;
}

using Lines = std::vector<std::string>;

HostPosition hostAt(double ppq, double bpm = 120.0)
{
    HostPosition h;
    h.playing = true;
    h.ppq = ppq;
    h.bpm = bpm;
    return h;
}

HostPosition hostLooping(double ppq, double loopStart, double loopEnd)
{
    HostPosition h = hostAt(ppq);
    h.looping = true;
    h.loop = HostPosition::LoopPoints{loopStart, loopEnd};
    return h;
}

// A block engine playing one loop, prepared at 48 kHz.
struct Rig {
    std::unique_ptr<BlockEngine> engine = std::make_unique<BlockEngine>();
    ClipData clip;
    std::vector<MidiEvent> setup;
    TransportSettings settings;

    explicit Rig(ClipData c = {}, std::vector<MidiEvent> s = {})
        : clip(std::move(c)), setup(std::move(s))
    {
        clip.normalize();
        engine->prepare(kRate);
    }

    LoopView view() const { return {this, &clip, setup}; }

    const BlockOutput& block(const HostPosition& host, int32_t n = 480)
    {
        return engine->process(view(), host, settings, n);
    }
    Lines lines(const HostPosition& host, int32_t n = 480) { return sent(block(host, n)); }
    Lines stopped(int32_t n = 480) { return lines(HostPosition{}, n); }
};

ClipData clipOf(double length, std::vector<NoteEvent> notes)
{
    ClipData c;
    c.length = length;
    c.notes = std::move(notes);
    return c;
}

TEST(BlockEngine, PlaysFromTheHostPositionAndRunsOn)
{
    Rig rig(clipOf(4.0, {note(0.0, 0.01, 60), note(0.03, 1.0, 62)}));
    EXPECT_EQ(rig.lines(hostAt(0.0)), (Lines{"0 90 3C 64", "240 80 3C 00"}));
    EXPECT_DOUBLE_EQ(rig.engine->scheduler().expectedBeat, 0.02);

    // The host reports the next position with a little rounding; the block
    // starts at the expected beat exactly, so the note at 0.03 lands on
    // sample 240.
    EXPECT_EQ(rig.lines(hostAt(0.0200001)), (Lines{"240 90 3E 64"}));
    EXPECT_DOUBLE_EQ(rig.engine->scheduler().expectedBeat, 0.04);
}

TEST(BlockEngine, CutsTheBlockAtTheHostLoopEnd)
{
    // 3.99 .. 4 is 240 samples; the rest of the block plays the loop's start.
    Rig rig(clipOf(4.0, {note(0.0, 0.5, 48), note(3.99, 1.0, 60)}));
    const Lines out = rig.lines(hostLooping(3.99, 0.0, 4.0), 4800);
    EXPECT_EQ(out, (Lines{"0 90 3C 64", "240 80 3C 00", "240 90 30 64"}));
    EXPECT_NEAR(rig.engine->scheduler().expectedBeat, 0.19, 1e-12);

    // The wrap's sample is rounded half away from zero: at 5625 BPM a beat is
    // 512 samples, and a loop end half a sample past sample 256 wraps at 257.
    Rig half(clipOf(4.0, {note(0.0, 1.0, 60)}));
    HostPosition h = hostLooping(0.0, 0.0, 0.5 + 1.0 / 1024.0);
    h.bpm = 5625.0;
    EXPECT_EQ(half.lines(h), (Lines{"0 90 3C 64", "257 80 3C 00", "257 90 3C 64"}));
    EXPECT_DOUBLE_EQ(half.engine->scheduler().expectedBeat, 223.5 / 512.0);
}

TEST(BlockEngine, ShortHostLoopWrapsAtMostSevenTimes)
{
    // The host loop is 240 samples long, the block 20 times that. Seven wraps
    // make eight segments, the last of which plays on past the loop end and
    // reaches the note at 0.1 (sample 1680 + 2400).
    Rig rig(clipOf(4.0, {note(0.0, 0.005, 48), note(0.1, 0.005, 50)}));
    const Lines out = rig.lines(hostLooping(0.0, 0.0, 0.01), 4800);
    Lines expected;
    for (int k = 0; k < 8; ++k) {
        if (k > 0)
            expected.push_back(std::to_string(k * 240 - 120) + " 80 30 00");
        expected.push_back(std::to_string(k * 240) + " 90 30 64");
    }
    expected.push_back("1800 80 30 00");
    expected.push_back("4080 90 32 64");
    expected.push_back("4200 80 32 00");
    EXPECT_EQ(out, expected);
    EXPECT_NEAR(rig.engine->scheduler().expectedBeat, 0.13, 1e-12);
}

TEST(BlockEngine, PositionJumpEndsSoundingNotesWithoutReset)
{
    Rig rig(clipOf(16.0, {note(10.0, 4.0, 60, 2), note(2.0, 4.0, 64, 2)}));
    rig.lines(hostAt(10.0));
    // From 10 to 2: the held note ends at sample 0, the note at 2 starts.
    EXPECT_EQ(rig.lines(hostAt(2.0)), (Lines{"0 81 3C 00", "0 91 40 64"}));
    // Running on from there is no jump.
    EXPECT_EQ(rig.lines(hostAt(2.02)), Lines{});
}

TEST(BlockEngine, RunsOnWithinTheToleranceElseJumps)
{
    // The tolerance is a thousandth of a beat, or two samples' worth where
    // that is more: at 3000 BPM and 48 kHz two samples are 0.00208 beats.
    struct Case {
        double bpm;
        double off; // how far the host's next position is from the expected beat
        bool jump;
    };
    const Case cases[] = {
        {120.0, 0.0009, false}, {120.0, -0.0009, false}, {120.0, 0.0011, true},
        {120.0, -0.0011, true}, {3000.0, 0.0015, false}, {3000.0, -0.002, false},
        {3000.0, 0.0025, true},
    };
    for (const Case& c : cases) {
        Rig rig(clipOf(64.0, {note(0.0, 60.0, 60)}));
        rig.lines(hostAt(0.0, c.bpm));
        const double expected = rig.engine->scheduler().expectedBeat;
        // A jump ends the sounding note at sample 0; running on sends nothing
        // and carries on from the expected beat exactly.
        EXPECT_EQ(rig.lines(hostAt(expected + c.off, c.bpm)), c.jump ? Lines{"0 80 3C 00"} : Lines{})
            << c.bpm << " " << c.off;
        const double start = c.jump ? expected + c.off : expected;
        EXPECT_DOUBLE_EQ(rig.engine->scheduler().expectedBeat, start + 0.01 * c.bpm / 60.0)
            << c.bpm << " " << c.off;
    }
}

TEST(BlockEngine, HostStopEndsNotesAndResetsUsedChannelsOnce)
{
    ClipData c = clipOf(4.0, {note(0.0, 2.0, 60, 1), note(0.0, 2.0, 40, 3)});
    c.bends.push_back({0.0, 9000, 3});
    Rig rig(std::move(c));
    EXPECT_EQ(rig.lines(hostAt(0.0)), (Lines{"0 E2 28 46", "0 90 3C 64", "0 92 28 64"}));
    EXPECT_EQ(rig.stopped(), (Lines{"0 80 3C 00", "0 82 28 00", "0 B0 7B 00", "0 B2 7B 00",
                                    "0 E2 00 40"}));
    EXPECT_EQ(rig.stopped(), Lines{});
}

TEST(BlockEngine, OwnClockSendsMachineControlOnStartAndStopOnly)
{
    Rig rig(clipOf(4.0, {note(0.0, 0.5, 60)}));
    rig.settings.sendMmc = true;

    // The host transport alone sends no machine control.
    EXPECT_EQ(rig.lines(hostAt(1.0)), Lines{});
    EXPECT_EQ(rig.stopped(), Lines{});

    rig.settings.playWhenStopped = true;
    const BlockOutput& first = rig.block(HostPosition{});
    EXPECT_TRUE(first.timing.playing);
    EXPECT_EQ(first.timing.startBeat, 0.0);
    EXPECT_EQ(sent(first), (Lines{"0 F0 7F 7F 06 02 F7", "0 90 3C 64"}));
    EXPECT_DOUBLE_EQ(rig.block(HostPosition{}).timing.startBeat, 0.02);

    // Stopping the own clock: MMC Stop ahead of the stop's note-offs.
    rig.settings.playWhenStopped = false;
    EXPECT_EQ(rig.stopped(), (Lines{"0 F0 7F 7F 06 01 F7", "0 80 3C 00", "0 B0 7B 00"}));

    // Pressing play again restarts at beat 0; the host starting takes over
    // and stops the own clock.
    rig.settings.playWhenStopped = true;
    EXPECT_EQ(rig.lines(HostPosition{}).front(), "0 F0 7F 7F 06 02 F7");
    EXPECT_DOUBLE_EQ(rig.engine->ownClockBeat(), 0.02);
    EXPECT_EQ(rig.lines(hostAt(2.0)).front(), "0 F0 7F 7F 06 01 F7");

    // Without machine control the own clock still plays.
    Rig quiet(clipOf(4.0, {note(0.0, 0.5, 60)}));
    quiet.settings.playWhenStopped = true;
    EXPECT_EQ(quiet.stopped(), (Lines{"0 90 3C 64"}));

    // The host's loop points do not cut the own clock's blocks.
    HostPosition stoppedInLoop;
    stoppedInLoop.looping = true;
    stoppedInLoop.loop = HostPosition::LoopPoints{0.0, 0.03};
    EXPECT_FALSE(quiet.block(stoppedInLoop).timing.looping);
    EXPECT_DOUBLE_EQ(quiet.engine->scheduler().expectedBeat, 0.04);
}

TEST(BlockEngine, PicksTheTempo)
{
    struct Case {
        bool sync;
        std::optional<double> host;
        double own;
        double expected;
    };
    const Case cases[] = {
        {true, 400.0, 120.0, 400.0}, // the host's tempo is not clamped
        {true, 90.0, 150.0, 90.0},
        {false, 400.0, 120.0, 120.0},
        {true, std::nullopt, 150.0, 150.0},
        {true, 0.0, 150.0, 150.0},
        {true, kNaN, 150.0, 150.0},
        {true, std::numeric_limits<double>::infinity(), 150.0, 150.0},
        {false, 90.0, 500.0, 300.0},
        {false, 90.0, 5.0, 20.0},
        {false, 90.0, kNaN, 120.0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.settings.syncToHost = c.sync;
        rig.settings.globalBpm = c.own;
        HostPosition host = hostAt(0.0);
        host.bpm = c.host;
        const BlockOutput& out = rig.block(host, 480);
        EXPECT_EQ(out.tempo, c.expected) << c.sync << " " << c.host.value_or(-1) << " " << c.own;
        // The block covers 480 samples at that tempo.
        EXPECT_DOUBLE_EQ(rig.engine->scheduler().expectedBeat, 0.01 * c.expected / 60.0);
    }
}

TEST(BlockEngine, SetupMessagesGoOutAtEachStartOfPlayAndForEachNewLoop)
{
    const std::vector<MidiEvent> setup = {
        {0, kOrderControl, 0xB0, 101, 0}, {1, kOrderControl, 0xB0, 100, 0}, {2, kOrderControl, 0xB0, 6, 2}};
    Rig rig(clipOf(4.0, {note(0.0, 0.25, 60)}), setup);
    const Lines start{"0 B0 65 00", "1 B0 64 00", "2 B0 06 02"};

    EXPECT_EQ(rig.stopped(), Lines{}); // nothing while stopped
    Lines first = start;
    first.push_back("0 90 3C 64");
    EXPECT_EQ(rig.lines(hostAt(0.0)), first);
    EXPECT_EQ(rig.lines(hostAt(0.02)), Lines{});

    // A loop published during playback: its setup messages from the next block.
    Rig other(clipOf(4.0, {}), setup);
    EXPECT_EQ(sent(rig.engine->process(other.view(), hostAt(0.04), rig.settings, 480)), start);
    EXPECT_EQ(sent(rig.engine->process(other.view(), hostAt(0.06), rig.settings, 480)), Lines{});

    // A stop and a new start send them again; a short block puts the ones
    // past its end on its last sample.
    rig.engine->process(other.view(), HostPosition{}, rig.settings, 480);
    EXPECT_EQ(sent(rig.engine->process(other.view(), hostAt(8.0), rig.settings, 2)),
              (Lines{"0 B0 65 00", "1 B0 64 00", "1 B0 06 02"}));
}

TEST(BlockEngine, NoteSoundingWhenANewLoopArrivesStillEnds)
{
    // Blocks of 6000 samples, a quarter of a beat each. The note the old loop
    // started ends at beat 0.6, in the third block, after the new loop has
    // taken over; the new loop's own note plays as usual.
    Rig rig(clipOf(4.0, {note(0.0, 0.6, 60)}));
    EXPECT_EQ(rig.lines(hostAt(0.0), 6000), Lines{"0 90 3C 64"});
    Rig other(clipOf(4.0, {note(1.0, 0.2, 64)}));
    const auto next = [&](double ppq) {
        return sent(rig.engine->process(other.view(), hostAt(ppq), rig.settings, 6000));
    };
    EXPECT_EQ(next(0.25), Lines{});
    EXPECT_EQ(next(0.5), Lines{"2400 80 3C 00"});
    EXPECT_EQ(next(0.75), Lines{});
    EXPECT_EQ(next(1.0), (Lines{"0 90 40 64", "4800 80 40 00"}));
    EXPECT_EQ(rig.engine->scheduler().pendingCount, 0);
}

TEST(BlockEngine, SetupMessagesThatDoNotFitGoOutNextBlock)
{
    std::vector<MidiEvent> setup;
    for (int i = 0; i < kBlockEventCapacity + 10; ++i)
        setup.push_back({i, kOrderControl, 0xB1, 7, static_cast<uint8_t>(i % 128)});
    Rig rig(clipOf(4.0, {note(0.0, 0.25, 60)}), setup);
    const BlockOutput& first = rig.block(hostAt(0.0));
    EXPECT_EQ(first.events.size(), static_cast<size_t>(kBlockEventCapacity));
    EXPECT_EQ(first.overflow, 2); // the first setup message left over, then the note
    EXPECT_EQ(rig.engine->setupIndex(), kBlockEventCapacity);
    const Lines next = rig.lines(hostAt(0.02));
    ASSERT_EQ(next.size(), 10u);
    EXPECT_EQ(next.front(), "479 B1 07 00"); // message 2048, on the block's last sample
}

TEST(BlockEngine, EmptyBlockDoesNothing)
{
    Rig rig(clipOf(4.0, {note(0.0, 0.25, 60)}));
    rig.settings.playWhenStopped = true;
    rig.settings.sendMmc = true;
    rig.engine->pushAudition({0x90, 60, 100, 10});
    const BlockOutput& out = rig.block(hostAt(0.0), 0);
    EXPECT_FALSE(out.ran);
    EXPECT_EQ(sent(out), Lines{});
    EXPECT_EQ(rig.engine->auditionQueue().size(), 1);
    EXPECT_FALSE(rig.engine->scheduler().wasPlaying);
}

TEST(BlockEngine, NotesSoundingAtPrepareEndInTheNextBlock)
{
    Rig rig(clipOf(4.0, {note(0.0, 3.0, 60, 2)}));
    rig.lines(hostAt(0.0));
    rig.engine->pushAudition({0x94, 72, 90, 48000});
    rig.stopped(); // the loop's note is ended by the stop; audition note holds
    rig.lines(hostAt(0.0));

    rig.engine->prepare(44100.0);
    EXPECT_EQ(rig.engine->sampleRate(), 44100.0);
    EXPECT_EQ(rig.engine->scheduler().pendingCount, 0);
    for (const AuditionSlot& s : rig.engine->auditionSlots().slots())
        EXPECT_FALSE(s.active);

    // The first block after playing on again: the held notes end first, then
    // All Notes Off on their channels, then the loop starts afresh (no jump:
    // the continuity test starts over).
    EXPECT_EQ(rig.lines(hostAt(0.0)),
              (Lines{"0 81 3C 00", "0 84 48 00", "0 B1 7B 00", "0 B4 7B 00", "0 91 3C 64"}));
    EXPECT_EQ(rig.lines(hostAt(rig.engine->scheduler().expectedBeat)), Lines{});

    // A stopped block after a prepare does the same, once.
    rig.engine->prepare(48000.0);
    rig.engine->prepare(48000.0);
    EXPECT_EQ(rig.stopped(), (Lines{"0 81 3C 00", "0 B1 7B 00"}));
    EXPECT_EQ(rig.stopped(), Lines{});
}

} // namespace
} // namespace qv::engine
