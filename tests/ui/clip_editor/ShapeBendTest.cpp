// The shape-bend apply as a plain function: the shapes' points on one-beat
// notes, the mod-wheel vibrato, the thinning, own MPE channels and the one
// compound step it makes.

#include "editing/UndoHistory.h"
#include "tests/support/EditModelFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "ui/clip_editor/ShapeBend.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace qv::ui {
namespace {

using editor::BendEditOptions;
namespace shape = editor::bend_shape;
using test::note;

// The options of a fresh panel record with a shape and an amount.
BendEditOptions shapeBendOptions(uint8_t s, double amount = -2.0)
{
    // Every field except shape and amount keeps the default a fresh panel record would have.
    BendEditOptions o;
    o.shape = s;
    o.amount = amount;
    return o;
}

// Runs the apply on the notes' ids and performs it through a history; the
// model then holds the result.
struct ShapeBendRun {
    // The clip length defaults to 4 beats. The bends passed in become the clip's existing lane,
    // which the edit then replaces or leaves alone.
    ShapeBendRun(std::vector<NoteEvent> notes, std::vector<uint32_t> ids, const BendEditOptions& o,
                 std::vector<BendPoint> bends = {}, double length = 4.0)
    {
        ClipData d;
        d.length = length;
        d.notes = std::move(notes);
        d.bends = std::move(bends);
        model = test::modelOf(makeClip(std::move(d)));
        ShapeBendEdit edit = shapeBendCommand(model, ids, o);
        // The outcome flags and the name are read before the command is moved into the history,
        // because the edit no longer owns it after the move.
        overRange = edit.overRange;
        shared = edit.sharedChannel;
        name = edit.command->name();
        // executed is false for a step that changes nothing, as the locked-note and short-note
        // cases show.
        executed = history.execute(model, std::move(edit.command), false);
    }

    const std::vector<BendPoint>& bends() const { return model.data()->bends; }
    const std::vector<CcPoint>& ccs() const { return model.data()->ccs; }

    editor::EditModel model;
    editor::UndoHistory history;
    bool overRange = false;
    bool shared = false;
    bool executed = false;
    std::string name;
};

TEST(ShapeBend, SnapsAmountsToTheOfferedList)
{
    struct Case {
        double in, out;
    };
    // Out-of-range amounts clamp to ±12. A tie goes to the lower item: 0 gives −0.5, 3.5 gives 2.0
    // and −6 gives −7. 8.6 is nearer 12 (3.4 away) than 5 (3.6 away).
    for (const Case c : {Case{0.0, -0.5}, Case{3.5, 2.0}, Case{-2.0, -2.0}, Case{100.0, 12.0}, Case{-100.0, -12.0},
                         Case{-6.0, -7.0}, Case{0.7, 0.5}, Case{8.6, 12.0}})
        EXPECT_EQ(snapBendAmount(c.in), c.out) << c.in;
}

TEST(ShapeBend, SlideIsAnSCurveFromTheAmountToCentreOverTheLength)
{
    const ShapeBendRun run({note(0, 1, 60)}, {1}, shapeBendOptions(shape::kSlide, -2.0));
    ASSERT_TRUE(run.executed);
    EXPECT_EQ(run.name, "Shape pitch bend");
    EXPECT_FALSE(run.overRange);
    const auto& b = run.bends();
    // 120 ms at 120 bpm is 0.24 beat. With 12 steps of 10 ms each, that gives 13 points.
    ASSERT_EQ(b.size(), 13u); // one step per 10 ms
    // A −2 st amount at the default 2-semitone range is the full downward value 0. The point holds
    // time, value and channel.
    EXPECT_EQ(b.front(), (BendPoint{0.0, 0, 1}));
    EXPECT_NEAR(b.back().time, 0.24, 1e-9); // 120 ms at 120 bpm; no extra reset point
    // The slide ends at the centre, 8192, which is also the reset value, so no separate reset
    // point is written.
    EXPECT_EQ(b.back().value, 8192);
    for (size_t i = 1; i < b.size(); ++i)
        EXPECT_GT(b[i].value, b[i - 1].value);
    // Eased at both ends: the first step is smaller than a middle one.
    EXPECT_LT(b[1].value - b[0].value, b[b.size() / 2].value - b[b.size() / 2 - 1].value);
}

TEST(ShapeBend, QuarterToneAndResetAtTheNoteEnd)
{
    const ShapeBendRun up({note(1, 1, 60)}, {1}, shapeBendOptions(shape::kQuarterTone, 0.5));
    // Half a semitone is 2048 at 4096 per semitone, so +0.5 gives 10240. The reset at centre goes
    // at the note end, 1 + 1 = 2.
    EXPECT_EQ(up.bends(), (std::vector<BendPoint>{{1.0, 10240, 1}, {2.0, 8192, 1}}));

    BendEditOptions noReset = shapeBendOptions(shape::kQuarterTone, -12.0);
    noReset.resetAtEnd = false;
    const ShapeBendRun down({note(1, 1, 60)}, {1}, noReset);
    // The amount gives only the direction: −12 still moves half a semitone down, to 6144, and with
    // reset off only that one point is written.
    EXPECT_EQ(down.bends(), (std::vector<BendPoint>{{1.0, 6144, 1}}));
    EXPECT_FALSE(down.overRange); // a quarter tone is always half a semitone
}

TEST(ShapeBend, FallOffFallsByTheAmountsSizeHeldToTheRange)
{
    const ShapeBendRun run({note(0, 1, 60)}, {1}, shapeBendOptions(shape::kFallOff, 5.0));
    // 5 semitones exceeds the 2-semitone range, so the fall is clamped and overRange is reported.
    EXPECT_TRUE(run.overRange);
    const auto& b = run.bends();
    ASSERT_EQ(b.size(), 8u); // start, six falling points, reset
    EXPECT_EQ(b.front(), (BendPoint{0.0, 8192, 1}));
    EXPECT_EQ(b.back(), (BendPoint{1.0, 8192, 1})); // the reset
    // The curve's first point (centre, at 0.76) equals the start point and is
    // thinned away; the fall reaches the bottom and stays there unwritten.
    EXPECT_NEAR(b[1].time, 0.78, 1e-9);
    EXPECT_LT(b[1].value, 8192);
    const BendPoint& bottom = b[b.size() - 2];
    EXPECT_EQ(bottom.value, 0);
    // The fall starts 0.24 beat before the end (1 − 0.24 = 0.76) and steps every 0.02 beat. It
    // reaches 0 at 0.88 after six points, 0.78 to 0.88.
    EXPECT_NEAR(bottom.time, 0.88, 1e-9);
    for (size_t i = 2; i + 1 < b.size(); ++i)
        EXPECT_LT(b[i].value, b[i - 1].value);
}

TEST(ShapeBend, DiveAndRiseTravelOverTheWholeNote)
{
    for (const auto& [s, end] : {std::pair{shape::kDive, 0}, std::pair{shape::kRise, 16383}}) {
        BendEditOptions o = shapeBendOptions(s, -2.0);
        // The linear curve and no reset isolate the travel: each shape runs from the centre at the
        // note start to its end value at the note end, 2.0.
        o.curve = 0;
        o.resetAtEnd = false;
        const ShapeBendRun run({note(0, 2, 60)}, {1}, o);
        ASSERT_FALSE(run.bends().empty());
        EXPECT_EQ(run.bends().front(), (BendPoint{0.0, 8192, 1}));
        // Both shapes get amount −2, yet Rise ends at the top value, 16383, so the direction comes
        // from the shape and only the size from the amount.
        EXPECT_EQ(run.bends().back(), (BendPoint{2.0, end, 1}));
    }
}

TEST(ShapeBend, VibratoAsModWheelWritesControllerOneAndLeavesTheBends)
{
    BendEditOptions o = shapeBendOptions(shape::kVibrato);
    o.vibratoAsModWheel = true;
    const std::vector<BendPoint> before{{0.5, 9000, 1}, {1.0, 8192, 1}};
    const ShapeBendRun run({note(0, 2, 60)}, {1}, o, before);
    EXPECT_EQ(run.bends(), before);
    const auto& c = run.ccs();
    ASSERT_EQ(c.size(), 4u);
    // At 120 bpm, 200 ms is 0.4 beat and 350 ms is 0.7 beat. The controller stays at 0 through the
    // delay, stands at 64 at 0.7 and returns to 0 at the note end.
    const double times[] = {0.0, 0.4, 0.7, 2.0}; // start, 200 ms, 350 ms, end
    const int values[] = {0, 0, 64, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].time, times[i], 1e-9);
        EXPECT_EQ(c[i].value, values[i]);
        EXPECT_EQ(c[i].controller, 1);
        EXPECT_EQ(c[i].channel, 1);
    }

    // The delay not before the note end: nothing at all.
    const ShapeBendRun shortNote({note(0, 0.4, 60)}, {1}, o);
    EXPECT_FALSE(shortNote.executed);
    EXPECT_TRUE(shortNote.ccs().empty());
}

TEST(ShapeBend, VibratoOscillatesAfterTheDelayAndAShortNoteGetsOnlyItsCentre)
{
    // A 0.25-beat note lasts 125 ms, shorter than the delay, so it gets only the centre point at
    // its start.
    const ShapeBendRun shortNote({note(1, 0.25, 60)}, {1}, shapeBendOptions(shape::kVibrato)); // 125 ms
    EXPECT_EQ(shortNote.bends(), (std::vector<BendPoint>{{1.0, 8192, 1}}));

    BendEditOptions o = shapeBendOptions(shape::kVibrato);
    // With no fade, the full depth is reached at once after the delay, so the extremes below can
    // be measured.
    o.vibratoFadeMs = 0.0;
    const ShapeBendRun run({note(0, 4, 60)}, {1}, o);
    const auto& b = run.bends();
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(b.front(), (BendPoint{0.0, 8192, 1}));
    EXPECT_GT(b[1].time, 0.4); // nothing before the 200 ms delay
    int lo = 8192, hi = 8192;
    for (const BendPoint& p : b) {
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    // 25 cents in a range of 2 semitones: 1024 either side, to within a step.
    EXPECT_NEAR(hi, 8192 + 1024, 40);
    EXPECT_NEAR(lo, 8192 - 1024, 40);
}

TEST(ShapeBend, ThinningDropsRepeatsAndCrowdedPointsPerChannel)
{
    // At 120 bpm 2 ms are 0.004 beat; 0.001 beat is 0.5 ms.
    struct Case {
        const char* what;
        std::vector<BendPoint> in;
        std::vector<BendPoint> out;
    };
    const Case cases[] = {
        {"crowded, not last: dropped",
         {{0, 100, 1}, {1, 200, 1}, {1.001, 300, 1}, {2, 400, 1}},
         {{0, 100, 1}, {1, 200, 1}, {2, 400, 1}}},
        {"crowded and last: replaces the one before",
         {{0, 100, 1}, {1, 200, 1}, {1.001, 300, 1}},
         {{0, 100, 1}, {1.001, 300, 1}}},
        {"crowded and last after the run's first: both stay", {{1, 200, 1}, {1.001, 300, 1}},
         {{1, 200, 1}, {1.001, 300, 1}}},
        {"equal to the last kept: dropped", {{0, 100, 1}, {1, 100, 1}, {2, 100, 1}, {3, 200, 1}},
         {{0, 100, 1}, {3, 200, 1}}},
        {"channels thinned apart, then ordered by time",
         {{0.5, 100, 1}, {0.5005, 700, 2}, {0.501, 200, 1}, {1, 300, 1}},
         {{0.5, 100, 1}, {0.5005, 700, 2}, {1, 300, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thinBendPoints(c.in, 120.0), c.out) << c.what;
}

TEST(ShapeBend, RemovesOnlyTheNotesOwnChannelsPointsUnderIt)
{
    std::vector<BendPoint> bends{{0.5, 1, 1}, {1.0, 2, 1}, {1.5, 3, 1}, {2.0, 4, 1}, {2.5, 5, 1}, {1.5, 6, 2}};
    // The note spans times 1.0 to 2.0, and points at both ends are removed. Points outside the
    // span and points on other channels stay.
    removeBendPointsInNote(bends, 1.0, 1.0, 1);
    EXPECT_EQ(bends, (std::vector<BendPoint>{{0.5, 1, 1}, {2.5, 5, 1}, {1.5, 6, 2}}));
    // Channel 40 is held to 16. No point is on 16, so all three stay.
    removeBendPointsInNote(bends, 0.0, 4.0, 40); // channel held to 16
    EXPECT_EQ(bends.size(), 3u);

    std::vector<BendPoint> mixed{{2, 1, 3}, {1, 2, 1}, {0, 3, 3}, {1, 4, 1}};
    // Points are ordered by channel first, then by time within a channel.
    sortBendPointsByChannel(mixed);
    EXPECT_EQ(mixed, (std::vector<BendPoint>{{1, 2, 1}, {1, 4, 1}, {0, 3, 3}, {2, 1, 3}}));
}

TEST(ShapeBend, OwnChannelsGiveOverlappingNotesMemberChannels)
{
    BendEditOptions o = shapeBendOptions(shape::kQuarterTone, 0.5);
    o.ownChannels = true;
    std::vector<NoteEvent> sixteen;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 16; ++i) {
        sixteen.push_back(note(0, 1, 60 + i));
        ids.push_back(static_cast<uint32_t>(i + 1));
    }
    ShapeBendRun run(sixteen, ids, o);
    // Sixteen overlapping notes but only the member channels 2 to 16 (15 of them), so one note
    // must share a channel and sharedChannel is reported.
    EXPECT_TRUE(run.shared);
    std::multiset<int32_t> channels;
    for (const auto& e : run.model.data()->notes) {
        channels.insert(e.note.channel);
        EXPECT_TRUE(e.note.edited);
    }
    EXPECT_EQ(*channels.begin(), 2);
    EXPECT_EQ(*channels.rbegin(), 16);
    EXPECT_EQ(std::set<int32_t>(channels.begin(), channels.end()).size(), 15u); // one note shares
    // Each note's bend sits on its own channel.
    EXPECT_EQ(run.bends().size(), 32u);

    // Undo brings the channels and the bends back as one step.
    ASSERT_TRUE(run.history.undo(run.model));
    for (const auto& e : run.model.data()->notes)
        EXPECT_EQ(e.note.channel, 1);
    EXPECT_TRUE(run.bends().empty());

    // Given member channels are used instead of 2..16.
    o.channels = {5, 9};
    const ShapeBendRun two({note(0, 1, 60), note(0.5, 1, 64)}, {1, 2}, o);
    EXPECT_FALSE(two.shared);
    EXPECT_EQ(two.model.data()->notes[0].note.channel, 5);
    EXPECT_EQ(two.model.data()->notes[1].note.channel, 9);
}

TEST(ShapeBend, TheStepHoldsTheChannelAssignmentAndTheLaneReplacement)
{
    BendEditOptions o = shapeBendOptions(shape::kQuarterTone, 0.5);
    o.ownChannels = true;
    auto model = test::modelOf({note(0, 1, 60)});
    ShapeBendEdit edit = shapeBendCommand(model, {1}, o);
    const auto* compound = dynamic_cast<const editor::CompoundCommand*>(edit.command.get());
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->name(), "Shape pitch bend");
    // The channel assignment comes first and the lane replacement second, both inside the single
    // named step.
    ASSERT_EQ(compound->children().size(), 2u);
    EXPECT_EQ(compound->children()[0]->name(), "Assign bend channels");
    EXPECT_EQ(compound->children()[1]->name(), "Shape pitch bend lane");
    const auto* delta = dynamic_cast<const editor::DeltaCommand*>(compound->children()[0].get());
    ASSERT_NE(delta, nullptr);
    EXPECT_EQ(delta->mergeKind(), editor::merge_kind::kBendShape);
    // The assignment delta has its own merge kind, and the test checks that it is marked not
    // mergeable.
    EXPECT_FALSE(delta->mergeable());
}

TEST(ShapeBend, LockedNotesOrALockedClipGiveAnEmptyStep)
{
    const BendEditOptions o = shapeBendOptions(shape::kSlide);
    const ShapeBendRun lockedNote({test::locked(note(0, 1, 60)), note(2, 1, 62)}, {1}, o);
    // The step is still built and named, but with only a locked note selected it is empty, so the
    // history does not execute it.
    EXPECT_FALSE(lockedNote.executed);
    EXPECT_EQ(lockedNote.name, "Shape pitch bend");
    EXPECT_TRUE(lockedNote.bends().empty());

    // The third argument locks the whole clip, and the command built for it is empty.
    auto lockedClip = test::modelOf({note(0, 1, 60)}, 4.0, true);
    const ShapeBendEdit edit = shapeBendCommand(lockedClip, {1}, o);
    EXPECT_TRUE(edit.command->isEmpty());

    // Only the editable notes of the selection are shaped.
    const ShapeBendRun mixed({test::locked(note(0, 1, 60)), note(2, 1, 62)}, {1, 2},
                             shapeBendOptions(shape::kQuarterTone, 0.5));
    // Only note 2 is shaped: half a semitone up at its start, 2.0, and the reset at its end, 3.0.
    EXPECT_EQ(mixed.bends(), (std::vector<BendPoint>{{2.0, 10240, 1}, {3.0, 8192, 1}}));
}

TEST(ShapeBend, ReplacesTheNotesOldPointsOnItsChannelOnly)
{
    const std::vector<BendPoint> before{{0.0, 100, 1}, {0.5, 200, 1}, {1.0, 300, 1}, {1.5, 400, 1}, {0.5, 500, 2}};
    const ShapeBendRun run({note(0, 1, 60)}, {1}, shapeBendOptions(shape::kQuarterTone, 0.5), before);
    // Channel-1 points at 0.0, 0.5 and 1.0 lie within the note's span and are replaced. The point
    // at 1.5 and the channel-2 point remain, and the merged lane is ordered by time.
    EXPECT_EQ(run.bends(), (std::vector<BendPoint>{{0.0, 10240, 1}, {0.5, 500, 2}, {1.0, 8192, 1}, {1.5, 400, 1}}));
}

} // namespace
} // namespace qv::ui
