// The chord-rhythm families: base row and its variants, in row order.

#include "theory/patterns/ChordRhythmLibrary.h"

namespace qv::gen {

namespace {
// The table has a namespace of its own: its short names (G, V, kFamilies)
// stay clear of the other pattern tables compiled beside it.
namespace chord_rhythm_table {

using G = Genre;
using V = ChordRhythmVariant;

// first row, name, genre, steps, gate, variant count, variants in row order
constexpr std::array<ChordRhythmFamily, kChordRhythmFamilyCount> kFamilies{{
    {0, "Whole Note", G::Basic, "X---------------", 100, 4, {V::StrumUp, V::StrumDown, V::Harp, V::Legato}},
    {5, "Half Notes", G::Basic, "X-------x-------", 100, 3, {V::StrumUp, V::StrumDown, V::Legato}},
    {9, "Quarter Notes", G::Basic, "X---x---x---x---", 90, 4, {V::Short, V::Legato, V::StrumUp, V::StrumDown}},
    {14, "Dotted Quarters", G::Basic, "X-----x-----x---", 90, 4, {V::Short, V::Legato, V::StrumUp, V::StrumDown}},
    {19, "Eighth Notes", G::Basic, "X-x-x-x-x-x-x-x-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {23, "Offbeat Eighths", G::Basic, "..X-..X-..X-..X-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {27, "Offbeat Stabs", G::Basic, "..x...x...x...x.", 100, 2, {V::Legato, V::Loose}},
    {30, "Sixteenths", G::Basic, "XxxxXxxxXxxxXxxx", 75, 3, {V::Short, V::Legato, V::Loose}},
    {34, "Tresillo", G::Basic, "X--x--x-X--x--x-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::StrumDown}},
    {39, "Charleston", G::Basic, "X-----x-X-----x-", 90, 3, {V::Short, V::Legato, V::StrumUp}},
    {43, "Syncopated Push", G::Basic, "X--x-x--X--x-x--", 90, 2, {V::Short, V::Legato}},
    {46, "Pump Stabs", G::Basic, "X.x.X.x.X.x.X.x.", 100, 2, {V::Legato, V::Loose}},
    {49, "Anticipation", G::Basic, "X-------x-----x-", 100, 3, {V::StrumUp, V::Legato, V::StrumDown}},
    {53, "Gallop", G::Basic, "X-xxX-xxX-xxX-xx", 90, 2, {V::Short, V::Legato}},
    {56, "Triplet Rolls", G::Basic, "XxxXxxXxxXxx", 90, 2, {V::Short, V::Legato}},
    {59, "Triplet Swing", G::Basic, "X-xX-xX-xX-x", 90, 3, {V::Short, V::Legato, V::StrumUp}},
    {63, "Half-time Bounce", G::Basic, "X-----x-------x-", 100, 3, {V::StrumUp, V::Legato, V::StrumDown}},
    {67, "Two Bar Feel Push", G::Basic, "X---x-x-X---x-x-", 90, 2, {V::Short, V::Legato}},
    {70, "Anthem Stabs", G::DancePop, "X-----x-----x-x-", 90, 4, {V::Short, V::StrumUp, V::StrumDown, V::Loose}},
    {75, "Piano Bounce", G::DancePop, "X--x-x--X--x-x--", 90, 4, {V::Short, V::StrumUp, V::StrumDown, V::Loose}},
    {80, "Radio Chorus", G::DancePop, "X---x---X---x-x-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::StrumDown}},
    {85, "Pop Pulse", G::DancePop, "X-o-x-o-X-o-x-o-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {89, "Sparkle Offbeats", G::DancePop, "..X-..x-..X-..x-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {93, "Verse Sway", G::DancePop, "X-------x-x-----", 100, 4, {V::StrumUp, V::StrumDown, V::Harp, V::Legato}},
    {98, "Pre-chorus Drive", G::DancePop, "o-o-o-o-x-x-X-X-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {102, "Hold and Hit", G::DancePop, "X-----------x-x-", 100, 3, {V::StrumUp, V::StrumDown, V::Legato}},
    {106, "Dance Skip", G::DancePop, "X-x--x--X-x--x--", 90, 3, {V::Short, V::Legato, V::Loose}},
    {110, "Backbeat Chords", G::DancePop, "....X---....X---", 90, 3, {V::Short, V::Legato, V::StrumUp}},
    {114, "Key Change Lift", G::DancePop, "X---x---x---xxxx", 90, 3, {V::Short, V::Legato, V::StrumUp}},
    {118, "Hands Up Quarters", G::DancePop, "X-x-X-x-X-x-X-x-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {122, "Festival Block", G::Edm, "X-------X-------", 100, 3, {V::Short, V::Legato, V::Loose}},
    {126, "Offbeat Pump", G::Edm, "..X...X...X...X.", 100, 2, {V::Legato, V::Loose}},
    {129, "Supersaw Stabs", G::Edm, "X--x--x-X--x----", 90, 3, {V::Short, V::Legato, V::Loose}},
    {133, "Drop Chords", G::Edm, "X-----x-X-----x-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {137, "Sidechain Pad", G::Edm, "X---------------", 100, 2, {V::Legato, V::StrumUp}},
    {140, "Big Room Eighths", G::Edm, "X-x-X-x-X-x-X-x-", 75, 3, {V::Short, V::Legato, V::Loose}},
    {144, "Pluck Pump", G::Edm, "x.x.x.x.x.x.x.x.", 100, 2, {V::Legato, V::Loose}},
    {147, "Rave Stabs", G::Edm, "X--X--X---X-X---", 90, 3, {V::Short, V::Legato, V::Loose}},
    {151, "Synth Pulse", G::Edm, "XxxxXxxxXxxxXxxx", 50, 2, {V::Legato, V::Loose}},
    {154, "Build Roll", G::Edm, "x-x-x-x-xxxxxxxx", 75, 2, {V::Short, V::Legato}},
    {157, "Anthem Quarters", G::Edm, "X---X---X---X---", 90, 3, {V::Short, V::Legato, V::Loose}},
    {161, "Reverse Offbeat", G::Edm, "X.x.x.x.X.x.x.x.", 100, 2, {V::Legato, V::Loose}},
    {164, "Gated Pad", G::Trance, "XxXxXxXxXxXxXxXx", 50, 2, {V::Legato, V::StrumUp}},
    {167, "Trance Gate 16ths", G::Trance, "XoxoXoxoXoxoXoxo", 50, 3, {V::Short, V::Legato, V::StrumUp}},
    {171, "Rolling Offbeat", G::Trance, "..X-..X-..X-..X-", 90, 3, {V::Short, V::Legato, V::StrumUp}},
    {175, "Uplift Hold", G::Trance, "X---------------", 120, 2, {V::StrumUp, V::StrumDown}},
    {178, "Euphoria Stabs", G::Trance, "X--x--x-X--x--x-", 90, 3, {V::Short, V::Legato, V::StrumUp}},
    {182, "Pluck Eighths", G::Trance, "X-x-x-x-x-x-x-x-", 50, 2, {V::Legato, V::StrumUp}},
    {185, "Breakdown Pad", G::Trance, "X-------x-------", 120, 2, {V::StrumUp, V::StrumDown}},
    {188, "Dotted Sixteenth Gate", G::Trance, "X--xX--xX--xX--x", 75, 3, {V::Short, V::Legato, V::StrumUp}},
    {192, "Epic Quarters", G::Trance, "X---x---X---x---", 100, 3, {V::Short, V::Legato, V::StrumUp}},
    {196, "Syncopated Gate", G::Trance, "X-xx-xx-X-xx-xx-", 75, 3, {V::Short, V::Legato, V::StrumUp}},
    {200, "Trance Anticipation", G::Trance, "X-------x-----X-", 100, 3, {V::Legato, V::StrumUp, V::StrumDown}},
    {204, "Slow Pad", G::MelodicTechno, "X---------------", 120, 2, {V::StrumUp, V::Harp}},
    {207, "Dark Offbeat", G::MelodicTechno, "..x-..x-..x-..x-", 90, 3, {V::Short, V::Legato, V::Harp}},
    {211, "Hypnotic Pulse", G::MelodicTechno, "x-x-x-x-x-x-x-x-", 75, 3, {V::Short, V::Legato, V::Harp}},
    {215, "Rolling Stabs", G::MelodicTechno, "X--x--x---x--x--", 90, 3, {V::Short, V::Legato, V::Harp}},
    {219, "Half Bar Chords", G::MelodicTechno, "X-------x-------", 120, 2, {V::StrumUp, V::Harp}},
    {222, "Afterhours Tresillo", G::MelodicTechno, "X--x--x-X--x--x-", 100, 3, {V::Short, V::Legato, V::Harp}},
    {226, "Syncopated Breath", G::MelodicTechno, "X-----x-----x---", 120, 2, {V::Short, V::Harp}},
    {229, "Minimal Quarters", G::MelodicTechno, "X---x---x---x---", 75, 3, {V::Short, V::Legato, V::Harp}},
    {233, "Late Stab", G::MelodicTechno, "....X-......X---", 90, 3, {V::Short, V::Legato, V::Harp}},
    {237, "Ghost Pulse", G::MelodicTechno, "XoxoXoxoXoxoXoxo", 50, 2, {V::Legato, V::Harp}},
    {240, "Driving 3-3-2", G::MelodicTechno, "X-------x--x--x-", 90, 3, {V::Short, V::Legato, V::Harp}},
    {244, "Stab on the One", G::Techno, "X---------------", 25, 2, {V::Legato, V::Loose}},
    {247, "Offbeat Dub Stab", G::Techno, "..x...x...x...x.", 100, 2, {V::Legato, V::Loose}},
    {250, "Warehouse Pulse", G::Techno, "X-x-X-x-X-x-X-x-", 50, 3, {V::Short, V::Legato, V::Loose}},
    {254, "Industrial Quarters", G::Techno, "X---X---X---X---", 50, 3, {V::Short, V::Legato, V::Loose}},
    {258, "Rave Hits", G::Techno, "X--x--x---x-x---", 90, 3, {V::Short, V::Legato, V::Loose}},
    {262, "Dub Chord Echo", G::Techno, "X-----x-----x---", 75, 3, {V::Short, V::Legato, V::Loose}},
    {266, "Hypnotic 16th Stab", G::Techno, "x.x.x.x.x.x.x.x.", 100, 3, {V::Short, V::Legato, V::Loose}},
    {270, "Peak Time Stabs", G::Techno, "X.x.X.x.X.x.X.xx", 90, 3, {V::Short, V::Legato, V::Loose}},
    {274, "Minimal Tick", G::Techno, "....x.......x...", 100, 3, {V::Short, V::Legato, V::Loose}},
    {278, "Sync Stab", G::Techno, "X--x----X--x----", 90, 3, {V::Short, V::Legato, V::Loose}},
    {282, "Loop Break", G::Techno, "X-------x-x-x---", 90, 3, {V::Short, V::Legato, V::Loose}},
    {286, "Deep Offbeat", G::DeepTechHouse, "..X-..X-..X-..X-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {291, "Soulful Stabs", G::DeepTechHouse, "X--x--x-x-x-x---", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {296, "Rhodes Skip", G::DeepTechHouse, "X-----x-x-----x-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {301, "Garage Piano", G::DeepTechHouse, "X--x-x--X--x-x--", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {306, "Jazzy Push", G::DeepTechHouse, "X-x--x-x--x--x--", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {311, "Slow Pad Stabs", G::DeepTechHouse, "X-------x-----x-", 100, 4, {V::Legato, V::StrumUp, V::Harp, V::Loose}},
    {316, "House Quarters", G::DeepTechHouse, "X---x---x---x---", 75, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {321, "Syncopated Dub", G::DeepTechHouse, "x--x--x--x--x---", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {326, "Hold and Release", G::DeepTechHouse, "X-----------x---", 120, 3, {V::StrumUp, V::StrumDown, V::Harp}},
    {330, "Late Night Eighths", G::DeepTechHouse, "o-x-o-x-o-x-o-x-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Loose}},
    {335, "Wobble Chords", G::FutureBass, "X-xX-xX-xX-x", 90, 2, {V::Short, V::Legato}},
    {338, "Supersaw Hold", G::FutureBass, "X---------------", 120, 2, {V::StrumUp, V::StrumDown}},
    {341, "Kawaii Sync", G::FutureBass, "X--x--x-X--x--x-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Harp}},
    {346, "Chop Chords", G::FutureBass, "X-x--x--X-x--x--", 75, 4, {V::Short, V::Legato, V::StrumUp, V::Harp}},
    {351, "Pad Swells", G::FutureBass, "X-------x-------", 120, 3, {V::Short, V::StrumUp, V::Harp}},
    {355, "Drop Stabs", G::FutureBass, "X-----x-----x-x-", 90, 4, {V::Short, V::Legato, V::StrumUp, V::Harp}},
    {360, "Sidechain Bounce", G::FutureBass, "X-xxX-xxX-xxX-xx", 75, 4, {V::Short, V::Legato, V::StrumUp, V::Harp}},
    {365, "Half-time Chords", G::FutureBass, "X-----------x---", 120, 3, {V::StrumUp, V::StrumDown, V::Harp}},
    {369, "Stutter Hits", G::FutureBass, "XxxxXxxxX-x-X-x-", 50, 2, {V::Legato, V::Loose}},
    {372, "Dark Pad", G::Trap, "X---------------", 120, 2, {V::WideHarp, V::Harp}},
    {375, "Half-time Stabs", G::Trap, "X-----------x---", 100, 4, {V::Short, V::Legato, V::WideHarp, V::Harp}},
    {380, "Trap Triplets", G::Trap, "X-xX-xX-xX-x", 75, 2, {V::Short, V::Legato}},
    {383, "Melodic Bounce", G::Trap, "X--x--x-----x---", 90, 4, {V::Short, V::Legato, V::WideHarp, V::Harp}},
    {388, "Slow Quarters", G::Trap, "X-------X-------", 120, 3, {V::Short, V::WideHarp, V::Harp}},
    {392, "Sparse Stabs", G::Trap, "X-----x-----x---", 100, 4, {V::Short, V::Legato, V::WideHarp, V::Harp}},
    {397, "Hi-hat Chords", G::Trap, "x-x-x-x-xxxxxxxx", 50, 1, {V::Legato}},
    {399, "Late Hit", G::Trap, "........X---x---", 100, 4, {V::Short, V::Legato, V::WideHarp, V::Harp}},
    {404, "Emo Arpeggio Block", G::Trap, "X-x---x-X-x---x-", 75, 4, {V::Short, V::Legato, V::WideHarp, V::Harp}},
    {409, "Afro Tresillo", G::AfroHouse, "X--x--x-X--x--x-", 90, 3, {V::Short, V::StrumUp, V::Loose}},
    {413, "Percussive Stabs", G::AfroHouse, "X-x--x--x-x--x--", 75, 3, {V::Short, V::StrumUp, V::Loose}},
    {417, "Skank", G::AfroHouse, "....X-......X---", 90, 3, {V::Short, V::StrumUp, V::Loose}},
    {421, "Log Drum Chords", G::AfroHouse, "X-----x-X-----x-", 75, 3, {V::Short, V::StrumUp, V::Loose}},
    {425, "Tribal Offbeat", G::AfroHouse, "..x-..x-..x-..x-", 90, 3, {V::Short, V::StrumUp, V::Loose}},
    {429, "Sunset Pad", G::AfroHouse, "X-------x-------", 120, 3, {V::StrumUp, V::StrumDown, V::Harp}},
    {433, "Clave Chords", G::AfroHouse, "X--x--x---x-x---", 90, 3, {V::Short, V::StrumUp, V::Loose}},
    {437, "Shaker Eighths", G::AfroHouse, "x-x-x-x-x-x-x-x-", 75, 3, {V::Short, V::StrumUp, V::Loose}},
    {441, "Call and Response", G::AfroHouse, "X---x-x-----X---", 90, 3, {V::Short, V::StrumUp, V::Loose}},
    {445, "Bounce 3-2", G::AfroHouse, "X--x-x--x--x-x--", 90, 3, {V::Short, V::StrumUp, V::Loose}},
    {449, "Whole Chords", G::Ballad, "X---------------", 120, 4, {V::StrumUp, V::StrumDown, V::Harp, V::WideHarp}},
    {454, "Half Note Piano", G::Ballad, "X-------x-------", 120, 4, {V::StrumUp, V::StrumDown, V::Harp, V::WideHarp}},
    {459, "Quarter Piano", G::Ballad, "X---x---x---x---", 100, 4, {V::StrumUp, V::StrumDown, V::Harp, V::Legato}},
    {464, "Waltz Feel", G::Ballad, "X---x---x---x---", 100, 4, {V::StrumUp, V::StrumDown, V::Harp, V::Legato}},
    {469, "Slow Anticipation", G::Ballad, "X-------x-----x-", 120, 4, {V::StrumUp, V::StrumDown, V::Harp, V::WideHarp}},
    {474, "Eighth Note Piano", G::Ballad, "X-x-x-x-x-x-x-x-", 100, 4, {V::StrumUp, V::StrumDown, V::Harp, V::Legato}},
    {479, "Heartbeat", G::Ballad, "X-----x---x-----", 120, 4, {V::StrumUp, V::StrumDown, V::Harp, V::WideHarp}},
    {484, "Dotted Rise", G::Ballad, "X-----x-----x---", 120, 4, {V::StrumUp, V::StrumDown, V::Harp, V::WideHarp}},
    {489, "Lullaby", G::Ballad, "X-----------x---", 120, 4, {V::StrumUp, V::StrumDown, V::Harp, V::WideHarp}},
    {494, "Garage Skip", G::UkGarage, "X--x--x-X--x--x-", 75, 3, {V::Short, V::Legato, V::Loose}},
    {498, "2-Step Stabs", G::UkGarage, "..x-..x-x-..x-..", 90, 3, {V::Short, V::Legato, V::Loose}},
    {502, "Shuffle Chords", G::UkGarage, "X-xX-xX-xX-x", 75, 2, {V::Short, V::Legato}},
    {505, "Organ Bounce", G::UkGarage, "X--x-x--X--x-x--", 90, 3, {V::Short, V::Legato, V::Loose}},
    {509, "Dub Garage Offbeat", G::UkGarage, "..X...X...X...X.", 100, 3, {V::Short, V::Legato, V::Loose}},
    {513, "Speed Garage Pump", G::UkGarage, "X.x.x.x.X.x.x.x.", 100, 3, {V::Short, V::Legato, V::Loose}},
    {517, "Rhodes Sway", G::UkGarage, "X-----x-----x-x-", 90, 3, {V::Short, V::Legato, V::Loose}},
    {521, "Skippy Hold", G::UkGarage, "X-------x-x-----", 100, 3, {V::Short, V::Legato, V::Loose}},
    {525, "Bassline Stabs", G::UkGarage, "x--x----x--x-x--", 90, 3, {V::Short, V::Legato, V::Loose}},
    {529, "Half-time Pad", G::Dubstep, "X---------------", 120, 1, {V::Short}},
    {531, "Dark Stab", G::Dubstep, "X-----------x---", 50, 2, {V::Short, V::Legato}},
    {534, "Wobble Triplets", G::Dubstep, "X-xX-xX-xX-x", 90, 2, {V::Short, V::Legato}},
    {537, "Drop Pulse", G::Dubstep, "X-------X-------", 75, 2, {V::Short, V::Legato}},
    {540, "Syncopated Hits", G::Dubstep, "X--x----X--x----", 75, 2, {V::Short, V::Legato}},
    {543, "Brostep Quarters", G::Dubstep, "X---X---X---X---", 50, 2, {V::Short, V::Legato}},
    {546, "Rise Stabs", G::Dubstep, "x-x-x-x-xxxxxxxx", 50, 2, {V::Short, V::Legato}},
    {549, "Minor Hold", G::Dubstep, "X-------------x-", 120, 1, {V::Short}},
}};

// Every family starts right after the previous one and the rows add up.
constexpr bool familiesAreContiguous()
{
    // Holds the row where the next family must start, i.e. the sum of the rows taken by all
    // families seen so far. Traced through the first families: Whole Note starts at 0 and has 4
    // variants, so row becomes 5, which is Half Notes' first row. Half Notes has 3 variants, so
    // row becomes 9, which is Quarter Notes' first row. This check looks only at row numbering;
    // names, steps, genres and gates are not examined.
    int32_t row = 0;
    // Walks the families in table order, because each family's first row is compared against the
    // total of the families before it. Moving a family, or inserting one, without renumbering
    // every later firstRow fails the check from that point on. The check stops at the first family
    // that disagrees.
    for (const auto& f : kFamilies) {
        // Three conditions make a family invalid. The first is a first row that is not exactly the
        // running total, which covers both gaps and overlaps. The second is a negative variant
        // count. The third is a count larger than the fixed capacity of the variants array, since
        // such a family would claim variants it cannot list. For example, Hi-hat Chords must start
        // at 397: Sparse Stabs starts at 392 and takes 1 + 4 rows.
        if (f.firstRow != row || f.variantCount < 0 || f.variantCount > static_cast<int32_t>(f.variants.size()))
            return false;
        // A family takes its base row plus one row per variant. Only the first variantCount
        // entries of the variants array are counted here, so the count, not the number of listed
        // entries, decides how many rows the family occupies.
        row += 1 + f.variantCount;
    }
    // After the loop, the families must cover exactly the whole pattern table. The last family,
    // Minor Hold, starts at 549 with one variant, so the sum ends at 551. This is the value
    // kChordRhythmPatternCount must hold for the check to pass. Adding or removing rows therefore
    // means updating that constant and every later firstRow together.
    return row == kChordRhythmPatternCount;
}
// Runs the check while compiling, which is possible because kFamilies is constexpr. A misnumbered
// family, an oversized variant count or a wrong total then stops the build. Without it, such an
// error would surface at run time as a row mapped to the wrong family, or an index past the table.
static_assert(familiesAreContiguous());

} // namespace chord_rhythm_table
} // namespace

// Gives read-only access to the family table in row order, with its length fixed by the type. A
// caller can find the family of a pattern row by locating the family whose range, from firstRow
// through firstRow plus variantCount, contains that row. The table has static storage duration, so
// the returned span refers to it for the whole run of the program.
std::span<const ChordRhythmFamily, kChordRhythmFamilyCount> chordRhythmFamilies()
{
    // Converts the std::array to a span of fixed extent. The conversion is implicit because the
    // array holds exactly kChordRhythmFamilyCount elements. Changing the family count in the
    // header without changing the table size stops this line from compiling.
    return chord_rhythm_table::kFamilies;
}

} // namespace qv::gen
