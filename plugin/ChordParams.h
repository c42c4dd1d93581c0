#pragma once
// Parameter record of the Chords layer generator and its custom rhythm hits.

#include "plugin/EnumNames.h"
#include "plugin/ParamRange.h"
#include "plugin/PoolBarMasks.h"
#include "theory/Voicing.h"

#include <vector>

namespace qv::gen {

enum class VoiceLeading : uint8_t { Strict = 0, Smooth = 1, Free = 2 };
enum class ChordRhythm : uint8_t { Hold = 0, Quarter = 1, Offbeat = 2, Eighth = 3, Custom = 4 };
enum class ChordStrumDirection : uint8_t { Up = 0, Down = 1, Random = 2 };

// One hit of a custom chord rhythm.
struct ChordHit {
    double offset = 0.0; // beats from the start of the bar: the hits repeat in every bar of a chord
    double length = 0.5; // beats
    double accent = 1.0; // velocity factor

    ChordHit sanitized() const;

    bool operator==(const ChordHit&) const = default;
};

struct ChordHitRanges {
    static constexpr RealRange offset{0.0, 64.0};
    static constexpr RealRange length{0.01, 64.0};
    static constexpr RealRange accent{0.0, 2.0};
};

struct ChordGenParams {
    theory::VoicingId style = theory::kVoicingClose;
    VoiceLeading leading = VoiceLeading::Smooth;
    ChordRhythm rhythm = ChordRhythm::Hold;
    std::vector<ChordHit> custom;
    double strumMs = 0.0;
    ChordStrumDirection strumDirection = ChordStrumDirection::Up;
    int32_t octave = 0;
    double gatePct = 100.0;
    int32_t velocity = 90;
    bool bassActive = true;
    bool bassStrong = false;
    int32_t channel = 1;
    int32_t bars = 0; // set by the loop builder
    double richProb = 0.0;
    std::vector<PoolBarMasks> poolRhythm; // runtime: a pinned pool rhythm, one entry per bar

    // A copy with every stored field inside its range (ChordGenRanges); unknown
    // codes give the defaults and at most 64 custom hits are kept.
    ChordGenParams sanitized() const;

    bool operator==(const ChordGenParams&) const = default;
};

struct ChordGenRanges {
    static constexpr IntRange style{0, theory::kVoicingCount - 1};
    static constexpr int32_t maxCustomHits = kMaxStoredListItems;
    static constexpr RealRange strumMs{0.0, 200.0};
    static constexpr IntRange octave{-3, 3};
    static constexpr RealRange gatePct{1.0, 200.0};
    static constexpr IntRange velocity = kVelocityRange;
    static constexpr IntRange channel = kChannelRange;
    static constexpr IntRange bars = kBarsRange;
    static constexpr RealRange richProb = kUnitRange;
};

} // namespace qv::gen

namespace qv {

template <>
struct EnumNames<gen::VoiceLeading> {
    static constexpr std::array<std::string_view, 3> names{"Strict", "Smooth", "Free"};
};

template <>
struct EnumNames<gen::ChordRhythm> {
    static constexpr std::array<std::string_view, 5> names{"Hold", "Quarter", "Offbeat", "Eighth", "Custom"};
};

template <>
struct EnumNames<gen::ChordStrumDirection> {
    static constexpr std::array<std::string_view, 3> names{"Up", "Down", "Random"};
};

} // namespace qv
