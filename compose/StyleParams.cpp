/*
 * Turns a run's context into layer parameters through fixed option tables and the values those
 * options map to. styleContext reduces the settings and the plan to an energy percent, tempo,
 * emotion class and archetype. drawStyleChoices then picks, dimension by dimension in table order,
 * one suitable option index with the generator from styleRng. applyStyleChoices looks each index
 * up in a value table, writes it only into parameters still at their automatic value, and hands
 * back the swing. layerParamsFromStyle runs these steps in that order and may store the swing in
 * the plan.
 */
#include "compose/StyleParams.h"

#include "compose/ComposeRun.h"
#include "plugin/Rng.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace qv::engine {

namespace {

// An option with no restriction; each builder call returns a narrowed copy, so a chain such as
// .energy(...).tempo(...) sets both ranges.
constexpr StyleOption O(std::string_view name)
{
    return StyleOption{name};
}

// Options by dimension; an option without restrictions suits every
// archetype, energy 0..100, tempo 40..240 and emotion class 0..3.

constexpr StyleOption kChordRhythm[] = {
    O("Hold"),
    O("Quarter stabs").energy(20, 100),
    O("Offbeat").archetypes({0, 1, 4, 5}).tempo(100, 170),
    O("Eighth pump").archetypes({0, 5, 6}).energy(40, 100),
    O("Gated 16ths").energy(50, 100).tempo(90, 160),
    O("Syncopated").archetypes({1, 3, 4, 5}).energy(30, 100),
    O("Bounce").archetypes({1, 3, 4}).tempo(80, 150),
    O("Half-time pad").archetypes({1, 2, 3}).energy(0, 60).tempo(60, 110),
    O("Pulse on the 1 and the and of 2").archetypes({1, 2, 4, 5}).energy(15, 80),
    O("Dotted quarter and eighth").energy(10, 90),
    O("Two stabs per bar").energy(0, 80),
    O("Push to the next bar").archetypes({1, 2, 3, 4, 5, 6}),
    O("Hold with a re-hit on 3").energy(0, 90),
    O("Anticipated 4 and").energy(10, 100),
};

constexpr StyleOption kCompingFigure[] = {
    O("Block"),
    O("Anticipated").archetypes({1, 3, 4, 5}),
    O("Charleston").archetypes({1, 3, 4}).tempo(70, 140),
    O("Stab and rest").energy(20, 90),
    O("Long-short").archetypes({1, 2, 3, 4}).energy(0, 70),
    O("Two-bar swell").energy(0, 60).tempo(60, 130),
    O("Off-beat push").archetypes({0, 1, 4, 5}).tempo(100, 170),
    O("Call and answer").energy(25, 85),
    O("Skip beat 2").archetypes({1, 2, 3, 4, 6}),
    O("Beat 1 and 3"),
    O("Hold and re-stab").energy(0, 90),
    O("Late stab on 4").energy(10, 100),
};

// The option index is cast straight to theory::VoicingId, so each option's position here is the
// voicing it selects.
constexpr StyleOption kVoicing[] = {
    O("Close"),
    O("Open"),
    O("Drop 2"),
    O("Drop 3"),
    O("Drop 2+4").emotion(1, 3),
    O("Shell").emotion(0, 2),
    O("Rootless A").emotion(1, 3),
    O("Rootless B").emotion(1, 3),
    O("Spread fifths").emotion(0, 2),
};

constexpr StyleOption kStrum[] = {
    O("None"),
    O("Up fast").energy(0, 80),
    O("Down fast").energy(0, 80),
    O("Down slow").energy(0, 50).tempo(60, 120),
    O("Up slow").energy(0, 50).tempo(60, 120),
    O("Alternate").energy(0, 70),
    O("Roll in").energy(0, 60),
    O("Humanised"),
    O("Reverse roll").energy(0, 60),
};

// Read in step with kChordGatePct: option i gives kChordGatePct[i], so "Staccato" (1) gives 35.
constexpr StyleOption kChordGate[] = {
    O("Full"),
    O("Staccato").energy(25, 100),
    O("Short").energy(20, 100),
    O("Medium"),
    O("Tenuto").energy(0, 80),
    O("Legato").energy(0, 70),
    O("Gated 3-4").archetypes({0, 4, 5, 6}).energy(30, 100),
    O("Release on the and").archetypes({1, 3, 4, 5}),
    O("Alternate long-short").energy(20, 90),
};

constexpr StyleOption kInversion[] = {
    O("Root position"),
    O("First"),
    O("Second"),
    O("Smooth lead"),
    O("Lowest on root"),
    O("Top note repeat").energy(0, 80),
    O("Top note climbs").energy(0, 80),
    O("Pedal bass").energy(0, 80),
    O("Alternate inversion"),
};

constexpr StyleOption kSeventhColour[] = {
    O("Triads"),
    O("Add 7th").emotion(1, 3),
    O("Add 9th").emotion(2, 3),
    O("Sus2").emotion(0, 2),
    O("Sus4").emotion(0, 2),
    O("Add6").emotion(0, 2),
    O("Maj7 only").emotion(1, 3),
    O("Passing sus").emotion(0, 2),
    O("Colour on the last bar").emotion(1, 3),
};

constexpr StyleOption kBassRhythm[] = {
    O("Roots on the beat"),
    O("Eighth pulse").archetypes({0, 5, 6}).energy(40, 100),
    O("Off-beat").archetypes({0, 1, 4, 5}).tempo(100, 170),
    O("Syncopated").archetypes({1, 3, 4, 5}),
    O("Half-time").archetypes({1, 2, 3}).energy(0, 60).tempo(60, 110),
    O("Rolling 16ths").energy(60, 100).tempo(100, 175),
    O("Long notes").energy(0, 50),
    O("Dotted").archetypes({1, 2, 3, 4}).energy(20, 90),
    O("Kick lock").archetypes({0, 1, 5}).energy(30, 100),
    O("Root and fifth on the beat").energy(10, 90),
    O("Beat 1 and the and of 3").energy(0, 90),
    O("Four quarters with a pickup").energy(10, 100),
    O("Two long and two short").energy(0, 80),
    O("Root on 1 and 3 plus a push").energy(10, 100),
};

constexpr StyleOption kBassFeel[] = {
    O("Root"),
    O("Root and octave"),
    O("Rolling").energy(40, 100),
    O("Syncopated").archetypes({1, 3, 4, 5}),
    O("Sub and slide").energy(0, 70),
    O("Walking steps").energy(30, 90).tempo(70, 130),
    O("Fifth leap").energy(20, 90),
    O("Pedal").energy(0, 70),
    O("Arpeggiated root").energy(40, 100).emotion(1, 3),
};

// Paired by index with kBassApproachProb; "None" gives probability 0.
constexpr StyleOption kBassApproach[] = {
    O("None"),
    O("Chromatic below").energy(20, 100),
    O("Chromatic above").energy(20, 100),
    O("Scale step"),
    O("Fifth below").energy(0, 90),
    O("Enclosure").energy(40, 100).emotion(1, 3),
    O("Octave drop"),
    O("Last 16th lead").energy(30, 100),
    O("Held leading tone").energy(0, 60),
};

// Paired by index with kBassGhostProb, which has 12 entries for these 12 options.
constexpr StyleOption kBassGhostNotes[] = {
    O("None"),
    O("Sparse").energy(30, 100),
    O("Every other 16th").energy(50, 100),
    O("Before the beat").energy(30, 100),
    O("After the beat").energy(30, 100),
    O("Clustered").archetypes({1, 3, 4, 5}).energy(60, 100),
    O("Swing only").archetypes({3}),
    O("Light").energy(20, 100),
    O("Dense").energy(70, 100).tempo(90, 175),
    O("Only on the last beat").energy(10, 100),
    O("Two per bar").energy(10, 90),
    O("Before the 3").energy(10, 100),
};

constexpr StyleOption kBassOctaveMoves[] = {
    O("None"),
    O("Octave on the and").energy(20, 100),
    O("Octave jump every bar"),
    O("Pump octave").archetypes({0, 5, 6}).energy(40, 100),
    O("Alternate").energy(20, 100),
    O("Up on beat 4"),
    O("Down on beat 1"),
    O("Sub drop at the change").energy(0, 80),
    O("Random but seeded").energy(40, 100),
};

// Option 0 turns the slide off; option k above 0 reads kBassGlideMs[k - 1], so "Short" (1) gives
// 40 and "End of bar" (8) gives 80.
constexpr StyleOption kBassGlide[] = {
    O("Off"),
    O("Short").energy(0, 80),
    O("Long").energy(0, 50).tempo(60, 130),
    O("Into the chord change"),
    O("Upward only").energy(0, 80),
    O("Downward only").energy(0, 80),
    O("On long notes").energy(0, 60),
    O("Every second note").energy(0, 70),
    O("End of bar"),
};

constexpr StyleOption kArpPattern[] = {
    O("Up"),
    O("Down"),
    O("Up-down"),
    O("Down-up"),
    O("Converge").emotion(1, 3),
    O("Diverge").emotion(1, 3),
    O("Thumb and up").energy(30, 100),
    O("Pinky and up").energy(30, 100),
    O("Broken thirds").energy(30, 100).emotion(1, 3),
};

// Only the first six options have an entry in kArpRates; a choice of 6 or more leaves the arp rate
// unset.
constexpr StyleOption kArpRate[] = {
    O("Eighth"),
    O("Sixteenth").energy(30, 100).tempo(60, 175),
    O("Eighth triplet").archetypes({3, 4, 6}).energy(20, 100),
    O("Quarter").energy(0, 50),
    O("Dotted eighth").archetypes({1, 4, 5}).energy(0, 80),
    O("Sixteenth triplet").archetypes({3, 6}).energy(50, 100).tempo(60, 140),
    O("Mixed 8 and 16").energy(30, 100),
    O("Half-bar steps").energy(0, 40).tempo(60, 120),
    O("Eighth with a sixteenth run").energy(20, 100),
    O("Sixteenth on the last beat").energy(10, 100),
    O("Quarter and eighths").energy(0, 80),
    O("Steady eighth, doubled at the change").energy(10, 100),
};

// Read by index into kArpOctaves: "Three octaves" (2) gives 3 and "Narrow (a fifth)" (4) gives 1.
constexpr StyleOption kArpRange[] = {
    O("One octave"),
    O("Two octaves").energy(20, 100),
    O("Three octaves").energy(40, 100).emotion(1, 3),
    O("One and a half"),
    O("Narrow (a fifth)"),
    O("Wide first bar").energy(20, 100),
    O("Widening").energy(20, 100),
    O("Narrowing").energy(20, 100),
    O("Chord tones only").emotion(0, 2),
};

// Read by index into kArpDirections: "Pendulum" (2) gives UpDown, "Random but seeded" (3) gives
// RandomNoRepeat and "Reverse every bar" (8) gives DownUp.
constexpr StyleOption kArpDirection[] = {
    O("Ascending"),
    O("Descending"),
    O("Pendulum"),
    O("Random but seeded").energy(30, 100),
    O("Outside in").emotion(1, 3),
    O("Inside out").emotion(1, 3),
    O("Skip up").energy(20, 100),
    O("Skip down").energy(20, 100),
    O("Reverse every bar"),
};

constexpr StyleOption kArpRatchetTie[] = {
    O("Plain"),
    O("Tie every fourth").energy(0, 80),
    O("Ratchet last step").energy(40, 100),
    O("Ratchet on the 1").energy(40, 100),
    O("Tie pairs").energy(0, 70),
    O("Ratchet pairs").energy(50, 100).tempo(70, 150),
    O("Tie across the bar").energy(0, 60),
    O("Roll at the change").energy(30, 100),
    O("Alternate tie and ratchet").energy(30, 100),
};

// Read by index into kArpGatePct, so "Legato" (4) gives 110.
constexpr StyleOption kArpGate[] = {
    O("Medium"),
    O("Staccato").energy(30, 100),
    O("Short").energy(20, 100),
    O("Long").energy(0, 80),
    O("Legato").energy(0, 60),
    O("Alternate").energy(20, 100),
    O("Accent gate on 1").energy(20, 100),
    O("Swell").energy(0, 70),
    O("Gated 3-4").archetypes({0, 5, 6}).energy(40, 100),
};

// Read by index into kArpSkipProb, which has 12 entries for these 12 options.
constexpr StyleOption kArpSkip[] = {
    O("None"),
    O("Skip every 4th").energy(30, 100),
    O("Skip every 3rd").energy(30, 100),
    O("Skip the 1").energy(30, 100),
    O("Probability 90").energy(30, 100),
    O("Probability 75").energy(40, 100),
    O("Probability 60").energy(50, 100),
    O("Rests on the and").archetypes({1, 3, 4, 5}),
    O("Rest every other bar").energy(0, 70),
    O("Skip the last step").energy(10, 100),
    O("Rest on 4"),
    O("Skip every 5th").energy(30, 100),
};

constexpr StyleOption kMelodyRhythmCell[] = {
    O("Quarter run"),
    O("Dotted-eighth and sixteenth").energy(20, 90),
    O("Syncopated pair").archetypes({1, 3, 4, 5}),
    O("Triplet turn").archetypes({3, 4, 6}).energy(30, 100),
    O("Long and short").energy(0, 70),
    O("Offbeat entry").archetypes({1, 4, 5}),
    O("Eighth stream").energy(40, 100),
    O("Held note and run").energy(0, 80),
    O("Rest first"),
};

// kContours covers options 0..5; "Leap and settle", "Zig-zag" and "Stepwise climb" leave the
// contour unset.
constexpr StyleOption kMelodyContour[] = {
    O("Arch"),
    O("Inverted arch"),
    O("Rise"),
    O("Fall"),
    O("Wave").energy(30, 100),
    O("Plateau").energy(0, 70),
    O("Leap and settle").energy(20, 100),
    O("Zig-zag").energy(40, 100),
    O("Stepwise climb").energy(0, 80),
};

constexpr StyleOption kMelodyMotifForm[] = {
    O("Repeat"),
    O("Sequence up"),
    O("Sequence down"),
    O("Invert"),
    O("Retrograde").emotion(1, 3),
    O("Augment").energy(0, 60),
    O("Diminish").energy(40, 100),
    O("Question and answer"),
    O("Repeat with end change"),
};

// Each option has the row at the same index in kOrnaments.
constexpr StyleOption kMelodyOrnaments[] = {
    O("None"),
    O("Grace note").energy(0, 80),
    O("Mordent").energy(0, 70),
    O("Turn").energy(0, 60),
    O("Slide in").energy(0, 80),
    O("Octave jump").energy(20, 100),
    O("Trill end").energy(0, 60),
    O("Passing tone").energy(20, 100),
    O("Appoggiatura").emotion(1, 3),
};

// "Off" keeps the counter off; options 1..4 switch it on with kCounterIntervals[k - 1]; options
// 5..8 change nothing.
constexpr StyleOption kMelodyCounter[] = {
    O("Off"),
    O("Thirds").energy(0, 80),
    O("Sixths").energy(0, 80),
    O("Mixed").energy(0, 90),
    O("Contrary").energy(0, 80),
    O("Parallel tenths").energy(0, 60).emotion(1, 3),
    O("Pedal below").energy(0, 60),
    O("Echo a bar later").energy(0, 70),
    O("Answer in the gaps").energy(10, 80),
};

// kSwing holds one percentage per option at the same index, so "Hard 62%" (3) gives 62.
constexpr StyleOption kGlobalSwing[] = {
    O("Straight"),
    O("Light 54%").archetypes({1, 3, 4, 6}),
    O("Medium 58%").archetypes({1, 2, 3, 4}),
    O("Hard 62%").archetypes({2, 3}).tempo(60, 120),
    O("Triplet 66%").archetypes({3}).tempo(60, 120),
    O("Late 16ths").archetypes({1, 4, 5}),
    O("Only on the off 16ths").archetypes({1, 4, 5}),
    O("Push beat 4"),
    O("Light 52%"),
    O("Medium 56%"),
    O("Swing on the 8ths only").energy(0, 80),
    O("Swing on the 16ths only").energy(20, 100),
    O("Alternate bars straight and swung"),
};

constexpr StyleOption kGlobalEnergyCurve[] = {
    O("Flat"),
    O("Rise"),
    O("Fall"),
    O("Arch"),
    O("Valley"),
    O("Build then drop").energy(30, 100),
    O("Two-bar pulse").energy(20, 100),
    O("Late lift"),
    O("Stepped"),
};

constexpr StyleOption kGlobalMicroTiming[] = {
    O("Tight"),
    O("Laid back").energy(0, 90).tempo(60, 130),
    O("Pushed").energy(20, 100),
    O("Human 5 ticks"),
    O("Human 10 ticks").energy(0, 80),
    O("Drag on the 2 and 4").archetypes({1, 2, 3, 4}),
    O("Rush on fills").energy(30, 100),
    O("Kick lock").archetypes({0, 1, 5}).tempo(100, 175),
    O("Loose").energy(0, 60).tempo(60, 120),
};

constexpr StyleOption kGlobalVelocityShape[] = {
    O("Flat"),
    O("Accent on the 1"),
    O("Accent on the and"),
    O("Crescendo"),
    O("Decrescendo"),
    O("Ghost light").energy(30, 100),
    O("Backbeat").archetypes({1, 2, 3, 4}),
    O("Random but seeded"),
    O("Phrase arch").energy(0, 80),
};

constexpr StyleOption kGlobalFillPositions[] = {
    O("None"),
    O("Last beat").energy(30, 100),
    O("Last bar").energy(30, 100),
    O("Every fourth bar").energy(40, 100),
    O("Before the change").energy(20, 100),
    O("Bar 2 end").energy(30, 100),
    O("Turnaround 2 bars").energy(40, 100),
    O("Sparse (random)").energy(30, 100),
    O("Syncopated tail").archetypes({1, 3, 4, 5}).energy(30, 100),
    O("Beat 4 only").energy(10, 100),
    O("Last two beats").energy(10, 100),
    O("Bar 3 end").energy(10, 100),
};

using G = StyleGroup;

// drawStyleChoices writes choices[d] by position in this array and applyStyleChoices reads them
// through StyleDimensionId, so the row order has to equal the enum's order. The draw also uses the
// generator in this order, so reordering rows changes every seeded result.
constexpr std::array<StyleDimension, kStyleDimensionCount> kDimensions{{
    {"Chords ChordRhythm", G::Chords, kChordRhythm},
    {"Chords CompingFigure", G::Chords, kCompingFigure},
    {"Chords Voicing", G::Chords, kVoicing},
    {"Chords Strum", G::Chords, kStrum},
    {"Chords ChordGate", G::Chords, kChordGate},
    {"Chords Inversion", G::Chords, kInversion},
    {"Chords SeventhColour", G::Chords, kSeventhColour},
    {"Bass BassRhythm", G::Bass, kBassRhythm},
    {"Bass BassFeel", G::Bass, kBassFeel},
    {"Bass Approach", G::Bass, kBassApproach},
    {"Bass GhostNotes", G::Bass, kBassGhostNotes},
    {"Bass OctaveMoves", G::Bass, kBassOctaveMoves},
    {"Bass Glide", G::Bass, kBassGlide},
    {"Arp ArpPattern", G::Arp, kArpPattern},
    {"Arp ArpRate", G::Arp, kArpRate},
    {"Arp ArpRange", G::Arp, kArpRange},
    {"Arp ArpDirection", G::Arp, kArpDirection},
    {"Arp RatchetTie", G::Arp, kArpRatchetTie},
    {"Arp ArpGate", G::Arp, kArpGate},
    {"Arp ArpSkip", G::Arp, kArpSkip},
    {"Melody RhythmCell", G::Melody, kMelodyRhythmCell},
    {"Melody Contour", G::Melody, kMelodyContour},
    {"Melody MotifForm", G::Melody, kMelodyMotifForm},
    {"Melody Ornaments", G::Melody, kMelodyOrnaments},
    {"Melody Counter", G::Melody, kMelodyCounter},
    {"Global Swing", G::Global, kGlobalSwing},
    {"Global EnergyCurve", G::Global, kGlobalEnergyCurve},
    {"Global MicroTiming", G::Global, kGlobalMicroTiming},
    {"Global VelocityShape", G::Global, kGlobalVelocityShape},
    {"Global FillPositions", G::Global, kGlobalFillPositions},
}};

// At most this many options of one dimension suit at once.
constexpr size_t kMaxSuitableOptions = 32;

// Guarantees that the fixed buffer of kMaxSuitableOptions entries in drawStyleChoices cannot
// overflow for any dimension.
static_assert(std::all_of(kDimensions.begin(), kDimensions.end(),
                          [](const StyleDimension& d) { return d.options.size() <= kMaxSuitableOptions; }));

// Values the choices give, by option index.
constexpr double kChordGatePct[] = {100, 35, 50, 75, 90, 100, 60, 70, 80};
constexpr double kBassApproachProb[] = {0, 0.35, 0.35, 0.3, 0.3, 0.4, 0.25, 0.45, 0.2};
constexpr double kBassGhostProb[] = {0, 0.15, 0.35, 0.25, 0.25, 0.4, 0.2, 0.1, 0.5, 0.1, 0.12, 0.15};
constexpr double kBassOctaveProb[] = {0, 0.2, 0.3, 0.35, 0.25, 0.2, 0.15, 0.2, 0.25};
constexpr double kBassGlideMs[] = {40, 120, 80, 80, 80, 100, 60, 80}; // options 1..8
constexpr gen::ArpRate kArpRates[] = {
    {8, gen::RateModifier::None},  {16, gen::RateModifier::None},    {8, gen::RateModifier::Triplet},
    {4, gen::RateModifier::None}, {8, gen::RateModifier::Dotted},  {16, gen::RateModifier::Triplet},
};
constexpr int32_t kArpOctaves[] = {1, 2, 3, 2, 1, 2, 3, 2, 1};
constexpr gen::ArpDirection kArpDirections[] = {
    gen::ArpDirection::Up,       gen::ArpDirection::Down,    gen::ArpDirection::UpDown,
    gen::ArpDirection::RandomNoRepeat, gen::ArpDirection::Converge, gen::ArpDirection::Diverge,
    gen::ArpDirection::Thumb,    gen::ArpDirection::Pinky,   gen::ArpDirection::DownUp,
};
constexpr double kArpGatePct[] = {70, 35, 50, 90, 110, 75, 60, 85, 55};
constexpr double kArpSkipProb[] = {0, 0.25, 0.33, 0.15, 0.1, 0.25, 0.4, 0.2, 0.15, 0.1, 0.2, 0.2};
constexpr gen::MelodyContour kContours[] = {
    gen::MelodyContour::Arch,       gen::MelodyContour::ReverseArch, gen::MelodyContour::Ascending,
    gen::MelodyContour::Descending, gen::MelodyContour::Wave,        gen::MelodyContour::Plateau,
};
constexpr gen::CounterInterval kCounterIntervals[] = {
    gen::CounterInterval::Thirds, gen::CounterInterval::Sixths, gen::CounterInterval::Mixed,
    gen::CounterInterval::Contrary,
};
constexpr double kSwing[] = {50, 54, 58, 62, 66, 56, 56, 54, 52, 56, 58, 56, 54};

// amount becomes the melody ornament amount; the four flags are copied only when amount is above
// 0, and octaveJumpChance is always copied.
struct OrnamentRow {
    double amount;
    bool grace, slide, trill, mordent;
    double octaveJumpChance;
};
constexpr OrnamentRow kOrnaments[] = {
    {0.0, false, false, false, false, 0.0},  // None
    {0.3, true, false, false, false, 0.0},   // Grace note
    {0.3, false, false, false, true, 0.0},   // Mordent
    {0.3, false, false, true, true, 0.0},    // Turn
    {0.3, false, true, false, false, 0.0},   // Slide in
    {0.0, false, false, false, false, 0.25}, // Octave jump
    {0.3, false, false, true, false, 0.0},   // Trill end
    {0.2, true, false, false, false, 0.0},   // Passing tone
    {0.3, true, true, false, false, 0.0},    // Appoggiatura
};

// The value of option `choice`: negative choices take the first, choices past
// the end the last.
template <typename T, size_t N>
constexpr const T& valueFor(const T (&values)[N], int32_t choice)
{
    // For example, choice 12 on a 9-entry table reads index 8, and choice -1 reads index 0.
    return values[static_cast<size_t>(std::clamp<int32_t>(choice, 0, static_cast<int32_t>(N) - 1))];
}

// The value of option `choice` where options past the list change nothing.
template <typename T, size_t N>
constexpr const T* valueOrNone(const T (&values)[N], int32_t choice)
{
    // Negative choices read entry 0; choices at or past N give null, so the caller leaves that
    // parameter as it was.
    const int32_t index = std::max(choice, 0);
    return index < static_cast<int32_t>(N) ? &values[static_cast<size_t>(index)] : nullptr;
}

// The extra mixing step of the style draw's seed: a hash-combine step with a
// fixed addend in place of a mixed value.
constexpr uint64_t kStyleSeedAddend = 0xDBF9C3E07CFF9B83ULL;

// Emotion 0..1 maps onto four classes.
constexpr double kEmotionClassScale = 3.999;

} // namespace

std::span<const StyleDimension> styleDimensions()
{
    return kDimensions;
}

StyleContext styleContext(const SongSettings& settings, const gen::LoopPlan& plan)
{
    double energy = meanPlanEnergy(plan.energy, settings.energy);
    // A NaN mean counts as energy 0.
    if (std::isnan(energy))
        energy = 0.0;
    StyleContext context;
    // A mean of 0.456 gives 46; means outside 0..1 clamp to 0 or 100.
    context.energyPct = static_cast<int32_t>(std::lround(std::clamp(energy, 0.0, 1.0) * 100.0));
    context.tempo = settings.tempo;
    const double emotion = std::isnan(settings.emotion) ? 0.0 : std::clamp(settings.emotion, 0.0, 1.0);
    // Scaling by 3.999 rather than 4 keeps emotion 1.0 in class 3 (3.999 truncates to 3); 0.5
    // gives 1.9995, which is class 1.
    context.emotionClass = std::clamp(static_cast<int32_t>(emotion * kEmotionClassScale), 0, 3);
    context.archetype = plan.skeleton.archetype;
    return context;
}

bool optionSuits(const StyleOption& option, const StyleContext& context)
{
    const int32_t a = context.archetype;
    // The range test runs before the shift, so 1u << a never shifts by a negative or oversized
    // amount.
    if (a < 0 || a >= gen::kRhythmArchetypeCount || (option.archetypeMask & (1u << a)) == 0)
        return false;
    // Every bound is inclusive; the tempo is a double compared with integer bounds, so 240.5 fails
    // the upper limit of 240.
    return context.energyPct >= option.energyMin && context.energyPct <= option.energyMax
           && context.tempo >= option.tempoMin && context.tempo <= option.tempoMax
           && context.emotionClass >= option.emotionMin && context.emotionClass <= option.emotionMax;
}

StyleChoices drawStyleChoices(const StyleContext& context, Rng& rng)
{
    StyleChoices choices{};
    // Reused for every dimension; after each fill only the first count entries are read.
    std::array<int32_t, kMaxSuitableOptions> suitable{};
    for (size_t d = 0; d < kDimensions.size(); ++d) {
        uint32_t count = 0;
        const std::span<const StyleOption> options = kDimensions[d].options;
        for (size_t i = 0; i < options.size(); ++i)
            if (optionSuits(options[i], context))
                suitable[count++] = static_cast<int32_t>(i);
        // rng.below(count) indexes the suitable options in option order, so with suitable {0, 3,
        // 5} a draw of 1 chooses option 3. Only dimensions with a suitable option use a draw, so a
        // context that empties one dimension shifts the values every later dimension receives.
        choices[d] = count > 0 ? suitable[rng.below(count)] : 0;
    }
    return choices;
}

builder::LayerParams applyStyleChoices(const builder::LayerParams& base, const StyleChoices& choices, double& swing)
{
    // Default parameters are the test for "still automatic": a field equal to its default counts
    // as unset, so a user value equal to the default is filled as well.
    static const builder::LayerParams defaults{};
    builder::LayerParams p = base;
    const auto choice = [&choices](StyleDimensionId d) { return choices[static_cast<size_t>(d)]; };

    // Chords.
    if (p.chords.style == defaults.chords.style)
        p.chords.style = static_cast<theory::VoicingId>(
            std::clamp<int32_t>(choice(kStyleVoicing), 0, static_cast<int32_t>(std::size(kVoicing)) - 1));
    if (p.chords.gatePct == defaults.chords.gatePct)
        p.chords.gatePct = valueFor(kChordGatePct, choice(kStyleChordGate));

    // Bass.
    if (p.bass.approachProb < 0.0)
        p.bass.approachProb = valueFor(kBassApproachProb, choice(kStyleBassApproach));
    if (p.bass.ghostProb == defaults.bass.ghostProb)
        p.bass.ghostProb = valueFor(kBassGhostProb, choice(kStyleBassGhostNotes));
    if (p.bass.octaveProb < 0.0)
        p.bass.octaveProb = valueFor(kBassOctaveProb, choice(kStyleBassOctaveMoves));
    // Glide is drawn only when neither slide nor glide time is set; option 0 sets slide to false
    // and leaves glideMs negative.
    if (!p.bass.slide.has_value() && p.bass.glideMs < 0.0) {
        const int32_t glide = choice(kStyleBassGlide);
        p.bass.slide = glide != 0;
        if (glide > 0)
            p.bass.glideMs = valueFor(kBassGlideMs, glide - 1);
    }

    // Arp.
    if (!p.arp.rate.has_value()) {
        if (const gen::ArpRate* rate = valueOrNone(kArpRates, choice(kStyleArpRate)))
            p.arp.rate = *rate;
    }
    if (p.arp.octaves == defaults.arp.octaves)
        p.arp.octaves = valueFor(kArpOctaves, choice(kStyleArpRange));
    if (!p.arp.direction.has_value())
        p.arp.direction = valueFor(kArpDirections, choice(kStyleArpDirection));
    if (p.arp.gatePct < 0.0)
        p.arp.gatePct = valueFor(kArpGatePct, choice(kStyleArpGate));
    if (p.arp.skipProb == defaults.arp.skipProb)
        p.arp.skipProb = valueFor(kArpSkipProb, choice(kStyleArpSkip));

    // Melody.
    if (!p.melody.contour.has_value()) {
        if (const gen::MelodyContour* contour = valueOrNone(kContours, choice(kStyleMelodyContour)))
            p.melody.contour = *contour;
    }
    // Ornaments apply only when no post effect is active and the amount is zero; rows with amount
    // 0 ("None", "Octave jump") leave the four flags as they were but still write
    // octaveJumpChance.
    if (!p.melodyPost.anyActive() && p.melodyPost.ornamentAmount == 0.0) {
        const OrnamentRow& row = valueFor(kOrnaments, choice(kStyleMelodyOrnaments));
        p.melodyPost.ornamentAmount = row.amount;
        if (row.amount > 0.0) {
            p.melodyPost.grace = row.grace;
            p.melodyPost.slide = row.slide;
            p.melodyPost.trill = row.trill;
            p.melodyPost.mordent = row.mordent;
        }
        p.melodyPost.octaveJumpChance = row.octaveJumpChance;
    }
    if (!p.melodyPost.counter) {
        // Negative choices count as "Off".
        const int32_t counter = std::max(choice(kStyleMelodyCounter), 0);
        if (counter == 0) {
            // "Off" still sets the interval to Thirds while counter stays false.
            p.melodyPost.counterInterval = gen::CounterInterval::Thirds;
        } else if (counter <= static_cast<int32_t>(std::size(kCounterIntervals))) {
            p.melodyPost.counter = true;
            p.melodyPost.counterInterval = kCounterIntervals[static_cast<size_t>(counter - 1)];
        }
    }

    // Swing is written on every call, whatever the base holds; the caller decides whether to use
    // it.
    swing = valueFor(kSwing, choice(kStyleGlobalSwing));
    return p;
}

Rng styleRng(uint64_t songSeed, uint64_t runSeed)
{
    uint64_t h = hashCombine(songSeed, runSeed);
    // One more hash-combine round keyed by the fixed addend, so the style generator is not seeded
    // with the bare hashCombine result; splitmix64 then mixes the value before seeding.
    h ^= kStyleSeedAddend + (h << 6) + (h >> 2);
    return Rng(splitmix64(h));
}

builder::LayerParams layerParamsFromStyle(const SongSettings& settings, gen::LoopPlan& plan,
                                          const builder::LayerParams* base, uint64_t seed)
{
    // The same song seed, run seed and context always give the same choices.
    Rng rng = styleRng(settings.seed, seed);
    const StyleChoices choices = drawStyleChoices(styleContext(settings, plan), rng);
    double swing = 0.0;
    // A null base starts from default parameters, so every field is automatic and every drawn
    // value applies.
    builder::LayerParams params = applyStyleChoices(base ? *base : builder::LayerParams{}, choices, swing);
    // plan.swing changes only when the drawn swing reaches kMinSwing; otherwise the plan keeps the
    // swing it had.
    if (swing >= kMinSwing)
        plan.swing = swing;
    return params;
}

} // namespace qv::engine
