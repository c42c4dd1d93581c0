#include "compose/ProgressionFit.h"

#include "compose/AnchorSnapshot.h"
#include "plugin/LayerId.h"
#include "theory/ChordTypes.h"
#include "theory/Harmony.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace qv::engine {
namespace {

using test::clipOf;
using test::note;

constexpr int kF4 = 65;

NoteEvent flagged(NoteEvent n, bool isLocked)
{
    (isLocked ? n.locked : n.edited) = true;
    return n;
}

AnchorSnapshot anchorsIn(size_t layer, std::vector<NoteEvent> notes, double loopBeats = 16.0)
{
    LayerClips clips;
    clips[layer] = clipOf(std::move(notes), loopBeats);
    return buildAnchorSnapshot(clips, AnchorSnapshotOptions{4.0, loopBeats});
}

std::optional<ProgressionFit> find(const std::vector<ProgressionFit>& fits, int32_t index)
{
    const auto it = std::find_if(fits.begin(), fits.end(), [&](const ProgressionFit& f) { return f.templateIndex == index; });
    return it == fits.end() ? std::nullopt : std::optional<ProgressionFit>(*it);
}

std::vector<int32_t> indices(const std::vector<ProgressionFit>& fits)
{
    std::vector<int32_t> out;
    for (const ProgressionFit& f : fits)
        out.push_back(f.templateIndex);
    return out;
}

TEST(ProgressionFit, SpansCarryRootBassAndTonesOnTheKey)
{
    // Template 30 opens I - V/3 - vi - I/5; on D the second chord is A over C#.
    const std::vector<TemplateChordSpan> spans = templateChordSpans(gen::progressionTemplates[30], 2);
    ASSERT_EQ(spans.size(), 8u);
    EXPECT_EQ(spans[0], (TemplateChordSpan{2, 2, theory::chordMask(2, theory::kChordMajor), 0.0, 4.0}));
    EXPECT_EQ(spans[1], (TemplateChordSpan{9, 1, uint16_t((1u << 9) | (1u << 1) | (1u << 4)), 4.0, 8.0}));
    EXPECT_DOUBLE_EQ(spans[7].end, 32.0);
}

TEST(ProgressionFit, WithoutAnchorsEveryFittingTemplateScoresHalfInIndexOrder)
{
    const AnchorSnapshot none;
    const std::vector<ProgressionFit> four = fitProgressions(none, 0, theory::kScaleIonian, 4, {});
    ASSERT_FALSE(four.empty());
    for (const ProgressionFit& f : four) {
        EXPECT_DOUBLE_EQ(f.fit, 0.5);
        EXPECT_FALSE(f.conflict);
        EXPECT_TRUE(theory::progressionFitsScale(gen::progressionTemplates[size_t(f.templateIndex)],
                                                 theory::kScaleIonian));
    }
    EXPECT_TRUE(std::is_sorted(four.begin(), four.end(),
                               [](const ProgressionFit& a, const ProgressionFit& b) { return a.templateIndex < b.templateIndex; }));
    EXPECT_EQ(four.front().templateIndex, 0);
    EXPECT_FALSE(find(four, 30)); // eight bars do not fit in four
    EXPECT_TRUE(find(fitProgressions(none, 0, theory::kScaleIonian, 8, {}), 30));
    EXPECT_TRUE(fitProgressions(none, 0, theory::kScaleIonian, 1, {}).empty());
}

TEST(ProgressionFit, OnlyTemplatesThatTileTheLoopTakePart)
{
    gen::ProgressionTemplate threeBars;
    threeBars.chordCount = 3;
    threeBars.chords[0] = {0, theory::kChordMajor, 4.0, -1};
    threeBars.chords[1] = {5, theory::kChordMajor, 4.0, -1};
    threeBars.chords[2] = {7, theory::kChordMajor, 4.0, -1};
    gen::ProgressionTemplate twoBars;
    twoBars.chordCount = 2;
    twoBars.chords[0] = {0, theory::kChordMajor, 4.0, -1};
    twoBars.chords[1] = {7, theory::kChordMajor, 4.0, -1};
    const std::vector<gen::ProgressionTemplate> table{threeBars, twoBars};

    struct Case {
        int32_t bars;
        std::vector<int32_t> fitting;
    };
    const std::vector<Case> cases{{1, {}}, {2, {1}}, {3, {0}}, {4, {1}}, {6, {0, 1}}, {8, {1}}, {0, {}}};
    for (const Case& c : cases)
        EXPECT_EQ(indices(fitProgressionsFrom(table, AnchorSnapshot{}, 0, theory::kScaleIonian, c.bars, {})),
                  c.fitting)
            << c.bars << " bars";
}

TEST(ProgressionFit, LockedSemitoneClashIsAConflict)
{
    // F on beat 1 (weak) over the opening C major of template 0: a scale tone
    // a semitone above the chord's E.
    const AnchorSnapshot s = anchorsIn(kMelody, {flagged(note(1.0, 0.5, kF4), true)});
    const std::vector<ProgressionFit> kept = fitProgressions(s, 0, theory::kScaleIonian, 4, {});
    EXPECT_FALSE(find(kept, 0));
    for (const ProgressionFit& f : kept)
        EXPECT_FALSE(f.conflict);

    ProgressionFitOptions all;
    all.keepConflicting = true;
    const std::vector<ProgressionFit> every = fitProgressions(s, 0, theory::kScaleIonian, 4, all);
    const std::optional<ProgressionFit> t0 = find(every, 0);
    ASSERT_TRUE(t0);
    EXPECT_TRUE(t0->conflict);
    EXPECT_EQ(t0->clashCount, 1);
    EXPECT_EQ(t0->lockedClashCount, 1);
    EXPECT_GT(every.size(), kept.size());
    EXPECT_TRUE(std::is_partitioned(every.begin(), every.end(), [](const ProgressionFit& f) { return !f.conflict; }));
    // Template 3 opens on F major: a chord tone, nothing to rub against.
    EXPECT_EQ(kept.front().templateIndex, 3);
    EXPECT_DOUBLE_EQ(kept.front().fit, 1.0);
}

TEST(ProgressionFit, EditedClashCountsWithoutConflict)
{
    const AnchorSnapshot weak = anchorsIn(kMelody, {flagged(note(1.0, 0.5, kF4), false)});
    const std::optional<ProgressionFit> t0 = find(fitProgressions(weak, 0, theory::kScaleIonian, 4, {}), 0);
    ASSERT_TRUE(t0);
    EXPECT_FALSE(t0->conflict);
    EXPECT_DOUBLE_EQ(t0->upperScore, 0.5);
    EXPECT_EQ(t0->clashCount, 1);
    EXPECT_EQ(t0->lockedClashCount, 0);
    EXPECT_DOUBLE_EQ(t0->bassScore, 1.0);
    EXPECT_DOUBLE_EQ(t0->fit, (0.25 * 0.0 + 0.45 * 0.5) / 0.7);

    // On a strong position a scale tone earns nothing.
    const AnchorSnapshot strong = anchorsIn(kMelody, {flagged(note(2.0, 0.5, kF4), false)});
    EXPECT_DOUBLE_EQ(find(fitProgressions(strong, 0, theory::kScaleIonian, 4, {}), 0)->upperScore, 0.0);
}

TEST(ProgressionFit, BassAndChordAnchorsAgainstTheChord)
{
    // Template 30, second chord G over B (beats 4..8), 8 bars of C major.
    struct Case {
        int pitch;
        double bassScore;
        bool conflict;
    };
    const std::vector<Case> bassCases{
        {47, 1.0, false}, // B, the slash bass
        {43, 1.0, false}, // G, the root
        {50, 0.5, false}, // D, another chord tone
        {46, 0.0, true},  // Bb: no chord tone, outside the scale
    };
    ProgressionFitOptions all;
    all.keepConflicting = true;
    for (const Case& c : bassCases) {
        const AnchorSnapshot s = anchorsIn(kBass, {flagged(note(4.0, 1.0, c.pitch), true)}, 32.0);
        const std::optional<ProgressionFit> t30 = find(fitProgressions(s, 0, theory::kScaleIonian, 8, all), 30);
        ASSERT_TRUE(t30) << c.pitch;
        EXPECT_DOUBLE_EQ(t30->bassScore, c.bassScore) << c.pitch;
        EXPECT_EQ(t30->conflict, c.conflict) << c.pitch;
    }

    // A locked chord note that is no chord tone (D over C major) cannot stay.
    const AnchorSnapshot chord = anchorsIn(kChords, {flagged(note(0.0, 4.0, 62), true)});
    const std::optional<ProgressionFit> t0 = find(fitProgressions(chord, 0, theory::kScaleIonian, 4, all), 0);
    ASSERT_TRUE(t0);
    EXPECT_TRUE(t0->conflict);
    EXPECT_EQ(t0->clashCount, 0);
    EXPECT_DOUBLE_EQ(t0->upperScore, 0.0);
}

TEST(ProgressionFit, MaxResultsKeepsTheBestWithoutConflicts)
{
    const AnchorSnapshot s = anchorsIn(kMelody, {flagged(note(0.0, 1.0, 64), false), flagged(note(5.0, 1.0, 67), false),
                                                 flagged(note(9.5, 1.0, 71), false)});
    const std::vector<ProgressionFit> all = fitProgressions(s, 0, theory::kScaleIonian, 4, {});
    ProgressionFitOptions eight;
    eight.maxResults = 8;
    const std::vector<ProgressionFit> best = fitProgressions(s, 0, theory::kScaleIonian, 4, eight);
    ASSERT_GT(all.size(), 8u);
    ASSERT_EQ(best.size(), 8u);
    EXPECT_TRUE(std::equal(best.begin(), best.end(), all.begin()));
    for (size_t i = 1; i < best.size(); ++i)
        EXPECT_GE(best[i - 1].fit, best[i].fit);
}

TEST(ProgressionFit, GoldenRanking)
{
    LayerClips clips;
    clips[kBass] = clipOf({flagged(note(0.0, 1.0, 45), true), flagged(note(8.0, 1.0, 41), false)}, 16.0);
    clips[kMelody] = clipOf({flagged(note(0.0, 1.0, 72), true), flagged(note(2.5, 0.5, 74), false),
                             flagged(note(4.0, 1.0, 69), false), flagged(note(13.0, 1.0, 65), true)},
                            16.0);
    const AnchorSnapshot s = buildAnchorSnapshot(clips, AnchorSnapshotOptions{4.0, 16.0});
    ProgressionFitOptions options;
    options.maxResults = 8;
    const std::vector<ProgressionFit> fits = fitProgressions(s, 9, theory::kScaleAeolian, 4, options);
    ASSERT_EQ(fits.size(), 8u);
    // Ties on fit keep the lower template first.
    EXPECT_EQ(indices(fits), (std::vector<int32_t>{113, 6, 26, 16, 23, 27, 105, 5}));
    // i-VII-VI-VII on A: A in the bass and C above it on the downbeat, D
    // (weak) a scale tone over Am, A over G on beat 4 no chord tone, F in the
    // bass on the F chord, F (weak) a scale tone over G: upper 1.75 of 3.
    EXPECT_DOUBLE_EQ(fits[1].upperScore, 1.75 / 3.0);
    EXPECT_DOUBLE_EQ(fits[1].bassScore, 1.0);
    EXPECT_DOUBLE_EQ(fits[1].fit, 0.25 + 0.45 * (1.75 / 3.0) + 0.3);
    EXPECT_DOUBLE_EQ(fits[0].fit, 0.9125);
    EXPECT_EQ(fits[7].clashCount, 1);
    EXPECT_EQ(fits[7].lockedClashCount, 0);
}

} // namespace
} // namespace qv::engine
