/*
 * Builds chords from the kChordTypes table as pitch-class masks, class lists or concrete notes,
 * and rearranges notes into inversions. slashChordNotes combines them: a bass that is a chord tone
 * (checked with chordMask) is moved to the bottom through invertNotes, and any other bass is added
 * as a note below the root.
 */
#include "theory/ChordTypes.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cstdlib>

namespace qv::theory {

uint16_t chordMask(int root, ChordType type)
{
    const ChordTypeInfo& info = kChordTypes[type];
    uint16_t mask = 0;
    // Example: Dominant 9th on 0 is {0, 4, 7, 10, 14}; 14 folds to 2, giving bits 0, 2, 4, 7 and
    // 10.
    for (int i = 0; i < info.count; ++i)
        mask |= static_cast<uint16_t>(1u << pitchClass(root + info.intervals[i]));
    return mask;
}

std::vector<int> chordPitchClasses(int root, ChordType type)
{
    const ChordTypeInfo& info = kChordTypes[type];
    std::vector<int> out;
    out.reserve(static_cast<size_t>(info.count));
    // Keeps table order and any repeated classes.
    for (int i = 0; i < info.count; ++i)
        out.push_back(pitchClass(root + info.intervals[i]));
    return out;
}

std::vector<int> chordNotes(int root, ChordType type)
{
    const ChordTypeInfo& info = kChordTypes[type];
    std::vector<int> out;
    out.reserve(static_cast<size_t>(info.count));
    // Root 60 major gives 60, 64, 67.
    for (int i = 0; i < info.count; ++i)
        out.push_back(root + info.intervals[i]);
    return out;
}

std::vector<int> invertNotes(std::vector<int> notes, int inversion)
{
    const int n = static_cast<int>(notes.size());
    if (n == 0)
        return notes;
    std::sort(notes.begin(), notes.end());
    // Widening before taking the absolute value avoids overflow for the most negative int.
    const long long m = std::llabs(static_cast<long long>(inversion));
    // m / n full cycles become whole octaves; the remainder part is the partial inversion. With 3
    // notes, inversion 4 gives one octave plus 1.
    const int whole = static_cast<int>(m / n) * 12;
    const int part = static_cast<int>(m % n);
    if (inversion >= 0) {
        // Lift each of the lowest `part` notes just above the lowest note that stays.
        const int floorNote = notes[static_cast<size_t>(part)];
        for (int i = 0; i < part; ++i) {
            int& x = notes[static_cast<size_t>(i)];
            // A note equal to floorNote is lifted too, so it ends above it. Example {60, 64, 67}
            // at inversion 1: 60 rises by 12 × (4 / 12 + 1) = 12 to 72, giving {64, 67, 72}.
            if (x <= floorNote)
                x += 12 * ((floorNote - x) / 12 + 1);
        }
        for (int& x : notes)
            x += whole;
    } else {
        // Drop each of the highest `part` notes just below the highest note that stays.
        const int s = n - part;
        if (part > 0) {
            const int ceilNote = notes[static_cast<size_t>(s - 1)];
            for (int i = n - 1; i >= s; --i) {
                int& x = notes[static_cast<size_t>(i)];
                // Example {60, 64, 67} at inversion −1: ceilNote is 64, and 67 drops by 12 × (3 /
                // 12 + 1) = 12 to 55, giving {55, 60, 64}.
                if (x >= ceilNote)
                    x -= 12 * ((x - ceilNote) / 12 + 1);
            }
        }
        for (int& x : notes)
            x -= whole;
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

std::vector<int> slashChordNotes(int root, ChordType type, int bass)
{
    std::vector<int> notes = chordNotes(root, type);
    // A bass below 0 means no slash part.
    if (bass < 0)
        return notes;
    const int bassClass = pitchClass(bass);
    // The mask covers extensions too, so a bass matching an added ninth counts as a chord tone.
    // The first note of that class gives the inversion index that brings it to the bottom: C major
    // over E (4) is index 1, giving {64, 67, 72}.
    if ((chordMask(pitchClass(root), type) >> bassClass) & 1u) {
        for (size_t i = 0; i < notes.size(); ++i)
            if (pitchClass(notes[i]) == bassClass)
                return invertNotes(std::move(notes), static_cast<int>(i));
    }
    // Nearest lower pitch of the bass class under the root (never the root's class here).
    const int below = pitchClass(root - bassClass);
    // below is the distance down from the root to the nearest pitch of the bass class. Root 60
    // over class 2 gives pitchClass(58) = 10, so 50 is inserted first.
    notes.insert(notes.begin(), root - (below == 0 ? 12 : below));
    return notes;
}

} // namespace qv::theory
