#pragma once
// The stored tweak of one layer's existing notes: level, dynamics, gate, nudge,
// transpose, strum and humanize.

#include "plugin/EnumNames.h"
#include "plugin/LayerId.h"
#include "plugin/ParamRange.h"

#include <array>

namespace qv::editor {

enum class TweakStrumDir : uint8_t { Up = 0, Down = 1, Random = 2 };

struct LayerTweak {
    int32_t level = 0;       // velocity added to every note
    double dynamics = 1.0;   // factor on each velocity's distance from the layer's mean
    double gate = 1.0;       // factor on note lengths
    double nudge = 0.0;      // notes move by nudge x 0.25 beat
    int32_t transpose = 0;   // semitones
    double strumMs = 0.0;
    TweakStrumDir strumDir = TweakStrumDir::Up;
    double humanize = 0.0;

    // A clamped copy (LayerTweakRanges); a non-finite real gives its default.
    // strumDir is kept as it is.
    LayerTweak sanitized() const;

    // Sets the four tweaks of a layer parameter bundle to their defaults.
    static void resetAll(std::array<LayerTweak, kNumLayers>& tweaks);

    bool operator==(const LayerTweak&) const = default;
};

// The four tweaks in LayerId order.
using LayerTweaks = std::array<LayerTweak, kNumLayers>;

struct LayerTweakRanges {
    static constexpr gen::IntRange level{-40, 40};
    static constexpr gen::RealRange dynamics{0.2, 2.0};
    static constexpr gen::RealRange gate{0.1, 1.5};
    static constexpr gen::RealRange nudge{-0.5, 0.5};
    static constexpr gen::IntRange transpose{-12, 12};
    static constexpr gen::RealRange strumMs{0.0, 200.0};
    static constexpr gen::RealRange humanize = gen::kUnitRange;
};

} // namespace qv::editor

namespace qv {

template <>
struct EnumNames<editor::TweakStrumDir> {
    static constexpr std::array<std::string_view, 3> names{"Up", "Down", "Random"};
};

} // namespace qv
