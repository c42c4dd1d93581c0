/*
 * Maps each layer's macro knobs onto generator parameters and drives the knob strip that shows
 * them. One constant table holds four rows of knobs, giving each knob a name, a step count (below
 * 2 for a continuous 0..1 knob), an effect kind, step labels and a tooltip. The free lookups find
 * a row by layer and knob index and return empty or neutral results for an index out of range.
 * macroKnobPosition reads LayerParams and SongSettings back into a 0..1 position, and
 * applyMacroKnob turns a position into a step and writes the matching fields; the two share one
 * case numbering. MacroKnobBar shows one layer's knobs, reports moves as positions through
 * onMacroChanged, and marks pending knobs with a dot.
 */
#include "ui/layer_panels/MacroKnobs.h"

#include "plugin/LayerParams.h"
#include "plugin/SongSettings.h"
#include "theory/Voicing.h"
#include "theory/patterns/ChordRhythmLibrary.h"
#include "ui/layer_panels/SettingsPanelFrame.h"
#include "ui/toolkit/Painters.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {
namespace {

using Effect = MacroEffect;

// One knob of one layer. A steps value below 2 means a continuous 0..1 knob with no labels;
// otherwise it is the number of detents, and step s shows labels[s]. The effect tells whether a
// move regenerates, waits for Apply or acts directly.
struct KnobRow {
    std::string_view name;
    int32_t steps;
    Effect effect;
    std::array<std::string_view, 12> labels;
    std::string_view tooltip;
};

using Labels = std::array<std::string_view, 12>;

// Spread labels are taken from the voicing list in voicing order; any entries past
// theory::kVoicingCount stay empty.
constexpr Labels voicingLabels()
{
    Labels labels{};
    for (int i = 0; i < theory::kVoicingCount; ++i)
        labels[static_cast<std::size_t>(i)] = theory::kVoicings[static_cast<std::size_t>(i)].name;
    return labels;
}

constexpr Labels octaveLabels{"-2", "-1", "0", "+1", "+2"};

// The rows, in table order, are the bass, chord, arp and melody knobs, as tableRow picks them.
// Only the first steps labels of a stepped row are ever read.
constexpr std::array<std::array<KnobRow, kMacroKnobCount>, 4> kTable{{
    {{
        {"Feel", 6, Effect::Regenerate, {"Auto", "Root", "Octave", "Rolling", "Syncopated", "Sub"},
         "Feel: the bass pattern family (Auto = any, Root, Octave, Rolling 16ths, Syncopated, Sub 808)."},
        {"Register", 5, Effect::WaitForApply, octaveLabels,
         "Register: moves the bass window up or down by octaves."},
        {"Glide", 3, Effect::WaitForApply, {"Auto", "Off", "On"},
         "Glide: pitch slides between bass notes (Auto = style default, Off, On)."},
        {"Ghost", 5, Effect::Regenerate, {"Off", "Few", "Some", "Many", "Lots"},
         "Ghost: how many quiet ghost notes are added between the main notes."},
        {"Approach", 5, Effect::Regenerate, {"Auto", "None", "Low", "Mid", "High"},
         "Approach: chance of a short approach note into the next chord."},
        {"Level", 0, Effect::Direct, {}, "Level: base velocity (loudness) of the bass."},
    }},
    {{
        {"Pattern", 12, Effect::Regenerate,
         {"Hold", "Quarter", "Offbeat", "Eighth", "Tresillo", "Charleston", "Push", "Supersaw", "Pump", "Gallop",
          "Gate 16ths", "Bounce"},
         "Pattern: the rhythm of the chord hits (Hold = one chord per slot, Quarter / Offbeat / Eighth, or a "
         "library pattern)."},
        {"Spread", 12, Effect::WaitForApply, voicingLabels(),
         "Spread: how the notes of each chord are arranged (voicing): Close, Open, Drop 2, Shell, Rootless, Piano, "
         "Quartal, Supersaw, Stab."},
        {"Rich", 0, Effect::WaitForApply, {},
         "Rich: how rich the chords are. 0 % = simple triads, 100 % = 7ths, 9ths and colour tones."},
        {"Octave", 5, Effect::WaitForApply, octaveLabels, "Octave: moves all chords up or down by whole octaves."},
        {"Gate", 0, Effect::Direct, {}, "Gate: how long each chord is held (100 % = legato)."},
        {"Level", 0, Effect::Direct, {}, "Level: base velocity (loudness) of the chords."},
    }},
    {{
        {"Rate", 4, Effect::Regenerate, {"Auto", "1/8", "1/16", "1/32"},
         "Rate: speed of the arpeggio (1/8, 1/16 or 1/32 notes). Auto = any."},
        {"Range", 5, Effect::WaitForApply, {"Auto", "1 oct", "2 oct", "3 oct", "4 oct"},
         "Range: how many octaves the arpeggio climbs through."},
        {"Pattern", 7, Effect::WaitForApply, {"Auto", "Up", "Down", "Up-Down", "Down-Up", "Converge", "Random"},
         "Pattern: the order in which the chord notes are played (Up, Down, Up-Down, Converge, Random ...)."},
        {"Gate", 5, Effect::Direct, {"Auto", "Short", "Mid", "Long", "Legato"},
         "Gate: how long each arp note is held (Short .. Legato)."},
        {"Skip", 0, Effect::Direct, {}, "Skip: chance that a step becomes a rest."},
        {"Level", 0, Effect::Direct, {}, "Level: base velocity (loudness) of the arp."},
    }},
    {{
        {"Density", 5, Effect::Regenerate, {"Auto", "Sparse", "Light", "Busy", "Dense"},
         "Density: how many notes and how little silence the melody has (Sparse .. Dense)."},
        {"Contour", 7, Effect::WaitForApply,
         {"Auto", "Arch", "Reverse arch", "Ascending", "Descending", "Wave", "Plateau"},
         "Contour: the overall shape of the phrase (Arch, Ascending, Descending, Wave ...)."},
        {"Hook", 5, Effect::WaitForApply, {"Auto", "2", "3", "4", "5"},
         "Hook: number of notes in the short hook motif that repeats through the phrase."},
        {"Counter", 5, Effect::WaitForApply, {"Off", "Thirds", "Sixths", "Mixed", "Contrary"},
         "Counter: adds a second voice below the melody (thirds, sixths, mixed, contrary). Off = none."},
        {"Ornament", 0, Effect::WaitForApply, {},
         "Ornament: chance that a note gets a grace note, slide, trill or mordent."},
        {"Level", 0, Effect::Direct, {}, "Level: base velocity (loudness) of the melody."},
    }},
}};

// Nearest-entry tables; ties go to the earlier entry.
constexpr std::array<double, 5> kBassGhost{0.0, 0.2, 0.4, 0.6, 0.85};
// Step 0 ("Auto") stores -1.0 here, as do the Auto steps of kArpGate and kMelodyDensity, so a
// stored -1.0 reads back as step 0.
constexpr std::array<double, 5> kBassApproach{-1.0, 0.0, 0.3, 0.6, 0.9};
constexpr std::array<double, 5> kArpGate{-1.0, 40.0, 70.0, 100.0, 150.0};
// Density runs opposite to the rest share: Sparse stores 0.6 and Dense stores 0.1.
constexpr std::array<double, 5> kMelodyDensity{-1.0, 0.6, 0.4, 0.25, 0.1};
constexpr std::array<double, 5> kMelodyHook{0.0, 2.0, 3.0, 4.0, 5.0};

// Bass "Feel" steps 1..5 and the arp "Pattern" steps 1..6, as codes.
constexpr std::array<gen::BassStyle, 5> kFeelStyles{gen::BassStyle::Root, gen::BassStyle::RootOctave,
                                                    gen::BassStyle::Rolling16, gen::BassStyle::SyncopatedFunk,
                                                    gen::BassStyle::Sub808};
constexpr std::array<gen::ArpDirection, 6> kArpOrders{gen::ArpDirection::Up,       gen::ArpDirection::Down,
                                                      gen::ArpDirection::UpDown,   gen::ArpDirection::DownUp,
                                                      gen::ArpDirection::Converge, gen::ArpDirection::Random};
// These are the arp "Rate" steps 1..3 as note denominators. Writing a step also sets
// RateModifier::None.
constexpr std::array<int32_t, 3> kArpRates{8, 16, 32};

// These library pattern names back the chord "Pattern" steps 4..11 and are matched by exact name
// in namedGrooveRhythm: step 4 is "Tresillo" and step 11 is "Half-time Bounce".
constexpr std::array<std::string_view, 8> kGrooveNames{"Tresillo",    "Charleston", "Syncopated Push",
                                                       "Supersaw Stabs", "Pump Stabs", "Gallop",
                                                       "Gated Pad",   "Half-time Bounce"};
constexpr int kFirstGrooveStep = 4;

// Layer values 0..2 pick their own row, and any value above 2 picks row 3, the melody knobs.
int tableRow(LayerId layer)
{
    const auto value = static_cast<int>(layer);
    return value <= 2 ? value : 3;
}

// Returns nullptr for a knob index outside 0..kMacroKnobCount-1, which every public lookup below
// turns into an empty or neutral result.
const KnobRow* knobRow(LayerId layer, int k)
{
    if (k < 0 || k >= kMacroKnobCount)
        return nullptr;
    return &kTable[static_cast<std::size_t>(tableRow(layer))][static_cast<std::size_t>(k)];
}

// A value limited to 0..1; not-a-number counts as 0.
double unit(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// Gives the position of value in list, or -1 when it is absent; callers add 1, so an absent value
// lands on step 0.
template <typename T, std::size_t N>
int macroIndexOf(const std::array<T, N>& list, T value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Step of an optional field: 0 when unset or not listed, else 1 + its place in the list.
template <typename T, std::size_t N>
int optionalStep(const std::optional<T>& field, const std::array<T, N>& list)
{
    return field ? macroIndexOf(list, *field) + 1 : 0;
}

// Clamps in 64 bits before narrowing to int. For example, a stored octave of 4 gives 4 + 2 = 6,
// which clamps to step 4.
int clampStep(int64_t step, int steps)
{
    return static_cast<int>(std::clamp<int64_t>(step, 0, steps - 1));
}

// This is the inverse of macroLevelToVelocity: velocity 20 gives 0 and 127 gives 1, with values
// outside clamped. For example, 74 gives 54 / 107 ≈ 0.505.
double levelPosition(int32_t velocity)
{
    return unit((velocity - 20) / 107.0);
}

// Two hit lists match only if they have equal size and each pair of hits, in order, agrees on
// offset, length and accent within 1e-6.
bool sameHits(const std::vector<gen::ChordHit>& a, const std::vector<gen::ChordHit>& b)
{
    constexpr double tolerance = 1e-6;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].offset - b[i].offset) > tolerance || std::abs(a[i].length - b[i].length) > tolerance
            || std::abs(a[i].accent - b[i].accent) > tolerance)
            return false;
    return true;
}

// Rhythm enum values 0..3 are the plain rhythms and map straight to steps 0..3. Any other
// non-Custom rhythm reads as step 0 (Hold). A Custom rhythm is compared with every named groove
// and reads 0 when none matches.
int chordPatternStep(const gen::ChordGenParams& chords)
{
    const auto rhythm = static_cast<int>(chords.rhythm);
    if (rhythm <= 3)
        return rhythm;
    if (chords.rhythm != gen::ChordRhythm::Custom)
        return 0;
    int step = 0;
    for (int i = 0; i < static_cast<int>(kGrooveNames.size()); ++i)
        if (sameHits(chords.custom, namedGrooveRhythm(i)))
            step = kFirstGrooveStep + i; // the last match wins
    return step;
}

// The step (stepped knob) or the position (continuous knob) the fields give.
double knobReading(int row, int k, const builder::LayerParams& params, const SongSettings& song)
{
    // row * kMacroKnobCount + k numbers the table's knobs in order, so case 8 is the chord "Rich"
    // knob. applyMacroKnob uses the same numbering, and each case here reads back what its case
    // there writes.
    switch (row * kMacroKnobCount + k) {
    // Bass
    case 0: return optionalStep(params.bass.style, kFeelStyles);
    case 1: return clampStep(static_cast<int64_t>(params.bass.octave) + 2, 5);
    // An unset slide is step 0 (Auto), false is step 1 (Off) and true is step 2 (On).
    case 2: return params.bass.slide ? (*params.bass.slide ? 2 : 1) : 0;
    case 3: return nearestIndex(kBassGhost, params.bass.ghostProb);
    case 4: return nearestIndex(kBassApproach, params.bass.approachProb);
    case 5: return levelPosition(params.bass.velocity);
    // Chords
    case 6: return chordPatternStep(params.chords);
    case 7: return clampStep(params.chords.style, 12);
    case 8: return unit(1.0 - song.simplicity);
    case 9: return clampStep(static_cast<int64_t>(params.chords.octave) + 2, 5);
    case 10: return unit((params.chords.gatePct - 20.0) / 80.0);
    case 11: return levelPosition(params.chords.velocity);
    // Arp
    case 12: return params.arp.rate ? macroIndexOf(kArpRates, params.arp.rate->denominator) + 1 : 0;
    case 13: return clampStep(params.arp.octaves, 5);
    case 14: return optionalStep(params.arp.direction, kArpOrders);
    case 15: return nearestIndex(kArpGate, params.arp.gatePct);
    case 16: return unit(params.arp.skipProb / 0.6);
    case 17: return levelPosition(params.arp.velocity);
    // Melody
    case 18: return nearestIndex(kMelodyDensity, params.melody.restShare);
    case 19: {
        const auto& contour = params.melody.contour;
        // Contour values 0..5 read as steps 1..6; an unset contour, or a value above 5, reads as
        // Auto.
        return contour && static_cast<int>(*contour) <= 5 ? static_cast<int>(*contour) + 1 : 0;
    }
    case 20: return nearestIndex(kMelodyHook, static_cast<double>(params.melody.hookLength));
    case 21: {
        const auto& post = params.melodyPost;
        // While the counter is off, the stored interval is ignored and the knob reads Off.
        return post.counter && static_cast<int>(post.counterInterval) <= 3 ? static_cast<int>(post.counterInterval) + 1
                                                                           : 0;
    }
    case 22: return unit(params.melodyPost.ornamentAmount);
    case 23: return levelPosition(params.melody.velocity);
    default: return 0.0;
    }
}

} // namespace

MacroKnobSpec macroKnobSpec(LayerId layer, int k)
{
    const auto* row = knobRow(layer, k);
    return row ? MacroKnobSpec{row->name, row->steps} : MacroKnobSpec{};
}

// Returns an empty label for a continuous knob (fewer than 2 steps) and for a step outside
// 0..steps-1.
std::string_view macroStepLabel(LayerId layer, int k, int s)
{
    const auto* row = knobRow(layer, k);
    if (!row || row->steps < 2 || s < 0 || s >= row->steps)
        return {};
    return row->labels[static_cast<std::size_t>(s)];
}

MacroEffect macroKnobEffect(LayerId layer, int k)
{
    const auto* row = knobRow(layer, k);
    return row ? row->effect : MacroEffect::Direct;
}

std::string_view macroKnobTooltip(LayerId layer, int k)
{
    const auto* row = knobRow(layer, k);
    return row ? row->tooltip : std::string_view{};
}

// Only knobs that wait for Apply or act directly are shown, and among those any knob named Gate or
// Level is hidden. For the bass row that leaves Register and Glide; for the arp row, Range,
// Pattern and Skip.
bool macroKnobShown(LayerId layer, int k)
{
    const auto* row = knobRow(layer, k);
    return row && row->effect != MacroEffect::Regenerate && row->name != "Gate" && row->name != "Level";
}

// A stepped knob divides its step by steps - 1, so the arp Pattern at step 3 (Up-Down) of 7 steps
// gives 0.5. A continuous knob returns the reading unchanged.
double macroKnobPosition(LayerId layer, int k, const builder::LayerParams& params, const SongSettings& song)
{
    const auto* row = knobRow(layer, k);
    if (!row)
        return 0.0;
    const double reading = knobReading(tableRow(layer), k, params, song);
    return row->steps < 2 ? reading : reading / (row->steps - 1);
}

// Turns a 0..1 position into the value the Knob holds: the position itself for a continuous knob,
// otherwise stepIndex applied to (steps - 1) * position.
double macroKnobValue(LayerId layer, int k, double position)
{
    const auto steps = macroKnobSpec(layer, k).steps;
    return steps < 2 ? position : stepIndex((steps - 1) * position, steps);
}

// An unknown knob leaves params and song untouched. Positions are clamped to 0..1, with NaN
// counted as 0, before use.
void applyMacroKnob(LayerId layer, int k, double position, builder::LayerParams& params, SongSettings& song)
{
    const auto* row = knobRow(layer, k);
    if (!row)
        return;
    const double p = unit(position);
    // Rounds to the nearest step. With 5 steps, a position of 0.6 gives 4 * 0.6 + 0.5 = 2.9, so
    // step 2, which the Register and Octave knobs store as octave 0.
    const int step = row->steps < 2 ? 0 : clampStep(static_cast<int64_t>((row->steps - 1) * p + 0.5), row->steps);
    const auto at = static_cast<std::size_t>(step);
    auto& bass = params.bass;
    auto& chords = params.chords;
    auto& arp = params.arp;
    auto& melody = params.melody;
    auto& post = params.melodyPost;
    switch (tableRow(layer) * kMacroKnobCount + k) {
    case 0:
        bass.style = step == 0 ? std::nullopt : std::optional{kFeelStyles[at - 1]};
        break;
    case 1: bass.octave = step - 2; break;
    // Auto clears the slide choice, Off stores false and On stores true. Only On sets a 120 ms
    // glide; the other steps store -1.0.
    case 2:
        bass.slide = step == 0 ? std::nullopt : std::optional{step == 2};
        bass.glideMs = step == 2 ? 120.0 : -1.0;
        break;
    case 3: bass.ghostProb = kBassGhost[at]; break;
    case 4: bass.approachProb = kBassApproach[at]; break;
    case 5: bass.velocity = macroLevelToVelocity(p); break;
    case 6:
        // Steps 0..3 are cast to the plain rhythm enum and clear any custom hits. Steps 4 and up
        // switch to Custom and take a copy of the named groove's hits.
        if (step < kFirstGrooveStep) {
            chords.rhythm = static_cast<gen::ChordRhythm>(step);
            chords.custom.clear();
        } else {
            chords.rhythm = gen::ChordRhythm::Custom;
            chords.custom = namedGrooveRhythm(step - kFirstGrooveStep);
        }
        break;
    case 7: chords.style = static_cast<theory::VoicingId>(step); break;
    // The Rich knob is the only case here that writes SongSettings instead of LayerParams. It
    // stores 1 minus the position as simplicity, then passes the whole settings through
    // sanitizeSongSettings.
    case 8:
        song.simplicity = 1.0 - p;
        song = sanitizeSongSettings(std::move(song));
        break;
    case 9: chords.octave = step - 2; break;
    case 10: chords.gatePct = 80.0 * p + 20.0; break;
    case 11: chords.velocity = macroLevelToVelocity(p); break;
    case 12:
        arp.rate = step == 0 ? std::nullopt : std::optional{gen::ArpRate{kArpRates[at - 1], gen::RateModifier::None}};
        break;
    case 13: arp.octaves = step; break;
    case 14: arp.direction = step == 0 ? std::nullopt : std::optional{kArpOrders[at - 1]}; break;
    case 15: arp.gatePct = kArpGate[at]; break;
    case 16: arp.skipProb = 0.6 * p; break;
    case 17: arp.velocity = macroLevelToVelocity(p); break;
    case 18: melody.restShare = kMelodyDensity[at]; break;
    case 19:
        melody.contour = step == 0 ? std::nullopt : std::optional{static_cast<gen::MelodyContour>(step - 1)};
        break;
    case 20: melody.hookLength = static_cast<int32_t>(kMelodyHook[at]); break;
    // Off clears only the counter flag and keeps the stored interval; steps 1..4 write interval
    // values 0..3.
    case 21:
        post.counter = step != 0;
        if (step != 0)
            post.counterInterval = static_cast<gen::CounterInterval>(step - 1);
        break;
    // Ornament also sets the octave jump chance to 0.3 times the position, which knobReading does
    // not read back.
    case 22:
        post.ornamentAmount = p;
        post.octaveJumpChance = 0.3 * p;
        break;
    case 23: melody.velocity = macroLevelToVelocity(p); break;
    default: break;
    }
}

// Maps 0..1 to velocity 20..127 with rounding: 0 gives 20, 0.5 gives 73.5 + 0.5 = 74, and 1 gives
// 127.
int32_t macroLevelToVelocity(double position)
{
    return static_cast<int32_t>(unit(position) * 107.0 + 20.0 + 0.5);
}

// Parses the named grooves once, on the first call, from gen::chordRhythmPatterns; a name missing
// from the library leaves its list empty. The returned reference stays valid for the whole
// program, and an index outside the list returns a shared empty vector.
const std::vector<gen::ChordHit>& namedGrooveRhythm(int i)
{
    static const auto grooves = [] {
        std::array<std::vector<gen::ChordHit>, kGrooveNames.size()> lists;
        const auto rows = gen::chordRhythmPatterns();
        for (std::size_t g = 0; g < kGrooveNames.size(); ++g) {
            const auto it = std::find_if(rows.begin(), rows.end(),
                                         [&](const gen::ChordRhythmPattern& row) { return row.name == kGrooveNames[g]; });
            if (it != rows.end())
                lists[g] = gen::parseChordRhythm(*it);
        }
        return lists;
    }();
    static const std::vector<gen::ChordHit> none;
    return i >= 0 && i < static_cast<int>(grooves.size()) ? grooves[static_cast<std::size_t>(i)] : none;
}

// ---------------------------------------------------------------------------

MacroKnobBar::MacroKnobBar()
{
    // Each knob reports its own index through onValueChange. The bar starts out showing the Chords
    // layer.
    for (int k = 0; k < kMacroKnobCount; ++k) {
        auto& knob = knobs[static_cast<std::size_t>(k)];
        knob.onValueChange = [this, k] { knobMoved(k); };
        addAndMakeVisible(knob);
    }
    showLayer(LayerId::Chords);
}

MacroKnobBar::~MacroKnobBar() = default;

// Moves are dropped while updating is set or when no callback is attached. A stepped knob holds
// its step index, so it is divided by steps - 1: chord Pattern step 6 of 12 is reported as 6 / 11
// ≈ 0.545.
void MacroKnobBar::knobMoved(int k)
{
    if (updating || !onMacroChanged)
        return;
    const double v = knobs[static_cast<std::size_t>(k)].getValue();
    const auto steps = macroKnobSpec(layer, k).steps;
    onMacroChanged(layer, k, steps < 2 ? v : v / (steps - 1));
}

// Rebuilds every knob for the new layer: its label and layer colour (index capped at 3), and
// either percent display or step labels. It also sets the tooltip and a value computed from
// default LayerParams and SongSettings, which doubles as the double-click reset.
void MacroKnobBar::showLayer(LayerId newLayer)
{
    layer = newLayer;
    const builder::LayerParams defaults{};
    const SongSettings song{};
    const juce::Colour colour(palette::layerColours[std::min(static_cast<int>(layer), 3)]);
    // updating stays true across the whole loop, so knobMoved drops any change report raised while
    // a knob's range or steps are rebuilt.
    updating = true;
    for (int k = 0; k < kMacroKnobCount; ++k) {
        auto& knob = knobs[static_cast<std::size_t>(k)];
        const auto spec = macroKnobSpec(layer, k);
        knob.setLabel(juce::String(std::string(spec.name)));
        knob.accent = colour;
        if (spec.steps < 2) {
            knob.stepLabels.clear();
            knob.setRange(0.0, 1.0, 0.0);
            knob.showPercent = true;
        } else {
            std::vector<juce::String> labels;
            for (int s = 0; s < spec.steps; ++s)
                labels.emplace_back(std::string(macroStepLabel(layer, k, s)));
            knob.showPercent = false;
            knob.setSteps(std::move(labels));
        }
        knob.setTooltip(juce::String(std::string(macroKnobTooltip(layer, k))));
        const double reset = macroKnobValue(layer, k, macroKnobPosition(layer, k, defaults, song));
        knob.setDoubleClickReturnValue(true, reset);
        knob.setValue(reset, juce::dontSendNotification);
        knob.repaint();
    }
    updating = false;
    repaint();
}

void MacroKnobBar::resized()
{
    // Centres the 80 px knobs vertically: a 96 px bar gives y = 8. A height below 16 is treated as
    // 16.
    const int y = (std::max(getHeight(), 16) - 96) / 2 + 8;
    // The 472 px cap equals six 72 px knobs plus five 8 px gaps. Visible knobs go left to right
    // and shrink once space runs out: a 248 px bar leaves 232 px, exactly three knobs, and a
    // fourth visible knob would get width 0.
    int free = std::min(std::max(getWidth() - 16, 0), 472);
    int x = 8;
    for (auto& knob : knobs) {
        if (!knob.isVisible())
            continue;
        const int w = std::min(free, 72);
        knob.setBounds(x, y, w, 80);
        const int gap = std::min(free - w, 8);
        x += w + gap;
        free -= w + gap;
    }
}

// Draws an accent dot near the top-right corner of each visible knob whose pending entry is set.
void MacroKnobBar::paintOverChildren(juce::Graphics& g)
{
    for (int k = 0; k < kMacroKnobCount; ++k) {
        const auto& knob = knobs[static_cast<std::size_t>(k)];
        if (!pending[static_cast<std::size_t>(k)] || !knob.isVisible())
            continue;
        fillCircle(g, static_cast<float>(knob.getRight() - 9), static_cast<float>(knob.getY() + 8), 8.0f,
                   palette::accent);
    }
}

} // namespace qv::ui
