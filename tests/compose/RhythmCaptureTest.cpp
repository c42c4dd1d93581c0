/*
 * Tests the rhythm capture helpers. stepIndexOf maps a note to a sixteenth step of the loop and
 * reports whether it sat on the grid. rhythmEntryFromClip folds a clip into per-bar onset masks.
 * captureRhythmIdea returns a stored idea unchanged while the clip still plays it, and builds a
 * fresh one otherwise. captureSwingStep picks the swing grid for each layer. A three-bar loop or a
 * bar of 3.0 beats yields the empty result from both capture functions.
 */
#include "compose/RhythmCapture.h"

#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::engine {
namespace {

// A 0.2-beat note at pitch 60; only its start matters to capture.
NoteEvent at(double start)
{
    return test::note(start, 0.2, 60);
}

// A clip of `bars` 4/4 bars with notes on these steps of every bar.
Clip repeatedBars(int32_t bars, std::vector<int> steps)
{
    std::vector<NoteEvent> notes;
    for (int32_t bar = 0; bar < bars; ++bar)
        for (int s : steps)
            notes.push_back(at(bar * 4.0 + s * 0.25));
    return test::clipOf(std::move(notes), bars * 4.0);
}

TEST(RhythmCapture, StepOfANote)
{
    struct Case {
        const char* what;
        NoteEvent note;
        int32_t bars;
        double swingStep;
        double swingPercent;
        int32_t step;
        bool onGrid;
    };
    NoteEvent pushed = at(0.0);
    pushed.shift = 240; // nominal start -0.25
    NoteEvent strummed = at(1.0);
    strummed.startOffset = 30; // nominal start 1.0 - 30/960
    // Ticks run at 960 per beat: one tick past a step still counts as on the grid and two do not,
    // yet both round to the same step. Steps wrap modulo bars times 16, so beat 4.0 is step 0 of a
    // one-bar loop but step 16 of a two-bar loop. The strummed note starts at 0.96875, step 3.875,
    // which rounds to 4 off the grid. Without a swing step, 0.66 / 0.25 = 2.64 rounds to 3; 0.125
    // is step 0.5, which rounds up to 1.
    const std::vector<Case> cases{
        {"a tick after a sixteenth stays on the grid", at(0.25 + 1.0 / 960.0), 1, 0, 50, 1, true},
        {"two ticks after leave it", at(0.25 + 2.0 / 960.0), 1, 0, 50, 1, false},
        {"beat 4 of a one-bar loop wraps to step 0", at(4.0), 1, 0, 50, 0, true},
        {"beat 4 of a two-bar loop", at(4.0), 2, 0, 50, 16, true},
        {"a nominal start of -0.25 is the last step", pushed, 1, 0, 50, 15, true},
        {"the same in two bars", pushed, 2, 0, 50, 31, true},
        {"the nominal start undoes the strum", strummed, 1, 0, 50, 4, false},
        {"swung eighth at 0.66 is straight step 2", at(0.66), 1, 0.5, 66, 2, true},
        {"without the swing step it is step 3", at(0.66), 1, 0, 66, 3, false},
        {"halves round away from zero", at(0.125), 1, 0, 50, 1, false},
    };
    for (const Case& c : cases) {
        // Starts true, so a case expecting false proves the call cleared it.
        bool onGrid = true;
        EXPECT_EQ(stepIndexOf(c.note, c.bars, c.swingStep, c.swingPercent, &onGrid), c.step) << c.what;
        EXPECT_EQ(onGrid, c.onGrid) << c.what;
        // The overload without the flag pointer must return the same step.
        EXPECT_EQ(stepIndexOf(c.note, c.bars, c.swingStep, c.swingPercent), c.step) << c.what;
    }
}

TEST(RhythmCapture, EntryFromClip)
{
    // The two notes at 0.0 collapse into one bit; 1.5 is step 6 of bar 0, while 4.75 and 7.0 are
    // steps 3 and 12 of bar 1.
    const Clip clip = test::clipOf({at(0.0), at(0.0), at(1.5), at(4.75), at(7.0)}, 8.0);
    const CapturedRhythm c = rhythmEntryFromClip(clip, LayerId::Arp, 2, 4.0, 0.0, 50.0);
    ASSERT_TRUE(c.valid);
    EXPECT_TRUE(c.onGrid);
    // The role holds the layer index, 2 for the arp.
    EXPECT_EQ(c.entry.role, 2);
    EXPECT_EQ(c.entry.bars, 2);
    EXPECT_EQ(c.entry.masks[0].onsets, (1u << 0) | (1u << 6));
    EXPECT_EQ(c.entry.masks[1].onsets, (1u << 3) | (1u << 12));
    EXPECT_EQ(c.entry.masks[0].accents, 0);
    // Masks past the captured bars stay zero.
    EXPECT_EQ(c.entry.masks[2].onsets, 0);

    // Nothing to capture: no notes, a loop of 3 bars, 3/4 time.
    EXPECT_EQ(rhythmEntryFromClip(test::clipOf({}, 8.0), LayerId::Arp, 2, 4.0, 0, 50), CapturedRhythm{});
    EXPECT_EQ(rhythmEntryFromClip(clip, LayerId::Arp, 3, 4.0, 0, 50), CapturedRhythm{});
    EXPECT_EQ(rhythmEntryFromClip(clip, LayerId::Arp, 2, 3.0, 0, 50), CapturedRhythm{});
    // Even the empty result reports one bar.
    EXPECT_EQ(CapturedRhythm{}.entry.bars, 1);
}

TEST(RhythmCapture, StoredIdeaKeptWhileTheClipPlaysIt)
{
    pool::RhythmIdea oneBar;
    oneBar.valid = true;
    oneBar.entry.role = static_cast<uint8_t>(layerIndex(LayerId::Bass));
    oneBar.entry.bars = 1;
    oneBar.entry.masks[0].onsets = (1u << 0) | (1u << 6) | (1u << 10);
    oneBar.entry.masks[0].accents = 1u; // only onsets are compared
    oneBar.bankIndex = 17;
    oneBar.picked = true;

    const Clip fourBars = repeatedBars(4, {0, 6, 10});
    // The four-bar clip repeats the one-bar idea four times, so the stored idea comes back
    // unchanged, bank index and flags included.
    EXPECT_EQ(captureRhythmIdea(LayerId::Bass, fourBars, &oneBar, 4, 4.0, 0, 50), oneBar);

    // Another layer, an off-grid clip or another rhythm make a new idea.
    const auto expectNew = [](const pool::RhythmIdea& idea, const Clip& clip, int32_t bars) {
        EXPECT_TRUE(idea.valid);
        EXPECT_EQ(idea.bankIndex, -1);
        EXPECT_FALSE(idea.picked);
        EXPECT_FALSE(idea.mutated);
        EXPECT_EQ(idea.entry, rhythmEntryFromClip(clip, LayerId::Bass, bars, 4.0, 0, 50).entry);
    };
    pool::RhythmIdea arpIdea = oneBar;
    arpIdea.entry.role = static_cast<uint8_t>(layerIndex(LayerId::Arp));
    expectNew(captureRhythmIdea(LayerId::Bass, fourBars, &arpIdea, 4, 4.0, 0, 50), fourBars, 4);

    ClipData late = *fourBars;
    // Two ticks late puts the first note off the grid, which rules out keeping the stored idea.
    late.notes[0].start += 2.0 / 960.0;
    const Clip offGrid = makeClip(late);
    expectNew(captureRhythmIdea(LayerId::Bass, offGrid, &oneBar, 4, 4.0, 0, 50), offGrid, 4);

    // A stored two-bar idea against a clip whose third bar differs from its first.
    pool::RhythmIdea twoBars = oneBar;
    twoBars.entry.bars = 2;
    // Bar 1 of the idea has a single onset on step 4, beat 1.0 of that bar.
    twoBars.entry.masks[1].onsets = 1u << 4;
    std::vector<NoteEvent> notes;
    for (int s : {0, 6, 10})
        notes.push_back(at(s * 0.25));
    notes.push_back(at(4.0 + 1.0));
    for (int s : {0, 6})
        notes.push_back(at(8.0 + s * 0.25));
    notes.push_back(at(12.0 + 1.0));
    const Clip differs = test::clipOf(notes, 16.0);
    // Bar 2 of this clip lacks step 10, so bars 2 and 3 do not repeat the idea.
    expectNew(captureRhythmIdea(LayerId::Bass, differs, &twoBars, 4, 4.0, 0, 50), differs, 4);
    // Adding step 10 to bar 2 (8.0 + 2.5) makes both halves of the clip equal the two-bar idea.
    notes.push_back(at(8.0 + 2.5));
    const Clip same = test::clipOf(notes, 16.0);
    EXPECT_EQ(captureRhythmIdea(LayerId::Bass, same, &twoBars, 4, 4.0, 0, 50), twoBars);
    // A stored idea longer than the loop never matches.
    expectNew(captureRhythmIdea(LayerId::Bass, repeatedBars(1, {0, 6, 10}), &twoBars, 1, 4.0, 0, 50),
              repeatedBars(1, {0, 6, 10}), 1);

    // Nothing captured: an invalid idea.
    EXPECT_EQ(captureRhythmIdea(LayerId::Bass, fourBars, &oneBar, 3, 4.0, 0, 50), pool::RhythmIdea{});
    // A bar of 3.0 beats yields the invalid default idea, just as the three-bar loop does.
    EXPECT_EQ(captureRhythmIdea(LayerId::Bass, fourBars, &oneBar, 4, 3.0, 0, 50), pool::RhythmIdea{});
}

TEST(RhythmCapture, SwingStepPerLayer)
{
    // Builds arp params with a given rate and, optionally, the arp's own swing.
    const auto arp = [](std::optional<gen::ArpRate> rate, std::optional<double> swing = std::nullopt) {
        builder::LayerParams p;
        p.arp.rate = rate;
        p.arp.swing = swing;
        return p;
    };
    const gen::ArpRate sixteenth{16, gen::RateModifier::None};
    const gen::ArpRate dotted{16, gen::RateModifier::Dotted};
    struct Case {
        const char* what;
        LayerId layer;
        builder::LayerParams params;
        bool poolReady;
        double step;
    };
    builder::LayerParams swungBass;
    swungBass.bass.swing = 60.0;
    // Bass and unrated arps swing on sixteenths (0.25) and chords on eighths (0.5). An own swing
    // setting, the melody, and arp rates of 1/4 or dotted give 0, except that a dotted arp swings
    // on 0.25 once the pool is ready. Other arp rates set the step directly, 0.5 for 1/8 and 0.125
    // for 1/32.
    const std::vector<Case> cases{
        {"bass", LayerId::Bass, {}, false, 0.25},
        {"bass with its own swing", LayerId::Bass, swungBass, false, 0.0},
        {"chords", LayerId::Chords, {}, false, 0.5},
        {"melody", LayerId::Melody, {}, true, 0.0},
        {"arp 1/16, pool not ready", LayerId::Arp, arp(sixteenth), false, 0.25},
        {"arp 1/8", LayerId::Arp, arp(gen::ArpRate{8, gen::RateModifier::None}), false, 0.5},
        {"arp 1/32", LayerId::Arp, arp(gen::ArpRate{32, gen::RateModifier::None}), false, 0.125},
        {"arp 1/4", LayerId::Arp, arp(gen::ArpRate{4, gen::RateModifier::None}), false, 0.0},
        {"arp dotted", LayerId::Arp, arp(dotted), false, 0.0},
        {"arp dotted, pool ready", LayerId::Arp, arp(dotted), true, 0.25},
        {"arp without a rate", LayerId::Arp, arp(std::nullopt), false, 0.25},
        {"arp with its own swing", LayerId::Arp, arp(sixteenth, 55.0), true, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(captureSwingStep(c.layer, c.params, c.poolReady), c.step) << c.what;
}

} // namespace
} // namespace qv::engine
