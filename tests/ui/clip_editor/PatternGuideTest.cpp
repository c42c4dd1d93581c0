#include "tests/support/NoteFixtures.h"
#include "ui/clip_editor/AlignmentLinks.h"
#include "ui/clip_editor/PatternGuide.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::ui {
namespace {

using test::note;

struct GuideSpan {
    double start, end;
    std::vector<int32_t> pitches;
    uint16_t mask;
};

void expectGuides(const std::vector<PatternGuide>& guides, const std::vector<GuideSpan>& spans)
{
    ASSERT_EQ(guides.size(), spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(guides[i].startBeat, spans[i].start);
        EXPECT_DOUBLE_EQ(guides[i].endBeat, spans[i].end);
        EXPECT_EQ(guides[i].pitches, spans[i].pitches);
        EXPECT_EQ(guides[i].pitchClassMask, spans[i].mask);
    }
}

ClipData chords(std::vector<NoteEvent> notes, double length)
{
    return test::clipOf(std::move(notes), length).data();
}

TEST(PatternGuides, TileTheChordsClipOverTheTarget)
{
    // One chord over the whole clip: the two tiles join into one guide.
    expectGuides(buildPatternGuides(chords({note(0, 4, 60), note(0, 4, 64), note(0, 4, 67)}, 4.0), 8.0),
                 {{0, 8, {60, 64, 67}, 0x091}});
    // Two chords: every tile boundary is a change of pitches.
    expectGuides(buildPatternGuides(chords({note(0, 2, 60), note(0, 2, 64), note(0, 2, 67), note(2, 2, 62),
                                            note(2, 2, 65), note(2, 2, 69)},
                                           4.0),
                                    8.0),
                 {{0, 2, {60, 64, 67}, 0x091},
                  {2, 4, {62, 65, 69}, 0x224},
                  {4, 6, {60, 64, 67}, 0x091},
                  {6, 8, {62, 65, 69}, 0x224}});
    // A gap gives no guide, an octave doubling counts once in the mask, a
    // note running past the clip end sounds into the next tile, and the
    // target cuts the last tile.
    expectGuides(buildPatternGuides(chords({note(0, 1, 48), note(0, 1, 60), note(3, 2, 62)}, 4.0), 7.5),
                 {{0, 1, {48, 60}, 0x001}, {3, 4, {62}, 0x004}, {4, 5, {48, 60, 62}, 0x005}, {7, 7.5, {62}, 0x004}});
}

TEST(PatternGuides, NoneForAnEmptyClipOrTarget)
{
    EXPECT_TRUE(buildPatternGuides(chords({note(0, 4, 60)}, 4.0), 0.0).empty());
    ClipData zeroLength = chords({note(0, 4, 60)}, 4.0);
    zeroLength.length = 0.0;
    EXPECT_TRUE(buildPatternGuides(zeroLength, 8.0).empty());
    EXPECT_TRUE(buildPatternGuides(chords({}, 4.0), 8.0).empty());
}

NoteEvent muted(NoteEvent n)
{
    n.muted = true;
    return n;
}

NoteEvent hiddenNote(NoteEvent n)
{
    n.ghost = true;
    return n;
}

TEST(AlignmentLinks, TheNearestOnsetOfEachOtherLayerWithinASixteenth)
{
    const NoteEvent anchor = note(1.0, 0.5, 64);
    const double tick = 1.0 / 960.0;
    const Clip bass = test::clipOf({note(1.0 + 200 * tick, 1, 40), note(3, 1, 40)});
    const Clip chords = test::clipOf({note(1.0 + 250 * tick, 1, 60)});
    const Clip arp = test::clipOf({note(1.0 - 100 * tick, 1, 70), note(1.0 + 100 * tick, 1, 62),
                                   note(1.0 + 100 * tick, 1, 66), note(1.0 + 100 * tick, 1, 67)});
    const Clip melody = test::clipOf({note(1.0, 1, 64)});
    const std::vector<AlignmentTarget> found =
        findAlignmentTargets(anchor, {&bass, &chords, &arp, &melody}, LayerId::Melody);
    ASSERT_EQ(found.size(), 2u) << "the chord 250 ticks away and the open layer give none";
    EXPECT_EQ(found[0].layer, LayerId::Bass);
    EXPECT_EQ(found[0].tickDistance, 200);
    EXPECT_EQ(found[0].pitch, 40);
    // Ties in ticks go to the nearer pitch, then to the lower one.
    EXPECT_EQ(found[1].layer, LayerId::Arp);
    EXPECT_EQ(found[1].tickDistance, 100);
    EXPECT_EQ(found[1].pitch, 62);

    // Exactly a sixteenth still links; hidden and muted notes never do; a
    // missing clip is skipped.
    const Clip edge = test::clipOf({note(1.0 + 240 * tick, 1, 50)});
    const Clip quiet = test::clipOf({muted(note(1.0, 1, 64)), hiddenNote(note(1.0, 1, 64))});
    const std::vector<AlignmentTarget> second =
        findAlignmentTargets(anchor, {&edge, &quiet, nullptr, &melody}, LayerId::Melody);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].tickDistance, 240);
}

TEST(AlignmentLinks, OnsetsRoundHalfAwayFromZero)
{
    EXPECT_EQ(onsetTicks(0.5 / 960.0), 1);
    EXPECT_EQ(onsetTicks(-0.5 / 960.0), -1);
    EXPECT_EQ(onsetTicks(1.0), 960);
    EXPECT_EQ(onsetTicks(0.4 / 960.0), 0);
}

} // namespace
} // namespace qv::ui
