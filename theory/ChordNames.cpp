/*
 * Turns pitches and chord specs into names and recognizes a chord from a set of notes.
 * recognizeChord builds a 12-bit pitch-class set and compares it with chordMask for every chord
 * type and root. chordSymbol joins noteName, the table symbol and an optional slash bass.
 */
#include "theory/ChordNames.h"

#include "plugin/MusicalTime.h"

#include <algorithm>

namespace qv::theory {

std::string noteName(int pitch, bool flats)
{
    const auto& names = flats ? kFlatNoteNames : kSharpNoteNames;
    // The pitch class indexes the 12-entry name table.
    return std::string(names[static_cast<size_t>(pitchClass(pitch))]);
}

bool prefersFlats(int keyRoot, ScaleId scale)
{
    const ScaleInfo& info = kScales[scale];
    // Whether the scale contains a major third (interval 4).
    const bool majorThird = std::find(info.intervals, info.intervals + info.count, 4)
                            != info.intervals + info.count;
    // Without a major third the root is moved up 3 semitones. For example, root 9 gives r = 0,
    // whose bit is clear in flatKeys, so sharps are used.
    const int r = pitchClass(majorThird ? keyRoot : keyRoot + 3);
    constexpr uint16_t flatKeys = (1u << 1) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 8) | (1u << 10);
    return (flatKeys >> r) & 1u;
}

std::string chordSymbol(const ChordSpec& chord, bool flats)
{
    std::string out = noteName(chord.root, flats);
    out += kChordTypes[chord.type].symbol;
    // A bass of −1, or one of the root's class, adds no slash part.
    if (chord.bass >= 0 && pitchClass(chord.bass) != pitchClass(chord.root)) {
        out += '/';
        out += noteName(chord.bass, flats);
    }
    return out;
}

std::optional<ChordSpec> recognizeChord(const std::vector<int>& notes)
{
    if (notes.empty())
        return std::nullopt;
    // Octaves and duplicates collapse into one bit per pitch class.
    uint16_t set = 0;
    for (int p : notes)
        set |= static_cast<uint16_t>(1u << pitchClass(p));
    const int lowest = pitchClass(*std::min_element(notes.begin(), notes.end()));

    std::optional<ChordSpec> firstMatch;
    // Types are tried in table order and roots from 0 to 11. A match rooted on the lowest note
    // wins even when a slash match was found earlier. For C E G A (lowest C), minor 7th on A
    // matches first and is held as A m7/C, then Major 6th on C returns C6. For A C E G, Am7
    // returns at once.
    for (int type = 0; type < kChordTypeCount; ++type) {
        for (int root = 0; root < 12; ++root) {
            if (chordMask(root, static_cast<ChordType>(type)) != set)
                continue;
            if (root == lowest)
                return ChordSpec{root, static_cast<ChordType>(type), -1};
            // The bass stored is the lowest note's pitch class, not the pitch itself.
            if (!firstMatch)
                firstMatch = ChordSpec{root, static_cast<ChordType>(type), lowest};
        }
    }
    return firstMatch;
}

std::string scaleName(ScaleId scale)
{
    // The Ionian and Aeolian scales get the plain names.
    if (scale == kScaleIonian)
        return "major";
    if (scale == kScaleAeolian)
        return "minor";
    return std::string(kScales[scale].name);
}

std::string keyName(int root, ScaleId scale)
{
    // Always spelled with sharps, whatever prefersFlats says.
    return noteName(root, false) + " " + scaleName(scale);
}

} // namespace qv::theory
