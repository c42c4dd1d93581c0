#pragma once
// The melody style presets: per style the hook length, pitch range, step and
// leap preferences, rest share, repetitiveness, rhythm grid, syncopation,
// gate, longest note and the form and contour it uses when none is set.

#include "plugin/MelodyParams.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qv::gen {

struct MelodyStylePreset {
    int64_t id;            // equals the row index and the MelodyStyle code
    std::string_view name; // the MelodyStyle name
    int32_t hookMin;       // notes of a hook
    int32_t hookMax;
    int32_t rangeSemitones;
    double stepWeight;
    double leapWeight;
    double restShare;
    uint8_t repetitive; // runs of one pitch are part of the style
    int32_t grid;       // note-value denominator of the rhythm grid
    double syncopation;
    double gate;
    double longestNote; // beats
    uint8_t form;       // MelodyForm code
    uint8_t contour;    // MelodyContour code
};

inline constexpr int kMelodyStyleCount = 8;

namespace detail {
constexpr uint8_t formCode(MelodyForm f) { return static_cast<uint8_t>(f); }
constexpr uint8_t contourCode(MelodyContour c) { return static_cast<uint8_t>(c); }
} // namespace detail

inline constexpr std::array<MelodyStylePreset, kMelodyStyleCount> kMelodyStylePresets{{
    {0, "Trance lead", 3, 5, 12, 0.6, 0.25, 0.25, 0, 16, 0.1, 0.9, 4.0,
     detail::formCode(MelodyForm::AABA), detail::contourCode(MelodyContour::Ascending)},
    {1, "Future bass lead", 3, 5, 14, 0.45, 0.4, 0.25, 0, 16, 0.45, 0.8, 3.0,
     detail::formCode(MelodyForm::ABAC), detail::contourCode(MelodyContour::Wave)},
    {2, "Big room hook", 2, 3, 7, 0.5, 0.15, 0.35, 1, 8, 0.08, 0.6, 2.0,
     detail::formCode(MelodyForm::AAAB), detail::contourCode(MelodyContour::Plateau)},
    {3, "House stab", 3, 4, 10, 0.5, 0.3, 0.3, 0, 16, 0.4, 0.45, 1.0,
     detail::formCode(MelodyForm::ABAB), detail::contourCode(MelodyContour::Wave)},
    {4, "Pop vocal", 3, 4, 19, 0.7, 0.25, 0.22, 0, 16, 0.25, 0.85, 3.0,
     detail::formCode(MelodyForm::AABA), detail::contourCode(MelodyContour::Arch)},
    {5, "Techno motif", 1, 2, 5, 0.5, 0.1, 0.35, 1, 16, 0.15, 0.5, 1.0,
     detail::formCode(MelodyForm::AAAB), detail::contourCode(MelodyContour::Plateau)},
    {6, "Trap melody", 3, 4, 10, 0.6, 0.2, 0.3, 0, 8, 0.2, 0.9, 2.0,
     detail::formCode(MelodyForm::AABA), detail::contourCode(MelodyContour::Arch)},
    {7, "Afro pluck", 3, 5, 12, 0.5, 0.3, 0.3, 0, 16, 0.5, 0.5, 1.5,
     detail::formCode(MelodyForm::ABAB), detail::contourCode(MelodyContour::Wave)},
}};

// The preset of a style; a code past the table gives "Pop vocal", the default style.
constexpr const MelodyStylePreset& melodyStylePreset(MelodyStyle style)
{
    const auto i = static_cast<size_t>(style);
    return kMelodyStylePresets[i < kMelodyStylePresets.size() ? i : static_cast<size_t>(MelodyStyle::PopVocal)];
}

} // namespace qv::gen
