#pragma once
// Parameter record of melody post-processing: swing, ornaments, octave jumps,
// vibrato, the counter line and triplet spice.

#include "plugin/EnumNames.h"
#include "plugin/ParamRange.h"

namespace qv::gen {

enum class CounterInterval : uint8_t { Thirds = 0, Sixths = 1, Mixed = 2, Contrary = 3 };

struct MelodyPostParams {
    bool smart = true;
    double swing = 50.0;
    double ornamentAmount = 0.0;
    bool grace = true;
    bool slide = true;
    bool trill = true;
    bool mordent = true;
    double octaveJumpChance = 0.0;
    double vibratoAmount = 0.0;
    bool counter = false;
    CounterInterval counterInterval = CounterInterval::Thirds;
    bool followClip = false;
    double tripletSpice = 0.35;

    MelodyPostParams sanitized() const;
    // True when the swing, clamped to its range, is more than straight.
    bool swingActive() const;
    // True when any option would change the notes of a melody.
    bool anyActive() const;

    bool operator==(const MelodyPostParams&) const = default;
};

struct MelodyPostRanges {
    static constexpr RealRange swing = kSwingRange;
    static constexpr RealRange ornamentAmount = kUnitRange;
    static constexpr RealRange octaveJumpChance = kUnitRange;
    static constexpr RealRange vibratoAmount = kUnitRange;
    static constexpr RealRange tripletSpice = kUnitRange;
};

} // namespace qv::gen

namespace qv {

template <>
struct EnumNames<gen::CounterInterval> {
    static constexpr std::array<std::string_view, 4> names{"Thirds", "Sixths", "Mixed", "Contrary"};
};

} // namespace qv
