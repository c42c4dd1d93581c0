#pragma once
// Layer parameters from style and energy. A built-in table of 30 style
// dimensions (chord rhythm, voicing, bass approach, arp rate, swing ...), each
// a list of named options that suit certain rhythm archetypes, energies,
// tempi and emotions. A compose run that asks for it draws one suitable
// option per dimension and fills every layer parameter that the user left
// automatic with the drawn option's value; parameters the user set stay.
// The draw also picks the run's swing.

#include "generators/LoopPlan.h"
#include "plugin/LayerParams.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace qv::engine {

enum class StyleGroup : uint8_t { Chords = 0, Bass = 1, Arp = 2, Melody = 3, Global = 4 };

// Bit a set: the option suits rhythm archetype a (0..6).
inline constexpr uint32_t kAllArchetypes = 0x7F;

// One named option of a style dimension and where it suits; ranges are inclusive.
struct StyleOption {
    std::string_view name;
    uint32_t archetypeMask = kAllArchetypes;
    int32_t energyMin = 0; // percent
    int32_t energyMax = 100;
    int32_t tempoMin = 40; // beats per minute
    int32_t tempoMax = 240;
    int32_t emotionMin = 0; // emotion class 0..3
    int32_t emotionMax = 3;

    // Builders for the table: the same option restricted further.
    constexpr StyleOption archetypes(std::initializer_list<int> list) const
    {
        StyleOption o = *this;
        o.archetypeMask = 0;
        for (const int a : list)
            o.archetypeMask |= 1u << a;
        return o;
    }
    constexpr StyleOption energy(int32_t lo, int32_t hi) const
    {
        StyleOption o = *this;
        o.energyMin = lo;
        o.energyMax = hi;
        return o;
    }
    constexpr StyleOption tempo(int32_t lo, int32_t hi) const
    {
        StyleOption o = *this;
        o.tempoMin = lo;
        o.tempoMax = hi;
        return o;
    }
    constexpr StyleOption emotion(int32_t lo, int32_t hi) const
    {
        StyleOption o = *this;
        o.emotionMin = lo;
        o.emotionMax = hi;
        return o;
    }
};

struct StyleDimension {
    std::string_view name;
    StyleGroup group = StyleGroup::Global;
    std::span<const StyleOption> options;
};

// The dimensions in table order.
enum StyleDimensionId : int32_t {
    kStyleChordRhythm = 0,
    kStyleCompingFigure,
    kStyleVoicing,
    kStyleStrum,
    kStyleChordGate,
    kStyleInversion,
    kStyleSeventhColour,
    kStyleBassRhythm,
    kStyleBassFeel,
    kStyleBassApproach,
    kStyleBassGhostNotes,
    kStyleBassOctaveMoves,
    kStyleBassGlide,
    kStyleArpPattern,
    kStyleArpRate,
    kStyleArpRange,
    kStyleArpDirection,
    kStyleArpRatchetTie,
    kStyleArpGate,
    kStyleArpSkip,
    kStyleMelodyRhythmCell,
    kStyleMelodyContour,
    kStyleMelodyMotifForm,
    kStyleMelodyOrnaments,
    kStyleMelodyCounter,
    kStyleGlobalSwing,
    kStyleGlobalEnergyCurve,
    kStyleGlobalMicroTiming,
    kStyleGlobalVelocityShape,
    kStyleGlobalFillPositions,
};
inline constexpr int32_t kStyleDimensionCount = 30;

// One option index per dimension, in table order.
using StyleChoices = std::array<int32_t, kStyleDimensionCount>;

// The 30 dimensions in table order.
std::span<const StyleDimension> styleDimensions();

// Where a draw looks: energy percent, tempo, emotion class and archetype.
struct StyleContext {
    int32_t energyPct = 50;
    double tempo = 120.0;
    int32_t emotionClass = 0;
    int32_t archetype = 0;
};

// The context of a run: energy from the mean of the plan's bar energies (the
// settings' energy for an empty curve), the settings' tempo and emotion, the
// plan's rhythm archetype.
StyleContext styleContext(const SongSettings& settings, const gen::LoopPlan& plan);

// True when the option suits the context (an archetype outside 0..6 suits nothing).
bool optionSuits(const StyleOption& option, const StyleContext& context);

// The generator of the style draw: the song seed combined with the run seed,
// then one more mixing step with a fixed addend.
Rng styleRng(uint64_t songSeed, uint64_t runSeed);

// One option per dimension: a seeded draw among the suitable options of each
// dimension, in option order; option 0 where none suits, without a draw.
StyleChoices drawStyleChoices(const StyleContext& context, Rng& rng);

// The layer parameters of a run: draws the choices from the song seed and the
// run seed and applies them to `base` (null: default parameters). The plan's
// swing becomes the drawn swing.
builder::LayerParams layerParamsFromStyle(const SongSettings& settings, gen::LoopPlan& plan,
                                          const builder::LayerParams* base, uint64_t seed);

// A copy of `base` with the choices filled into the parameters that are still
// automatic (equal to the default, negative where the default is the unset
// marker, or an optional not set); `swing` receives the "Global Swing" value.
// Choices past a dimension's last value take the last one, except where a
// dimension leaves higher options without effect.
builder::LayerParams applyStyleChoices(const builder::LayerParams& base, const StyleChoices& choices,
                                       double& swing);

} // namespace qv::engine
