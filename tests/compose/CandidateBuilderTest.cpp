#include "compose/CandidateBuilder.h"

#include "compose/Novelty.h"
#include "generators/ChordsGenerator.h"
#include "generators/Critic.h"
#include "generators/LayerGenHelpers.h"
#include "generators/LoopScore.h"
#include "generators/MelodyResult.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "tests/support/ClipHash.h"
#include "tests/support/LoopFixtures.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/ProgressionFixtures.h"
#include "tests/theory/pool/PoolFixtures.h"
#include "theory/pool/PoolRender.h"
#include "theory/pool/RhythmBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qv::engine {
namespace {

using test::clipOf;
using test::note;
using test::sameNotes;

constexpr std::array<LayerId, kNumLayers> kLayers{LayerId::Bass, LayerId::Chords, LayerId::Arp, LayerId::Melody};

// What a run prepares before it builds candidates: sanitised settings, the
// plan, the grid over the present layers and the phrase plan.
struct RunSetup {
    SongSettings settings;
    gen::LoopPlan plan;
    GrooveGrid grid;
    PhrasePlan phrase;
};

// The plan is drawn afresh, or with `songChords` keeps the song's key, scale and progression.
RunSetup makeRun(const SongSettings& song, const ComposeRequest& request, bool songChords = false)
{
    RunSetup run;
    run.settings = sanitizeSongSettings(song);
    const auto seed = static_cast<int32_t>(request.seed);
    run.plan = songChords ? planFromSettings(run.settings, seed)
                          : gen::generateLoopPlan(run.settings, seed, request.keepKey);
    LayerPresence on{};
    for (size_t l = 0; l < kNumLayers; ++l)
        on[l] = !(request.keep[l] && request.layers.clips[l].noteCount() == 0);
    run.grid = buildGrooveGrid(run.plan, on);
    run.phrase = buildPhrasePlan(run.plan, run.grid);
    run.grid.applyPhrasePlan(run.phrase);
    return run;
}

Candidate build(const RunSetup& run, const ComposeRequest& request, int32_t index)
{
    return buildCandidate(run.settings, run.plan, run.grid, run.phrase, request, index);
}

SongSettings meterSong(int32_t numerator = 4, int32_t denominator = 4)
{
    SongSettings s = test::fourChordLoop();
    s.loopBars = 4;
    s.numerator = numerator;
    s.denominator = denominator;
    return s;
}

ComposeRequest builderRequest(uint32_t seed = 7)
{
    ComposeRequest r;
    r.seed = seed;
    return r;
}

TEST(CandidateBuilder, EveryLayerKeptTakesTheRequestClipsAndStillJudges)
{
    const test::TestLoop loop = test::denseLoop8Bars();
    ComposeRequest r = builderRequest();
    r.keep = {true, true, true, true};
    r.layers.clips = loop.clips;
    r.layers.mute[kArp] = r.layers.solo[kBass] = r.layers.off[kMelody] = true;
    const RunSetup run = makeRun(loop.settings, r);
    const Candidate c = build(run, r, 5);

    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_TRUE(c.layers.clips[l].sharesDataWith(loop.clips[l])) << l;
    const SongSettings working = settingsForPlan(run.settings, run.plan, r.seed, 5, false);
    EXPECT_EQ(c.report, critiqueLoop(loop.clips, working, CriticOptions{})); // no melody information
    EXPECT_EQ(c.score, scoreLoop(loop.clips, run.plan, run.grid, run.phrase, TimeSignature{4, 4}));
    EXPECT_EQ(c.fingerprint, fingerprintLoop(c.layers, run.plan));
    EXPECT_GT(c.report.failed, 0); // the dense loop breaks rules: the critic did run
    EXPECT_GT(c.score.total, 0.0);
    EXPECT_EQ(c.similarity, 0.0);
    EXPECT_FALSE(c.exactRepeat);
    for (size_t l = 0; l < kNumLayers; ++l) // a candidate's mix flags are clear
        EXPECT_FALSE(c.layers.mute[l] || c.layers.solo[l] || c.layers.off[l]) << l;
}

TEST(CandidateBuilder, BuildsEveryFreeLayerDeterministicallyPerIndex)
{
    ComposeRequest r = builderRequest();
    const Clip keptArp = clipOf({note(0, 1, 72, 2), note(2, 1, 76, 2)}, 16.0);
    r.keep[kArp] = true;
    r.layers.clips[kArp] = keptArp;
    const RunSetup run = makeRun(meterSong(), r);

    const Candidate a = build(run, r, 2);
    const Candidate again = build(run, r, 2);
    const Candidate other = build(run, r, 3);
    EXPECT_TRUE(a.layers.clips[kArp].sharesDataWith(keptArp));
    for (size_t l : {kBass, kChords, kMelody}) {
        EXPECT_GT(a.layers.clips[l].noteCount(), 0u) << l;
        EXPECT_EQ(a.layers.clips[l].data(), again.layers.clips[l].data()) << l;
    }
    EXPECT_EQ(a.report, again.report);
    EXPECT_EQ(a.score, again.score);
    EXPECT_FALSE(sameNotes(a.layers.clips[kMelody], other.layers.clips[kMelody]));
}

// A four-bar 4/4 loop (the last beat starts at 15) in C whose last approach
// tone is B, a semitone below the first chord's root.
struct Closing {
    gen::LoopPlan plan;
    GrooveGrid grid;
    PhrasePlan phrase;

    Closing(int32_t stepsPerBar = 16, int32_t approach = 11, int32_t key = 0)
    {
        plan.keyRoot = key;
        grid.bars = 4;
        grid.stepsPerBar = stepsPerBar;
        phrase.totalSteps = grid.totalSteps();
        phrase.turnaroundStep = grid.totalSteps() - grid.beatSteps();
        phrase.approaches = {ApproachTone{16, 5, 4, true}, ApproachTone{60, 0, approach, false}};
    }

    Clip operator()(const Clip& bass) const { return addClosingBassNote(bass, plan, grid, phrase); }
};

TEST(CandidateBuilder, ClosingBassNoteHalfwayIntoTheLastBeat)
{
    NoteEvent lockedLong = note(13.0, 3.0, 33, 3, 80); // locked notes keep their length
    lockedLong.locked = true;
    NoteEvent ref = note(14.0, 2.0, 45, 5, 101);       // sounds across 15.5: cut to 1.5
    ref.edited = ref.generated = true;
    ref.startOffset = 12;
    const Clip bass = clipOf({note(0, 1, 45), note(8, 1, 41), lockedLong, ref}, 16.0);
    const Clip out = Closing()(bass);

    ASSERT_EQ(out.noteCount(), 5u);
    const NoteEvent& added = out->notes.back();
    EXPECT_DOUBLE_EQ(added.start, 15.5);
    EXPECT_DOUBLE_EQ(added.length, 0.5);
    EXPECT_EQ(added.pitch, 47);    // B in the reference's octave
    EXPECT_EQ(added.velocity, 90); // int(101 x 0.9)
    EXPECT_EQ(added.channel, 5);
    EXPECT_EQ(added.startOffset, 12);
    EXPECT_EQ(noteFlagBits(added), 0);
    EXPECT_DOUBLE_EQ(out->notes[2].length, 3.0); // the locked note
    EXPECT_DOUBLE_EQ(out->notes[3].length, 1.5);
    EXPECT_DOUBLE_EQ(out->length, 16.0);
}

TEST(CandidateBuilder, ClosingBassNotePitchAndPlacement)
{
    struct Case {
        int32_t refPitch;
        int32_t approach;
        int32_t key;
        int32_t stepsPerBar;
        int32_t pitch;
        double start;
        double length;
    };
    // 12 steps per bar (6/8): the loop is 12 beats, the last beat 0.75 long.
    const Case cases[] = {
        {45, 11, 0, 16, 47, 15.5, 0.5}, {40, 11, 0, 16, 35, 15.5, 0.5}, // 47 is 7 above E2: an octave down
        {48, 7, 0, 16, 43, 15.5, 0.5},  {53, 0, 0, 16, 48, 15.5, 0.5},  // 60 too high, 48 is 5 below
        {47, 1, 0, 16, 49, 15.5, 0.5},  {42, 11, 2, 16, 37, 15.5, 0.5}, // key D: approach C#
        {3, 11, 0, 16, 0, 15.5, 0.5},   // B-1 is below MIDI: clamped to 0
        {45, 11, 0, 12, 47, 11.625, 0.375},
    };
    for (const Case& c : cases) {
        const Clip bass = clipOf({note(0, 1, c.refPitch), note(4, 1, c.refPitch)}, 16.0);
        const Clip out = Closing(c.stepsPerBar, c.approach, c.key)(bass);
        ASSERT_EQ(out.noteCount(), 3u) << c.refPitch;
        EXPECT_EQ(out->notes.back().pitch, c.pitch) << c.refPitch << " " << c.approach;
        EXPECT_DOUBLE_EQ(out->notes.back().start, c.start);
        EXPECT_DOUBLE_EQ(out->notes.back().length, c.length);
    }
}

TEST(CandidateBuilder, NoClosingBassNoteWhenTheLastBeatIsTakenOrTheClipLocked)
{
    const Closing closing;
    const std::vector<NoteEvent> early{note(0, 1, 45), note(8, 1, 41)};
    auto with = [&](NoteEvent n) {
        std::vector<NoteEvent> v = early;
        v.push_back(n);
        return clipOf(v, 16.0);
    };
    const Clip cases[] = {
        with(note(15.25, 0.5, 43)),      // a note in the last beat
        with(note(15.0 - 5e-7, 0.5, 43)), // within 1e-6 of it
        clipOf(early, 16.0, true),        // locked clip
        clipOf({}, 16.0),                 // no notes
    };
    for (const Clip& bass : cases)
        EXPECT_TRUE(closing(bass).sharesDataWith(bass));

    Closing noApproach;
    noApproach.phrase.approaches.clear();
    const Clip plain = clipOf(early, 16.0);
    EXPECT_TRUE(noApproach(plain).sharesDataWith(plain));
    // A note past the loop's end does not count as one in the last beat.
    EXPECT_EQ(closing(with(note(16.0, 0.5, 43))).noteCount(), 4u);
}

TEST(CandidateBuilder, KeptBassGetsNoClosingNote)
{
    ComposeRequest r = builderRequest();
    const Clip bass = clipOf({note(0, 1, 36, 3), note(4, 1, 41, 3)}, 16.0); // nothing in the last beat
    r.keep[kBass] = true;
    r.layers.clips[kBass] = bass;
    const RunSetup run = makeRun(meterSong(), r);
    ASSERT_FALSE(run.phrase.approaches.empty());
    EXPECT_TRUE(build(run, r, 0).layers.clips[kBass].sharesDataWith(bass));
    EXPECT_EQ(addClosingBassNote(bass, run.plan, run.grid, run.phrase).noteCount(), 3u);
}

TEST(CandidateBuilder, KeptEmptyBassMeansChordsWithoutBass)
{
    // The piano-pop voicing's left hand reaches down to the register's floor,
    // which lies an octave lower without a bass.
    builder::LayerParams params;
    params.chords.style = theory::kVoicingPianoPop;
    params.chords.strumMs = 40.0; // candidates are generated unstrummed
    ComposeRequest r = builderRequest();
    r.layerParams = &params;
    r.keep[kBass] = true; // with the request's empty clip
    const RunSetup run = makeRun(meterSong(), r, true);
    const Candidate c = build(run, r, 1);
    EXPECT_EQ(c.layers.clips[kBass].noteCount(), 0u);

    gen::ChordGenParams p = params.chords;
    p.bars = run.plan.bars;
    p.strumMs = 0.0;
    p.bassActive = false;
    const SongSettings working = settingsForPlan(run.settings, run.plan, r.seed, 1, false);
    EXPECT_EQ(c.layers.clips[kChords].data(), gen::generateChords(working, p).clip.data());
    p.bassActive = true;
    EXPECT_FALSE(sameNotes(c.layers.clips[kChords], gen::generateChords(working, p).clip));
}

// The melody of candidate `index` with the spice amount of the request and no layer parameters.
Clip spicedMelody(const SongSettings& s, double spice, int32_t index)
{
    ComposeRequest r = builderRequest(11);
    r.spice = spice;
    return build(makeRun(s, r), r, index).layers.clips[kMelody];
}

TEST(CandidateBuilder, TripletSpiceOnlyInBarsOfFourBeats)
{
    for (const auto [num, den] : {std::pair{3, 4}, std::pair{6, 8}})
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_GT(spicedMelody(meterSong(num, den), 1.0, i).noteCount(), 0u);
            EXPECT_EQ(spicedMelody(meterSong(num, den), 1.0, i).data(), spicedMelody(meterSong(num, den), 0.0, i).data())
                << num << "/" << den << " " << i;
        }

    int changed = 0;
    for (int32_t i = 0; i < 4; ++i)
        changed += !sameNotes(spicedMelody(meterSong(), 1.0, i), spicedMelody(meterSong(), 0.0, i));
    EXPECT_GT(changed, 0);
}

TEST(CandidateBuilder, TripletSpiceAmountFromTheLayerParametersIsClamped)
{
    builder::LayerParams high;
    high.melodyPost.tripletSpice = 7.0;
    builder::LayerParams one;
    one.melodyPost.tripletSpice = 1.0;
    builder::LayerParams none;
    none.melodyPost.tripletSpice = 0.0;

    ComposeRequest r = builderRequest(11);
    const RunSetup run = makeRun(meterSong(), r);
    int changed = 0;
    for (int32_t i = 0; i < 4; ++i) {
        r.spice = 0.0; // not read while layer parameters are set
        r.layerParams = &high;
        const Clip a = build(run, r, i).layers.clips[kMelody];
        r.layerParams = &one;
        const Clip b = build(run, r, i).layers.clips[kMelody];
        r.layerParams = &none;
        r.spice = 1.0;
        const Clip c = build(run, r, i).layers.clips[kMelody];
        EXPECT_EQ(a.data(), b.data());
        changed += !sameNotes(b, c);
    }
    EXPECT_GT(changed, 0);
}

struct BankFixture {
    pool::PoolIndex index = pool::testing::makeSmallIndex();
    std::vector<pool::BankCombo> ideas{pool::BankCombo{{0, 0, 0, 0}, 50.0, 0}};
    SongSettings settings = meterSong();

    ComposeRequest request() const
    {
        ComposeRequest r = engine::builderRequest(3);
        r.pool = &index;
        r.bankIdeas = &ideas;
        return r;
    }
};

TEST(CandidateBuilder, BankIdeasGivePoolStepsWithoutRendering)
{
    const BankFixture f;
    ComposeRequest r = f.request();
    const RunSetup run = makeRun(f.settings, r);
    const CandidateBuilder builder(run.settings, run.plan, run.grid, run.phrase, r, 0);
    ASSERT_EQ(builder.bankIdea(), &f.ideas[0]);
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_EQ(builder.rhythmFor(kLayers[l]), gen::poolRhythmSteps(f.index.layers[l][0])) << l;
    Clip clip;
    EXPECT_FALSE(builder.renderBankLayer(LayerId::Bass, clip)); // rendering is off
    EXPECT_TRUE(clip.sharesDataWith(Clip{}));

    // The steps reach every generator: each layer differs from a candidate without the idea.
    ComposeRequest plain = builderRequest(3);
    const Candidate with = builder.build();
    const Candidate without = build(run, plain, 0);
    for (size_t l = 0; l < kNumLayers; ++l)
        EXPECT_FALSE(sameNotes(with.layers.clips[l], without.layers.clips[l])) << l;

    // Half the share: index 2 of every four takes no idea.
    r.bankShare = 0.5;
    const CandidateBuilder noIdea(run.settings, run.plan, run.grid, run.phrase, r, 2);
    EXPECT_EQ(noIdea.bankIdea(), nullptr);
    EXPECT_TRUE(noIdea.rhythmFor(LayerId::Bass).empty());
    EXPECT_EQ(noIdea.build().layers.clips[kBass].data(), build(run, plain, 2).layers.clips[kBass].data());
}

TEST(CandidateBuilder, PinnedRhythmsWinUnlessTheLayerIsKept)
{
    const BankFixture f;
    const pool::PoolEntry pinned =
        pool::testing::makeEntry(0, 1, pool::testing::steps({0, 4, 8, 12}), {0, 4, 0, 4});
    ComposeRequest r = f.request();
    r.pinned[kBass] = &pinned;
    r.pinned[kArp] = &pinned;
    r.keep[kArp] = true;
    const std::vector<pool::BankCombo> noArp{pool::BankCombo{{0, 0, -1, 5}, 50.0, 0}}; // 5: past the list
    const RunSetup run = makeRun(f.settings, r);
    const CandidateBuilder builder(run.settings, run.plan, run.grid, run.phrase, r, 0);
    EXPECT_EQ(builder.rhythmFor(LayerId::Bass), gen::poolRhythmSteps(pinned));
    EXPECT_EQ(builder.rhythmFor(LayerId::Arp), gen::poolRhythmSteps(f.index.layers[kArp][0]));

    r.bankIdeas = &noArp;
    const CandidateBuilder other(run.settings, run.plan, run.grid, run.phrase, r, 0);
    EXPECT_TRUE(other.rhythmFor(LayerId::Arp).empty());
    EXPECT_TRUE(other.rhythmFor(LayerId::Melody).empty());
    Clip clip;
    r.renderBank = true;
    EXPECT_FALSE(CandidateBuilder(run.settings, run.plan, run.grid, run.phrase, r, 0)
                     .renderBankLayer(LayerId::Melody, clip));
}

TEST(CandidateBuilder, RenderedBankLayers)
{
    const BankFixture f;
    ComposeRequest r = f.request();
    r.renderBank = true;
    r.spice = 0.0;
    const RunSetup run = makeRun(f.settings, r);
    const CandidateBuilder builder(run.settings, run.plan, run.grid, run.phrase, r, 0);

    pool::RenderContext context;
    context.key = run.plan.keyRoot;
    context.scale = run.plan.scale;
    context.bars = run.plan.bars;
    context.chords = run.plan.chords;
    std::array<Clip, kNumLayers> rendered;
    for (LayerId layer : {LayerId::Bass, LayerId::Arp, LayerId::Melody}) {
        const auto l = static_cast<size_t>(layerIndex(layer));
        ASSERT_TRUE(builder.renderBankLayer(layer, rendered[l])) << l;
        EXPECT_EQ(rendered[l].data(), pool::renderEntry(f.index.layers[l][0], context).data()) << l;
    }
    EXPECT_FALSE(builder.renderBankLayer(LayerId::Chords, rendered[kChords])); // Chords entries render nothing
    EXPECT_TRUE(rendered[kChords].sharesDataWith(Clip{}));

    const Candidate c = builder.build();
    EXPECT_EQ(c.layers.clips[kBass].data(),
              addClosingBassNote(rendered[kBass], run.plan, run.grid, run.phrase).data());
    EXPECT_EQ(c.layers.clips[kArp].data(), rendered[kArp].data());
    EXPECT_EQ(c.layers.clips[kMelody].data(), endMelodyOnOpenDegree(rendered[kMelody], run.plan, run.phrase).data());
    // A rendered melody brings no melody information to the critic.
    const SongSettings working = settingsForPlan(run.settings, run.plan, r.seed, 0, false);
    EXPECT_EQ(c.report, critiqueLoop(c.layers.clips, working, CriticOptions{}));

    // Bars of three beats render nothing: the generators take over.
    const RunSetup waltz = makeRun(meterSong(3, 4), r);
    const CandidateBuilder three(waltz.settings, waltz.plan, waltz.grid, waltz.phrase, r, 0);
    Clip none;
    EXPECT_FALSE(three.renderBankLayer(LayerId::Bass, none));
    EXPECT_GT(three.build().layers.clips[kBass].noteCount(), 0u);
}

TEST(CandidateBuilder, CriticOptionsFromTheGeneratedMelody)
{
    EXPECT_EQ(candidateCriticOptions(nullptr).rangeLow, -1);
    gen::MelodyResult empty;
    empty.rangeLow = 50;
    const CriticOptions none = candidateCriticOptions(&empty); // no notes: the defaults
    EXPECT_EQ(none.rangeLow, -1);
    EXPECT_EQ(none.rangeHigh, -1);
    EXPECT_EQ(none.restShareMin, 0.0);
    EXPECT_FALSE(none.allowRepeats);
    EXPECT_EQ(none.dominantLimit, 3);
    EXPECT_EQ(none.chordToneMin, 0.7);
    EXPECT_EQ(none.leapResolvedMin, 0.85);
    EXPECT_EQ(none.maxRepeat, 3);

    gen::MelodyResult m;
    m.clip = clipOf({note(0, 1, 72), note(1, 1, 74), note(2, 1, 76)});
    m.rangeLow = 62;
    m.rangeHigh = 86;
    m.restShare = 0.4;
    m.restTarget = 0.3;
    m.tensionNotes = {1, 2};
    const std::pair<uint8_t, bool> styles[] = {{0, false}, {1, false}, {2, true}, {3, false},
                                               {4, false}, {5, true},  {6, false}, {7, false}};
    for (const auto [style, repeats] : styles) {
        m.style = style;
        const CriticOptions o = candidateCriticOptions(&m);
        EXPECT_EQ(o.allowRepeats, repeats) << int(style);
        EXPECT_EQ(o.rangeLow, 62);
        EXPECT_EQ(o.rangeHigh, 86);
        EXPECT_EQ(o.restShareMin, 0.3);
        EXPECT_EQ(o.exemptNotes, (std::vector<uint64_t>{1, 2}));
    }
}

// Pinned: four bars of D Dorian at energy 0.7, candidate 5 of seed 20240611,
// with layer parameters that give every stage work: a root bass line that
// leaves the last beat free (the closing note), ornaments and swing after
// the melody search, letter shapes for A and B (the
// re-tune), and the full triplet spice.
TEST(CandidateBuilder, Golden)
{
    SongSettings s = meterSong();
    s.key = 2;
    s.scale = 1;
    s.energy = 0.7;
    s.seed = 424242;
    builder::LayerParams params;
    params.bass.style = gen::BassStyle::Root;
    params.bass.smartPattern = false;
    params.bass.approachProb = 0.0;
    params.melodyPost.ornamentAmount = 0.6;
    params.melodyPost.swing = 56.0;
    params.melodyPost.tripletSpice = 1.0;
    params.melody.letterShape[0] = gen::LetterShape{gen::ShapePreset::Up, gen::ShapeDir::Flat, 1.0, {}};
    params.melody.letterShape[1] = gen::LetterShape{gen::ShapePreset::Down, gen::ShapeDir::Flat, 1.0, {}};
    ComposeRequest r = builderRequest(20240611);
    r.layerParams = &params;
    r.letterCurveLocked = {true, true, false};
    const RunSetup run = makeRun(s, r);
    const Candidate c = build(run, r, 5);

    // The plan: C Aeolian, progression template 23 over four bars, archetype 4.
    EXPECT_EQ(run.plan.keyRoot, 0);
    EXPECT_EQ(run.plan.scale, 5);
    EXPECT_EQ(run.plan.progressionIndex, 23);

    const std::array<size_t, kNumLayers> counts{9, 9, 64, 25};
    const std::array<uint64_t, kNumLayers> hashes{0xE91957D2730A52A2ULL, 0xA7752AA54FEE2B8AULL, 0x9A2DAF39516A14CCULL,
                                                  0x67112391AA70B462ULL};
    for (size_t l = 0; l < kNumLayers; ++l) {
        EXPECT_EQ(c.layers.clips[l].noteCount(), counts[l]) << l;
        EXPECT_EQ(test::clipHash(c.layers.clips[l]), hashes[l]) << l;
    }
    // The closing note: C# (the approach from above into the C minor chord)
    // above the Bb before it, whose end is cut at 15.5; velocity int(103 x 0.9).
    const std::vector<NoteEvent>& bass = c.layers.clips[kBass]->notes;
    EXPECT_EQ(bass[7], (NoteEvent{14.0, 1.5, 46, 103, 3, false, false, false, true}));
    EXPECT_EQ(bass[8], (NoteEvent{15.5, 0.5, 49, 92, 3}));
    // Swung, ornamented, re-tuned melody with a spice figure: triplets G, F, Eb
    // falling into the F on beat 12.
    const std::vector<NoteEvent>& melody = c.layers.clips[kMelody]->notes;
    EXPECT_EQ(melody[0].pitch, 75);
    EXPECT_DOUBLE_EQ(melody[0].length, 0.56);
    constexpr std::array<int32_t, 4> kFigure{79, 77, 75, 77};
    for (size_t i = 0; i < kFigure.size(); ++i) {
        EXPECT_DOUBLE_EQ(melody[14 + i].start, 11.0 + double(i) / 3.0) << i;
        EXPECT_EQ(melody[14 + i].pitch, kFigure[i]) << i;
    }

    EXPECT_EQ(c.report.failed, 1);
    EXPECT_FALSE(c.report.checks[kRuleRepeats].ok);
    EXPECT_FALSE(c.report.checks[kRuleLeaps].applicable);
    EXPECT_DOUBLE_EQ(c.report.score, 0.96666666666666667);
    EXPECT_DOUBLE_EQ(c.score.total, 77.449754913448544);
    EXPECT_EQ(c.fingerprint, fingerprintLoop(c.layers, run.plan));
    EXPECT_EQ(c.fingerprint.progression, 23);
    EXPECT_EQ(c.fingerprint.archetype, 4);
}

} // namespace
} // namespace qv::engine
