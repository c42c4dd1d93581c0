#include "generators/MelodyRetune.h"

#include "generators/MelodyResult.h"
#include "plugin/LayerParams.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv::gen {
namespace {

using test::clipOf;
using test::note;
using test::pitchesOf;

// A shape whose value is c everywhere (a flat drawn curve).
LetterShape flatAt(double c)
{
    const std::array<double, 4> points{c, c, c, c};
    LetterShape s;
    s.curve = ShapeCurve::fromPoints(points);
    return s;
}

LetterShape preset(ShapePreset p)
{
    LetterShape s;
    s.preset = p;
    return s;
}

RetuneContext contextWith(LetterShape a)
{
    RetuneContext c;
    c.shapes[0] = a;
    return c;
}

Clip retune(const Clip& melody, const RetuneContext& ctx, const std::vector<ChordSpan>& spans = {},
            uint64_t seed = 1)
{
    Rng rng(seed);
    return retuneNotesToShapes(melody, {}, spans, ctx, rng);
}

TEST(MelodyRetune, ContextDefaults)
{
    const RetuneContext c;
    EXPECT_EQ(c.keyRoot, 0);
    EXPECT_EQ(c.scale, theory::kScaleIonian);
    EXPECT_EQ(c.strength, 1.0);
    EXPECT_EQ(c.shapes[2], LetterShape{});
    EXPECT_EQ(c.shapes[2].preset, ShapePreset::Arch);
    EXPECT_EQ(c.enabled, (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(c.maxLeap, 9);
    EXPECT_EQ(c.beatsPerBar, 4.0);
    EXPECT_EQ(c.maxChordTones, 4);
}

TEST(MelodyRetune, ChordSpansGroupOnsetsAndRunToTheNextGroup)
{
    EXPECT_TRUE(chordSpans(makeEmptyClip()).empty());
    const Clip chords = clipOf({note(0.0, 2.0, 60), note(0.0 + 5e-10, 2.0, 64), note(0.0, 2.0, 67),
                                note(2.0, 2.0, 62), note(2.0, 2.0, 65), note(2.0, 2.0, 69)},
                               6.0);
    const auto spans = chordSpans(chords);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (ChordSpan{0.0, 2.0, 0, 0, 0b000010010001}));
    EXPECT_EQ(spans[1], (ChordSpan{2.0, 6.0, 0, 0, 0b001000100100}));
}

TEST(MelodyRetune, NothingToDoReturnsTheSameClip)
{
    const RetuneContext ctx = contextWith(preset(ShapePreset::Down));
    // One repeated pitch.
    const Clip flat = clipOf({note(0, 1, 64), note(1, 1, 64), note(2, 1, 64)});
    EXPECT_TRUE(retune(flat, ctx).sharesDataWith(flat));

    const Clip melody = clipOf({note(0, 1, 60), note(1, 1, 62), note(2, 1, 64), note(3.75, 0.25, 67)});
    // Strength 0 (and NaN), a locked clip, no enabled letter.
    for (const double s : {0.0, 1e-10, std::nan("")}) {
        RetuneContext weak = ctx;
        weak.strength = s;
        EXPECT_TRUE(retune(melody, weak).sharesDataWith(melody));
    }
    const Clip locked = clipOf({note(0, 1, 60), note(1, 1, 67)}, 4.0, true);
    EXPECT_TRUE(retune(locked, ctx).sharesDataWith(locked));
    RetuneContext off = ctx;
    off.enabled = {false, true, true};
    EXPECT_TRUE(retune(melody, off).sharesDataWith(melody));

    // Every target already met: a rising line under the Up shape.
    // Targets 60, 61.75, 63.5 and 66.56 round to the pitches as they are.
    const Clip up = retune(melody, contextWith(preset(ShapePreset::Up)));
    EXPECT_TRUE(up.sharesDataWith(melody));
    // The Down shape does move them.
    const Clip down = retune(melody, ctx);
    EXPECT_FALSE(down.sharesDataWith(melody));
    EXPECT_EQ(pitchesOf(down), (std::vector<int32_t>{67, 65, 64, 60}));
}

TEST(MelodyRetune, ChordTonesCountOnlyOnWholeBeats)
{
    // Target 60 + 5.2 / 12 x 12 = 65.2: F in the scale, E among the chord tones.
    RetuneContext ctx = contextWith(flatAt(5.2 / 12.0));
    const std::vector<ChordSpan> cMajor{{0.0, 4.0, 0, 0, 0b000010010001}};
    struct Case {
        double start;
        int32_t want;
    };
    for (const Case c : {Case{2.0, 64}, Case{2.0000005, 64}, Case{2.5, 65}, Case{2.000002, 65}}) {
        SCOPED_TRACE(c.start);
        const Clip melody = clipOf({note(0.5, 0.5, 60), note(1.5, 0.5, 72), note(c.start, 0.5, 62)});
        const Clip out = retune(melody, ctx, cMajor);
        EXPECT_EQ(out->notes[2].pitch, c.want);
        EXPECT_EQ(out->notes[2].start, c.start);
    }
    // A span given by chord type: with two tones C and E only, still E; with
    // one tone (the root C) the chord pass gives C, the nearer of its two octaves.
    for (const auto& [tones, want] : {std::pair{2, 64}, std::pair{1, 60}}) {
        ctx.maxChordTones = tones;
        const Clip melody = clipOf({note(0.5, 0.5, 60), note(1.5, 0.5, 72), note(2.0, 0.5, 62)});
        EXPECT_EQ(retune(melody, ctx, {{0.0, 4.0, 0, theory::kChordMajor7, 0}})->notes[2].pitch, want);
    }
    // No span covers the note: the scale alone.
    const Clip melody = clipOf({note(0.5, 0.5, 60), note(1.5, 0.5, 72), note(2.0, 0.5, 62)});
    EXPECT_EQ(retune(melody, ctx, {{3.0, 4.0, 0, 0, 0b000010010001}})->notes[2].pitch, 65);
}

TEST(MelodyRetune, LockedNextNoteLimitsTheLeap)
{
    // Every target is the top pitch 84; the locked 64 before limits the
    // middle note to 55..73 and a locked 60 after it to 51..69.
    const RetuneContext ctx = contextWith(flatAt(1.0));
    NoteEvent before = note(0.0, 1.0, 64);
    before.locked = true;
    NoteEvent after = note(2.0, 1.0, 60);
    after.locked = true;
    const Clip withLock = clipOf({before, note(1.0, 1.0, 84), after});
    const Clip out = retune(withLock, ctx);
    EXPECT_EQ(pitchesOf(out), (std::vector<int32_t>{64, 69, 60}));
    EXPECT_TRUE(out->notes[0].locked);

    after.locked = false;
    const Clip free = clipOf({before, note(1.0, 1.0, 84), after});
    EXPECT_EQ(pitchesOf(retune(free, ctx)), (std::vector<int32_t>{64, 72, 81}));

    // Notes of one onset share the previous pitch, the last note before the onset.
    const Clip chordal = clipOf({before, note(1.0, 1.0, 72), note(1.0, 1.0, 84)});
    EXPECT_EQ(pitchesOf(retune(chordal, ctx)), (std::vector<int32_t>{64, 72, 72}));
}

TEST(MelodyRetune, DrawsOnlyOnExactTies)
{
    // Targets on scale pitches or between pitches at unequal distances: no draw.
    const Clip melody = clipOf({note(0, 1, 60), note(1, 1, 62), note(2, 1, 64), note(3.75, 0.25, 67)});
    for (const uint64_t seed : {1u, 2u, 3u}) {
        Rng rng(seed);
        const Rng before = rng;
        const Clip out = retuneNotesToShapes(melody, {}, {}, contextWith(preset(ShapePreset::Down)), rng);
        EXPECT_EQ(pitchesOf(out), (std::vector<int32_t>{67, 65, 64, 60}));
        EXPECT_EQ(rng.state(), before.state());
    }
    // Target 63 lies between D and E at one semitone each: one draw per note,
    // and E (the later of the two) replaces D on a draw below 0.5.
    const Clip tie = clipOf({note(0.5, 0.5, 60), note(1.5, 0.5, 66), note(2.5, 0.5, 60)});
    std::array<int, 2> seen{};
    for (uint64_t seed = 0; seed < 64; ++seed) {
        Rng rng(seed);
        Rng replay(seed);
        const Clip out = retuneNotesToShapes(tie, {}, {}, contextWith(flatAt(0.5)), rng);
        std::vector<int32_t> want;
        for (int k = 0; k < 3; ++k)
            want.push_back(replay.uniform() < 0.5 ? 64 : 62);
        EXPECT_EQ(pitchesOf(out), want) << seed;
        EXPECT_EQ(rng.state(), replay.state());
        ++seen[out->notes[2].pitch == 64 ? 1 : 0];
    }
    EXPECT_GT(seen[0], 10);
    EXPECT_GT(seen[1], 10);
}

class MelodyRetuneToShapes : public ::testing::Test {
protected:
    MelodyRetuneToShapes()
    {
        params.melody.letterShape[0] = preset(ShapePreset::Up);
        params.melody.letterShape[1] = preset(ShapePreset::Down);
        // Eight beats alternating between C and the D above the octave.
        std::vector<NoteEvent> notes;
        for (int i = 0; i < 8; ++i)
            notes.push_back(note(i, 0.5, i % 2 == 0 ? 60 : 74));
        melody = clipOf(notes, 8.0);
    }

    Clip run(std::string_view form, std::array<bool, 3> flags = {true, true, true}, int32_t bars = 2) const
    {
        return retuneMelodyToShapes(melody, form, flags, &params, settings, makeEmptyClip(), bars);
    }

    builder::LayerParams params;
    SongSettings settings;
    Clip melody;
};

TEST_F(MelodyRetuneToShapes, MissingInputsReturnTheSameClip)
{
    EXPECT_TRUE(retuneMelodyToShapes(melody, "AB", {true, true, true}, nullptr, settings, makeEmptyClip(), 2)
                    .sharesDataWith(melody));
    const Clip none = makeEmptyClip();
    EXPECT_TRUE(retuneMelodyToShapes(none, "AB", {true, true, true}, &params, settings, makeEmptyClip(), 2)
                    .sharesDataWith(none));
    EXPECT_TRUE(run("AB", {false, false, false}).sharesDataWith(melody));
    // C is flagged but carries no shape.
    EXPECT_TRUE(run("AB", {false, false, true}).sharesDataWith(melody));
}

TEST_F(MelodyRetuneToShapes, FormLettersChooseTheShapes)
{
    // AB: bar 1 rises under A, bar 2 falls under B.
    const auto ab = pitchesOf(run("AB"));
    EXPECT_EQ(std::vector<int32_t>(ab.begin(), ab.begin() + 4), (std::vector<int32_t>{60, 64, 67, 71}));
    EXPECT_EQ(std::vector<int32_t>(ab.begin() + 4, ab.end()), (std::vector<int32_t>{74, 71, 67, 64}));

    // Text that does not parse: letter A over the whole clip as one section,
    // one rise over both bars.
    const auto fallback = pitchesOf(run("AXB"));
    EXPECT_TRUE(std::is_sorted(fallback.begin(), fallback.end()));
    EXPECT_EQ(fallback.front(), 60);
    RetuneContext ctx;
    ctx.shapes[0] = preset(ShapePreset::Up);
    ctx.shapes[1] = preset(ShapePreset::Down);
    Rng rng(2 + kTagLetter);
    EXPECT_EQ(fallback, pitchesOf(retuneNotesToShapes(melody, {}, {}, ctx, rng)));

    // Only B enabled: bar 1 keeps its pitches.
    const auto onlyB = pitchesOf(run("AB", {false, true, false}));
    EXPECT_EQ(std::vector<int32_t>(onlyB.begin(), onlyB.begin() + 4), (std::vector<int32_t>{60, 74, 60, 74}));
    EXPECT_EQ(std::vector<int32_t>(onlyB.begin() + 4, onlyB.end()), (std::vector<int32_t>{74, 71, 67, 64}));

    // The melody result's form text is the one used.
    MelodyResult result;
    result.formText = "AB";
    EXPECT_EQ(pitchesOf(retuneMelodyResultToShapes(melody, result, {true, true, true}, &params, settings,
                                                   makeEmptyClip(), 2)),
              ab);
}

TEST_F(MelodyRetuneToShapes, HugeBarCountsStayBounded)
{
    // The form is expanded over at most 256 bars; the clip's two bars read its first two.
    const Clip out = run("AB", {true, true, true}, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(out->notes.size(), melody->notes.size());
    EXPECT_EQ(pitchesOf(run("AB", {true, true, true}, -5)).size(), 8u);
}

TEST(MelodyRetuneGolden, PinnedClip)
{
    // Two bars of a sixteenth-and-eighth melody in A minor over Am - F - C - G,
    // form ABA'B (over four bars, so the clip's two bars are A and B) with an
    // arch for A and a flat curve for B, and a locked note.
    SongSettings settings;
    settings.key = 9;
    settings.scale = theory::kScaleAeolian;
    builder::LayerParams params;
    params.melody.letterShape[0] = preset(ShapePreset::Arch);
    // B aims every note at 70, between A and B: ties that need draws.
    params.melody.letterShape[1] = flatAt(0.5);

    const int32_t line[] = {69, 72, 71, 69, 67, 69, 72, 74, 76, 74, 72, 71, 69, 67, 65, 64};
    std::vector<NoteEvent> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back(note(i * 0.5 + (i % 3 == 2 ? 0.25 : 0.0), 0.25, line[i], 2, 90 + i));
    notes[9].locked = true;
    const Clip melody = clipOf(notes, 8.0);
    std::vector<NoteEvent> chordNotes;
    const int32_t roots[] = {57, 53, 48, 55};
    const int32_t thirds[] = {3, 4, 4, 4};
    for (int c = 0; c < 4; ++c)
        for (const int32_t iv : {0, thirds[c], 7})
            chordNotes.push_back(note(c * 2.0, 2.0, roots[c] + iv));
    const Clip chords = clipOf(chordNotes, 8.0);

    const Clip out = retuneMelodyToShapes(melody, "ABA'B", {true, true, false}, &params, settings, chords, 4);
    // Worked out by a separate model of the steps and the generator (five tie draws).
    EXPECT_EQ(pitchesOf(out), (std::vector<int32_t>{64, 67, 69, 71, 72, 74, 72, 69, 71, 74, 72, 69, 71, 69, 69, 71}));
    EXPECT_EQ(test::clipHash(out), 8692299490007525651u);
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(out->notes[i].start, melody->notes[i].start);
        EXPECT_EQ(out->notes[i].velocity, melody->notes[i].velocity);
        EXPECT_EQ(out->notes[i].locked, melody->notes[i].locked);
    }
}

} // namespace
} // namespace qv::gen
