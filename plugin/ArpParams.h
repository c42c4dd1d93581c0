#pragma once
// Parameter record of the Arp layer generator with its rate and step records.

#include "plugin/ClipModel.h"
#include "plugin/EnumNames.h"
#include "plugin/MusicalTime.h"
#include "plugin/ParamRange.h"
#include "plugin/PoolBarMasks.h"

#include <optional>
#include <vector>

namespace qv::gen {

enum class ArpDirection : uint8_t {
    Up = 0,
    Down = 1,
    UpDown = 2,
    DownUp = 3,
    Converge = 4,
    Diverge = 5,
    Random = 6,
    RandomNoRepeat = 7,
    AsPlayed = 8,
    Thumb = 9,
    Pinky = 10,
    Pattern = 11,
};

enum class ArpSyncReset : uint8_t { Chord = 0, Bar = 1, Never = 2 };

// The order of a step pattern: codes 0..5 and 8..10 stay, any other gives Up.
constexpr ArpDirection sanitizeArpCode(int64_t code)
{
    return (code >= 0 && code <= 5) || (code >= 8 && code <= 10) ? static_cast<ArpDirection>(code)
                                                                  : ArpDirection::Up;
}

constexpr ArpDirection sanitizeArpCode(ArpDirection direction)
{
    return sanitizeArpCode(static_cast<int64_t>(direction));
}

// Step length of the arp as a note value 1/denominator with a modifier.
struct ArpRate {
    int32_t denominator = 16; // 1, 2, 4, 8, 16, 32, 64 or 128
    RateModifier modifier = RateModifier::None;

    // An invalid denominator gives 16, an unknown modifier None.
    ArpRate sanitized() const;

    bool operator==(const ArpRate&) const = default;
};

// One step of an arp step pattern.
struct ArpStep {
    bool active = true;
    bool tie = false;
    int32_t ratchet = 1;
    double probability = 1.0;
    double accent = 1.0;
    double gatePct = -1.0; // automatic

    ArpStep sanitized() const;

    bool operator==(const ArpStep&) const = default;
};

struct ArpStepRanges {
    static constexpr IntRange ratchet{1, 8};
    static constexpr RealRange probability = kUnitRange;
    static constexpr RealRange accent{0.0, 2.0};
    static constexpr RealRange gatePct{1.0, 400.0}; // automatic
};

// A value of -1 in an automatic field, or an empty optional, means "not set".
struct ArpGenParams {
    std::optional<ArpDirection> direction;
    std::optional<ArpRate> rate;
    int32_t octaves = 0;
    double gatePct = -1.0; // automatic
    int32_t octave = 0;
    int32_t lo = 60; // lowest pitch
    int32_t hi = 96; // highest pitch
    int32_t velocity = 90;
    int32_t velocityJitter = 3;
    double accentAmount = 0.5;
    std::vector<int32_t> accentPattern; // per-step velocity offsets
    int32_t channel = 2;
    int32_t bars = 0; // set by the loop builder
    ArpSyncReset syncReset = ArpSyncReset::Chord;
    std::optional<double> swing;
    double skipProb = 0.0;
    int32_t ratchet = 1;
    double passingProb = 0.0;
    std::vector<ArpStep> pattern;
    ArpDirection patternOrder = ArpDirection::Up; // order inside the step pattern
    bool chordFollow = true;
    Clip chordsClip = makeEmptyClip(); // runtime: the new Chords clip
    Clip bassClip = makeEmptyClip();   // runtime: the new Bass clip
    bool useBass = true;
    int32_t toneMask = 31; // chord tones the arp may use
    double octaveJumpProb = 0.0;
    std::vector<PoolBarMasks> poolRhythm; // runtime: a pinned pool rhythm, one entry per bar
    bool libraryPatterns = true;

    // A copy with every stored field inside its range (ArpGenRanges): lo and hi
    // swapped when hi is below lo, the pattern order through sanitizeArpCode, at
    // most 64 accents and 64 steps kept. Runtime fields are kept as they are.
    ArpGenParams sanitized() const;
};

struct ArpGenRanges {
    static constexpr IntRange octaves{0, 4};
    static constexpr RealRange gatePct{1.0, 400.0}; // automatic
    static constexpr IntRange octave{-2, 2};
    static constexpr IntRange lo = kNoteRange;
    static constexpr IntRange hi = kNoteRange;
    static constexpr IntRange velocity = kVelocityRange;
    static constexpr IntRange velocityJitter = kVelocityJitterRange;
    static constexpr RealRange accentAmount = kUnitRange;
    static constexpr IntRange accentStep{-127, 127};
    static constexpr int32_t maxAccentSteps = kMaxStoredListItems;
    static constexpr IntRange channel = kChannelRange;
    static constexpr IntRange bars = kBarsRange;
    static constexpr RealRange swing = kSwingRange;
    static constexpr RealRange skipProb = kUnitRange;
    static constexpr IntRange ratchet{1, 8};
    static constexpr RealRange passingProb = kUnitRange;
    static constexpr int32_t maxPatternSteps = kMaxStoredListItems;
    static constexpr IntRange toneMask{1, 31};
    static constexpr RealRange octaveJumpProb = kUnitRange;
};

} // namespace qv::gen

namespace qv {

template <>
struct EnumNames<gen::ArpDirection> {
    static constexpr std::array<std::string_view, 12> names{
        "Up", "Down", "Up/Down", "Down/Up", "Converge", "Diverge",
        "Random", "Random (no repeat)", "As played", "Thumb", "Pinky", "Pattern",
    };
};

template <>
struct EnumNames<gen::ArpSyncReset> {
    static constexpr std::array<std::string_view, 3> names{"Chord", "Bar", "Never"};
};

template <>
struct EnumNames<gen::RateModifier> {
    static constexpr std::array<std::string_view, 6> names{"None",       "Dotted",    "Triplet",
                                                           "Quintuplet", "Septuplet", "DoubleDotted"};
};

} // namespace qv
