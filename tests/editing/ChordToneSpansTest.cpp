#include "editing/ChordToneSpans.h"
#include "tests/support/NoteFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::editor {
namespace {

using test::clipOf;
using test::note;

TEST(ChordToneSpans, NotesWithinAMillionthOfABeatShareOneSpan)
{
    // 60 at 0 and 64 a ten-millionth later: one chord of C and E.
    EXPECT_EQ(chordToneSpans(*clipOf({note(0.0, 1.0, 60), note(1e-7, 1.0, 64)}, 4.0)),
              (std::vector<ChordToneSpan>{{0.0, 4.0, 0x011}}));
    // A thousandth apart: two spans, the first ending where the second starts.
    EXPECT_EQ(chordToneSpans(*clipOf({note(0.0, 1.0, 60), note(0.001, 1.0, 64)}, 4.0)),
              (std::vector<ChordToneSpan>{{0.0, 0.001, 0x001}, {0.001, 4.0, 0x010}}));
}

TEST(ChordToneSpans, GroupsInStartOrderWithPitchClassesOfEveryOctave)
{
    // Given out of order; 48 and 72 fold onto C, 67 onto G; a chord at 2.
    const auto spans = chordToneSpans(
        *clipOf({note(2.0, 2.0, 65), note(0.0, 2.0, 72), note(0.0, 2.0, 67), note(0.0, 2.0, 48), note(2.0, 2.0, 69)},
                8.0));
    EXPECT_EQ(spans, (std::vector<ChordToneSpan>{{0.0, 2.0, 0x081}, {2.0, 8.0, 0x220}}));
    EXPECT_TRUE(chordToneSpans(*clipOf({}, 4.0)).empty());
}

TEST(ChordToneSpans, MagnetTargetsAreTheOtherLayersStartsAndTheSpanEnds)
{
    LayerClips clips = makeEmptyLayerClips();
    clips[0] = clipOf({note(0.5, 1.0, 40), note(3.0, 1.0, 40)});                 // Bass
    clips[1] = clipOf({note(0.0, 2.0, 60), note(2.0, 2.0, 62)});                 // Chords
    clips[2] = clipOf({note(1.25, 0.25, 70), note(3.0 + 5e-7, 0.25, 72)});       // Arp: a near-double of 3
    clips[3] = clipOf({note(0.75, 0.5, 80)});                                    // Melody: the open layer
    const auto spans = chordToneSpans(*clips[1]);

    EXPECT_EQ(magnetTargets(clips, LayerId::Melody, spans),
              (std::vector<double>{0.0, 0.5, 1.25, 2.0, 3.0, 4.0}));
    // The open layer's own notes never pull; without spans only the starts remain.
    EXPECT_EQ(magnetTargets(clips, LayerId::Bass, {}), (std::vector<double>{0.0, 0.75, 1.25, 2.0, 3.0 + 5e-7}));
}

} // namespace
} // namespace qv::editor
