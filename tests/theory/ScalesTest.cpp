/*
 * Tests the scale table and the pitch helpers built on it: masks, membership, snapping to the
 * scale, degree numbering, stepping along the scale, and ordering pitch classes from a root. Many
 * cases deliberately use negative pitches or roots above 11 to check wrapping. The table test pins
 * names, tone counts and row order, since ids equal row indices and names are stored.
 */
#include "theory/Scales.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qv::theory {
namespace {

TEST(Scales, TableRowsAreWellFormed)
{
    // A set, so that duplicate names would lower the count checked below.
    std::set<std::string_view> names;
    for (size_t i = 0; i < kScales.size(); ++i) {
        const ScaleInfo& s = kScales[i];
        // Each id must equal its row index, because lookups such as kScales[kScaleBlues] index by
        // id.
        EXPECT_EQ(s.id, static_cast<int64_t>(i));
        EXPECT_EQ(s.intervals[0], 0) << s.name;
        for (int k = 1; k < s.count; ++k)
            EXPECT_LT(s.intervals[k - 1], s.intervals[k]) << s.name;
        // Intervals start at 0, rise strictly and stay below 12, so each scale covers one octave
        // without repeats.
        EXPECT_LT(s.intervals[s.count - 1], 12) << s.name;
        EXPECT_FALSE(s.description.empty());
        names.insert(s.name);
    }
    EXPECT_EQ(names.size(), 12u);
    // Seven tones except the two pentatonics (5) and Blues (6).
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(kScales[i].count, 7);
    EXPECT_EQ(kScales[kScaleMajorPentatonic].count, 5);
    EXPECT_EQ(kScales[kScaleMinorPentatonic].count, 5);
    EXPECT_EQ(kScales[kScaleBlues].count, 6);
    // Names are a stored format.
    EXPECT_EQ(kScales[kScaleIonian].name, "Ionian (Major)");
    EXPECT_EQ(kScales[kScaleAeolian].name, "Aeolian (Natural Minor)");
    EXPECT_EQ(kScales[kScalePhrygianDominant].name, "Phrygian Dominant (Spanish)");
    EXPECT_EQ(kScales[kScaleMelodicMinor].name, "Melodic Minor (jazz)");
    EXPECT_EQ(kScales[kScaleBlues].name, "Blues");
}

TEST(Scales, MaskWrapsRootAndPitch)
{
    // Bit k is set when pitch class k is in the scale. C Ionian sets bits 0, 2, 4, 5, 7, 9 and 11.
    EXPECT_EQ(scaleMask(0, kScaleIonian), 0b1010'1011'0101);
    // Roots 21 and -3 both reduce to 9, and A Aeolian shares C Ionian's pitch classes.
    EXPECT_EQ(scaleMask(12 + 9, kScaleAeolian), scaleMask(0, kScaleIonian));
    EXPECT_EQ(scaleMask(-3, kScaleAeolian), scaleMask(0, kScaleIonian));
    EXPECT_EQ(scaleMask(0, kScaleBlues), (1 << 0) | (1 << 3) | (1 << 5) | (1 << 6) | (1 << 7) | (1 << 10));
    EXPECT_TRUE(isInScale(-1, 0, kScaleIonian));   // B
    EXPECT_FALSE(isInScale(-2, 0, kScaleIonian));  // Bb
    EXPECT_TRUE(isInScale(66, 2, kScaleIonian));   // F# in D major
    EXPECT_EQ(scaleIntervals(kScaleMinorPentatonic), (std::vector<int>{0, 3, 5, 7, 10}));
}

// Nearest picks the closer scale tone and breaks ties downward. Down and up move only in their own
// direction. Mode 7 is not a named mode and is expected to act like nearest.
TEST(Scales, SnapToScaleModes)
{
    struct Case { int pitch, root; ScaleId scale; int nearest, down, up; };
    const Case cases[] = {
        {61, 0, kScaleIonian, 60, 60, 62},           // tie goes down
        {60, 0, kScaleIonian, 60, 60, 60},           // in scale: unchanged
        {66, 0, kScaleIonian, 65, 65, 67},
        {61, 0, kScaleMinorPentatonic, 60, 60, 63},  // 60 is nearer
        {62, 0, kScaleMinorPentatonic, 63, 60, 63},  // 63 is nearer
        {-11, 0, kScaleIonian, -12, -12, -10},       // C# below zero
        {25, 14, kScaleIonian, 25, 25, 25},          // C# in D major, root above 11
        {8, 0, kScaleMajorPentatonic, 7, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " root " << c.root);
        EXPECT_EQ(snapToScale(c.pitch, c.root, c.scale, kSnapNearest), c.nearest);
        EXPECT_EQ(snapToScale(c.pitch, c.root, c.scale, 7), c.nearest);
        EXPECT_EQ(snapToScale(c.pitch, c.root, c.scale, kSnapDown), c.down);
        EXPECT_EQ(snapToScale(c.pitch, c.root, c.scale, kSnapUp), c.up);
    }
}

// Counts scale tones from the root taken as an absolute pitch, negative below it, seven per octave
// here. Off-scale pitches are snapped down first. With root 0, pitch 127 is ten octaves (70
// degrees) plus G (degree 4), giving 74. With root 26, B at 59 is two octaves plus degree 5,
// giving 19.
TEST(Scales, ScaleDegrees)
{
    struct Case { int pitch, root; ScaleId scale; int degree; };
    const Case cases[] = {
        {60, 60, kScaleIonian, 0},
        {59, 60, kScaleIonian, -1},
        {48, 60, kScaleIonian, -7},
        {47, 60, kScaleIonian, -8},
        {61, 60, kScaleIonian, 0},    // snapped down to the root
        {74, 60, kScaleIonian, 8},
        {60, 0, kScaleIonian, 35},
        {127, 0, kScaleIonian, 74},   // G9
        {-1, 0, kScaleIonian, -1},
        {75, 60, kScaleMinorPentatonic, 6},
        {56, 60, kScaleMinorPentatonic, -2},  // snaps to 55
        {60, 26, kScaleIonian, 19},   // root above 11 (D); C snaps down to B
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleDegreeOf(c.pitch, c.root, c.scale), c.degree)
            << "pitch " << c.pitch << " root " << c.root;
}

// Snaps down, then moves along the scale, with one full scale count of steps making an octave. For
// 64 + 16, E is degree 2, and 2 + 16 = 18 = 14 + 4, so G two octaves up: 67 + 24 = 91.
TEST(Scales, MoveByScaleSteps)
{
    struct Case { int pitch, root; ScaleId scale; int steps, result; };
    const Case cases[] = {
        {60, 0, kScaleIonian, -1, 59},
        {60, 0, kScaleIonian, 7, 72},
        {60, 0, kScaleIonian, 0, 60},
        {71, 0, kScaleIonian, 1, 72},
        {60, 0, kScaleIonian, -15, 36 - 1},   // two octaves and one step down
        {64, 0, kScaleIonian, 16, 91},        // E up two octaves and two steps: G
        {61, 0, kScaleMinorPentatonic, 1, 63},  // snaps down first
        {60, 0, kScaleMinorPentatonic, -1, 58},
        {60, 0, kScaleMinorPentatonic, 5, 72},
        {58, 0, kScaleMinorPentatonic, 3, 65},  // across the octave: 58 -> 60 -> 63 -> 65
        {-3, 9, kScaleAeolian, -7, -15},        // negative pitches walk down a whole octave
        {55, 7, kScaleIonian, 2, 59},           // root above the pitch's octave base
    };
    for (const Case& c : cases)
        EXPECT_EQ(moveByScaleSteps(c.pitch, c.root, c.scale, c.steps), c.result)
            << "pitch " << c.pitch << " steps " << c.steps;
}

// The scale's tones come first, rising from the root. The other pitch classes follow, also rising
// from the root. Root -3 is treated as 9.
TEST(Scales, ScaleTonesComeFirstWalkingUpFromTheRoot)
{
    using A = std::array<int, 12>;
    EXPECT_EQ(scaleTonesFrom(0, kScaleIonian), (A{0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10}));
    EXPECT_EQ(scaleTonesFrom(-3, kScaleMinorPentatonic), (A{9, 0, 2, 4, 7, 10, 11, 1, 3, 5, 6, 8}));
}

} // namespace
} // namespace qv::theory
