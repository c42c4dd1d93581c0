#include "plugin/AuditionQueue.h"
#include "plugin/BlockEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::engine {
namespace {

// An audition message as the host receives it, at an absolute sample.
struct Heard {
    long sample;
    int status;
    int note;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{" << h.sample << ": " << std::hex << h.status << std::dec << " " << h.note << "}";
}

// Stopped transport, blocks of a fixed size, audition output collected.
struct AuditionRig {
    std::unique_ptr<BlockEngine> engine = std::make_unique<BlockEngine>();
    int32_t blockSize;
    long blockStart = 0;
    std::vector<Heard> heard;

    explicit AuditionRig(int32_t n) : blockSize(n) { engine->prepare(48000.0); }

    void run(int blocks)
    {
        for (int b = 0; b < blocks; ++b, blockStart += blockSize)
            for (const MidiEvent& e : engine->process({}, {}, {}, blockSize).audition)
                heard.push_back({blockStart + e.offset, e.status, e.data1});
    }
};

TEST(Audition, AutomaticNoteOffComesDurationSamplesLater)
{
    struct Case {
        AuditionEvent event;
        int32_t blockSize;
        long offAt; // -1: no automatic note-off
    };
    const Case cases[] = {
        {{0x92, 64, 90, 100}, 512, 100},          // inside the first block
        {{0x92, 64, 90, 512}, 512, 511},          // exactly one block: its last sample
        {{0x92, 64, 90, 513}, 512, 513},
        {testNoteEvent(48000.0), 512, 14400},     // the test note: 0.3 s, 28 blocks on
        {{0x92, 64, 90, 0}, 512, -1},
        {{0x92, 64, 90, -5}, 512, -1},
    };
    for (const Case& c : cases) {
        AuditionRig rig(c.blockSize);
        ASSERT_TRUE(rig.engine->pushAudition(c.event));
        rig.run(40);
        std::vector<Heard> expected{{0, c.event.status, c.event.data1}};
        if (c.offAt >= 0)
            expected.push_back({c.offAt, 0x80 | (c.event.status & 0x0F), c.event.data1});
        EXPECT_EQ(rig.heard, expected) << "duration " << c.event.duration;
    }
    EXPECT_EQ(testNoteEvent(48000.0), (AuditionEvent{0x90, 60, 100, 14400}));
    EXPECT_EQ(testNoteEvent(44100.0).duration, 13230);
}

TEST(Audition, FullQueueKeepsTheFirst63)
{
    AuditionRig rig(512);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(rig.engine->pushAudition({0x90, static_cast<uint8_t>(i), 100, 0}), i < 63) << i;
    rig.run(1);
    ASSERT_EQ(rig.heard.size(), 63u);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(rig.heard[static_cast<size_t>(i)], (Heard{0, 0x90, i}));
    // The ring is free again.
    EXPECT_TRUE(rig.engine->pushAudition({0x90, 99, 100, 0}));
    rig.run(1);
    EXPECT_EQ(rig.heard.back(), (Heard{512, 0x90, 99}));
}

TEST(Audition, SeventeenthNoteTakesTheSlotClosestToItsEnd)
{
    AuditionRig rig(512);
    // Sixteen notes on channel 1 with durations 3000, 2900, ... 1500; the
    // note 15 has the least time left when the 17th arrives.
    for (int i = 0; i < 16; ++i)
        rig.engine->pushAudition({0x90, static_cast<uint8_t>(i), 100, 3000 - 100 * i});
    rig.run(1);
    rig.engine->pushAudition({0x91, 40, 100, 1000});
    rig.run(1);
    const std::vector<Heard> second(rig.heard.begin() + 16, rig.heard.begin() + 18);
    EXPECT_EQ(second, (std::vector<Heard>{{512, 0x80, 15}, {512, 0x91, 40}}));

    // Every note still gets exactly one note-off, the new one after its duration.
    rig.run(10);
    std::vector<int> offs(41, 0);
    for (const Heard& h : rig.heard)
        if ((h.status & 0xF0) == 0x80)
            ++offs[static_cast<size_t>(h.note)];
    for (int note : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 40})
        EXPECT_EQ(offs[static_cast<size_t>(note)], 1) << note;
    EXPECT_NE(std::find(rig.heard.begin(), rig.heard.end(), Heard{512 + 1000, 0x81, 40}),
              rig.heard.end());
}

} // namespace
} // namespace qv::engine

namespace qv::engine {
namespace {

// Note-offs among the heard messages, as (channel, note) in the order sent.
std::vector<std::pair<int, int>> auditionNoteOffs(const std::vector<Heard>& heard, long from = 0)
{
    std::vector<std::pair<int, int>> offs;
    for (const Heard& h : heard)
        if (h.sample >= from && (h.status & 0xF0) == 0x80)
            offs.emplace_back(h.status & 0x0F, h.note);
    return offs;
}

TEST(Audition, NotesHeldWithoutANoteOffEndWhenAskedAfterWhatWasQueuedFirst)
{
    AuditionRig rig(512);
    rig.engine->pushAudition({0x91, 60, 90, 0});   // held
    rig.engine->pushAudition({0x91, 64, 90, 0});   // held, then ended below
    rig.engine->pushAudition({0x93, 70, 90, 0});   // held
    rig.engine->pushAudition({0x92, 50, 90, 600}); // timed: its slot ends it
    rig.engine->pushAudition({0x91, 67, 90, 0});   // held, ended by a zero-velocity note-on
    rig.run(1);
    rig.engine->pushAudition({0x81, 64, 0, 0});
    rig.engine->pushAudition({0x91, 67, 0, 0});
    EXPECT_EQ(rig.engine->auditionSlots().heldCount(), 4);

    // The editor's own note-off for 60 is queued before the request: the
    // release adds only what is left, at the start of the block.
    rig.engine->pushAudition({0x81, 60, 0, 0});
    rig.engine->requestAuditionRelease();
    rig.run(1);
    EXPECT_EQ(auditionNoteOffs(rig.heard, 512), (std::vector<std::pair<int, int>>{{1, 64}, {1, 60}, {2, 50}, {3, 70}}));
    EXPECT_EQ(rig.heard.back(), (Heard{512, 0x83, 70}));
    EXPECT_EQ(rig.engine->auditionSlots().heldCount(), 0);

    // Nothing is held any more: a second request sends nothing.
    rig.engine->requestAuditionRelease();
    const size_t before = rig.heard.size();
    rig.run(2);
    EXPECT_EQ(rig.heard.size(), before);
}

TEST(Audition, AReleaseThatDoesNotFitGoesOnInTheNextBlock)
{
    AuditionRig rig(512);
    for (int i = 0; i < 63; ++i)
        rig.engine->pushAudition({0x90, static_cast<uint8_t>(i), 90, 0});
    rig.run(1);
    for (int i = 0; i < 63; ++i)
        rig.engine->pushAudition({0x91, static_cast<uint8_t>(i), 90, 0});
    rig.engine->requestAuditionRelease();
    rig.run(1);
    // A full block: 63 note-ons and as many note-offs as the room allows.
    EXPECT_EQ(static_cast<int32_t>(rig.heard.size()), 63 + kAuditionEventCapacity);
    EXPECT_EQ(rig.engine->auditionSlots().heldCount(), 126 - (kAuditionEventCapacity - 63));
    rig.run(2);
    const auto offs = auditionNoteOffs(rig.heard);
    ASSERT_EQ(offs.size(), 126u);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 63; ++n)
            EXPECT_EQ(std::count(offs.begin(), offs.end(), std::make_pair(c, n)), 1) << c << " " << n;
}

TEST(Audition, HeldNotesSoundingAtPrepareEndInTheNextBlock)
{
    AuditionRig rig(512);
    rig.engine->pushAudition({0x95, 62, 90, 0});
    rig.run(1);
    rig.engine->prepare(48000.0);
    EXPECT_EQ(rig.engine->auditionSlots().heldCount(), 0);

    // The next block ends it with the prepare's cleanup, and a later release
    // has nothing left to end.
    const BlockOutput& out = rig.engine->process({}, {}, {}, 512);
    std::vector<std::pair<int, int>> cleanup;
    for (const MidiEvent& e : out.events)
        cleanup.emplace_back(e.status, e.data1);
    EXPECT_EQ(cleanup, (std::vector<std::pair<int, int>>{{0x85, 62}, {0xB5, 123}}));
    rig.engine->requestAuditionRelease();
    rig.run(1);
    EXPECT_EQ(auditionNoteOffs(rig.heard), (std::vector<std::pair<int, int>>{}));
}

} // namespace
} // namespace qv::engine
