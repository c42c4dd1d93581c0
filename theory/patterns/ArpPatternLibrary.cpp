/*
 * Builds, at compile time, the flat table of arpeggio pattern rows, and converts between those
 * rows and generator settings. Each family in kFamilies holds a base row's step letters, rate,
 * note order, octave span and gate, plus two variant specs. expandFamilies turns every family into
 * its base row followed by its two variants. The variants are named from one shared character
 * buffer, which is filled in the same loop order. applyArpPattern copies a chosen row into an
 * ArpGenParams, findArpPatternIndex looks for the row that a params value reproduces field by
 * field, and describeArpPattern renders a row's settings as a one-line summary.
 */
#include "theory/patterns/ArpPatternLibrary.h"

#include "theory/patterns/PatternFind.h"

namespace qv::gen {
namespace {
// The table has a namespace of its own: its short names (G, D, V, kStraight)
// stay clear of the other pattern tables compiled beside it.
namespace arp_table {

// The labels of the variant rows. Each names the note order of its row; the
// two "Up n Oct" labels fix the octave span as well.
enum class ArpVariant : uint8_t { Up, Down, PingPong, PongReverse, Converge, Diverge, Thumb, Pinky, Up2Oct, Up3Oct };

// Zero is the sentinel, so neither a label nor a variant spec can ask for an octave span or gate
// of 0. A 0 there always falls through to the next source when expandFamilies resolves the value.
inline constexpr int32_t kSame = 0; // a variant keeps the base row's octave span or gate

// Fixed meaning of one ArpVariant: the text added in parentheses after the family name, the note
// order the variant row plays, and optionally an octave span that takes over from the family's.
struct VariantLabel {
    std::string_view text;
    // Always replaces the base row's order in a variant row, whatever order the family itself
    // uses.
    ArpDirection order;
    // A non-kSame octave value in the variant spec still wins over this one, because
    // expandFamilies checks the spec first.
    int32_t octaves; // kSame: the base row's span
};

// labelOf indexes this array by the numeric value of ArpVariant, so the entries must stay in
// enumerator order. The ten entries pair with the ten enumerators, and an enumerator added without
// a matching entry here would index past the array.
constexpr std::array<VariantLabel, 10> kVariantLabels{{
    {"Up", ArpDirection::Up, kSame},
    {"Down", ArpDirection::Down, kSame},
    {"Ping-Pong", ArpDirection::UpDown, kSame},
    {"Pong Reverse", ArpDirection::DownUp, kSame},
    {"Converge", ArpDirection::Converge, kSame},
    {"Diverge", ArpDirection::Diverge, kSame},
    {"Thumb", ArpDirection::Thumb, kSame},
    {"Pinky", ArpDirection::Pinky, kSame},
    {"Up 2 Oct", ArpDirection::Up, 2},
    {"Up 3 Oct", ArpDirection::Up, 3},
}};

// One variant of a family as written in the table. Both numbers default to kSame, so a bare
// {V::PingPong} keeps the family's gate and takes its span from the label, or from the family when
// the label has none.
struct VariantSpec {
    ArpVariant label;
    int32_t octaves = kSame;
    int32_t gate = kSame;
};

// One table line that describes three rows: a base row built from these fields and two variant
// rows built from variants. Steps, stepsPerBar, feel and genre are shared by all three rows;
// order, octaves and gate can differ per variant.
struct ArpFamily {
    std::string_view name;
    Genre genre;
    // Step letters, one per step. Each letter is turned into a step value by decodeArpStep when
    // the row is applied or matched, and the string's length is the step count that
    // describeArpPattern shows.
    std::string_view steps;
    // Becomes the denominator of the ArpRate in applyArpPattern, so 16 gives 1/16 steps and 8 with
    // a triplet feel gives 1/8T.
    int32_t stepsPerBar;
    // A RateModifier code; this table only uses kStraight or kTriplet.
    int32_t feel;
    ArpDirection order;
    // Octave span of the base row; a variant can override it through its spec or its label.
    int32_t octaves;
    // Copied to gatePct by applyArpPattern; the table uses values from 40 to 100.
    int32_t gate;
    // Exactly two, so each family yields three consecutive rows and the base row of family n sits
    // at index 3n, as the trailing comments in kFamilies show.
    std::array<VariantSpec, 2> variants;
};

// The feel field stores these enum codes so that ArpPattern rows hold plain integers;
// applyArpPattern turns them back into RateModifier with a static_cast.
inline constexpr int32_t kStraight = enumCode(RateModifier::None);
inline constexpr int32_t kTriplet = enumCode(RateModifier::Triplet);

using G = Genre;
using D = ArpDirection;
using V = ArpVariant;

// The families in row order; the comment is the base row's index.
constexpr std::array<ArpFamily, kArpPatternFamilyCount> kFamilies{{
    // Basic
    {"Straight 16ths", G::Basic, "XxxxXxxxXxxxXxxx", 16, kStraight, D::Up, 2, 80, {{{V::PingPong}, {V::Converge}}}}, // 0
    {"Straight 8ths", G::Basic, "XxXxXxXx", 8, kStraight, D::Down, 2, 80, {{{V::PongReverse}, {V::Diverge, kSame, 60}}}}, // 3
    {"Quarter Pulse", G::Basic, "XxXx", 4, kStraight, D::UpDown, 2, 80, {{{V::Converge}, {V::Thumb, 1, kSame}}}}, // 6
    {"Offbeat 8ths", G::Basic, ".X.X.X.X", 8, kStraight, D::DownUp, 2, 80, {{{V::Diverge, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 9
    {"Offbeat 16ths", G::Basic, "..X...X...X...X.", 16, kStraight, D::Converge, 2, 80, {{{V::Thumb, 1, kSame}, {V::Up}}}}, // 12
    {"Gallop", G::Basic, "X.xxX.xxX.xxX.xx", 16, kStraight, D::Diverge, 2, 60, {{{V::Pinky}, {V::Down, kSame, 80}}}}, // 15
    {"Tresillo", G::Basic, "X..x..x.X..x..x.", 16, kStraight, D::Thumb, 1, 80, {{{V::Up, 2, kSame}, {V::PingPong, 2, kSame}}}}, // 18
    {"Charleston", G::Basic, "X..x....X..x....", 16, kStraight, D::Pinky, 2, 60, {{{V::Down, kSame, 80}, {V::PongReverse, kSame, 80}}}}, // 21
    {"Reverse Gallop", G::Basic, "Xx.xXx.xXx.xXx.x", 16, kStraight, D::Up, 2, 80, {{{V::PingPong}, {V::Converge}}}}, // 24
    {"3-3-2 Accent", G::Basic, "XxxXxxXxXxxXxxXx", 16, kStraight, D::Down, 2, 80, {{{V::PongReverse}, {V::Diverge, kSame, 60}}}}, // 27
    {"Sustained Beats", G::Basic, "X---X---X---X---", 16, kStraight, D::UpDown, 2, 80, {{{V::Converge}, {V::Thumb, 1, kSame}}}}, // 30
    {"Long and Short", G::Basic, "X--xX--xX--xX--x", 16, kStraight, D::DownUp, 2, 80, {{{V::Diverge, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 33
    {"Skip Beat", G::Basic, "xxx.xxx.xxx.xxx.", 16, kStraight, D::Converge, 2, 80, {{{V::Thumb, 1, kSame}, {V::Up}}}}, // 36
    {"Upbeat 16ths", G::Basic, ".xxx.xxx.xxx.xxx", 16, kStraight, D::Diverge, 2, 60, {{{V::Pinky}, {V::Down, kSame, 80}}}}, // 39
    {"Staccato 16ths", G::Basic, "XsssXsssXsssXsss", 16, kStraight, D::Thumb, 1, 80, {{{V::Up, 2, kSame}, {V::PingPong, 2, kSame}}}}, // 42
    {"Legato 8ths", G::Basic, "XlXlXlXl", 8, kStraight, D::Pinky, 2, 60, {{{V::Down, kSame, 80}, {V::PongReverse, kSame, 80}}}}, // 45
    {"Triplet Roll", G::Basic, "XxxXxxXxxXxx", 8, kTriplet, D::Up, 2, 80, {{{V::PingPong}, {V::Converge}}}}, // 48
    {"Triplet Swing", G::Basic, "X.xX.xX.xX.x", 8, kTriplet, D::Down, 2, 80, {{{V::PongReverse}, {V::Diverge, kSame, 60}}}}, // 51
    {"Ratchet Fill", G::Basic, "Xxx2XxxxXxx2Xxx3", 16, kStraight, D::UpDown, 2, 80, {{{V::Converge}, {V::Thumb, 1, kSame}}}}, // 54
    {"Sparse Pulse", G::Basic, "X...x...X...x...", 16, kStraight, D::DownUp, 2, 80, {{{V::Diverge, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 57
    {"Syncopated 16ths", G::Basic, "X.xx.xx.X.xx.xx.", 16, kStraight, D::Converge, 2, 80, {{{V::Thumb, 1, kSame}, {V::Up}}}}, // 60
    {"Half-time Pulse", G::Basic, "X.x.X...", 8, kStraight, D::Diverge, 2, 60, {{{V::Pinky}, {V::Down, kSame, 80}}}}, // 63
    {"Soft Echo 16ths", G::Basic, "XoxoXoxoXoxoXoxo", 16, kStraight, D::Thumb, 1, 80, {{{V::Up, 2, kSame}, {V::PingPong, 2, kSame}}}}, // 66
    {"Quarter Triplet Hits", G::Basic, "Xx.x", 4, kStraight, D::Pinky, 2, 60, {{{V::Down, kSame, 80}, {V::PongReverse, kSame, 80}}}}, // 69
    // Dance-pop
    {"Pop 8th Pump", G::DancePop, "XxXxXxXx", 8, kStraight, D::UpDown, 2, 80, {{{V::Thumb, 1, kSame}, {V::Down, kSame, 100}}}}, // 72
    {"Pop Bounce", G::DancePop, "X.xxX.xx", 8, kStraight, D::Up, 2, 80, {{{V::Converge}, {V::PongReverse}}}}, // 75
    {"Pop Sparkle", G::DancePop, "XxoxXxoxXxoxXxox", 16, kStraight, D::Thumb, 1, 80, {{{V::Down, 2, 100}, {V::PingPong, 2, kSame}}}}, // 78
    {"Pop Offbeat Lift", G::DancePop, ".x.X.x.X", 8, kStraight, D::Converge, 2, 80, {{{V::PongReverse}, {V::Up}}}}, // 81
    {"Pop Syncopated", G::DancePop, "X..xX..xX.x.X..x", 16, kStraight, D::Down, 2, 100, {{{V::PingPong, kSame, 80}, {V::Thumb, 1, 80}}}}, // 84
    {"Pop Skip 8ths", G::DancePop, "X.xxx.xx", 8, kStraight, D::DownUp, 2, 80, {{{V::Up}, {V::Converge}}}}, // 87
    {"Pop Heartbeat", G::DancePop, "X.x...X.X.x...X.", 16, kStraight, D::UpDown, 2, 80, {{{V::Thumb, 1, kSame}, {V::Down, kSame, 100}}}}, // 90
    {"Pop Triplet Shine", G::DancePop, "XxxXxxXxxXxx", 8, kTriplet, D::Up, 2, 80, {{{V::Converge}, {V::PongReverse}}}}, // 93
    {"Pop Quarter Lift", G::DancePop, "XoXo", 4, kStraight, D::Thumb, 1, 80, {{{V::Down, 2, 100}, {V::PingPong, 2, kSame}}}}, // 96
    {"Pop Stutter", G::DancePop, "Xx.xXx.xXx.xXx2.", 16, kStraight, D::Converge, 2, 80, {{{V::PongReverse}, {V::Up}}}}, // 99
    {"Pop Dotted Sway", G::DancePop, "X..x..x..x..x..x", 16, kStraight, D::Down, 2, 100, {{{V::PingPong, kSame, 80}, {V::Thumb, 1, 80}}}}, // 102
    {"Pop Verse Rolling", G::DancePop, "XoxoXoxo", 8, kStraight, D::DownUp, 2, 80, {{{V::Up}, {V::Converge}}}}, // 105
    {"Pop Chorus Drive", G::DancePop, "XxxxXxxxXxXxXxXx", 16, kStraight, D::UpDown, 2, 80, {{{V::Thumb, 1, kSame}, {V::Down, kSame, 100}}}}, // 108
    {"Pop Tie Glide", G::DancePop, "X-xoX-xo", 8, kStraight, D::Up, 2, 80, {{{V::Converge}, {V::PongReverse}}}}, // 111
    {"Pop Breath", G::DancePop, "X.xxx.x.X.xxx.x.", 16, kStraight, D::Thumb, 1, 80, {{{V::Down, 2, 100}, {V::PingPong, 2, kSame}}}}, // 114
    {"Pop Pre-chorus Climb", G::DancePop, "XoxoXoxoXxXxXxXx", 16, kStraight, D::Converge, 2, 80, {{{V::PongReverse}, {V::Up}}}}, // 117
    // EDM
    {"EDM Pluck 16ths", G::Edm, "XxxxxxxxXxxxxxxx", 16, kStraight, D::Up, 2, 60, {{{V::Down}, {V::Pinky}}}}, // 120
    {"EDM Offbeat Pluck", G::Edm, "..X...X...X...X.", 16, kStraight, D::UpDown, 2, 60, {{{V::Diverge, kSame, 80}, {V::Up3Oct}}}}, // 123
    {"EDM Festival 3s", G::Edm, "XxxXxxXxxXxxXxxX", 16, kStraight, D::Down, 2, 60, {{{V::Pinky}, {V::Up2Oct}}}}, // 126
    {"EDM Drop Stabs", G::Edm, "X.x.X.x.X.x.X.x.", 16, kStraight, D::Diverge, 2, 80, {{{V::Up3Oct, kSame, 60}, {V::PingPong, kSame, 60}}}}, // 129
    {"EDM Bounce 8ths", G::Edm, "XxXxXxxX", 8, kStraight, D::Pinky, 2, 60, {{{V::Up2Oct}, {V::Down}}}}, // 132
    {"EDM Riser 16ths", G::Edm, "oxoxoxoxxxxxXXXX", 16, kStraight, D::Up, 3, 60, {{{V::PingPong, 2, kSame}, {V::Diverge, 2, 80}}}}, // 135
    {"EDM Triplet Pluck", G::Edm, "XxxXxxXxxXxx", 8, kTriplet, D::Up, 2, 60, {{{V::Down}, {V::Pinky}}}}, // 138
    {"EDM Syncopated Lead", G::Edm, "X..xX..x..x.X.x.", 16, kStraight, D::UpDown, 2, 60, {{{V::Diverge, kSame, 80}, {V::Up3Oct}}}}, // 141
    {"EDM Skippy", G::Edm, "Xx.xx.xXx.xx.xxX", 16, kStraight, D::Down, 2, 60, {{{V::Pinky}, {V::Up2Oct}}}}, // 144
    {"EDM Gate Chop", G::Edm, "XXxx..XXxx..XXxx", 16, kStraight, D::Diverge, 2, 80, {{{V::Up3Oct, kSame, 60}, {V::PingPong, kSame, 60}}}}, // 147
    {"EDM Anthem Quarters", G::Edm, "XxxX", 4, kStraight, D::Pinky, 2, 60, {{{V::Up2Oct}, {V::Down}}}}, // 150
    {"EDM Tie Pad Arp", G::Edm, "X-x-X-x-X-x-X-x-", 16, kStraight, D::Up, 3, 60, {{{V::PingPong, 2, kSame}, {V::Diverge, 2, 80}}}}, // 153
    {"EDM Ratchet Drop", G::Edm, "X.x.X.x.X.x.2.34", 16, kStraight, D::Up, 2, 60, {{{V::Down}, {V::Pinky}}}}, // 156
    {"EDM Pump 8th", G::Edm, "X.X.X.X.", 8, kStraight, D::UpDown, 2, 60, {{{V::Diverge, kSame, 80}, {V::Up3Oct}}}}, // 159
    {"EDM Rolling Accent", G::Edm, "XxxxXxxxXxxxXxXx", 16, kStraight, D::Down, 2, 60, {{{V::Pinky}, {V::Up2Oct}}}}, // 162
    {"EDM Stutter Lead", G::Edm, "X.xxX.x.X.xxX.x.", 16, kStraight, D::Diverge, 2, 80, {{{V::Up3Oct, kSame, 60}, {V::PingPong, kSame, 60}}}}, // 165
    // Trance
    {"Trance Classic 16ths", G::Trance, "XxxxXxxxXxxxXxxx", 16, kStraight, D::Up, 2, 60, {{{V::Up3Oct}, {V::Down}}}}, // 168
    {"Trance Gated Pulse", G::Trance, "x.xxx.xxx.xxx.xx", 16, kStraight, D::UpDown, 2, 60, {{{V::Converge}, {V::Diverge}}}}, // 171
    {"Trance Offbeat Drive", G::Trance, "xxXxxxXxxxXxxxXx", 16, kStraight, D::Up, 3, 60, {{{V::Down, 2, kSame}, {V::Up2Oct}}}}, // 174
    {"Trance 3-3-2", G::Trance, "XxxXxxXxXxxXxxXx", 16, kStraight, D::Converge, 2, 60, {{{V::Diverge}, {V::PingPong}}}}, // 177
    {"Trance Uplift Roll", G::Trance, "XxxxXxxxXxxxXXXX", 16, kStraight, D::Down, 2, 60, {{{V::Up2Oct}, {V::Up3Oct}}}}, // 180
    {"Trance Breathing Gate", G::Trance, "XxxxX.xxXxxxX.xx", 16, kStraight, D::Diverge, 2, 60, {{{V::PingPong}, {V::Converge}}}}, // 183
    {"Trance Dotted Pulse", G::Trance, "x..x..x..x..x..x", 16, kStraight, D::Up, 2, 60, {{{V::Up3Oct}, {V::Down}}}}, // 186
    {"Trance 8th Stabs", G::Trance, "XxXxXxXx", 8, kStraight, D::UpDown, 2, 60, {{{V::Converge}, {V::Diverge}}}}, // 189
    {"Trance Triplet Lift", G::Trance, "XxxXxxXxxXxx", 8, kTriplet, D::Up, 3, 60, {{{V::Down, 2, kSame}, {V::Up2Oct}}}}, // 192
    {"Trance Ghost Notes", G::Trance, "XoxoXoxoXoxoXoxo", 16, kStraight, D::Converge, 2, 60, {{{V::Diverge}, {V::PingPong}}}}, // 195
    {"Trance Ratchet Lift", G::Trance, "XxxxXxxxXxxxX2x3", 16, kStraight, D::Down, 2, 60, {{{V::Up2Oct}, {V::Up3Oct}}}}, // 198
    {"Trance Long Sustain", G::Trance, "X-xxX-xxX-xxX-xx", 16, kStraight, D::Diverge, 2, 60, {{{V::PingPong}, {V::Converge}}}}, // 201
    {"Trance Minimal Pulse", G::Trance, "x.x.x.x.x.x.x.x.", 16, kStraight, D::Up, 2, 60, {{{V::Up3Oct}, {V::Down}}}}, // 204
    {"Trance Plucked Syncopa", G::Trance, "X.xxx.xxX.xxx.xx", 16, kStraight, D::UpDown, 2, 60, {{{V::Converge}, {V::Diverge}}}}, // 207
    {"Trance Rolling Peaks", G::Trance, "XxxXxxXxxXxxXxXX", 16, kStraight, D::Up, 3, 60, {{{V::Down, 2, kSame}, {V::Up2Oct}}}}, // 210
    // Melodic Techno
    {"Hypnotic 16ths", G::MelodicTechno, "XxxoXxxoXxxoXxxo", 16, kStraight, D::UpDown, 2, 60, {{{V::PongReverse}, {V::Thumb}}}}, // 213
    {"Hypnotic Skip", G::MelodicTechno, "X.xoX.xoX.xoX.xo", 16, kStraight, D::Up, 2, 60, {{{V::Converge, kSame, 80}, {V::Down, 1, kSame}}}}, // 216
    {"Melodic Pulse", G::MelodicTechno, "X.xxX.xxX.xxX.x.", 16, kStraight, D::DownUp, 2, 60, {{{V::Thumb}, {V::PingPong}}}}, // 219
    {"Melodic Ghost Run", G::MelodicTechno, "XooxXooxXooxXoox", 16, kStraight, D::Converge, 2, 80, {{{V::Down, 1, 60}, {V::Up, kSame, 60}}}}, // 222
    {"Slow Burn 8ths", G::MelodicTechno, "XoxoXoxo", 8, kStraight, D::Thumb, 2, 60, {{{V::PingPong}, {V::PongReverse}}}}, // 225
    {"Deep Triplet Loop", G::MelodicTechno, "XooXooXooXoo", 8, kTriplet, D::Down, 1, 60, {{{V::Up, 2, kSame}, {V::Converge, 2, 80}}}}, // 228
    {"Melodic Stagger", G::MelodicTechno, "X..xx.x.X..xx.x.", 16, kStraight, D::UpDown, 2, 60, {{{V::PongReverse}, {V::Thumb}}}}, // 231
    {"Melodic Offbeat", G::MelodicTechno, "..x...X...x...X.", 16, kStraight, D::Up, 2, 60, {{{V::Converge, kSame, 80}, {V::Down, 1, kSame}}}}, // 234
    {"Pulse and Rest", G::MelodicTechno, "XxxxxxxxX.xxxxxx", 16, kStraight, D::DownUp, 2, 60, {{{V::Thumb}, {V::PingPong}}}}, // 237
    {"Sustained Shimmer", G::MelodicTechno, "X--oX--oX--oX--o", 16, kStraight, D::Converge, 2, 80, {{{V::Down, 1, 60}, {V::Up, kSame, 60}}}}, // 240
    {"Late Night Rolling", G::MelodicTechno, "xoxoxoxoXoxoxoxo", 16, kStraight, D::Thumb, 2, 60, {{{V::PingPong}, {V::PongReverse}}}}, // 243
    {"Melodic Quarter Echo", G::MelodicTechno, "XoXo", 4, kStraight, D::Down, 1, 60, {{{V::Up, 2, kSame}, {V::Converge, 2, 80}}}}, // 246
    {"Melodic Drive Stabs", G::MelodicTechno, "X.xx..xxX.xx..xx", 16, kStraight, D::UpDown, 2, 60, {{{V::PongReverse}, {V::Thumb}}}}, // 249
    {"Melodic Syncopation", G::MelodicTechno, "X..xo.x.X..xo.x.", 16, kStraight, D::Up, 2, 60, {{{V::Converge, kSame, 80}, {V::Down, 1, kSame}}}}, // 252
    {"Ratchet Tease", G::MelodicTechno, "XoxoXoxoXoxoXox2", 16, kStraight, D::DownUp, 2, 60, {{{V::Thumb}, {V::PingPong}}}}, // 255
    {"Evolving Gate", G::MelodicTechno, "XxxoX.xoXxxoX.xo", 16, kStraight, D::Converge, 2, 80, {{{V::Down, 1, 60}, {V::Up, kSame, 60}}}}, // 258
    // Techno
    {"Techno 16th Sequence", G::Techno, "XxxsXxxsXxxsXxxs", 16, kStraight, D::Up, 1, 40, {{{V::PingPong, kSame, 60}, {V::Thumb}}}}, // 261
    {"Acid Stutter", G::Techno, "Xx.xXx.xXxx.Xx.x", 16, kStraight, D::Down, 1, 40, {{{V::Pinky}, {V::Converge, 2, kSame}}}}, // 264
    {"Techno Offbeat Stab", G::Techno, "..X...X...X...X.", 16, kStraight, D::UpDown, 1, 60, {{{V::Thumb, kSame, 40}, {V::Up, kSame, 40}}}}, // 267
    {"Dark Drive", G::Techno, "x.xxx.xxx.xxx.xx", 16, kStraight, D::Pinky, 1, 40, {{{V::Converge, 2, kSame}, {V::Down}}}}, // 270
    {"Industrial Gallop", G::Techno, "X.xxX.xxX.xxX.xx", 16, kStraight, D::Thumb, 1, 40, {{{V::Up}, {V::PingPong, kSame, 60}}}}, // 273
    {"Rumble Pulse", G::Techno, "XxxxxxxxXxxxxxxx", 16, kStraight, D::Converge, 2, 40, {{{V::Down, 1, kSame}, {V::Pinky, 1, kSame}}}}, // 276
    {"Staccato Grid", G::Techno, "XsssXsssXsssXsss", 16, kStraight, D::Up, 1, 40, {{{V::PingPong, kSame, 60}, {V::Thumb}}}}, // 279
    {"Warehouse Skip", G::Techno, "X..xX..xX.x.X..x", 16, kStraight, D::Down, 1, 40, {{{V::Pinky}, {V::Converge, 2, kSame}}}}, // 282
    {"Broken Sequence", G::Techno, "X.x..xX.x..xX.x.", 16, kStraight, D::UpDown, 1, 60, {{{V::Thumb, kSame, 40}, {V::Up, kSame, 40}}}}, // 285
    {"Hard Triplets", G::Techno, "XxxXxxXxxXxx", 8, kTriplet, D::Pinky, 1, 40, {{{V::Converge, 2, kSame}, {V::Down}}}}, // 288
    {"Minimal Click", G::Techno, "x.x.x.x.x.x.x.x.", 16, kStraight, D::Thumb, 1, 40, {{{V::Up}, {V::PingPong, kSame, 60}}}}, // 291
    {"Peak Time Roll", G::Techno, "XxxxXxxxXxxxX2x3", 16, kStraight, D::Converge, 2, 40, {{{V::Down, 1, kSame}, {V::Pinky, 1, kSame}}}}, // 294
    {"Hypno Skip 8ths", G::Techno, "X.xxX.x.", 8, kStraight, D::Up, 1, 40, {{{V::PingPong, kSame, 60}, {V::Thumb}}}}, // 297
    {"Stab Chop", G::Techno, "XX..XX..XX..XX..", 16, kStraight, D::Down, 1, 40, {{{V::Pinky}, {V::Converge, 2, kSame}}}}, // 300
    {"Tie Drone", G::Techno, "X-------X-------", 16, kStraight, D::UpDown, 1, 60, {{{V::Thumb, kSame, 40}, {V::Up, kSame, 40}}}}, // 303
    {"Techno Ghost Grid", G::Techno, "XxoxXxoxXxoxXxox", 16, kStraight, D::Pinky, 1, 40, {{{V::Converge, 2, kSame}, {V::Down}}}}, // 306
    // Deep / Tech House
    {"Deep Stab Groove", G::DeepTechHouse, "x..x..x...x..x..", 16, kStraight, D::Thumb, 1, 60, {{{V::PingPong, kSame, 80}, {V::Converge}}}}, // 309
    {"Tech House Bump", G::DeepTechHouse, ".x.xx.x..x.xx.x.", 16, kStraight, D::Up, 1, 60, {{{V::Pinky}, {V::Down, kSame, 80}}}}, // 312
    {"Deep Offbeat", G::DeepTechHouse, "..X...X...X...X.", 16, kStraight, D::UpDown, 1, 80, {{{V::Converge, kSame, 60}, {V::Thumb, kSame, 60}}}}, // 315
    {"House Piano Stabs", G::DeepTechHouse, "X..x.xX..x.x..x.", 16, kStraight, D::Pinky, 1, 60, {{{V::Down, kSame, 80}, {V::Up}}}}, // 318
    {"Chord Chop", G::DeepTechHouse, "X.x.X.x.X.x.X.x.", 16, kStraight, D::Converge, 1, 60, {{{V::Thumb}, {V::PingPong, kSame, 80}}}}, // 321
    {"Soulful Roll", G::DeepTechHouse, "XoxoXoxo", 8, kStraight, D::Down, 1, 80, {{{V::Up, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 324
    {"Swing Skip", G::DeepTechHouse, "X.xx.xx.X.xx.xx.", 16, kStraight, D::Thumb, 1, 60, {{{V::PingPong, kSame, 80}, {V::Converge}}}}, // 327
    {"Groove 3-3-2", G::DeepTechHouse, "x..x..x.x..x..x.", 16, kStraight, D::Up, 1, 60, {{{V::Pinky}, {V::Down, kSame, 80}}}}, // 330
    {"Shuffle 8ths", G::DeepTechHouse, "X.xX.xX.xX.x", 8, kTriplet, D::UpDown, 1, 80, {{{V::Converge, kSame, 60}, {V::Thumb, kSame, 60}}}}, // 333
    {"Late Stab", G::DeepTechHouse, "...x..x...x..x..", 16, kStraight, D::Pinky, 1, 60, {{{V::Down, kSame, 80}, {V::Up}}}}, // 336
    {"Bounce Pattern", G::DeepTechHouse, "X.x.xx.xX.x.xx.x", 16, kStraight, D::Converge, 1, 60, {{{V::Thumb}, {V::PingPong, kSame, 80}}}}, // 339
    {"Deep Pad Arp", G::DeepTechHouse, "X-xoX-xo", 8, kStraight, D::Down, 1, 80, {{{V::Up, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 342
    {"Ghost Chords", G::DeepTechHouse, "X.o.x.o.X.o.x.o.", 16, kStraight, D::Thumb, 1, 60, {{{V::PingPong, kSame, 80}, {V::Converge}}}}, // 345
    {"Rolling Tech", G::DeepTechHouse, "xxoxxxoxxxoxxxox", 16, kStraight, D::Up, 1, 60, {{{V::Pinky}, {V::Down, kSame, 80}}}}, // 348
    {"Minimal Skip", G::DeepTechHouse, "x.xx..xx..x.xx..", 16, kStraight, D::UpDown, 1, 80, {{{V::Converge, kSame, 60}, {V::Thumb, kSame, 60}}}}, // 351
    {"Warm Quarter Stabs", G::DeepTechHouse, "X.xx", 4, kStraight, D::Pinky, 1, 60, {{{V::Down, kSame, 80}, {V::Up}}}}, // 354
    // Future Bass
    {"Super-saw Bounce", G::FutureBass, "X.xxX.xx", 8, kStraight, D::Up, 2, 80, {{{V::Diverge, kSame, 100}, {V::Up3Oct, kSame, 100}}}}, // 357
    {"Future 8th Chop", G::FutureBass, "XxXxXxXx", 8, kStraight, D::UpDown, 2, 80, {{{V::Converge}, {V::PongReverse}}}}, // 360
    {"Wide Triplet Swell", G::FutureBass, "XxxXxxXxxXxx", 8, kTriplet, D::Diverge, 2, 100, {{{V::Up3Oct}, {V::Up2Oct, kSame, 80}}}}, // 363
    {"Kawaii Bounce", G::FutureBass, "X..xX..xX..xX.x.", 16, kStraight, D::Converge, 2, 80, {{{V::PongReverse}, {V::PingPong}}}}, // 366
    {"Pad Pluck Mix", G::FutureBass, "X-x-X-x-X-x-X-x-", 16, kStraight, D::Up, 3, 100, {{{V::Up2Oct, kSame, 80}, {V::Diverge, 2, kSame}}}}, // 369
    {"Half-time Wobble", G::FutureBass, "X..xx..x", 8, kStraight, D::DownUp, 2, 80, {{{V::PingPong}, {V::Converge}}}}, // 372
    {"Sidechain Pulse", G::FutureBass, "..XxxxXx..XxxxXx", 16, kStraight, D::Up, 2, 80, {{{V::Diverge, kSame, 100}, {V::Up3Oct, kSame, 100}}}}, // 375
    {"Glitch Stutter", G::FutureBass, "Xx.xxX.xXx.x2x.x", 16, kStraight, D::UpDown, 2, 80, {{{V::Converge}, {V::PongReverse}}}}, // 378
    {"Melodic Drop Arp", G::FutureBass, "XxoxXxoxXxoxXxox", 16, kStraight, D::Diverge, 2, 100, {{{V::Up3Oct}, {V::Up2Oct, kSame, 80}}}}, // 381
    {"Future Chime Quarters", G::FutureBass, "XoXo", 4, kStraight, D::Converge, 2, 80, {{{V::PongReverse}, {V::PingPong}}}}, // 384
    {"Lift Roll", G::FutureBass, "xoxoxoxoxxxxXXXX", 16, kStraight, D::Up, 3, 100, {{{V::Up2Oct, kSame, 80}, {V::Diverge, 2, kSame}}}}, // 387
    {"Syncopated Chop", G::FutureBass, "X.x.xX.xX.x.xX.x", 16, kStraight, D::DownUp, 2, 80, {{{V::PingPong}, {V::Converge}}}}, // 390
    {"Bell Cascade", G::FutureBass, "X.x.x.x.X.x.x.x.", 16, kStraight, D::Up, 2, 80, {{{V::Diverge, kSame, 100}, {V::Up3Oct, kSame, 100}}}}, // 393
    {"Tie Drift", G::FutureBass, "X-xxX-xx", 8, kStraight, D::UpDown, 2, 80, {{{V::Converge}, {V::PongReverse}}}}, // 396
    {"Triple Hit", G::FutureBass, "XxX.XxX.XxX.XxX.", 16, kStraight, D::Diverge, 2, 100, {{{V::Up3Oct}, {V::Up2Oct, kSame, 80}}}}, // 399
    {"Vocal Chop Run", G::FutureBass, "X.xxX.x.xX.xX.xx", 16, kStraight, D::Converge, 2, 80, {{{V::PongReverse}, {V::PingPong}}}}, // 402
    // Trap
    {"Trap Bell 8ths", G::Trap, "X.xxX.xx", 8, kStraight, D::Pinky, 2, 60, {{{V::Thumb}, {V::Converge}}}}, // 405
    {"Trap Triplet Run", G::Trap, "X.xX.xX.xX.x", 8, kTriplet, D::Up, 2, 60, {{{V::Down}, {V::PingPong, kSame, 40}}}}, // 408
    {"Trap Sparse Bell", G::Trap, "X.....x...x.....", 16, kStraight, D::Thumb, 2, 60, {{{V::Converge}, {V::Pinky}}}}, // 411
    {"Trap Hat-style Arp", G::Trap, "X.x.x.x.X.x.x.xx", 16, kStraight, D::Down, 2, 60, {{{V::PingPong, kSame, 40}, {V::Up}}}}, // 414
    {"Trap Roll Out", G::Trap, "X.x.x.x.xxxxXXXX", 16, kStraight, D::Converge, 2, 60, {{{V::Pinky}, {V::Thumb}}}}, // 417
    {"Dark Pluck 8ths", G::Trap, "X.x.X.xx", 8, kStraight, D::UpDown, 2, 40, {{{V::Up, kSame, 60}, {V::Down, kSame, 60}}}}, // 420
    {"808 Chord Hits", G::Trap, "X...X.x.", 8, kStraight, D::Pinky, 2, 60, {{{V::Thumb}, {V::Converge}}}}, // 423
    {"Drill Skip", G::Trap, "X..x..x.X..x.x..", 16, kStraight, D::Up, 2, 60, {{{V::Down}, {V::PingPong, kSame, 40}}}}, // 426
    {"Triplet Bell Cascade", G::Trap, "XxxXx.Xxx.xx", 8, kTriplet, D::Thumb, 2, 60, {{{V::Converge}, {V::Pinky}}}}, // 429
    {"Trap Stutter", G::Trap, "X.xx.x.xX.xx.x.x", 16, kStraight, D::Down, 2, 60, {{{V::PingPong, kSame, 40}, {V::Up}}}}, // 432
    {"Trap Half-time Pulse", G::Trap, "X..x.x..", 8, kStraight, D::Converge, 2, 60, {{{V::Pinky}, {V::Thumb}}}}, // 435
    {"Melodic Trap Loop", G::Trap, "XoxoXoxx", 8, kStraight, D::UpDown, 2, 40, {{{V::Up, kSame, 60}, {V::Down, kSame, 60}}}}, // 438
    {"Ratchet Bell", G::Trap, "X.x.X.x.X.x.X.23", 16, kStraight, D::Pinky, 2, 60, {{{V::Thumb}, {V::Converge}}}}, // 441
    {"Trap Quarter Stabs", G::Trap, "XxX.", 4, kStraight, D::Up, 2, 60, {{{V::Down}, {V::PingPong, kSame, 40}}}}, // 444
    {"Trap Tie Sustain", G::Trap, "X--xX--x", 8, kStraight, D::Thumb, 2, 60, {{{V::Converge}, {V::Pinky}}}}, // 447
    {"Trap Ghost Bells", G::Trap, "X.o.x.o.X.o.x.xx", 16, kStraight, D::Down, 2, 60, {{{V::PingPong, kSame, 40}, {V::Up}}}}, // 450
    // Afro House
    {"Afro Tresillo", G::AfroHouse, "X..x..x.X..x..x.", 16, kStraight, D::DownUp, 2, 60, {{{V::PingPong}, {V::Converge}}}}, // 453
    {"Afro Son Clave 3-2", G::AfroHouse, "X..x..x...x.x...", 16, kStraight, D::Up, 2, 60, {{{V::Thumb}, {V::Pinky, kSame, 80}}}}, // 456
    {"Afro Rumba Clave", G::AfroHouse, "X..x...x..x.x...", 16, kStraight, D::UpDown, 2, 60, {{{V::Converge}, {V::PongReverse}}}}, // 459
    {"Afro Bembe Bell", G::AfroHouse, "X.x.xx.x.x.x", 8, kTriplet, D::Thumb, 2, 60, {{{V::Pinky, kSame, 80}, {V::Up}}}}, // 462
    {"Afro Bounce 8ths", G::AfroHouse, "x.xx.xx.", 8, kStraight, D::Converge, 2, 60, {{{V::PongReverse}, {V::PingPong}}}}, // 465
    {"Afro Groove Skip", G::AfroHouse, "x.xxx.x.x.xxx.x.", 16, kStraight, D::Pinky, 2, 80, {{{V::Up, kSame, 60}, {V::Thumb, kSame, 60}}}}, // 468
    {"Afro Marimba Roll", G::AfroHouse, "XxXxxXxx", 8, kStraight, D::DownUp, 2, 60, {{{V::PingPong}, {V::Converge}}}}, // 471
    {"Afro Soft Pulse", G::AfroHouse, "XoxoXoxo", 8, kStraight, D::Up, 2, 60, {{{V::Thumb}, {V::Pinky, kSame, 80}}}}, // 474
    {"Afro Syncopated Pluck", G::AfroHouse, "..x.x.xX..x.x.xX", 16, kStraight, D::UpDown, 2, 60, {{{V::Converge}, {V::PongReverse}}}}, // 477
    {"Afro Offbeat Kalimba", G::AfroHouse, "..X.x.X...X.x.X.", 16, kStraight, D::Thumb, 2, 60, {{{V::Pinky, kSame, 80}, {V::Up}}}}, // 480
    {"Afro Triplet Sway", G::AfroHouse, "XooXooXooXoo", 8, kTriplet, D::Converge, 2, 60, {{{V::PongReverse}, {V::PingPong}}}}, // 483
    {"Afro Dotted Call", G::AfroHouse, "X..x..x..x..x...", 16, kStraight, D::Pinky, 2, 80, {{{V::Up, kSame, 60}, {V::Thumb, kSame, 60}}}}, // 486
    {"Afro Tie Glide", G::AfroHouse, "X-xxX-xx", 8, kStraight, D::DownUp, 2, 60, {{{V::PingPong}, {V::Converge}}}}, // 489
    {"Afro Tumbao", G::AfroHouse, "..x.x.x...x.x.x.", 16, kStraight, D::Up, 2, 60, {{{V::Thumb}, {V::Pinky, kSame, 80}}}}, // 492
    {"Afro Ratchet Shaker", G::AfroHouse, "x.xxx.x2x.xxx.x3", 16, kStraight, D::UpDown, 2, 60, {{{V::Converge}, {V::PongReverse}}}}, // 495
    {"Afro Gankogui Pattern", G::AfroHouse, "X.xx.xX.x.x.", 8, kTriplet, D::Thumb, 2, 60, {{{V::Pinky, kSame, 80}, {V::Up}}}}, // 498
    // Ballad
    {"Ballad Rolling 8ths", G::Ballad, "XoxoXoxo", 8, kStraight, D::Up, 2, 100, {{{V::Down}, {V::PongReverse}}}}, // 501
    {"Ballad Broken Chord", G::Ballad, "XoooXooo", 8, kStraight, D::UpDown, 2, 100, {{{V::Thumb}, {V::Converge}}}}, // 504
    {"Ballad Slow Quarters", G::Ballad, "XoXo", 4, kStraight, D::Down, 2, 100, {{{V::PongReverse}, {V::Up}}}}, // 507
    {"Ballad Triplet Roll", G::Ballad, "XooXooXooXoo", 8, kTriplet, D::Thumb, 2, 100, {{{V::Converge}, {V::PingPong}}}}, // 510
    {"Ballad Flowing 8ths", G::Ballad, "XxoxXxox", 8, kStraight, D::DownUp, 2, 100, {{{V::Up}, {V::Down}}}}, // 513
    {"Ballad Whole Notes", G::Ballad, "X-------", 8, kStraight, D::Converge, 2, 100, {{{V::PingPong}, {V::Thumb}}}}, // 516
    {"Ballad Half Notes", G::Ballad, "X---X---", 8, kStraight, D::Up, 2, 100, {{{V::Down}, {V::PongReverse}}}}, // 519
    {"Ballad Lullaby 3-3-2", G::Ballad, "XooXooXo", 8, kStraight, D::UpDown, 2, 100, {{{V::Thumb}, {V::Converge}}}}, // 522
    {"Ballad Light Pulse", G::Ballad, "Xo.oXo.o", 8, kStraight, D::Down, 2, 100, {{{V::PongReverse}, {V::Up}}}}, // 525
    {"Ballad Sixteenth Shimmer", G::Ballad, "XoooxoooXoooxooo", 16, kStraight, D::Thumb, 2, 100, {{{V::Converge}, {V::PingPong}}}}, // 528
    {"Ballad Sustained Climb", G::Ballad, "Xo-oXo-o", 8, kStraight, D::DownUp, 2, 100, {{{V::Up}, {V::Down}}}}, // 531
    {"Ballad Soft Syncopation", G::Ballad, "Xo.xXo.x", 8, kStraight, D::Converge, 2, 100, {{{V::PingPong}, {V::Thumb}}}}, // 534
    {"Ballad Piano Figure", G::Ballad, "XoxxXoxo", 8, kStraight, D::Up, 2, 100, {{{V::Down}, {V::PongReverse}}}}, // 537
    {"Ballad Tender Sixteenths", G::Ballad, "XoxoxoxoXoxoxoxo", 16, kStraight, D::UpDown, 2, 100, {{{V::Thumb}, {V::Converge}}}}, // 540
    {"Ballad Sparse Bells", G::Ballad, "X...X...", 8, kStraight, D::Down, 2, 100, {{{V::PongReverse}, {V::Up}}}}, // 543
    {"Ballad Gentle Tie", G::Ballad, "X-oo-oooX-oo-ooo", 16, kStraight, D::Thumb, 2, 100, {{{V::Converge}, {V::PingPong}}}}, // 546
    // UK Garage
    {"2-step Skip", G::UkGarage, "X..x..x...x..x..", 16, kStraight, D::Converge, 1, 60, {{{V::Thumb}, {V::Diverge}}}}, // 549
    {"UKG Shuffle Stabs", G::UkGarage, ".X..x.x..X..x.x.", 16, kStraight, D::Up, 1, 60, {{{V::PingPong, 2, kSame}, {V::Pinky}}}}, // 552
    {"Garage Swing 16ths", G::UkGarage, "x.xx.xx.x.xx.xx.", 16, kStraight, D::Thumb, 1, 60, {{{V::Diverge}, {V::Converge}}}}, // 555
    {"Speed Garage Pump", G::UkGarage, "Xx.xXx.xXx.xXx.x", 16, kStraight, D::UpDown, 2, 60, {{{V::Pinky, 1, kSame}, {V::Up, 1, kSame}}}}, // 558
    {"Bassline Bounce", G::UkGarage, "X..x.xX..x.xX..x", 16, kStraight, D::Diverge, 1, 60, {{{V::Converge}, {V::Thumb}}}}, // 561
    {"UKG Pad Skip", G::UkGarage, "X.xxx.x.", 8, kStraight, D::Pinky, 1, 60, {{{V::Up}, {V::PingPong, 2, kSame}}}}, // 564
    {"Garage Triplet Skip", G::UkGarage, "X.xX.xX.xX.x", 8, kTriplet, D::Converge, 1, 60, {{{V::Thumb}, {V::Diverge}}}}, // 567
    {"Dark Garage Stabs", G::UkGarage, "X..x....X..x..x.", 16, kStraight, D::Up, 1, 60, {{{V::PingPong, 2, kSame}, {V::Pinky}}}}, // 570
    {"Vocal Chop Pluck", G::UkGarage, ".x.x.xX..x.x.xX.", 16, kStraight, D::Thumb, 1, 60, {{{V::Diverge}, {V::Converge}}}}, // 573
    {"UKG Offbeat Pop", G::UkGarage, "..X...X...X...X.", 16, kStraight, D::UpDown, 2, 60, {{{V::Pinky, 1, kSame}, {V::Up, 1, kSame}}}}, // 576
    {"Rolling Garage 16ths", G::UkGarage, "xoxxoxxoxxoxxoxx", 16, kStraight, D::Diverge, 1, 60, {{{V::Converge}, {V::Thumb}}}}, // 579
    {"Sweet Garage Quarters", G::UkGarage, "Xx.x", 4, kStraight, D::Pinky, 1, 60, {{{V::Up}, {V::PingPong, 2, kSame}}}}, // 582
    {"Ratchet Skank", G::UkGarage, "..X...X2..X...X3", 16, kStraight, D::Converge, 1, 60, {{{V::Thumb}, {V::Diverge}}}}, // 585
    {"Late Skip", G::UkGarage, "...x..x...x..x.x", 16, kStraight, D::Up, 1, 60, {{{V::PingPong, 2, kSame}, {V::Pinky}}}}, // 588
    {"Garage Tie Pad", G::UkGarage, "X--x..x-X--x..x-", 16, kStraight, D::Thumb, 1, 60, {{{V::Diverge}, {V::Converge}}}}, // 591
    {"2-step Roller", G::UkGarage, "X.xx.xX..xx.xX.x", 16, kStraight, D::UpDown, 2, 60, {{{V::Pinky, 1, kSame}, {V::Up, 1, kSame}}}}, // 594
    // Dubstep
    {"Dubstep Triplet Wobble", G::Dubstep, "XxxXxxXxxXxx", 16, kTriplet, D::Diverge, 2, 60, {{{V::Down}, {V::PingPong}}}}, // 597
    {"Half-time Triplet Stab", G::Dubstep, "X..x..X..x..", 8, kTriplet, D::Up, 2, 60, {{{V::Pinky}, {V::Converge, kSame, 40}}}}, // 600
    {"Dubstep Growl Pulse", G::Dubstep, "X.x.X.x.X.x.X.x.", 16, kStraight, D::Down, 2, 60, {{{V::PingPong}, {V::Diverge}}}}, // 603
    {"Brostep Skip", G::Dubstep, "X..xX..xX..xX.xx", 16, kStraight, D::Pinky, 2, 60, {{{V::Converge, kSame, 40}, {V::Up}}}}, // 606
    {"Wobble Gate 16ths", G::Dubstep, "XXxx..XXxx..XXxx", 16, kStraight, D::UpDown, 2, 60, {{{V::Diverge}, {V::Down}}}}, // 609
    {"Sub Drop Stabs", G::Dubstep, "X...X.x.", 8, kStraight, D::Converge, 2, 40, {{{V::Up, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 612
    {"Triplet Ratchet Roll", G::Dubstep, "Xxx2Xxx2Xxx3", 16, kTriplet, D::Diverge, 2, 60, {{{V::Down}, {V::PingPong}}}}, // 615
    {"Riddim Bounce", G::Dubstep, "X..x..X..x..X.x.", 16, kStraight, D::Up, 2, 60, {{{V::Pinky}, {V::Converge, kSame, 40}}}}, // 618
    {"Neuro Stutter", G::Dubstep, "Xx.xxXx.xXx.xxX.", 16, kStraight, D::Down, 2, 60, {{{V::PingPong}, {V::Diverge}}}}, // 621
    {"Dubstep Quarter Hits", G::Dubstep, "X.xX", 4, kStraight, D::Pinky, 2, 60, {{{V::Converge, kSame, 40}, {V::Up}}}}, // 624
    {"Heavy Tie Hits", G::Dubstep, "X---x---X---x---", 16, kStraight, D::UpDown, 2, 60, {{{V::Diverge}, {V::Down}}}}, // 627
    {"Syncopated Grind", G::Dubstep, "X.x..xx.X.x..xx.", 16, kStraight, D::Converge, 2, 40, {{{V::Up, kSame, 60}, {V::Pinky, kSame, 60}}}}, // 630
    {"Dubstep Triplet Quarters", G::Dubstep, "XxxX..XxxX..", 8, kTriplet, D::Diverge, 2, 60, {{{V::Down}, {V::PingPong}}}}, // 633
    {"Build Roll", G::Dubstep, "xxxxxxxxXXXXXXXX", 16, kStraight, D::Up, 2, 60, {{{V::Pinky}, {V::Converge, kSame, 40}}}}, // 636
    {"Half-time Wub", G::Dubstep, "X..x..x.", 8, kStraight, D::Down, 2, 60, {{{V::PingPong}, {V::Diverge}}}}, // 639
    {"Dark Tie Wobble", G::Dubstep, "X-xX-xX-xX-x", 16, kTriplet, D::Pinky, 2, 60, {{{V::Converge, kSame, 40}, {V::Up}}}}, // 642
}};

// Guards the table's length. std::array aggregate initialization leaves any rows past the written
// ones value-initialized, with empty name and steps views, so a table shorter than
// kArpPatternFamilyCount fails here. A table with too many rows fails to compile at all.
constexpr bool allFamiliesFilled()
{
    for (const ArpFamily& f : kFamilies)
        if (f.name.empty() || f.steps.empty())
            return false;
    return true;
}
// Evaluated during compilation, so a missing or blank family row stops the build instead of
// producing an empty pattern at run time.
static_assert(allFamiliesFilled(), "every family row must be written out");

// Looks up a spec's label by enumerator value; it relies on kVariantLabels listing its labels in
// ArpVariant order.
constexpr const VariantLabel& labelOf(const VariantSpec& v)
{
    return kVariantLabels[static_cast<size_t>(v.label)];
}

// "<base> (<label>)"
constexpr size_t variantNameLength(const ArpFamily& f, const VariantSpec& v)
{
    // The 3 counts the two characters of " (" and the closing ")". For example, "Straight 16ths"
    // (14 characters) with "Ping-Pong" (9) gives 26, the length of "Straight 16ths (Ping-Pong)".
    return f.name.size() + 3 + labelOf(v).text.size();
}

// Adds up every variant name length so that kVariantNames can be sized exactly at compile time.
// Base rows add nothing, since they reuse the family's own name view.
constexpr size_t kVariantNameChars = [] {
    size_t n = 0;
    for (const ArpFamily& f : kFamilies)
        for (const VariantSpec& v : f.variants)
            n += variantNameLength(f, v);
    return n;
}();

// The names of all variant rows, back to back in row order.
constexpr std::array<char, kVariantNameChars> kVariantNames = [] {
    // Names are packed with no separators or terminators; each row's string_view carries its own
    // length, so none is needed.
    std::array<char, kVariantNameChars> out{};
    size_t at = 0;
    // Writes each character at the running offset. The total written equals kVariantNameChars
    // because the same pieces are summed in variantNameLength.
    const auto put = [&](std::string_view text) {
        for (char c : text)
            out[at++] = c;
    };
    // Must visit families and variants in exactly the order expandFamilies does. expandFamilies
    // slices this buffer by advancing a single offset by the same lengths, so any other order
    // would give rows each other's names.
    for (const ArpFamily& f : kFamilies) {
        for (const VariantSpec& v : f.variants) {
            put(f.name);
            put(" (");
            put(labelOf(v).text);
            put(")");
        }
    }
    return out;
}();

// Expands kFamilies into the final row table. For each family it emits the base row, then each
// variant as a copy of the base with its own name slice, the label's order, and an octave span and
// gate resolved by precedence.
constexpr std::array<ArpPattern, kArpPatternCount> expandFamilies()
{
    std::array<ArpPattern, kArpPatternCount> rows{};
    size_t row = 0;
    // Running offset into kVariantNames, advanced in step with the layout that the kVariantNames
    // lambda wrote.
    size_t nameAt = 0;
    // Families are walked in table order, so row indices follow the trailing comments in
    // kFamilies.
    for (const ArpFamily& f : kFamilies) {
        // The base row uses the family's own name view and stores genre and order as integer
        // codes. The initializer order has to follow ArpPattern's member order.
        const ArpPattern base{f.name,        enumCode(f.genre), f.steps,   enumCode(f.order),
                              f.stepsPerBar, f.feel,            f.octaves, f.gate};
        rows[row++] = base;
        for (const VariantSpec& v : f.variants) {
            const VariantLabel& label = labelOf(v);
            // Starts as a copy of the base, so steps, genre, stepsPerBar and feel stay the same as
            // the base row's.
            ArpPattern p = base;
            // Computed with the same function that sized and filled kVariantNames, which keeps
            // every slice boundary aligned with the buffer.
            const size_t length = variantNameLength(f, v);
            // Points into kVariantNames, which has static storage, so the view stays valid for the
            // life of the program.
            p.name = std::string_view(kVariantNames.data() + nameAt, length);
            // Moves past this name so the next variant's slice starts right after it.
            nameAt += length;
            p.order = enumCode(label.order);
            // Span precedence is spec, then label, then family. "EDM Offbeat Pluck" with
            // {V::Up3Oct} has kSame in the spec and 3 in the label, so it gets 3. "Quarter Pulse"
            // with {V::Thumb, 1, kSame} gets 1. "Straight 16ths" with {V::PingPong} falls through
            // to the family's 2.
            p.octaves = v.octaves != kSame ? v.octaves : label.octaves != kSame ? label.octaves : f.octaves;
            // Labels carry no gate, so only the spec can override it. "Straight 8ths" with
            // {V::Diverge, kSame, 60} gets 60 instead of the family's 80.
            p.gate = v.gate != kSame ? v.gate : f.gate;
            rows[row++] = p;
        }
    }
    return rows;
}

// Tests whether params reproduce a row exactly by comparing the fields that applyArpPattern
// writes; genre and name play no part. Precondition: params.rate must hold a value, because it is
// dereferenced without a check.
bool rowMatches(const ArpGenParams& params, const ArpPattern& row)
{
    // The scalar checks run first. The length check also keeps the step loop below within
    // params.pattern.
    if (params.pattern.size() != row.steps.size() || enumCode(params.patternOrder) != row.order
        || params.rate->denominator != row.stepsPerBar || enumCode(params.rate->modifier) != row.feel
        || params.octaves != row.octaves || params.gatePct != row.gate)
        return false;
    // Each stored letter is decoded again and compared with the params step, so any two letters
    // that decode to equal steps count as a match.
    for (size_t i = 0; i < row.steps.size(); ++i)
        if (!(params.pattern[i] == decodeArpStep(row.steps[i])))
            return false;
    return true;
}

} // namespace arp_table
} // namespace

// Built once at compile time. Indices into this array are the pattern indices that applyArpPattern
// takes and findArpPatternIndex returns.
constexpr std::array<ArpPattern, kArpPatternCount> arpPatterns = arp_table::expandFamilies();

// Returns a copy of params with one row's pattern settings written in. An index outside [0,
// kArpPatternCount) returns the input unchanged.
ArpGenParams applyArpPattern(ArpGenParams params, int index)
{
    // Both negative and too-large indices are rejected before the cast to size_t below, which
    // would otherwise turn -1 into a huge index.
    if (index < 0 || index >= kArpPatternCount)
        return params;
    const ArpPattern& row = arpPatterns[static_cast<size_t>(index)];
    // Switches the generator into pattern mode; the row's own order goes into patternOrder, not
    // into direction.
    params.direction = ArpDirection::Pattern;
    // Cleared first so that steps from an earlier, longer pattern don't remain past the new
    // length.
    params.pattern.clear();
    // Decodes letter by letter, so the pattern length equals the length of the row's step string:
    // 16 for "Straight 16ths" and 12 for "Triplet Roll".
    for (char letter : row.steps)
        params.pattern.push_back(decodeArpStep(letter));
    // Turns the integer code back into an enum; the code came from enumCode in expandFamilies.
    params.patternOrder = static_cast<ArpDirection>(row.order);
    // Gives rate a value, which findArpPatternIndex requires before it will match anything.
    params.rate = ArpRate{row.stepsPerBar, static_cast<RateModifier>(row.feel)};
    params.octaves = row.octaves;
    params.gatePct = row.gate;
    // params was taken by value, so the caller's own object is unchanged and the caller gets this
    // modified copy.
    return params;
}

} // namespace qv::gen

namespace qv::ui {

// Returns the index of a row that params reproduce, or -1. Params that are not in pattern mode, or
// that have no rate, never match, and the rate check runs before rowMatches dereferences the rate.
// Some rows are identical in every compared field, such as the base rows of "EDM Offbeat Pluck"
// and "UKG Offbeat Pop", so the predicate alone can't tell them apart. Which index comes back then
// depends on findPatternWithHint and the hint given.
int findArpPatternIndex(const gen::ArpGenParams& params, int hint)
{
    if (params.direction != gen::ArpDirection::Pattern || !params.rate)
        return -1;
    return gen::findPatternWithHint(gen::kArpPatternCount, hint, [&](int index) {
        return gen::arp_table::rowMatches(params, gen::arpPatterns[static_cast<size_t>(index)]);
    });
}

// Builds a one-line summary of order, rate, octave span and step count, with the fields joined by
// two spaces, a bar and two spaces. For example, "Triplet Roll" (Up, 8 per bar, triplet, 2
// octaves, 12 letters) gives the Up direction's name followed by "  |  1/8T  |  2 oct  |  12
// steps".
std::string describeArpPattern(const gen::ArpPattern& pattern)
{
    const auto order = enumFromCode<gen::ArpDirection>(pattern.order);
    // If enumFromCode yields nothing for the order code, the text starts out empty and the summary
    // begins with the separator.
    std::string text(order ? enumName(*order) : std::string_view{});
    text += "  |  1/";
    text += std::to_string(pattern.stepsPerBar);
    // Only a triplet feel adds a suffix; any other feel code prints the bare fraction, such as
    // "1/16".
    if (pattern.feel == enumCode(gen::RateModifier::Triplet))
        text += 'T';
    text += "  |  ";
    // The octave span prints as a plain number, for example "3 oct" for the base row of "EDM Riser
    // 16ths".
    text += std::to_string(pattern.octaves);
    text += " oct  |  ";
    // Counts step letters, so a variant row shows the same step count as its base row.
    text += std::to_string(pattern.steps.size());
    text += " steps";
    return text;
}

} // namespace qv::ui
