#pragma once
// The working context of one melody run and the records it works on.
//
// The melody generator fills a MelCtx once (pitch pool, chord timeline,
// style, budget, metre, hook window, harmony) and then plans its notes as
// MelNote records: the rhythm stage gives start and length, pickPitch the pool
// index, and the finishing passes tidy the whole line. Pitches are addressed
// by their index into the ascending pitch pool, so moves and leaps count pool
// steps, not semitones.
//
// The member functions are defined with their stages: setupHarmony in
// MelodyHarmony.cpp, pickPitch in MelodyPitch.cpp, the finishing passes in
// MelodyFinish.cpp.

#include "generators/Critic.h"
#include "generators/MelodyStyles.h"
#include "plugin/ClipModel.h"
#include "plugin/MelodyParams.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"
#include "theory/Scales.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace qv::gen::detail {

inline constexpr uint16_t kAllPitchClasses = 0x0FFF;
inline constexpr int32_t kRepetitiveRunLimit = 6; // the longest run of one pitch in a repetitive style

struct ReferenceClashTable;

// One chord of the melody's timeline.
struct MelChordSpan {
    double start = 0.0; // beats
    double end = 0.0;
    int32_t rootPc = 0;    // 0..11
    uint8_t chordType = 0; // index into the chord-type table
    uint16_t avoid = 0;    // pitch classes not to stress over the chord
    uint16_t allowed = kAllPitchClasses;

    bool operator==(const MelChordSpan&) const = default;
};

// One planned melody note.
struct MelNote {
    double start = 0.0; // beats
    double length = 0.0;
    int32_t poolIndex = 0;
    uint8_t strong = 0;
    uint8_t tension = 0; // placed as the tension note; never thinned or dropped
    uint8_t cadence = 0; // its pitch is settled; later pitch passes leave it
    uint8_t ghost = 0;
    uint8_t accent = 0;
    uint8_t doubled = 0; // played as two quick notes
    uint8_t hold = 0;    // a pinned pool rhythm holds it; rest enforcement keeps its length

    bool operator==(const MelNote&) const = default;
};

// What earlier pitch choices of a run did; fresh at the start of a run.
struct PickState {
    int32_t prevIndex = -1; // pool index of the previous note
    int32_t lastStep = 0;   // pool-index move onto the previous note
    int32_t repeatRun = 0;  // notes in a row on the previous pool index
    int32_t peakIndex = -1; // highest pool index so far
    int32_t peakCount = 0;
    int32_t strongCount = 0;      // notes chosen on strong beats
    int32_t strongChordTones = 0; // of those, chord tones

    bool operator==(const PickState&) const = default;
};

struct MelCtx {
    std::vector<int32_t> pitches;      // the pitch pool, ascending
    std::vector<MelChordSpan> chords;  // the chord timeline, in time order
    const MelodyStylePreset* style = nullptr;
    MelodyConstraints budget;
    TimeSignature meter;
    Rng* rng = nullptr;                // where pitch choices draw from
    const Clip* referenceClip = nullptr; // the bass clip to keep clear of, or none
    int32_t windowLow = 0;             // hook window, pool indices
    int32_t windowHigh = 0;
    uint16_t cadenceMask = 0;
    double stepWeight = 0.6;
    double leapWeight = 0.2;
    double tension = 0.5;
    int32_t repeatLimit = 3;
    int32_t maxLeap = 4;
    double leapProb = -1.0; // -1: automatic
    HarmonyFollow follow = HarmonyFollow::Chords;
    double chordBias = 1.0;
    int32_t keyRoot = 0;
    theory::ScaleId scale = theory::kScaleIonian;
    uint16_t tonicMask = 0;

    // Harmony (MelodyHarmony.cpp). Sets follow, chordBias, keyRoot, scale and
    // tonicMask from the settings (sanitised) and the harmony parameters,
    // gives every chord span its avoid and allowed sets, and widens the pitch
    // pool to the pitches low..high of every allowed class when chord scales
    // bring in classes outside the key.
    void setupHarmony(const SongSettings& settings, const MelodyHarmony& harmony, int32_t low, int32_t high);

    // Pitch choice (MelodyPitch.cpp). The pool index of the note at t (beats)
    // of the given length: the pool indices within reach of the previous note
    // are scored and one of the best few drawn. motifTarget is a pool index or
    // -1, contourTarget a (fractional) pool index. Draws exactly two uniforms
    // from *rng and updates the state. -1 only for an empty pool.
    int32_t pickPitch(PickState& state, double t, double length, int32_t motifTarget, double motifWeight,
                      double contourTarget) const;
    // The same with isStrong(t) given.
    int32_t pickPitch(PickState& state, double t, double length, int32_t motifTarget, double motifWeight,
                      double contourTarget, bool strong) const;
    struct PickTables;
    PickTables& pickTablesFor(int64_t reach) const;
    // What pickPitch reads of the context's settings, worked out once for a
    // run of picks over which they stay as they are (the generator's bar
    // loop); valid until another context picks on the thread.
    struct PickSetup {
        PickTables* tables = nullptr;
        int64_t reach = 2;
        size_t keep = 2;
        bool repetitive = false;
        int32_t runLimit = 3;
    };
    PickSetup pickSetup() const;
    // pickPitch with the setup made by pickSetup for these settings.
    int32_t pickPitch(const PickSetup& setup, PickState& state, double t, double length, int32_t motifTarget,
                      double motifWeight, double contourTarget, bool strong) const;

    // Finishing passes (MelodyFinish.cpp); notes in time order.
    // Moves the last note under a chord a pool step towards the next chord.
    void leadIntoChordChanges(std::vector<MelNote>& notes) const;
    // Settles note i on a cadence tone: the chord root or triad at the end
    // (final), the cadence degrees in the middle; flags it as a cadence.
    void cadenceNote(std::vector<MelNote>& notes, size_t index, bool final) const;
    // Breaks every run of more than `limit` equal pool indices by moving one
    // of the three notes before its end.
    void breakRepeats(std::vector<MelNote>& notes, int32_t limit) const;

    // Shared helpers of the stages.
    // Notes whether the chord timeline, now final, is in order without
    // overlaps; spanAt then looks near its last answer first. Call again
    // after changing the spans' times.
    void indexChords();
    // The chord span at t: the first with start <= t < end (within 1e-9),
    // else the last; null without spans.
    const MelChordSpan* spanAt(double t) const;
    // The pitches 0..127 that sit a semitone, a minor ninth or a tritone (in
    // any octave) from a note of the reference clip sounding at t (wrapped
    // into the clip's length). Empty without a reference clip with length and notes.
    std::bitset<128> referenceClashesAt(double t) const { return clashSetAt(t); }
    // The same set, held by the reference clip's table (valid until the next call).
    const std::bitset<128>& clashSetAt(double t) const;
    // The same set as two words: pitches 0..63, then 64..127 (valid until the next call).
    const uint64_t* clashWordsAt(double t) const;
    bool clashesWithReference(double t, int32_t pitch) const;
    // The longest allowed run of one pitch: 6 for a repetitive style, else repeatLimit.
    int32_t runLimit() const { return style != nullptr && style->repetitive != 0 ? kRepetitiveRunLimit : repeatLimit; }
    bool isStrong(double t) const { return isStrongBeat(t, meter); }

    // The clash table of the reference clip last looked up (MelodyContext.cpp),
    // and the segment of it the last look-up found.
    mutable const ReferenceClashTable* clashTable = nullptr;
    mutable size_t clashSegment = 0;

    // pickPitch's tables (MelodyPitch.cpp), kept per thread: the ones this
    // context last used.
    mutable PickTables* pickTables = nullptr;

    // Whether the chord spans follow one another without overlap, so that at
    // most one holds any time and spanAt may start from the span it found
    // last (spanCursor). Set by indexChords, once the timeline is final.
    bool spansDisjoint = false;
    mutable size_t spanCursor = 0;
};

} // namespace qv::gen::detail
