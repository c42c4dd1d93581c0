#include "tests/support/NoteFixtures.h"
#include "plugin/ClipModel.h"
#include "plugin/MidiScheduler.h"
#include "plugin/MusicalTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <vector>

namespace qv::engine {
namespace {

constexpr double kSampleRate = 48000.0;
constexpr double kBpm = 120.0; // 24000 samples per quarter note at kSampleRate

using test::note;

// A message as the host receives it, at an absolute sample of the stream.
struct Sent {
    long sample;
    int status;
    int data1;
    int data2;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& s, std::ostream* os)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "{%ld: %02X %d %d}", s.sample, s.status, s.data1, s.data2);
    *os << buf;
}

constexpr int kOff = 0x80;
constexpr int kOn = 0x90;
constexpr int kCc = 0xB0;
constexpr int kBend = 0xE0;

// Drives the scheduler the way block processing does while the transport runs
// on without a host loop: one segment per block, each block starting where
// the last one ended, events sorted per block.
struct Player {
    MidiScheduler sched;
    std::array<MidiEvent, kBlockEventCapacity> buffer{};
    ClipData clip;
    double startBeat = 0.0;
    long blockStart = 0;
    std::vector<Sent> sent;

    explicit Player(ClipData c, double start = 0.0) : clip(std::move(c)), startBeat(start)
    {
        sched.clip = &clip;
    }

    void collect(BlockEvents& ev)
    {
        sortMidiEvents(ev.added());
        for (const MidiEvent& e : ev.added())
            sent.push_back({blockStart + e.offset, e.status, e.data1, e.data2});
    }

    // Block positions come from the sample count, as a host reports them.
    double beatAt(long sample) const { return startBeat + sample / kSampleRate * kBpm / 60.0; }

    void play(int blocks, int blockSize)
    {
        for (int b = 0; b < blocks; ++b) {
            BlockEvents ev(buffer.data(), kBlockEventCapacity);
            const BlockSegment seg{{kBpm, kSampleRate}, beatAt(blockStart), beatAt(blockStart + blockSize),
                                   0.0, blockSize};
            sched.renderSegment(ev, seg);
            collect(ev);
            blockStart += blockSize;
        }
    }

    void stop()
    {
        BlockEvents ev(buffer.data(), kBlockEventCapacity);
        sched.releaseAll(ev, 0, true);
        collect(ev);
    }
};

ClipData scheduledClip(double length, std::vector<NoteEvent> notes)
{
    ClipData c;
    c.length = length;
    c.notes = std::move(notes);
    return c;
}

TEST(MidiScheduler, SampleOffsetsFollowTheTempo)
{
    const TempoMap tempo{kBpm, kSampleRate};
    EXPECT_DOUBLE_EQ(tempo.samplesBetween(0.0, 1.0), 24000.0);
    EXPECT_DOUBLE_EQ(tempo.samplesBetween(2.0, 2.5), 12000.0);
    EXPECT_EQ(tempo.samplesBetween(1.0, 1.0), 0.0);
    EXPECT_EQ(tempo.samplesBetween(1.0, 0.5), 0.0);

    struct Case {
        double x;
        double sampleBase;
        int32_t offset;
    };
    const double sample = 1.0 / 24000.0; // one sample in quarter notes
    const Case cases[] = {
        {10.0, 0.0, 0},   // segment start
        {10.0, 0.5, 1},   // half a sample rounds away from zero
        {10.0, 2.49, 2},
        {10.0, 2.5, 3},
        {10.0 + 2.0 * sample, 100.0, 102},
        {9.0, 0.0, 0},    // before the segment: no negative offset
        {10.0 + 600 * sample, 0.0, 511}, // past the block: its last sample
        {10.0, 700.0, 511},
    };
    for (const Case& c : cases) {
        const BlockSegment seg{tempo, 10.0, 11.0, c.sampleBase, 512};
        EXPECT_EQ(seg.offsetOf(c.x), c.offset) << c.x << " base " << c.sampleBase;
    }
}

TEST(MidiScheduler, NoteOffLandsOnItsSampleAcrossBlocks)
{
    struct Case {
        double start;
        double length;
        int blockSize;
        long on;
        long off;
    };
    const Case cases[] = {
        {0.0, 1.0, 512, 0, 24000},
        {0.0, 1.0, 480, 0, 24000},      // the end falls exactly on a block boundary
        {0.5, 0.25, 512, 12000, 18000},
        {3.5, 1.0, 512, 84000, 108000}, // ends past the loop's end, in the next cycle
        {1.0, 0.0, 64, 24000, 24025},   // too short: lasts 1/960 quarter note
    };
    for (const Case& c : cases) {
        Player p(scheduledClip(4.0, {note(c.start, c.length, 64, 2, 90)}));
        p.play(static_cast<int>(110000 / c.blockSize), c.blockSize);
        ASSERT_GE(p.sent.size(), 2u);
        const std::vector<Sent> firstTwo(p.sent.begin(), p.sent.begin() + 2);
        const std::vector<Sent> expected{{c.on, kOn + 1, 64, 90}, {c.off, kOff + 1, 64, 0}};
        EXPECT_EQ(firstTwo, expected) << "start " << c.start << " block " << c.blockSize;
    }
}

TEST(MidiScheduler, NoteEndingWhereTheSamePitchStartsIsOffThenOn)
{
    // Two back-to-back notes of one pitch, the second reaching the loop end:
    // each boundary, inside the loop and at the wrap, is note-off then note-on.
    for (int blockSize : {512, 480}) {
        Player p(scheduledClip(2.0, {note(0.0, 1.0, 60, 1, 80), note(1.0, 1.0, 60, 1, 90)}));
        p.play(static_cast<int>(73000 / blockSize), blockSize);
        const std::vector<Sent> expected{
            {0, kOn, 60, 80},
            {24000, kOff, 60, 0}, {24000, kOn, 60, 90},
            {48000, kOff, 60, 0}, {48000, kOn, 60, 80},
            {72000, kOff, 60, 0}, {72000, kOn, 60, 90},
        };
        EXPECT_EQ(p.sent, expected) << "block " << blockSize;
        EXPECT_EQ(p.sched.pendingCount, 1);
    }
}

TEST(MidiScheduler, EqualNotesStartingOnOneSampleSoundOnce)
{
    // Two layers routed to one channel hit one pitch together: one note-on,
    // and one note-off at the later of the two ends. A quarter of a sample
    // apart still counts as together; another channel, or the next sample, is
    // a note of its own.
    const double quarterSample = 0.25 / 24000.0;
    const double oneSample = 1.0 / 24000.0;
    struct Case {
        const char* name;
        NoteEvent second;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {"same start, longer", note(0.0, 2.0, 60, 1, 70), {{0, kOn, 60, 100}, {48000, kOff, 60, 0}}},
        {"same start, shorter", note(0.0, 0.5, 60, 1, 70), {{0, kOn, 60, 100}, {24000, kOff, 60, 0}}},
        {"same sample", note(quarterSample, 1.5, 60, 1, 70), {{0, kOn, 60, 100}, {36000, kOff, 60, 0}}},
        {"other channel", note(0.0, 2.0, 60, 2, 70),
         {{0, kOn, 60, 100}, {0, kOn + 1, 60, 70}, {24000, kOff, 60, 0}, {48000, kOff + 1, 60, 0}}},
        {"next sample", note(oneSample, 2.0, 60, 1, 70),
         {{0, kOn, 60, 100}, {1, kOff, 60, 0}, {1, kOn, 60, 70}, {48001, kOff, 60, 0}}},
    };
    for (const Case& c : cases) {
        Player p(scheduledClip(8.0, {note(0.0, 1.0, 60), c.second}));
        p.play(100, 512);
        EXPECT_EQ(p.sent, c.expected) << c.name;
        EXPECT_EQ(p.sched.pendingCount, 0) << c.name;
    }
}

TEST(MidiScheduler, NoteEndedOnTheSampleOfItsTwinSoundsToTheTwinsEnd)
{
    // At 2.4 million BPM a quarter note lasts 1.2 samples: the shortest note
    // starts and ends at sample 0 and is not sent. The next note of that pitch
    // starts where it ended, on the same sample, and sounds to its own end.
    constexpr double kFast = 2.4e6;
    const ClipData clip = scheduledClip(1e6, {note(0.0, 0.0, 60), note(kMinNoteBeats, 1.0, 60)});
    MidiScheduler sched;
    sched.clip = &clip;
    std::array<MidiEvent, 16> buf{};
    BlockEvents ev(buf.data(), 16);
    sched.renderSegment(ev, {{kFast, kSampleRate}, 0.0, 3.0, 0.0, 4});
    sortMidiEvents(ev.added());
    EXPECT_EQ(std::vector<MidiEvent>(ev.added().begin(), ev.added().end()),
              (std::vector<MidiEvent>{{0, kOrderNoteOn, 0x90, 60, 100},
                                      {1, kOrderNoteOff, 0x80, 60, 0}}));
    EXPECT_EQ(sched.pendingCount, 0);
}

TEST(MidiScheduler, NoteStartingAndEndingOnOneSampleLeavesNothingSounding)
{
    // A note whose note-off would fall on the sample of its own note-on would
    // go out off-then-on and sound until the next retrigger or stop. It is
    // not sent at all; retriggers of other notes at that sample keep their
    // off-then-on. At 12,000 BPM a quarter note is 240 samples and the
    // shortest note a quarter of a sample. A host loop that wraps half a
    // sample after a note starts ends it on its own sample too.
    constexpr double kFast = 12000.0;
    const double sample = 1.0 / 240.0; // at kFast
    // Drives one block the way block processing does: each segment, and
    // where a host loop wraps, every sounding note released at that sample.
    struct Step {
        double start;
        double end;
        double sampleBase;
        int32_t releaseAt = -1;
    };
    struct Case {
        const char* name;
        double bpm;
        std::vector<NoteEvent> notes;
        int32_t blockSize;
        std::vector<Step> steps;
        std::vector<Sent> expected;
        int32_t pending;
    };
    const Case cases[] = {
        {"shortest note at a very high tempo", kFast, {note(0.0, 0.0, 60), note(0.0, 1.0, 64)}, 512,
         {{0.0, 512 * sample, 0.0}}, {{0, kOn, 64, 100}, {240, kOff, 64, 0}}, 0},
        {"shortest note across a sample boundary", kFast, {note(0.4 * sample, 0.0, 60)}, 512,
         {{0.0, 512 * sample, 0.0}}, {{0, kOn, 60, 100}, {1, kOff, 60, 0}}, 0},
        {"shortest note retriggering a longer one", kFast,
         {note(0.0, 1.0, 60), note(0.5, 0.0, 60)}, 512, {{0.0, 512 * sample, 0.0}},
         {{0, kOn, 60, 100}, {120, kOff, 60, 0}}, 0},
        {"longer note starting where the shortest one ended", kFast,
         {note(0.0, 1.0, 60), note(0.5, 0.0, 60), note(0.5 + kMinNoteBeats, 0.5, 60, 1, 90)}, 512,
         {{0.0, 512 * sample, 0.0}},
         {{0, kOn, 60, 100}, {120, kOff, 60, 0}, {120, kOn, 60, 90}, {240, kOff, 60, 0}}, 0},
        {"longer note retriggered on one sample", kFast, {note(0.0, 1.0, 60), note(1.0, 0.5, 60, 1, 90)},
         512, {{0.0, 512 * sample, 0.0}},
         {{0, kOn, 60, 100}, {240, kOff, 60, 0}, {240, kOn, 60, 90}, {360, kOff, 60, 0}}, 0},
        // 120 BPM: 3.99 .. 4 is 240 samples, the host loop wraps at sample 240.
        {"note a quarter sample before a host-loop wrap", kBpm,
         {note(0.0, 0.5, 62), note(4.0 - 0.25 / 24000.0, 1.0, 60)}, 480,
         {{3.99, 4.0, 0.0, 240}, {0.0, 0.01, 240.0}}, {{240, kOn, 62, 100}}, 1},
        {"same pitch at the loop start after the wrap", kBpm,
         {note(0.0, 0.5, 60, 1, 90), note(4.0 - 0.25 / 24000.0, 1.0, 60)}, 480,
         {{3.99, 4.0, 0.0, 240}, {0.0, 0.01, 240.0}}, {{240, kOn, 60, 90}}, 1},
    };
    for (const Case& c : cases) {
        ClipData clip = scheduledClip(8.0, c.notes);
        clip.normalize();
        MidiScheduler sched;
        sched.clip = &clip;
        std::array<MidiEvent, 64> buf{};
        BlockEvents ev(buf.data(), static_cast<int32_t>(buf.size()));
        for (const Step& s : c.steps) {
            sched.renderSegment(ev, {{c.bpm, kSampleRate}, s.start, s.end, s.sampleBase, c.blockSize});
            if (s.releaseAt >= 0)
                sched.releaseAll(ev, s.releaseAt, false);
        }
        sortMidiEvents(ev.added());
        std::vector<Sent> sent;
        for (const MidiEvent& e : ev.added())
            sent.push_back({e.offset, e.status, e.data1, e.data2});
        EXPECT_EQ(sent, c.expected) << c.name;
        EXPECT_EQ(sched.pendingCount, c.pending) << c.name;
    }
}

TEST(MidiScheduler, NoteLongerThanTheLoopIsRetriggered)
{
    Player p(scheduledClip(1.0, {note(0.0, 3.0, 48, 3)}));
    std::vector<Sent> expected{{0, kOn + 2, 48, 100}};
    for (long cycle = 1; cycle <= 3; ++cycle) {
        expected.push_back({cycle * 24000, kOff + 2, 48, 0});
        expected.push_back({cycle * 24000, kOn + 2, 48, 100});
    }
    for (int block = 0; block < 150; ++block) {
        p.play(1, 512);
        ASSERT_EQ(p.sched.pendingCount, 1) << "block " << block;
    }
    EXPECT_EQ(p.sent, expected);

    p.sent.clear();
    p.stop();
    EXPECT_EQ(p.sent, (std::vector<Sent>{{p.blockStart, kOff + 2, 48, 0},
                                         {p.blockStart, kCc + 2, 123, 0}}));
    EXPECT_EQ(p.sched.pendingCount, 0);
}

TEST(MidiScheduler, NotesBeyondThePendingStoreAreDroppedAndCounted)
{
    std::vector<NoteEvent> notes;
    for (int i = 0; i <= kMaxPendingNotes; ++i)
        notes.push_back(note(0.0, 2.0, i % 128, 1 + i / 128));
    Player p(scheduledClip(4.0, std::move(notes)));
    p.play(1, 512);

    EXPECT_EQ(p.sched.pendingCount, kMaxPendingNotes);
    EXPECT_EQ(p.sched.droppedNotes, 1);
    ASSERT_EQ(p.sent.size(), static_cast<size_t>(kMaxPendingNotes));
    // The 513th note in clip order is the one left out.
    EXPECT_EQ(p.sent.back(), (Sent{0, kOn + 3, 127, 100}));
}

TEST(MidiScheduler, FullPendingStoreDoesNotCutOffLaterCyclesOfASegment)
{
    // 512 notes of an earlier loop sound until beat 2. The new loop is a
    // quarter note long and one segment spans eight of its cycles: the four
    // before beat 2 find the store full, the four from beat 2 on play.
    std::vector<NoteEvent> held;
    for (int i = 0; i < kMaxPendingNotes; ++i)
        held.push_back(note(0.0, 2.0, i % 128, 1 + i / 128));
    const ClipData earlier = scheduledClip(4.0, std::move(held));
    const ClipData shortLoop = scheduledClip(0.25, {note(0.0, 0.1, 64, 9)});

    MidiScheduler sched;
    std::vector<MidiEvent> buffer(kBlockEventCapacity);
    sched.clip = &earlier;
    BlockEvents first(buffer.data(), kBlockEventCapacity);
    sched.renderSegment(first, {{kBpm, kSampleRate}, 0.0, 1.0, 0.0, 24000});
    ASSERT_EQ(sched.pendingCount, kMaxPendingNotes);

    sched.clip = &shortLoop;
    BlockEvents ev(buffer.data(), kBlockEventCapacity);
    sched.renderSegment(ev, {{kBpm, kSampleRate}, 1.0, 3.0, 0.0, 48000});
    std::vector<int32_t> ons;
    int offs = 0;
    for (const MidiEvent& e : ev.added()) {
        if (e.status == kOn + 8)
            ons.push_back(e.offset);
        else if (e.order == kOrderNoteOff && e.offset == 24000)
            ++offs;
    }
    EXPECT_EQ(ons, (std::vector<int32_t>{24000, 30000, 36000, 42000}));
    EXPECT_EQ(offs, kMaxPendingNotes);
    EXPECT_EQ(sched.droppedNotes, 4);
    EXPECT_EQ(sched.pendingCount, 0); // the last short note ended at beat 2.85
}

TEST(MidiScheduler, EveryNoteOnGetsItsNoteOffUnderHeavyPolyphony)
{
    // A seeded jumble of up to some 350 overlapping notes on four channels:
    // long notes, loop-spanning notes, chords, repeated pitches and exact
    // ties, played across blocks and loop cycles, then stopped. On every
    // channel and pitch note-ons and note-offs alternate, and the stop leaves
    // nothing sounding.
    uint64_t state = 12345;
    const auto draw = [&](int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    };
    std::vector<NoteEvent> notes;
    for (int i = 0; i < 1500; ++i) {
        const double start = draw(8 * 96) / 96.0;
        const double length = draw(4) == 0 ? draw(12 * 96) / 96.0 : (1 + draw(48)) / 96.0;
        notes.push_back(note(start, length, 36 + draw(24), 1 + draw(4)));
    }
    ClipData clip = scheduledClip(8.0, std::move(notes));
    clip.normalize();
    Player p(std::move(clip));
    p.play(900, 512);
    p.stop();

    std::array<std::array<int, 128>, 16> sounding{};
    for (const Sent& m : p.sent) {
        const int kind = m.status & 0xF0;
        if (kind != kOn && kind != kOff)
            continue;
        int& count = sounding[static_cast<size_t>(m.status & 0x0F)][static_cast<size_t>(m.data1)];
        count += kind == kOn ? 1 : -1;
        ASSERT_TRUE(count == 0 || count == 1) << "sample " << m.sample << " status " << m.status
                                              << " note " << m.data1;
    }
    for (const auto& channel : sounding)
        for (int count : channel)
            EXPECT_EQ(count, 0);
    EXPECT_EQ(p.sched.pendingCount, 0);
    EXPECT_EQ(p.sched.droppedNotes, 0);
}

TEST(MidiScheduler, ManyOverlappingNotesEachEndOnTheirOwnSample)
{
    // 400 voices, each with a note and often a second one that restarts it,
    // starting and ending on a 1/96-beat grid inside one 8-beat cycle, up to
    // some 300 sounding at once: every note-off lands exactly on the sample
    // where its note ends or is restarted, whatever order the notes end in.
    uint64_t state = 777;
    const auto draw = [&](int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % static_cast<uint64_t>(n));
    };
    constexpr long kSamplesPerStep = 250; // 1/96 beat at 24000 samples a beat
    std::vector<NoteEvent> notes;
    std::array<std::array<std::vector<long>, 128>, 16> expectedOffs{};
    for (int i = 0; i < 400; ++i) {
        const int channel = 1 + i % 16;
        const int pitch = i / 16;
        std::vector<long>& offs = expectedOffs[static_cast<size_t>(channel - 1)][static_cast<size_t>(pitch)];
        const int start = draw(3 * 96);
        const int end = start + 1 + draw(4 * 96);
        notes.push_back(note(start / 96.0, (end - start) / 96.0, pitch, channel));
        if (draw(2) == 0) {
            offs.push_back(end * kSamplesPerStep);
            continue;
        }
        const int again = start + 1 + draw(2 * 96);
        const int againEnd = again + 1 + draw(3 * 96);
        notes.push_back(note(again / 96.0, (againEnd - again) / 96.0, pitch, channel));
        offs.push_back(std::min(end, again) * kSamplesPerStep);
        offs.push_back(againEnd * kSamplesPerStep);
    }
    ClipData clip = scheduledClip(8.0, std::move(notes));
    clip.normalize();
    Player p(std::move(clip));
    p.play(8 * 24000 / 512, 512);

    std::array<std::array<std::vector<long>, 128>, 16> offs{};
    for (const Sent& m : p.sent)
        if ((m.status & 0xF0) == kOff)
            offs[static_cast<size_t>(m.status & 0x0F)][static_cast<size_t>(m.data1)].push_back(m.sample);
    for (size_t c = 0; c < 16; ++c)
        for (size_t n = 0; n < 128; ++n)
            EXPECT_EQ(offs[c][n], expectedOffs[c][n]) << "channel " << c + 1 << " note " << n;
    EXPECT_EQ(p.sched.droppedNotes, 0);
}

TEST(MidiScheduler, NothingPlaysBeforePositionZero)
{
    // The block starts 240 samples before the host timeline's origin. The
    // late note and controller would fall there if the loop ran backwards.
    ClipData c = scheduledClip(4.0, {note(0.0, 0.5, 60), note(3.99, 0.5, 72)});
    c.ccs = {{3.995, 1, 64, 1}};
    c.bends = {{3.995, 0, 1}};
    Player p(std::move(c), -0.01);
    p.play(1, 512);
    EXPECT_EQ(p.sent, (std::vector<Sent>{{240, kOn, 60, 100}}));
    EXPECT_EQ(p.sched.bendChannelMask, 0u);
}

TEST(MidiScheduler, BendsAndControllersAreClampedAndSent)
{
    ClipData c = scheduledClip(4.0, {note(0.0, 1.0, 200, 0, 0)});
    NoteEvent muted = note(0.0, 1.0, 61, 5);
    muted.muted = true;
    c.notes.push_back(muted);
    c.bends = {{0.0, 20000, 0}, {0.5, 8192, 3}, {0.75, -7, 16}};
    c.ccs = {{0.25, 200, -5, 17}, {0.5, 7, 10, 2}, {0.5, 7, 20, 2}};
    Player p(std::move(c));
    p.play(48, 512);

    const std::vector<Sent> expected{
        {0, kBend, 0x7F, 0x7F},     // 16383, ahead of the note-on at the same sample
        {0, kOn, 127, 1},           // pitch, velocity and channel clamped; muted note skipped
        {6000, kCc + 15, 127, 0},
        {12000, kCc + 1, 7, 10},    // same controller at one sample: both go out
        {12000, kCc + 1, 7, 20},
        {12000, kBend + 2, 0, 64},  // 8192
        {18000, kBend + 15, 0, 0},
        {24000, kOff, 127, 0},
    };
    ASSERT_EQ(p.sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].status == kCc + 1) // no defined order among these two
            EXPECT_EQ(p.sent[i].data1, 7);
        else
            EXPECT_EQ(p.sent[i], expected[i]) << i;
    }
    EXPECT_EQ(p.sent[3].data2 + p.sent[4].data2, 30);
    EXPECT_EQ(p.sched.noteChannelMask, 1u);
    EXPECT_EQ(p.sched.bendChannelMask, (1u << 0) | (1u << 2) | (1u << 15));
}

TEST(MidiScheduler, StopReleasesNotesThenResetsTheChannelsUsed)
{
    ClipData c = scheduledClip(4.0, {note(0.0, 2.0, 60, 1), note(0.0, 2.0, 67, 3), note(0.0, 2.0, 64, 1)});
    c.bends = {{0.0, 9000, 3}};
    Player p(std::move(c));
    p.play(1, 512);
    p.sent.clear();

    p.blockStart = 0;
    p.stop();
    const std::vector<Sent> expected{
        {0, kOff, 60, 0}, {0, kOff, 64, 0}, {0, kOff + 2, 67, 0},
        {0, kCc, 123, 0}, {0, kCc + 2, 123, 0}, {0, kBend + 2, 0, 64},
    };
    EXPECT_EQ(p.sent, expected);
    EXPECT_EQ(p.sched.noteChannelMask, 0u);
    EXPECT_EQ(p.sched.bendChannelMask, 0u);

    p.sent.clear();
    p.stop(); // nothing left to release or reset
    EXPECT_TRUE(p.sent.empty());
}

TEST(MidiScheduler, ResetForgetsWithoutSending)
{
    Player p(scheduledClip(4.0, {note(0.0, 2.0, 60)}));
    p.play(1, 512);
    p.sched.wasPlaying = true;
    p.sched.reset();
    EXPECT_EQ(p.sched.pendingCount, 0);
    EXPECT_FALSE(p.sched.wasPlaying);
    p.sent.clear();
    p.stop();
    EXPECT_TRUE(p.sent.empty());
}

TEST(MidiScheduler, FullListKeepsWhatDidNotFitForLater)
{
    MidiScheduler sched;
    ClipData clip = scheduledClip(4.0, {note(0.0, 0.01, 60), note(0.0, 0.01, 62, 3)});
    clip.bends = {{0.0, 100, 3}};
    sched.clip = &clip;
    std::array<MidiEvent, 8> buf{};
    const BlockSegment first{{kBpm, kSampleRate}, 0.0, 0.02, 0.0, 480};
    const BlockSegment second{{kBpm, kSampleRate}, 0.02, 0.04, 0.0, 480};

    // Room for one note-on: the other note never starts and the bend is lost,
    // though its channel still counts as used; the started note ends inside
    // the segment, but its note-off finds the list full and the note stays.
    BlockEvents one(buf.data(), 1);
    sched.renderSegment(one, first);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(one.overflow, 3);
    EXPECT_EQ(sched.pendingCount, 1);
    EXPECT_EQ(sched.noteChannelMask, 1u << 0);
    EXPECT_EQ(sched.bendChannelMask, 1u << 2);

    // The late note-off goes out at the first sample of the next segment.
    BlockEvents later(buf.data(), 8);
    sched.renderSegment(later, second);
    ASSERT_EQ(later.count, 1);
    EXPECT_EQ(buf[0], (MidiEvent{0, kOrderNoteOff, 0x80, 60, 0}));
    EXPECT_EQ(sched.pendingCount, 0);

    // Stop with room for one message: All Notes Off on channel 1 fits, the
    // bend reset of channel 3 waits for the next stop.
    BlockEvents room(buf.data(), 1);
    sched.releaseAll(room, 0, true);
    EXPECT_EQ(room.count, 1);
    EXPECT_EQ(room.overflow, 1);
    EXPECT_EQ(buf[0], (MidiEvent{0, kOrderControl, 0xB0, 123, 0}));
    EXPECT_EQ(sched.noteChannelMask, 0u);
    EXPECT_EQ(sched.bendChannelMask, 1u << 2);
    BlockEvents next(buf.data(), 8);
    sched.releaseAll(next, 5, true);
    ASSERT_EQ(next.count, 1);
    EXPECT_EQ(buf[0], (MidiEvent{5, kOrderControl, 0xE2, 0, 64}));
    EXPECT_EQ(sched.bendChannelMask, 0u);
}

TEST(MidiScheduler, AbsurdTempoStopsOnceNothingMoreCanBeSent)
{
    // At this tempo one block of 512 samples spans millions of loop cycles.
    constexpr double kAbsurdBpm = 1e11;
    const BlockSegment seg{{kAbsurdBpm, kSampleRate}, 0.0, 512 / kSampleRate * kAbsurdBpm / 60.0, 0.0, 512};

    // The note lasts some 29 samples; each cycle's repeat falls on its
    // sample and only lengthens it. The controllers fill the list.
    ClipData sounding = scheduledClip(4.0, {note(0.0, 1e6, 60)});
    sounding.ccs = {{1.0, 1, 1, 1}, {2.0, 1, 2, 1}};
    Player full(std::move(sounding));
    BlockEvents ev(full.buffer.data(), kBlockEventCapacity);
    full.sched.renderSegment(ev, seg);
    EXPECT_EQ(ev.count, kBlockEventCapacity);
    EXPECT_GT(ev.overflow, 0);
    EXPECT_LT(ev.overflow, 10); // one cycle's worth, not millions

    NoteEvent silent = note(0.0, 1.0, 60);
    silent.muted = true;
    Player muted(scheduledClip(4.0, {silent}));
    BlockEvents none(muted.buffer.data(), kBlockEventCapacity);
    muted.sched.renderSegment(none, seg);
    EXPECT_EQ(none.count, 0);

    // Notes far shorter than a sample are each taken back out of the list,
    // which never fills: the walk still stops long before the 10^10 cycles
    // of this segment.
    constexpr double kEvenFaster = 1e15;
    Player tiny(scheduledClip(4.0, {note(0.0, 1.0, 60), note(2.0, 1.0, 62)}));
    BlockEvents nothing(tiny.buffer.data(), kBlockEventCapacity);
    tiny.sched.renderSegment(nothing,
                             {{kEvenFaster, kSampleRate}, 0.0, 512 / kSampleRate * kEvenFaster / 60.0, 0.0, 512});
    EXPECT_EQ(nothing.count, 0);
    EXPECT_EQ(tiny.sched.pendingCount, 0);

    // A full pending store of notes that outlast the block: every cycle's
    // note is dropped and counted, without walking the cycles one by one.
    std::vector<NoteEvent> held;
    for (int i = 0; i < kMaxPendingNotes; ++i)
        held.push_back(note(0.0, 1e12, i % 128, 1 + i / 128));
    Player crowded(scheduledClip(4.0, std::move(held)));
    BlockEvents start(crowded.buffer.data(), kBlockEventCapacity);
    crowded.sched.renderSegment(start, {{kBpm, kSampleRate}, 0.0, 0.01, 0.0, 512});
    ASSERT_EQ(crowded.sched.pendingCount, kMaxPendingNotes);
    const ClipData lone = scheduledClip(4.0, {note(0.0, 1.0, 60, 9)});
    crowded.sched.clip = &lone;
    BlockEvents dropped(crowded.buffer.data(), kBlockEventCapacity);
    crowded.sched.renderSegment(dropped, seg);
    EXPECT_EQ(dropped.count, 0);
    EXPECT_NEAR(crowded.sched.droppedNotes, seg.end / 4.0, 2.0); // one per cycle
}

TEST(MidiScheduler, SoundingNotesEndOnTimeWithoutAClip)
{
    for (const bool dropClip : {true, false}) {
        Player p(scheduledClip(4.0, {note(0.0, 0.5, 60)}));
        p.play(1, 512);
        if (dropClip)
            p.sched.clip = nullptr;
        else
            p.clip.length = 0.0; // zero-length clip: nothing renders
        p.play(30, 512);
        EXPECT_EQ(p.sent, (std::vector<Sent>{{0, kOn, 60, 100}, {12000, kOff, 60, 0}}));
    }
}

TEST(MidiScheduler, EventsSortByOffsetThenKindThenStatusAndData)
{
    const std::vector<MidiEvent> ordered{
        {-1, kOrderNoteOn, 0x90, 60, 1},
        {0, kOrderNoteOff, 0x80, 61, 0},
        {0, kOrderNoteOff, 0x81, 12, 0},
        {0, kOrderControl, 0xB0, 7, 3},
        {0, kOrderControl, 0xB0, 123, 0},
        {0, kOrderControl, 0xE0, 0, 64},
        {0, kOrderNoteOn, 0x90, 40, 9},
        {0, kOrderNoteOn, 0x90, 41, 9},
        {3, kOrderNoteOff, 0x80, 0, 0},
        {70000, kOrderNoteOff, 0x80, 0, 0},
    };
    std::vector<MidiEvent> events(ordered.rbegin(), ordered.rend());
    std::swap(events[2], events[7]);
    sortMidiEvents(events);
    EXPECT_EQ(events, ordered);
}

TEST(MidiScheduler, MessageSizeFollowsTheStatus)
{
    EXPECT_EQ(midiMessageSize(0x80), 3);
    EXPECT_EQ(midiMessageSize(0x9F), 3);
    EXPECT_EQ(midiMessageSize(0xB3), 3);
    EXPECT_EQ(midiMessageSize(0xC0), 2);
    EXPECT_EQ(midiMessageSize(0xDF), 2);
    EXPECT_EQ(midiMessageSize(0xE5), 3);
}

} // namespace
} // namespace qv::engine
