#pragma once
// Parameter record of the Melody layer generator and its parts: the note
// budget, the letter rhythms, the harmony settings, the letter shapes and the
// phrase ending. Arrays of three are indexed by the form letters A, B, C.

#include "plugin/ClipModel.h"
#include "plugin/EnumNames.h"
#include "plugin/ParamRange.h"
#include "plugin/PoolBarMasks.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::gen {

struct MelodyRhythmPreset; // a row of the melody-rhythm library

enum class MelodyStyle : uint8_t {
    TranceLead = 0,
    FutureBassLead = 1,
    BigRoomHook = 2,
    HouseStab = 3,
    PopVocal = 4,
    TechnoMotif = 5,
    TrapMelody = 6,
    AfroPluck = 7,
};

enum class MelodyForm : uint8_t { AAAB = 0, AABA = 1, ABAB = 2, ABAC = 3, CallResponse = 4 };

enum class MelodyContour : uint8_t { Arch = 0, ReverseArch = 1, Ascending = 2, Descending = 3, Wave = 4, Plateau = 5 };

// Phrase-form presets; the first five share their codes with MelodyForm.
enum class FormPreset : uint8_t {
    AAAB = 0,
    AABA = 1,
    ABAB = 2,
    ABAC = 3,
    CallResponse = 4,
    AABB = 5,
    ABBA = 6,
    ABAA = 7,
    ABCB = 8,
    AAB = 9,
    AB = 10,
    Custom = 11,
};

enum class HarmonyFollow : uint8_t { Chords = 0, Scale = 1, Both = 2 };
enum class ToneSet : uint8_t { FullScale = 0, Pentatonic = 1, ChordPassing = 2 };

enum class ShapePreset : uint8_t {
    Up = 0,
    Down = 1,
    Flat = 2,
    Arch = 3,
    ReverseArch = 4,
    Wave = 5,
    Zigzag = 6,
    StaircaseUp = 7,
    StaircaseDown = 8,
    RiseThenFall = 9,
    FallThenRise = 10,
    ZigzagUp = 11,
    ZigzagDown = 12,
    ZigzagTight = 13,
    Sawtooth = 14,
};

enum class ShapeDir : uint8_t { Flat = 0, Up = 1, Down = 2 };

// How the melody notes are played (velocity, note length, slides).
enum class PlayStyle : int32_t { Natural = 0, Legato = 1, Staccato = 2, Accented = 3, Slide = 4 };

// The note budget of a melody.
struct MelodyConstraints {
    double c = 0.0;
    int32_t maxNotesPerBar = 2;
    int32_t shortestNote = 4; // note value 1/n
    bool ornamentsOnly32 = false;
    double rangeSemitones = 5.0;
    double leapProbability = 0.08;
    double syncopationProb = 0.05;
    double restShareMin = 0.55;
    int32_t motifLength = 2;

    // Clamped copy; a shortest note that is no note value gives the default.
    MelodyConstraints sanitized() const;

    bool operator==(const MelodyConstraints&) const = default;
};

struct MelodyConstraintsRanges {
    static constexpr RealRange c = kUnitRange;
    static constexpr IntRange maxNotesPerBar{1, 32};
    static constexpr RealRange rangeSemitones{1.0, 48.0};
    static constexpr RealRange leapProbability = kUnitRange;
    static constexpr RealRange syncopationProb = kUnitRange;
    static constexpr RealRange restShareMin = kUnitRange;
    static constexpr IntRange motifLength{1, 16};
};

struct RhythmHit {
    double start = 0.0;  // beats
    double length = 0.0; // beats
    double velocityFactor = 1.0;

    bool operator==(const RhythmHit&) const = default;
};

// The rhythm settings of one melody letter.
struct LetterRhythm {
    double density = -1.0; // automatic
    double triplets = 0.0;
    double rests = -1.0; // automatic
    int32_t seed = 0;
    double lengthBars = 1.0; // quarter bars within 0.25..4
    std::vector<RhythmHit> hits; // set by a melody-rhythm library pattern, not saved with the letter

    // Clamped copy; lengthBars through snapLengthBars, hits kept.
    LetterRhythm sanitized() const;

    bool operator==(const LetterRhythm&) const = default;
};

struct LetterRhythmRanges {
    static constexpr RealRange density = kUnitRange; // automatic
    static constexpr RealRange triplets = kUnitRange;
    static constexpr RealRange rests = kUnitRange; // automatic
    static constexpr IntRange seed{0, 1000000};
};

struct MelodyHarmony {
    HarmonyFollow follow = HarmonyFollow::Chords;
    double chordBias = 0.5;
    ToneSet toneSet = ToneSet::FullScale;

    MelodyHarmony sanitized() const;

    bool operator==(const MelodyHarmony&) const = default;
};

struct MelodyHarmonyRanges {
    static constexpr RealRange chordBias = kUnitRange;
};

// A drawn curve of up to 16 points in 0..1; used only when count is 4..16.
struct ShapeCurve {
    static constexpr int32_t kMaxPoints = 16;
    static constexpr int32_t kMinPoints = 4;

    std::array<double, kMaxPoints> points{};
    int32_t count = 0; // 0: no curve

    // Three points or fewer give no curve; more than 16 are resampled to 16 by
    // linear interpolation; every point is clamped to 0..1, NaN giving 0.5.
    static ShapeCurve fromPoints(std::span<const double> input);

    bool hasCurve() const { return count >= kMinPoints && count <= kMaxPoints; }
    // The curve at x in 0..1, linear between points, in 0..1; 0.5 everywhere
    // when there is no curve. Defined with the shape presets (generators/MelodyForm.cpp).
    double valueAt(double x) const;
    // The curve rebuilt from its used points; a count outside 4..16 gives no curve.
    ShapeCurve sanitized() const;

    bool operator==(const ShapeCurve&) const = default;
};

// The pitch shape of one melody letter.
struct LetterShape {
    ShapePreset preset = ShapePreset::Arch;
    ShapeDir dir = ShapeDir::Flat;
    double strength = 1.0;
    ShapeCurve curve;

    // The shape at x in 0..1: the drawn curve when there is one, else the
    // preset, tilted by the direction and scaled about 0.5 by the strength.
    // Defined with the shape presets (generators/MelodyForm.cpp).
    double valueAt(double x) const;

    LetterShape sanitized() const;

    bool operator==(const LetterShape&) const = default;
};

struct LetterShapeRanges {
    static constexpr RealRange strength = kUnitRange;
};

// The phrase ending: every 0 (off), 4 or 8 bars, 1 or 2 bars long.
struct MelodyEnding {
    int32_t every = 0;  // saved as "endingEvery"
    int32_t length = 1; // saved as "endingLength"

    // every stays when 4 or 8 and length becomes 2 when it is 2 or more, else
    // 1; any other every gives every 0, length 1.
    MelodyEnding sanitized() const;

    bool operator==(const MelodyEnding&) const = default;
};

// A value of -1 in an automatic field, or an empty optional, means "not set".
struct MelodyGenParams {
    std::optional<MelodyStyle> style;
    std::optional<MelodyForm> form;
    std::optional<MelodyContour> contour;
    int32_t bars = 4;
    int32_t rangeLow = -1;  // automatic
    int32_t rangeHigh = -1; // automatic
    int32_t leadOctave = 0;
    std::optional<MelodyConstraints> budget;
    int32_t hookLength = 0;
    double restShare = -1.0; // automatic
    double leapProb = -1.0;  // automatic
    bool tensionNote = true;
    double tensionAmount = -1.0; // automatic
    double noteLength = -1.0;    // automatic
    LetterRhythm rhythmA;
    LetterRhythm rhythmB;
    bool copyRhythmFromA = false;
    MelodyHarmony harmony;
    std::optional<FormPreset> formPreset;
    std::string formText; // letters of a custom form
    MelodyEnding ending;
    std::array<int32_t, 3> motifSeed{0, 0, 0};
    std::array<int32_t, 3> letterTransform{-1, -1, -1}; // -1 none, else a transform 0..9
    std::array<std::optional<LetterShape>, 3> letterShape;
    int32_t velocity = 96;
    int32_t velocityJitter = 4;
    int32_t channel = 4;
    std::optional<Clip> referenceClip;    // runtime: the Bass clip attached by the melody search
    std::vector<PoolBarMasks> poolRhythm; // runtime: a pinned pool rhythm, one entry per bar

    // A copy with every stored field inside its range (MelodyGenRanges): the
    // range pitches swapped when both are set and reversed, an unknown form
    // preset read as AABA, the form text cut to 64 bytes on a character
    // boundary (utf8Prefix), the ending through MelodyEnding::sanitized.
    // Runtime fields are kept as they are.
    MelodyGenParams sanitized() const;

    // Melody-rhythm library patterns (defined with the library in
    // theory/patterns/MelodyRhythmLibrary.cpp).
    // The letter A and B rhythms of the pattern as fixed hits with their
    // lengths in bars; copyRhythmFromA cleared, everything else kept.
    static MelodyGenParams applyPattern(MelodyGenParams params, const MelodyRhythmPreset& pattern);
    // True when both letter rhythms reproduce the pattern (hits and length).
    static bool patternMatches(const MelodyGenParams& params, const MelodyRhythmPreset& pattern);
    // The hint when that library row matches, else the first matching row,
    // else -1.
    static int32_t patternIndex(const MelodyGenParams& params, int32_t hint);
};

struct MelodyGenRanges {
    static constexpr IntRange bars{1, 256};
    static constexpr IntRange rangeLow = kNoteRange;  // automatic
    static constexpr IntRange rangeHigh = kNoteRange; // automatic
    static constexpr IntRange leadOctave{-1, 1};
    static constexpr IntRange hookLength{0, 32};
    static constexpr RealRange restShare = kUnitRange;     // automatic
    static constexpr RealRange leapProb = kUnitRange;      // automatic
    static constexpr RealRange tensionAmount = kUnitRange; // automatic
    static constexpr RealRange noteLength = kUnitRange;    // automatic
    static constexpr FormPreset formPresetFallback = FormPreset::AABA;
    static constexpr size_t maxFormTextBytes = 64;
    static constexpr IntRange motifSeed{0, 1000000};
    static constexpr IntRange letterTransform{-1, 9};
    static constexpr IntRange velocity = kVelocityRange;
    static constexpr IntRange velocityJitter = kVelocityJitterRange;
    static constexpr IntRange channel = kChannelRange;
};

} // namespace qv::gen

namespace qv {

template <>
struct EnumNames<gen::MelodyStyle> {
    static constexpr std::array<std::string_view, 8> names{
        "Trance lead", "Future bass lead", "Big room hook", "House stab",
        "Pop vocal",   "Techno motif",     "Trap melody",   "Afro pluck",
    };
};

template <>
struct EnumNames<gen::MelodyForm> {
    static constexpr std::array<std::string_view, 5> names{"AAAB", "AABA", "ABAB", "ABAC", "CallResponse"};
};

template <>
struct EnumNames<gen::MelodyContour> {
    static constexpr std::array<std::string_view, 6> names{"Arch",       "ReverseArch", "Ascending",
                                                           "Descending", "Wave",        "Plateau"};
};

// The preset labels; the fifth differs from the fifth MelodyForm name.
template <>
struct EnumNames<gen::FormPreset> {
    static constexpr std::array<std::string_view, 12> names{
        "AAAB", "AABA", "ABAB", "ABAC", "Call / response", "AABB", "ABBA", "ABAA", "ABCB", "AAB", "AB", "Custom",
    };
};

template <>
struct EnumNames<gen::HarmonyFollow> {
    static constexpr std::array<std::string_view, 3> names{"Chords", "Scale", "Both"};
};

template <>
struct EnumNames<gen::ToneSet> {
    static constexpr std::array<std::string_view, 3> names{"FullScale", "Pentatonic", "ChordPassing"};
};

template <>
struct EnumNames<gen::ShapePreset> {
    static constexpr std::array<std::string_view, 15> names{
        "Up", "Down", "Flat", "Arch", "Reverse arch", "Wave", "Zigzag", "Staircase up", "Staircase down",
        "Rise then fall", "Fall then rise", "Zigzag up", "Zigzag down", "Zigzag tight", "Sawtooth",
    };
};

template <>
struct EnumNames<gen::ShapeDir> {
    static constexpr std::array<std::string_view, 3> names{"Flat", "Up", "Down"};
};

template <>
struct EnumNames<gen::PlayStyle> {
    static constexpr std::array<std::string_view, 5> names{"Natural", "Legato", "Staccato", "Accented", "Slide"};
};

} // namespace qv
