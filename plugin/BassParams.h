#pragma once
// Parameter record of the Bass layer generator.

#include "plugin/EnumNames.h"
#include "plugin/ParamRange.h"
#include "plugin/PoolBarMasks.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::gen {

enum class BassStyle : uint8_t {
    Root = 0,
    RootOctave = 1,
    OffbeatHouse = 2,
    Rolling16 = 3,
    Walking = 4,
    SyncopatedFunk = 5,
    Sub808 = 6,
    PedalDrone = 7,
    ArpBass = 8,
    Reese = 9,
    PopRootFifth = 10,
};

// A value of -1 in an automatic field, or an empty optional, means "not set":
// the generator takes the style's value.
struct BassGenParams {
    std::optional<BassStyle> style;
    int32_t octave = 0;
    double gatePct = -1.0; // automatic
    int32_t velocity = 100;
    int32_t velocityJitter = 3;
    int32_t channel = 3;
    int32_t bars = 0; // set by the loop builder
    double fifthProb = -1.0;    // automatic
    double octaveProb = -1.0;   // automatic
    double approachProb = -1.0; // automatic
    std::optional<bool> slide;
    double glideMs = -1.0; // automatic
    double bendRangeSemitones = 12.0;
    double detuneCents = 20.0;
    std::optional<double> swing;
    std::string pattern;   // a step-letter pattern or empty
    int32_t patternDiv = 16; // steps per bar of the pattern
    uint8_t patternTriplet = 0; // RateModifier code of the steps: 0 straight, 2 triplet
    bool diceFlavour = true;
    bool smartPattern = true;
    std::vector<PoolBarMasks> poolRhythm; // runtime: a pinned pool rhythm, one entry per bar
    double movement = 0.0;
    double ghostProb = 0.0;

    // A copy with every stored field inside its range (BassGenRanges). An
    // invalid pattern is dropped together with its division and triplet flag.
    BassGenParams sanitized() const;

    bool operator==(const BassGenParams&) const = default;
};

struct BassGenRanges {
    static constexpr IntRange octave{-2, 2};
    static constexpr RealRange gatePct{1.0, 200.0}; // automatic
    static constexpr IntRange velocity = kVelocityRange;
    static constexpr IntRange velocityJitter = kVelocityJitterRange;
    static constexpr IntRange channel = kChannelRange;
    static constexpr IntRange bars = kBarsRange;
    static constexpr RealRange fifthProb = kUnitRange;    // automatic
    static constexpr RealRange octaveProb = kUnitRange;   // automatic
    static constexpr RealRange approachProb = kUnitRange; // automatic
    static constexpr RealRange glideMs{0.0, 2000.0};      // automatic
    static constexpr RealRange bendRangeSemitones{0.0, 127.0};
    static constexpr RealRange detuneCents{0.0, 200.0};
    static constexpr RealRange swing = kSwingRange;
    static constexpr RealRange movement = kUnitRange;
    static constexpr RealRange ghostProb = kUnitRange;
    static constexpr IntRange patternLength{2, 32};
};

// True for a valid step-letter pattern: 2 to 32 characters, the first not '-',
// only '.', '-' and the step letters 3 4 5 6 7 D O R g r, at least one letter.
bool isStepLetterString(std::string_view text);

// A pattern division is one of 4, 8, 16 or 32 steps per bar.
constexpr bool isBassPatternDiv(int64_t div)
{
    return div == 4 || div == 8 || div == 16 || div == 32;
}

} // namespace qv::gen

namespace qv {

template <>
struct EnumNames<gen::BassStyle> {
    static constexpr std::array<std::string_view, 11> names{
        "Root", "Root + Octave", "Offbeat house", "Rolling 1/16", "Walking", "Syncopated funk",
        "808 Sub", "Pedal / Drone", "Arp bass", "Reese", "Pop (root-fifth)",
    };
};

} // namespace qv
