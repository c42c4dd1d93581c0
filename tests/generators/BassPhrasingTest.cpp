#include "generators/BassPhrasing.h"

#include "generators/BassGenerator.h"
#include "plugin/Rng.h"
#include "tests/support/ClipHash.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace qv::gen {
namespace {

using test::progressionChord;

BassSpan span(double start, double end, int32_t root)
{
    BassSpan s;
    s.start = start;
    s.end = end;
    s.root = root;
    s.bass = root;
    s.third = (root + 4) % 12;
    s.fifth = (root + 7) % 12;
    s.seventh = (root + 10) % 12;
    return s;
}

BassStep step(double start, int32_t pitch, double length = 0.0, double spanEnd = 4.0)
{
    return {start, spanEnd, pitch, 1.0, true, length};
}

// A hand-made plan in C major over 4/4 bars.
BassStepPlan planOf(BassStyle style, std::vector<BassSpan> spans, std::vector<BassStep> steps, uint64_t seed = 9)
{
    BassStepPlan plan;
    plan.style = style;
    plan.loop.beatsPerBar = 4.0;
    plan.loop.bars = 2;
    plan.loop.repetitions = 1;
    plan.loop.length = 8.0;
    plan.reg = bassRegister(bassStylePreset(style), 0);
    plan.silent = false;
    plan.spans = std::move(spans);
    plan.steps = std::move(steps);
    plan.rng = Rng(seed);
    return plan;
}

TEST(BassPhrasing, OddSixteenths)
{
    const std::pair<double, bool> cases[] = {{0.25, true},  {0.75, true},       {1.25, true}, {0.0, false},
                                             {0.5, false},  {1.0, false},       {0.3, false}, {0.2500001, true},
                                             {0.2501, false}, {3.75 + 2e-7, true}};
    for (const auto& [beats, odd] : cases)
        EXPECT_EQ(isOddSixteenth(beats), odd) << beats;
}

TEST(BassPhrasing, MergeKeepsTheFirstStepOfAStart)
{
    std::vector<BassStep> steps{step(1.0, 40), step(0.0, 36), step(1.0 + 1e-10, 41), step(0.5, 43)};
    mergeBassSteps(steps);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].pitch, 36);
    EXPECT_EQ(steps[1].pitch, 43);
    EXPECT_EQ(steps[2].pitch, 40);
}

TEST(BassPhrasing, GhostNotes)
{
    const std::vector<BassSpan> spans{span(0, 8, 0)};
    // a (a sixteenth long) -> b half a beat later: the first spot 0.25;
    // b (style length) -> c a beat later: only the last spot 1.25;
    // c -> d half a beat later: nothing.
    BassStepPlan plan =
        planOf(BassStyle::Root, spans, {step(0, 36, 0.25), step(0.5, 43, 0.0), step(1.5, 48), step(2.0, 36)});
    std::vector<BassStep> steps = plan.steps;
    addBassGhosts(steps, plan, 1.0, plan.rng);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_DOUBLE_EQ(steps[1].start, 0.25);
    EXPECT_EQ(steps[1].pitch, 36);
    EXPECT_EQ(steps[1].velocityFactor, 0.55);
    EXPECT_DOUBLE_EQ(steps[1].length, 0.125);
    EXPECT_DOUBLE_EQ(steps[3].start, 1.25);
    EXPECT_EQ(steps[3].pitch, 43);
    // One chance per spot that passed both tests, and no other draw.
    Rng expected(9);
    expected.uniform();
    expected.uniform();
    EXPECT_EQ(plan.rng.state(), expected.state());

    // A longer first note leaves the first spot out; so does a span ending
    // before the ghost would end (no draw either).
    BassStepPlan longer = planOf(BassStyle::Root, spans, {step(0, 36, 0.5), step(0.5, 43)});
    steps = longer.steps;
    addBassGhosts(steps, longer, 1.0, longer.rng);
    EXPECT_EQ(steps.size(), 2u);
    BassStepPlan cut = planOf(BassStyle::Root, spans, {step(0, 36, 0.25, 0.3), step(0.5, 43)});
    steps = cut.steps;
    addBassGhosts(steps, cut, 1.0, cut.rng);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(cut.rng.state(), Rng(9).state());

    // Walking, legato, sustain and the pool rhythm take no ghosts.
    for (BassStyle style : {BassStyle::Walking, BassStyle::Sub808, BassStyle::Reese}) {
        BassStepPlan none = planOf(style, spans, {step(0, 36, 0.25), step(0.5, 43)});
        steps = none.steps;
        addBassGhosts(steps, none, 1.0, none.rng);
        EXPECT_EQ(steps.size(), 2u);
    }
    BassStepPlan pool = planOf(BassStyle::Root, spans, {step(0, 36, 0.25), step(0.5, 43)});
    pool.usePool = true;
    steps = pool.steps;
    addBassGhosts(steps, pool, 1.0, pool.rng);
    EXPECT_EQ(steps.size(), 2u);
}

TEST(BassPhrasing, MovementDrawsTwicePerStep)
{
    // C then G; a step on each change, steps inside, one before the change.
    SongSettings s;
    s.seed = 31;
    s.variation[0] = 2;
    const std::vector<BassSpan> spans{span(0, 4, 0), span(4, 8, 7)};
    const std::vector<BassStep> steps{step(0, 36), step(1, 36), step(2, 43), step(3.5, 36), step(4, 43),
                                      step(6, 43, 0.0, 8.0)};
    // The candidates of each step (register 36..55, C major); the change
    // steps keep their pitch.
    const std::vector<std::vector<int>> candidates{
        {},
        {48, 43, 38},             // 48: the farther C; 43 the fifth; 36 - 12 is out of range
        {36, 55, 48, 41, 45},     // the root class found last (36), the farther G, 36 + 12, neighbours
        {41, 42, 44, 45},         // before the change: around G 43, half steps whatever the scale
        {},
        {55, 50, 41, 45},         // G span: the farther G, D found at k = 7, scale neighbours
    };
    for (uint64_t seed : {31ULL, 32ULL, 33ULL, 34ULL}) {
        s.seed = seed;
        BassStepPlan plan = planOf(BassStyle::Root, spans, steps);
        std::vector<BassStep> moved = plan.steps;
        moveBassSteps(moved, plan, s, 1.0);
        Rng rng(hashCombine(hash3(seed, 0, 2), kTagMove));
        for (size_t i = 0; i < steps.size(); ++i) {
            rng.uniform();
            const double u2 = rng.uniform();
            const std::vector<int>& c = candidates[i];
            const int want = c.empty() ? steps[i].pitch : c[static_cast<size_t>(std::floor(u2 * c.size()))];
            EXPECT_EQ(moved[i].pitch, want) << "seed " << seed << " step " << i;
        }
    }

    // A step before a span of the same bass is not before a change: the
    // chord tones and scale neighbours of its own span, as inside a span.
    const std::vector<BassSpan> sameBass{span(0, 4, 0), span(4, 8, 0)};
    for (uint64_t seed : {31ULL, 32ULL, 33ULL, 34ULL}) {
        s.seed = seed;
        BassStepPlan plan = planOf(BassStyle::Root, sameBass, {step(0, 36), step(3.5, 36), step(4, 36)});
        std::vector<BassStep> moved = plan.steps;
        moveBassSteps(moved, plan, s, 1.0);
        Rng rng(hashCombine(hash3(seed, 0, 2), kTagMove));
        rng.uniform();
        rng.uniform();
        rng.uniform();
        const int want[] = {48, 43, 38};
        EXPECT_EQ(moved[1].pitch, want[static_cast<size_t>(std::floor(rng.uniform() * 3))]) << seed;
    }

    // No movement, or a sustained style: nothing moves.
    BassStepPlan plan = planOf(BassStyle::Root, spans, steps);
    std::vector<BassStep> same = steps;
    moveBassSteps(same, plan, s, 0.0);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(same[i].pitch, steps[i].pitch);
    BassStepPlan reese = planOf(BassStyle::Reese, spans, steps);
    moveBassSteps(same, reese, s, 1.0);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(same[i].pitch, steps[i].pitch);
}

TEST(BassPhrasing, NotesGateSwingAndVelocity)
{
    SongSettings s;
    s.energy = 0.75; // +5
    BassGenParams p;
    p.velocity = 100;
    p.velocityJitter = 0;
    p.gatePct = 50.0;
    BassStepPlan plan = planOf(BassStyle::Root, {span(0, 2, 0), span(2, 8, 5)},
                               {step(0, 36), {0.75, 2.0, 43, 0.9, true, 0.5}, step(2.25, 41, 0.0, 8.0)});
    // Style length 4 beats, cut at the next step (0.75) then gated to half;
    // the second has 1.25 beats of room to its span end and half its 0.5;
    // the last one has the rest of the clip.
    std::vector<BassNote> notes = writeBassNotes(plan.steps, plan, s, p, plan.rng);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_DOUBLE_EQ(notes[0].end, 0.375);
    EXPECT_EQ(notes[0].velocity, 105);
    EXPECT_DOUBLE_EQ(notes[1].start, 0.75);
    EXPECT_DOUBLE_EQ(notes[1].end, 1.0);
    EXPECT_EQ(notes[1].velocity, 95); // 100 x 0.9 + 5
    EXPECT_DOUBLE_EQ(notes[2].end, 4.25);

    // Sixteenth swing at 60 % moves odd sixteenths (the parameter's swing over the song's).
    p.swing = 60.0;
    s.swing = 50.0;
    notes = writeBassNotes(plan.steps, plan, s, p, plan.rng);
    EXPECT_DOUBLE_EQ(notes[0].start, 0.0);
    EXPECT_DOUBLE_EQ(notes[1].start, applySwing(0.75, 0.25, 60.0));
    EXPECT_DOUBLE_EQ(notes[1].end, applySwing(1.0, 0.25, 60.0));
    EXPECT_DOUBLE_EQ(notes[2].start, applySwing(2.25, 0.25, 60.0));

    // A legato style lets a note ring past its span, up to the next step.
    p.swing.reset();
    p.gatePct = -1.0;
    BassStepPlan legato = planOf(BassStyle::Sub808, {span(0, 2, 0), span(4, 8, 7)},
                                 {step(0, 36, 0.0, 2.0), step(4, 43, 0.0, 8.0)});
    notes = writeBassNotes(legato.steps, legato, s, p, legato.rng);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_DOUBLE_EQ(notes[0].end, 4.0);
    BassStepPlan plain = planOf(BassStyle::Root, legato.spans, legato.steps);
    EXPECT_DOUBLE_EQ(writeBassNotes(plain.steps, plain, s, p, plain.rng)[0].end, 1.9);
}

TEST(BassPhrasing, JitterIsDrawnForEveryStepWithRoom)
{
    // A and B share a start: A has no room (no draw). B has 1e-6 beats (a
    // draw, and a note the clean-up drops). C and D are plain notes.
    BassStepPlan plan = planOf(BassStyle::Root, {span(0, 8, 0)},
                               {step(0, 36), step(0, 38), step(1e-6, 40), step(1, 43, 0.0, 8.0)});
    SongSettings s;
    BassGenParams p;
    p.velocityJitter = 3;
    const std::vector<BassNote> notes = writeBassNotes(plan.steps, plan, s, p, plan.rng);
    ASSERT_EQ(notes.size(), 3u);
    Rng expected(9);
    std::vector<int> r;
    for (int i = 0; i < 3; ++i)
        r.push_back(static_cast<int>(expected.below(7)) - 3);
    EXPECT_EQ(plan.rng.state(), expected.state());
    EXPECT_EQ(notes[1].velocity, 100 + r[1]);
    EXPECT_EQ(notes[2].velocity, 100 + r[2]);
    const std::vector<NoteEvent> kept = cleanBassNotes(notes, 8.0, 3);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pitch, 40);
    EXPECT_EQ(kept[1].pitch, 43);

    // Jitter 0 draws nothing.
    BassStepPlan quiet = planOf(BassStyle::Root, {span(0, 8, 0)}, {step(0, 36), step(1, 43)});
    p.velocityJitter = 0;
    writeBassNotes(quiet.steps, quiet, s, p, quiet.rng);
    EXPECT_EQ(quiet.rng.state(), Rng(9).state());
}

TEST(BassPhrasing, OverlapCleanUp)
{
    // Equal pitches a sixteenth apart: the first ends 1/480 beat before the second.
    std::vector<NoteEvent> kept = cleanBassNotes({{0, 0.25, 36, 90}, {0.25, 0.5, 36, 90}}, 4.0, 3);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_DOUBLE_EQ(kept[0].length, 0.25 - 1.0 / 480.0);
    EXPECT_TRUE(kept[0].generated);
    EXPECT_FALSE(kept[0].ghost || kept[0].edited || kept[0].locked || kept[0].muted);
    EXPECT_EQ(kept[0].channel, 3);
    // A different pitch is cut at the next start; a note already ending well
    // before the next one of its pitch keeps its end.
    kept = cleanBassNotes({{0, 1.0, 36, 90}, {0.5, 0.6, 40, 90}, {1.0, 1.1, 40, 90}}, 4.0, 0);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_DOUBLE_EQ(kept[0].length, 0.5);
    EXPECT_DOUBLE_EQ(kept[1].length, 0.1);
    EXPECT_EQ(kept[1].channel, 1);
    // Past the clip end, or too short once cut: dropped; pitches clamped.
    kept = cleanBassNotes({{0, 0.0005, 36, 90}, {0.0005, 1, 130, 90}, {4.0, 4.5, 36, 90}}, 4.0, 40);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].pitch, 127);
    EXPECT_EQ(kept[0].channel, 16);
}

TEST(BassPhrasing, GlideBends)
{
    const double glide = 90.0 / 1000.0 * 120.0 / 60.0; // 0.18 beats
    EXPECT_DOUBLE_EQ(glide, 0.18);
    std::vector<BendPoint> bends;
    addGlideBends(bends, {test::note(0, 0.5, 48), test::note(0.5, 1.0, 43)}, glide, 12.0, 3);
    // lround(0.18 x 48) = 9 segments: starts bent up to the previous pitch.
    ASSERT_GE(bends.size(), 2u);
    ASSERT_LE(bends.size(), 10u);
    EXPECT_DOUBLE_EQ(bends.front().time, 0.5);
    EXPECT_EQ(bends.front().value, 11605); // 5 / 12 x 8192 + 8192
    EXPECT_NEAR(bends.back().time, 0.68, 1e-12);
    EXPECT_EQ(bends.back().value, 8192);
    EXPECT_NEAR(bends[1].time - bends[0].time, 0.02, 1e-12);
    for (size_t i = 1; i < bends.size(); ++i) {
        EXPECT_LT(bends[i].value, bends[i - 1].value);
        EXPECT_EQ(bends[i].channel, 3);
    }

    // Too far apart in pitch (13 > 12) or in time (a whole beat): nothing.
    bends.clear();
    addGlideBends(bends, {test::note(0, 0.5, 48), test::note(0.5, 1.0, 35)}, glide, 12.0, 3);
    addGlideBends(bends, {test::note(0, 0.5, 48), test::note(1.5, 1.0, 43)}, glide, 12.0, 3);
    // Equal pitches, or a glide under 1/240 beat (0.9 x a short note): nothing.
    addGlideBends(bends, {test::note(0, 0.5, 43), test::note(0.5, 1.0, 43)}, glide, 12.0, 3);
    addGlideBends(bends, {test::note(0, 0.5, 48), test::note(0.5, 0.004, 43)}, glide, 12.0, 3);
    EXPECT_TRUE(bends.empty());

    // Downward: starts below the centre; the segment count is held to 2..12.
    addGlideBends(bends, {test::note(0, 0.5, 40), test::note(0.5, 8.0, 43)}, 4.0, 4.0, 1);
    ASSERT_FALSE(bends.empty());
    EXPECT_EQ(bends.front().value, 2048); // 3 semitones down on a 4-semitone range
    EXPECT_DOUBLE_EQ(bends[1].time - bends[0].time, 4.0 / 12.0);
}

TEST(BassPhrasing, DetuneWobble)
{
    // 4/4: a 2-beat period sampled every quarter beat over the whole clip.
    std::vector<BendPoint> bends;
    addDetuneWobble(bends, 8.0, 4.0, 20.0, 12.0, 3);
    ASSERT_EQ(bends.size(), 32u);
    for (size_t k = 0; k < bends.size(); ++k)
        EXPECT_DOUBLE_EQ(bends[k].time, 0.25 * static_cast<double>(k));
    EXPECT_EQ(bends[0].value, 8192);
    EXPECT_EQ(bends[2].value, 8329); // 0.2 / 12 x 8192 above the centre
    EXPECT_EQ(bends[4].value, 8192);
    EXPECT_EQ(bends[6].value, 8055);
    EXPECT_EQ(bends[8].value, 8192);
    // 3/4: lround(1.5) = 2 periods a bar.
    // 3/4: lround(1.5) = 2 periods a bar; a sample equal to the one before
    // (t = 0.5 repeats t = 0.25) is left out.
    bends.clear();
    addDetuneWobble(bends, 3.0, 3.0, 100.0, 2.0, 3);
    ASSERT_GE(bends.size(), 3u);
    EXPECT_DOUBLE_EQ(bends[1].time, 0.25);
    EXPECT_EQ(bends[1].value, 11739); // sin(pi / 3) x 1 / 2 x 8192 + 8192
    EXPECT_DOUBLE_EQ(bends[2].time, 0.75);
    EXPECT_EQ(bends[2].value, 8192);
}

TEST(BassPhrasing, GeneratorSlidesAndWobbles)
{
    SongSettings s;
    s.progression = {progressionChord(0, theory::kChordMajor, 0, 1), progressionChord(7, theory::kChordMajor, 1, 1)};
    BassGenParams p;
    p.bars = 2;
    p.style = BassStyle::Sub808;
    p.velocityJitter = 0;
    // 808 Sub glides by its own 90 ms at 120 BPM: 0.18 beats into each new pitch.
    Clip clip = generateBass(s, p).clip;
    ASSERT_FALSE(clip->bends.empty());
    for (const BendPoint& b : clip->bends)
        EXPECT_EQ(b.channel, 3);
    EXPECT_EQ(clip->bends.back().value, 8192);
    p.slide = false;
    EXPECT_TRUE(generateBass(s, p).clip->bends.empty());

    // Reese: a wobble over the whole clip, none without detune.
    p.style = BassStyle::Reese;
    p.slide = true;
    clip = generateBass(s, p).clip;
    EXPECT_EQ(clip->bends.size(), 32u);
    p.detuneCents = 0.0;
    EXPECT_TRUE(generateBass(s, p).clip->bends.empty());
}

TEST(BassPhrasing, Golden)
{
    // A minor, 8 bars: Am F C G/B, one bar each, twice; Syncopated funk with
    // ghost notes, movement, swing, jitter and a slide.
    SongSettings s;
    s.key = 9;
    s.scale = theory::kScaleAeolian;
    s.tempo = 104.0;
    s.swing = 57.0;
    s.energy = 0.65;
    s.seed = 20240613;
    s.variation = {3, 0, 0, 0};
    s.progression = {progressionChord(0, theory::kChordMinor, 0, 1), progressionChord(8, theory::kChordMajor, 1, 1),
                     progressionChord(3, theory::kChordMajor, 2, 1),
                     progressionChord(10, theory::kChordMajor, 3, 1, 2)};
    BassGenParams p;
    p.bars = 8;
    p.style = BassStyle::SyncopatedFunk;
    p.ghostProb = 0.5;
    p.movement = 0.35;
    p.velocity = 104;
    p.velocityJitter = 4;
    p.slide = true;
    p.glideMs = 60.0;
    p.channel = 2;
    const BassGenResult r = generateBass(s, p);
    const Clip& clip = r.clip;
    EXPECT_EQ(r.style, static_cast<uint8_t>(BassStyle::SyncopatedFunk));
    EXPECT_DOUBLE_EQ(clip->length, 32.0);
    struct Spelled {
        double start, length;
        int pitch, velocity;
    };
    // A, a swung E, E, A, ... (funk "r" steps drawn as fifths or roots).
    const Spelled first[] = {
        {0, 0.3065, 45, 109},     {0.785, 0.2435, 52, 104},  {1.5, 0.3065, 52, 101},
        {2, 0.3065, 45, 107},     {2.785, 0.2435, 45, 107},  {3.285, 0.11825, 45, 105},
    };
    ASSERT_EQ(clip.noteCount(), 59u);
    for (size_t i = 0; i < std::size(first); ++i) {
        const NoteEvent& n = clip->notes[i];
        EXPECT_NEAR(n.start, first[i].start, 1e-9) << i;
        EXPECT_NEAR(n.length, first[i].length, 1e-9) << i;
        EXPECT_EQ(n.pitch, first[i].pitch) << i;
        EXPECT_EQ(n.velocity, first[i].velocity) << i;
        EXPECT_EQ(n.channel, 2);
    }
    EXPECT_EQ(clip->bends.size(), 132u);
    EXPECT_EQ(test::clipHash(clip), 0x4b24d34b4bcfcc64ULL);

    // Other paths, each pinned by its hash: walking, pedal, Reese, a pool
    // rhythm, a custom pattern, the smart pattern pick.
    auto hashWith = [&](auto&& edit) {
        BassGenParams q;
        q.bars = 8;
        q.smartPattern = false;
        edit(q);
        const Clip c = generateBassWithSmartPattern(s, q).clip;
        EXPECT_GT(c.noteCount(), 7u);
        return test::clipHash(c);
    };
    const uint64_t hashes[] = {
        hashWith([](BassGenParams& q) { q.style = BassStyle::Walking; }),
        hashWith([](BassGenParams& q) { q.style = BassStyle::PedalDrone; q.octave = 1; }),
        hashWith([](BassGenParams& q) { q.style = BassStyle::Reese; }),
        hashWith([](BassGenParams& q) {
            q.style = BassStyle::Rolling16;
            q.poolRhythm = {{0x9249, 0x0001, 0x0200, 0x0040, 0x1000}, {0x4491, 0x0010, 0x0001, 0x0400, 0x0004}};
        }),
        hashWith([](BassGenParams& q) {
            q.style = BassStyle::ArpBass;
            q.pattern = "R-5.O-g7r.3-";
            q.approachProb = 0.7;
        }),
        hashWith([](BassGenParams& q) { q.smartPattern = true; }),
    };
    const uint64_t pinned[] = {
        0x34b1f76c610ea9b2ULL, 0x613b0f04b6dd76c7ULL, 0x173f4a535e1310a5ULL,
        0x16d398ad86f2425dULL, 0x3738fef566215b4dULL, 0x0ad3b1d2ca0f8492ULL,
    };
    for (size_t i = 0; i < std::size(hashes); ++i)
        EXPECT_EQ(hashes[i], pinned[i]) << i;
}

} // namespace
} // namespace qv::gen
