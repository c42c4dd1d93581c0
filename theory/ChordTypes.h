#pragma once
// The chord-type table, chords as values (ChordSpec) and chords as notes:
// pitch-class sets, note lists, inversions and slash chords.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::theory {

// Index into kChordTypes. Values handed to the functions below must be < kChordTypeCount.
using ChordType = uint8_t;
enum : ChordType {
    kChordMajor = 0,
    kChordMinor = 1,
    kChordDiminished = 2,
    kChordAugmented = 3,
    kChordSus2 = 4,
    kChordSus4 = 5,
    kChordPower = 6,
    kChordMajorFlat5 = 7,
    kChordMajor7 = 8,
    kChordDominant7 = 9,
    kChordMinor7 = 10,
    kChordMinorMajor7 = 11,
    kChordHalfDiminished = 12,
    kChordDiminished7 = 13,
    kChordDominant7Sus4 = 14,
    kChordMajor7Sharp5 = 15,
    kChordDominant7Sharp5 = 16,
    kChordDominant7Flat5 = 17,
    kChordMajor6 = 18,
    kChordMinor6 = 19,
    kChordAdd9 = 20,
    kChordMinorAdd9 = 21,
    kChordSixNine = 22,
    kChordAdd11 = 23,
    kChordMinorAdd11 = 24,
    kChordMajor9 = 25,
    kChordDominant9 = 26,
    kChordMinor9 = 27,
    kChordDominant11 = 28,
    kChordMinor11 = 29,
    kChordMajor13 = 30,
    kChordDominant13 = 31,
    kChordMinor13 = 32,
    kChordDominant7Flat9 = 33,
    kChordDominant7Sharp9 = 34,
    kChordDominant7Flat13 = 35,
    kChordDominant7Sharp11 = 36,
    kChordAltered = 37,
    kChordSus2Add4 = 38,
    kChordMinor9No5 = 39,
    kChordQuartal = 40,
    kChordQuintal = 41,
};
inline constexpr int kChordTypeCount = 42;

enum class ChordCategory : int32_t {
    Major = 0,
    Minor = 1,
    Dominant = 2,
    Diminished = 3,
    Augmented = 4,
    Suspended = 5,
    Other = 6,
};

// Bits of ChordTypeInfo::functions: the harmonic functions a type can serve.
enum : uint8_t { kFunctionTonic = 1, kFunctionSubdominant = 2, kFunctionDominant = 4 };

struct ChordTypeInfo {
    int64_t id;                 // equals the row index
    std::string_view name;      // stored in project files: a reader matches rows by it
    std::string_view symbol;    // suffix after the root in a chord symbol
    uint8_t intervals[8];       // semitones above the root, ascending; > 11 are extensions
    int32_t count;              // valid entries of intervals
    ChordCategory category;
    float tension;              // 0..1
    uint8_t functions;          // kFunction* bits
    uint16_t avoidMask;         // pitch classes relative to the root a melody should not stress
    uint16_t colourMask;        // pitch classes relative to the root that give the chord its colour
};

inline constexpr std::array<ChordTypeInfo, kChordTypeCount> kChordTypes{{
    {0, "Major", "", {0, 4, 7}, 3,
     ChordCategory::Major, 0.1f, kFunctionTonic | kFunctionSubdominant, 0x000, 0x000},
    {1, "Minor", "m", {0, 3, 7}, 3,
     ChordCategory::Minor, 0.2f, kFunctionTonic | kFunctionSubdominant, 0x000, 0x000},
    {2, "Diminished", "dim", {0, 3, 6}, 3,
     ChordCategory::Diminished, 0.6f, kFunctionSubdominant | kFunctionDominant, 0x000, 0x040},
    {3, "Augmented", "aug", {0, 4, 8}, 3,
     ChordCategory::Augmented, 0.55f, kFunctionDominant, 0x000, 0x100},
    {4, "Suspended 2nd", "sus2", {0, 2, 7}, 3,
     ChordCategory::Suspended, 0.2f, kFunctionSubdominant | kFunctionDominant, 0x000, 0x004},
    {5, "Suspended 4th", "sus4", {0, 5, 7}, 3,
     ChordCategory::Suspended, 0.3f, kFunctionSubdominant | kFunctionDominant, 0x010, 0x020},
    {6, "Power chord (5)", "5", {0, 7}, 2,
     ChordCategory::Other, 0.05f, kFunctionTonic | kFunctionSubdominant | kFunctionDominant, 0x000, 0x000},
    {7, "Major flat five", "(b5)", {0, 4, 6}, 3,
     ChordCategory::Major, 0.55f, kFunctionDominant, 0x000, 0x040},
    {8, "Major 7th", "maj7", {0, 4, 7, 11}, 4,
     ChordCategory::Major, 0.2f, kFunctionTonic | kFunctionSubdominant, 0x020, 0x800},
    {9, "Dominant 7th", "7", {0, 4, 7, 10}, 4,
     ChordCategory::Dominant, 0.5f, kFunctionDominant, 0x020, 0x400},
    {10, "Minor 7th", "m7", {0, 3, 7, 10}, 4,
     ChordCategory::Minor, 0.25f, kFunctionTonic | kFunctionSubdominant, 0x100, 0x400},
    {11, "Minor-major 7th", "mMaj7", {0, 3, 7, 11}, 4,
     ChordCategory::Minor, 0.5f, kFunctionTonic, 0x000, 0x800},
    {12, "Half-diminished (m7b5)", "m7b5", {0, 3, 6, 10}, 4,
     ChordCategory::Diminished, 0.6f, kFunctionSubdominant | kFunctionDominant, 0x002, 0x440},
    {13, "Diminished 7th", "dim7", {0, 3, 6, 9}, 4,
     ChordCategory::Diminished, 0.75f, kFunctionDominant, 0x000, 0x200},
    {14, "Dominant 7 suspended 4th", "7sus4", {0, 5, 7, 10}, 4,
     ChordCategory::Suspended, 0.4f, kFunctionSubdominant | kFunctionDominant, 0x010, 0x420},
    {15, "Major 7 sharp 5", "maj7#5", {0, 4, 8, 11}, 4,
     ChordCategory::Augmented, 0.45f, kFunctionTonic, 0x000, 0x900},
    {16, "Dominant 7 sharp 5", "7#5", {0, 4, 8, 10}, 4,
     ChordCategory::Augmented, 0.65f, kFunctionDominant, 0x000, 0x500},
    {17, "Dominant 7 flat 5", "7b5", {0, 4, 6, 10}, 4,
     ChordCategory::Dominant, 0.7f, kFunctionDominant, 0x000, 0x440},
    {18, "Major 6th", "6", {0, 4, 7, 9}, 4,
     ChordCategory::Major, 0.15f, kFunctionTonic | kFunctionSubdominant, 0x020, 0x200},
    {19, "Minor 6th", "m6", {0, 3, 7, 9}, 4,
     ChordCategory::Minor, 0.3f, kFunctionTonic | kFunctionSubdominant, 0x000, 0x200},
    {20, "Add 9", "add9", {0, 4, 7, 14}, 4,
     ChordCategory::Major, 0.2f, kFunctionTonic | kFunctionSubdominant, 0x020, 0x004},
    {21, "Minor add 9", "madd9", {0, 3, 7, 14}, 4,
     ChordCategory::Minor, 0.3f, kFunctionTonic | kFunctionSubdominant, 0x000, 0x004},
    {22, "6/9", "6/9", {0, 4, 7, 9, 14}, 5,
     ChordCategory::Major, 0.2f, kFunctionTonic | kFunctionSubdominant, 0x020, 0x204},
    {23, "Add 11", "add11", {0, 4, 7, 17}, 4,
     ChordCategory::Major, 0.3f, kFunctionTonic | kFunctionSubdominant, 0x000, 0x020},
    {24, "Minor add 11", "m(add11)", {0, 3, 7, 17}, 4,
     ChordCategory::Minor, 0.35f, kFunctionTonic | kFunctionSubdominant, 0x000, 0x020},
    {25, "Major 9th", "maj9", {0, 4, 7, 11, 14}, 5,
     ChordCategory::Major, 0.25f, kFunctionTonic | kFunctionSubdominant, 0x020, 0x804},
    {26, "Dominant 9th", "9", {0, 4, 7, 10, 14}, 5,
     ChordCategory::Dominant, 0.55f, kFunctionDominant, 0x020, 0x404},
    {27, "Minor 9th", "m9", {0, 3, 7, 10, 14}, 5,
     ChordCategory::Minor, 0.3f, kFunctionTonic | kFunctionSubdominant, 0x100, 0x404},
    {28, "Dominant 11th", "11", {0, 4, 7, 10, 14, 17}, 6,
     ChordCategory::Dominant, 0.5f, kFunctionDominant, 0x000, 0x424},
    {29, "Minor 11th", "m11", {0, 3, 7, 10, 14, 17}, 6,
     ChordCategory::Minor, 0.4f, kFunctionTonic | kFunctionSubdominant, 0x100, 0x424},
    {30, "Major 13th", "maj13", {0, 4, 7, 11, 14, 18, 21}, 7,
     ChordCategory::Major, 0.35f, kFunctionTonic | kFunctionSubdominant, 0x000, 0xA40},
    {31, "Dominant 13th", "13", {0, 4, 7, 10, 14, 21}, 6,
     ChordCategory::Dominant, 0.6f, kFunctionDominant, 0x020, 0x600},
    {32, "Minor 13th", "m13", {0, 3, 7, 10, 14, 21}, 6,
     ChordCategory::Minor, 0.45f, kFunctionTonic | kFunctionSubdominant, 0x100, 0x600},
    {33, "Dominant 7 flat 9", "7b9", {0, 4, 7, 10, 13}, 5,
     ChordCategory::Dominant, 0.8f, kFunctionDominant, 0x020, 0x402},
    {34, "Dominant 7 sharp 9 (Hendrix)", "7#9", {0, 4, 7, 10, 15}, 5,
     ChordCategory::Dominant, 0.8f, kFunctionDominant, 0x020, 0x408},
    {35, "Dominant 7 flat 13", "7b13", {0, 4, 7, 10, 20}, 5,
     ChordCategory::Dominant, 0.75f, kFunctionDominant, 0x020, 0x500},
    {36, "Dominant 7 sharp 11", "7#11", {0, 4, 7, 10, 18}, 5,
     ChordCategory::Dominant, 0.65f, kFunctionDominant, 0x020, 0x440},
    {37, "Altered dominant (b9 #9 #11 b13)", "7alt", {0, 4, 10, 13, 15, 18, 20}, 7,
     ChordCategory::Dominant, 0.95f, kFunctionDominant, 0x000, 0x14A},
    {38, "Sus2 add 4", "sus2add4", {0, 2, 5, 7}, 4,
     ChordCategory::Suspended, 0.3f, kFunctionSubdominant | kFunctionDominant, 0x000, 0x024},
    {39, "Minor 9 without 5th", "m9(no5)", {0, 3, 10, 14}, 4,
     ChordCategory::Minor, 0.3f, kFunctionTonic | kFunctionSubdominant, 0x100, 0x404},
    {40, "Quartal", "quartal", {0, 5, 10}, 3,
     ChordCategory::Other, 0.35f, kFunctionTonic | kFunctionSubdominant | kFunctionDominant, 0x000, 0x420},
    {41, "Quintal", "quintal", {0, 7, 14}, 3,
     ChordCategory::Other, 0.3f, kFunctionTonic | kFunctionSubdominant | kFunctionDominant, 0x000, 0x004},
}};

// A chord as passed around: root pitch class, type and slash bass (-1 for none).
struct ChordSpec {
    int32_t root = 0;
    ChordType type = kChordMajor;
    int32_t bass = -1;
    bool operator==(const ChordSpec&) const = default;
};

// Pitch-class set of the chord; extensions fold onto their classes.
uint16_t chordMask(int root, ChordType type);
// (root + interval) mod 12 for each interval, in table order.
std::vector<int> chordPitchClasses(int root, ChordType type);
// root + interval for each interval, unreduced.
std::vector<int> chordNotes(int root, ChordType type);
// Sorts the notes and turns them into inversion k: k > 0 lifts the lowest
// notes an octave at a time, k < 0 drops the highest; whole multiples of the
// note count shift the chord by octaves. Returns the notes sorted.
std::vector<int> invertNotes(std::vector<int> notes, int inversion);
// The chord's notes over a bass pitch class (-1 for none): a chord tone is
// brought to the bottom by inversion, any other class is added below the root.
std::vector<int> slashChordNotes(int root, ChordType type, int bass);

} // namespace qv::theory
