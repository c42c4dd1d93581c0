#pragma once
// The loop critic: judges a loop of four clips against ten musical rules and
// reports which fail and how badly, with a weighted score 0..1. It never
// changes a clip. The composition engine runs it on every candidate loop, so
// once warm it allocates nothing: the few lists it must sort live in
// per-thread scratch buffers that keep their capacity between calls.
//
// Also here: the helpers the melody stages and the loop score share with the
// critic (strong beats, the melody top line, chord tones under the settings'
// progression) and energyProfile, the melody note budget of one energy value.

#include "generators/FastRounding.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/MelodyParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/SongSettings.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qv::gen {

namespace detail {

// fmod(time, bar), exact and mostly without the library call.
inline double positionInBar(double time, double bar)
{
    return fmodFast(time, bar);
}

inline bool nearStrongBeat(double a, double b)
{
    return std::abs(a - b) <= 1.0 / 64.0;
}

// wrapPeriod(x, period) for period > 0, exact and mostly without the
// library call: a value from 0 up wraps to its remainder alone.
inline double wrapInto(double x, double period)
{
    return x >= 0.0 && period > 0.0 ? fmodFast(x, period) : wrapPeriod(x, period);
}

} // namespace detail

// True at a bar start and at the mid-bar accent (beat 2 in 4/4, beat 1.5 in
// 6/8; other metres have none), within 1/64 beat. Bars are 4 x numerator /
// denominator beats, 4 when that is not positive. The metre's bar length is
// worked out once, for walks that ask it of many notes.
class StrongBeatGrid {
public:
    StrongBeatGrid(int32_t numerator, int32_t denominator)
    {
        if (numerator != denominator || numerator <= 0) {
            const double b = denominator != 0 ? numerator * 4.0 / denominator : 4.0;
            bar_ = b > 0.0 && std::isfinite(b) ? b : 4.0;
        }
        if (numerator == 4 && denominator == 4)
            accent_ = 2.0;
        else if (numerator == 6 && denominator == 8)
            accent_ = 1.5;
    }

    bool has(double time) const
    {
        double d = detail::positionInBar(time, bar_);
        if (d < 0.0)
            d += bar_;
        if (detail::nearStrongBeat(d, 0.0) || detail::nearStrongBeat(d, bar_))
            return true;
        return accent_ >= 0.0 && detail::nearStrongBeat(d, accent_);
    }

private:
    double bar_ = 4.0;     // n x 4.0 / n is exactly 4
    double accent_ = -1.0; // none
};

// isStrongBeat of one time, inline: every melody note asks it several times.
inline bool isStrongBeat(double time, int32_t numerator, int32_t denominator)
{
    return StrongBeatGrid(numerator, denominator).has(time);
}

inline bool isStrongBeat(double time, TimeSignature ts)
{
    return isStrongBeat(time, ts.numerator, ts.denominator);
}

} // namespace qv::gen

namespace qv::engine {

// The rules in report order.
enum CriticRule : int32_t {
    kRuleScale = 0,
    kRuleChordTones = 1,
    kRuleRepeats = 2,
    kRuleLeaps = 3,
    kRuleRange = 4,
    kRuleRests = 5,
    kRuleDominant = 6,
    kRuleChordFloor = 7,
    kRuleClash = 8,
    kRuleOverlaps = 9,
};
inline constexpr int kCriticRuleCount = 10;

struct CriticCheck {
    int64_t id;
    std::string_view name;
    double weight;
};

inline constexpr std::array<CriticCheck, kCriticRuleCount> kCriticChecks{{
    {0, "Melody notes in the scale", 2.0},
    {1, "Chord tones on strong beats >= 70%", 2.0},
    {2, "No 4+ identical notes in a row", 1.0},
    {3, "Large leap resolved by contrary step", 1.0},
    {4, "Melody inside the range", 2.0},
    {5, "Rests >= restShare", 1.0},
    {6, "Dominant layers <= 3", 2.0},
    {7, "No chord notes below the floor", 1.0},
    {8, "No melody-bass clash on strong beats", 2.0},
    {9, "No overlaps, notes inside the clip", 2.0},
}};

struct CheckResult {
    bool applicable = false; // the rule applies to this loop
    bool ok = true;          // not applicable, or passed
    double value = 1.0;      // what was measured
    double target = 1.0;     // what the rule asks for
    int32_t count = 0;       // notes or items that are off

    bool operator==(const CheckResult&) const = default;
};

using CriticChecks = std::array<CheckResult, kCriticRuleCount>;

struct CriticReport {
    CriticChecks checks{};
    int32_t failed = 0;  // applicable rules that are not ok
    double score = 1.0;  // 0..1

    bool operator==(const CriticReport&) const = default;
};

// The melody range a negative rangeLow / rangeHigh stands for.
inline constexpr int32_t kCriticDefaultRangeLow = 67;
inline constexpr int32_t kCriticDefaultRangeHigh = 96;

// The critic's thresholds; the defaults are what the engine passes when it
// has no melody of its own to describe.
struct CriticOptions {
    int32_t dominantLimit = 3;     // most layers allowed to be dominant
    double chordToneMin = 0.7;     // least share of chord tones on strong beats
    double leapResolvedMin = 0.85; // least share of large leaps resolved
    int32_t maxRepeat = 3;         // longest allowed run of one pitch
    bool allowRepeats = false;     // turns the repeat rule off
    double restShareMin = 0.0;     // least share of the melody clip without sounding notes
    int32_t rangeLow = -1;         // melody range; negative means 67 and 96
    int32_t rangeHigh = -1;
    std::vector<uint64_t> exemptNotes; // melody-clip note indices the clash rule skips
};

// How much a layer stands out (0..1); 0 for a layer without notes.
struct LayerProminence {
    bool hasNotes = false;
    double prominence = 0.0;

    bool operator==(const LayerProminence&) const = default;
};

using LayerProminences = std::array<LayerProminence, kNumLayers>;

struct RuleOfThreeResult {
    int32_t dominant = 0;    // dominant layers after thinning
    bool cannotThin = false; // thinning got stuck with too many dominant layers
    std::array<double, kNumLayers> prominence{}; // after thinning, LayerId order
};

struct MelodyBassClash {
    uint64_t melodyIndex = 0; // index into the melody clip's notes
    int32_t melodyPitch = 0;
    int32_t bassPitch = 0;

    bool operator==(const MelodyBassClash&) const = default;
};

// Runs the ten rules on the four clips (LayerId order). The settings supply
// key, scale, time signature, progression and the per-layer locks.
CriticReport critiqueLoop(const LayerClips& clips, const SongSettings& settings, const CriticOptions& options);

// The latest start and the latest end of a bass clip's notes up to each
// note (a NaN never counts), for the clash rule's look-up at a time.
struct BassReach {
    std::vector<double> latestStart;
    std::vector<double> latestEnd;

    void build(const ClipData& bass);
};

// isChordToneAt for many notes of one progression: the period, the bar
// length and each chord's bounds and tones worked out once.
class ChordToneLookup {
public:
    // The lookup for these settings, kept per thread for the progression,
    // key and metre last asked for.
    static const ChordToneLookup& of(const SongSettings& settings);

    ChordToneLookup() = default;
    explicit ChordToneLookup(const SongSettings& settings);

    // Made for the settings' progression, key and metre.
    bool madeFor(const SongSettings& settings) const;

    bool isChordTone(double time, int32_t pitch) const
    {
        if (chords_.empty())
            return true;
        const double bar = gen::detail::wrapInto(time / barBeats_, period_);
        for (const Chord& c : chords_)
            if (c.from <= bar && bar < c.to)
                return ((c.tones >> pitchClass(pitch)) & 1u) != 0;
        return true;
    }

private:
    struct Chord {
        double from; // bars, the tolerance taken off
        double to;
        uint16_t tones;
    };
    bool valid_ = false;
    std::vector<ProgressionChord> progression_; // what it was made for
    int32_t key_ = 0;
    int32_t numerator_ = 0;
    int32_t denominator_ = 0;
    double period_ = 0.0;
    double barBeats_ = 4.0;
    std::vector<Chord> chords_;
};

// What the rules find in the Bass, Chords and Arp clips alone (prominences,
// the chord floor, stray and overlapping notes): worked out once for a search
// that tries many melodies over the same layers.
struct CriticBackdrop {
    Clip bass;
    // Of the settings' progression, key and metre; shared, so that a copy of
    // the backdrop copies no lists of it.
    std::shared_ptr<const ChordToneLookup> chordTones;
    BassReach bassReach; // of the bass clip
    LayerProminences prominences{}; // the Melody entry without notes
    CheckResult chordFloor;
    int32_t overlaps = 0;  // stray and overlapping notes of the three layers
    bool anyNotes = false; // one of the three layers has notes
};

// The backdrop of the clips (the Melody clip is ignored) under the settings' time signature, key and progression.
CriticBackdrop makeCriticBackdrop(const LayerClips& clips, const SongSettings& settings);

// critiqueLoop of the backdrop's layers with this melody: the very same report.
// The settings' time signature, key and progression must be the backdrop's.
CriticReport critiqueMelodyOver(const CriticBackdrop& backdrop, const Clip& melody, const SongSettings& settings,
                                const CriticOptions& options);

inline CheckResult makeCheckResult(bool applicable, bool passed, double value, double target, int32_t count)
{
    return CheckResult{applicable, !applicable || passed, value, target, count};
}

// The failed count and the weighted score of a set of check results: a
// passed rule earns its weight; a failed share rule below its target earns
// weight x value / target (at most 0.99 of it), any other failed rule
// weight / (count + 1). 1.0 when no rule applies.
CriticReport makeCriticReport(const CriticChecks& checks);

// Bar length in beats: 4 x numerator / denominator, 4 when that is not positive.
double barBeats(TimeSignature ts);

// The melody's highest note per onset (starts within 1e-9 count as one), in time order.
std::vector<NoteEvent> melodyTopLine(const Clip& melody);

// Whether the pitch is a tone (root, third, fifth, seventh or added tone) of
// the progression chord at the time; true when the progression has no chord there.
bool isChordToneAt(const SongSettings& settings, double time, int32_t pitch);

// The prominence of each layer's clip (LayerId order).
LayerProminences layerProminences(const LayerClips& clips, TimeSignature ts);

// Thins dominant layers (prominence >= 0.6) that are unlocked, quietest first
// in the order Chords, Arp, Bass, Melody, until at most `limit` (1..4) remain.
RuleOfThreeResult ruleOfThree(const LayerProminences& prominences, int32_t limit,
                              const std::array<bool, kNumLayers>& locks);

// Melody notes on strong beats (not exempt) over a bass note a semitone, a
// minor ninth or a tritone (in any octave) away.
std::vector<MelodyBassClash> findMelodyBassClashes(const Clip& melody, const Clip& bass, TimeSignature ts,
                                                   std::span<const uint64_t> exemptNotes);

// max(1e-9, clip length / bar length).
double clipBars(const Clip& clip, TimeSignature ts);
// Mean velocity / 127 clamped to 0..1; 0 for no notes.
double meanVelocity(const Clip& clip);
// Notes below 48 when highFloor is set, else below 36.
int32_t countNotesBelow(const Clip& clip, bool highFloor);

// The melody note budget of an energy value (clamped to 0..1; NaN counts as
// 0.5); the syncopation probability is scaled by syncopationScale.
gen::MelodyConstraints energyProfile(double energy, double syncopationScale);

} // namespace qv::engine
