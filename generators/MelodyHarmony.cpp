/*
 * Works out, for each chord of the melody's chord timeline, which pitch classes a melody note may
 * use and which it should avoid. Every set is a 12-bit mask in which bit n stands for pitch class
 * n. A chord's candidate scales come from three sources: the key's mode on the chord root, a
 * Phrygian dominant when a dominant falls a fifth to a minor chord, and a table per chord type.
 * The first candidate whose scale holds every chord tone gives that chord's scale, chord and avoid
 * masks. MelCtx::setupHarmony needs the chord timeline filled first; it then writes each span's
 * avoid and allowed masks, and it rebuilds the pitch pool when those masks reach outside the key.
 */
#include "generators/MelodyHarmony.h"

#include "generators/MelodyContext.h"
#include "plugin/MusicalTime.h"

#include <algorithm>
#include <array>
#include <bit>

namespace qv::gen {

using namespace theory;

namespace {

constexpr uint16_t kAll = detail::kAllPitchClasses;

// Both helpers reduce pc with pitchClass first, so callers pass offsets such as root + 8 or pc -
// by directly.
bool has(uint16_t mask, int32_t pc)
{
    return ((mask >> pitchClass(pc)) & 1u) != 0;
}

uint16_t bit(int32_t pc)
{
    return static_cast<uint16_t>(1u << pitchClass(pc));
}

bool isSubset(uint16_t inner, uint16_t outer)
{
    return (inner & ~outer) == 0;
}

// The mask with pitch class `by` moved to 0.
uint16_t rotateDown(uint16_t mask, int32_t by)
{
    // Each set class pc moves to pc - by, wrapped into 0..11. For example, classes 2, 6 and 9
    // rotated down by 2 give 0, 4 and 7: the set seen from its own root.
    uint16_t out = 0;
    for (int32_t pc = 0; pc < 12; ++pc)
        if (has(mask, pc))
            out |= bit(pc - by);
    return out;
}

// The relative mask placed on a root.
uint16_t rotateUp(uint16_t mask, int32_t by)
{
    return rotateDown(mask, -by);
}

// Candidate scales by chord type, in preference order.
struct TypeScales {
    // Only the first count entries of ids are read.
    uint8_t count;
    std::array<ScaleId, 4> ids;
};

// Types given kNone below get no scale from the table, so their chord scales come only from the
// key mode, the Phrygian dominant rule or the unmatched fallback in chordScalesFor.
constexpr TypeScales kNone{0, {}};
constexpr TypeScales kMajorLike{3, {kScaleIonian, kScaleLydian, kScaleMixolydian}};
constexpr TypeScales kMinorLike{3, {kScaleDorian, kScaleAeolian, kScalePhrygian}};
constexpr TypeScales kSus2Like{4, {kScaleIonian, kScaleMixolydian, kScaleDorian, kScaleLydian}};
constexpr TypeScales kSus4Like{3, {kScaleMixolydian, kScaleIonian, kScaleDorian}};
constexpr TypeScales kPower{4, {kScaleIonian, kScaleDorian, kScaleMixolydian, kScaleAeolian}};
constexpr TypeScales kLydianOnly{1, {kScaleLydian}};
constexpr TypeScales kMajorSeventh{2, {kScaleIonian, kScaleLydian}};
constexpr TypeScales kDominant{1, {kScaleMixolydian}};
constexpr TypeScales kMinorMajor{2, {kScaleMelodicMinor, kScaleHarmonicMinor}};
constexpr TypeScales kSevenSus4{2, {kScaleMixolydian, kScaleDorian}};
constexpr TypeScales kMinorSixth{2, {kScaleDorian, kScaleMelodicMinor}};
constexpr TypeScales kMinorExtended{2, {kScaleDorian, kScaleAeolian}};
constexpr TypeScales kAddEleven{2, {kScaleIonian, kScaleMixolydian}};
constexpr TypeScales kDorianOnly{1, {kScaleDorian}};
constexpr TypeScales kSpanishDominant{1, {kScalePhrygianDominant}};
constexpr TypeScales kQuartal{3, {kScaleDorian, kScaleMixolydian, kScaleAeolian}};

// Indexed by chord type.
constexpr std::array<TypeScales, kChordTypeCount> kTypeScales{{
    kMajorLike,        // Major
    kMinorLike,        // Minor
    kNone,             // Diminished
    kNone,             // Augmented
    kSus2Like,         // Suspended 2nd
    kSus4Like,         // Suspended 4th
    kPower,            // Power chord (5)
    kLydianOnly,       // Major flat five
    kMajorSeventh,     // Major 7th
    kDominant,         // Dominant 7th
    kMinorLike,        // Minor 7th
    kMinorMajor,       // Minor-major 7th
    kNone,             // Half-diminished
    kNone,             // Diminished 7th
    kSevenSus4,        // Dominant 7 suspended 4th
    kNone,             // Major 7 sharp 5
    kNone,             // Dominant 7 sharp 5
    kNone,             // Dominant 7 flat 5
    kMajorLike,        // Major 6th
    kMinorSixth,       // Minor 6th
    kMajorLike,        // Add 9
    kMinorExtended,    // Minor add 9
    kMajorSeventh,     // 6/9
    kAddEleven,        // Add 11
    kMinorExtended,    // Minor add 11
    kMajorSeventh,     // Major 9th
    kDominant,         // Dominant 9th
    kMinorExtended,    // Minor 9th
    kDominant,         // Dominant 11th
    kMinorExtended,    // Minor 11th
    kLydianOnly,       // Major 13th
    kDominant,         // Dominant 13th
    kDorianOnly,       // Minor 13th
    kSpanishDominant,  // Dominant 7 flat 9
    kNone,             // Dominant 7 sharp 9
    kSpanishDominant,  // Dominant 7 flat 13
    kNone,             // Dominant 7 sharp 11
    kNone,             // Altered dominant
    kSus4Like,         // Sus2 add 4
    kMinorExtended,    // Minor 9 without 5th
    kQuartal,          // Quartal
    kSus2Like,         // Quintal
}};

// Keeps an id at its first position, so earlier sources of candidates stay ahead in preference
// order.
void addUnique(std::vector<ScaleId>& ids, ScaleId id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

bool hasInterval(const ScaleInfo& info, int32_t interval)
{
    for (int32_t i = 0; i < info.count; ++i)
        if (info.intervals[i] == interval)
            return true;
    return false;
}

// Per scale, the resolution of each degree 0..11 (weight 0: none).
using ResolutionRow = std::array<ScaleResolution, 12>;

// The scale's triad is 0, then a major third 4 or else a minor third 3, then 7 when present. Each
// other degree d gets a target: 11 goes up to 12 with weight 1; otherwise a triad tone a semitone
// below wins with weight 1, or else one a whole tone below with weight 0.5. For intervals
// 0,2,4,5,7,9,11 this gives 2→0 (0.5), 5→4 (1), 9→7 (0.5) and 11→12 (1).
ResolutionRow buildResolutions(ScaleId scale)
{
    ResolutionRow row{};
    const ScaleInfo& info = kScales[scale];
    std::array<int32_t, 3> triad{};
    int32_t triadCount = 0;
    triad[triadCount++] = 0;
    if (hasInterval(info, 4))
        triad[triadCount++] = 4;
    else if (hasInterval(info, 3))
        triad[triadCount++] = 3;
    if (hasInterval(info, 7))
        triad[triadCount++] = 7;
    const auto triadEnd = triad.begin() + triadCount;
    const auto isTriad = [&](int32_t d) { return std::find(triad.begin(), triadEnd, d) != triadEnd; };

    for (int32_t i = 1; i < info.count; ++i) {
        const int32_t d = info.intervals[i];
        if (isTriad(d))
            continue;
        if (d == 11) {
            row[size_t(d)] = {11, 12, 1.0};
            continue;
        }
        for (const auto& [gap, weight] : {std::pair{1, 1.0}, std::pair{2, 0.5}}) {
            const auto t = std::find(triad.begin(), triadEnd, d - gap);
            if (t != triadEnd) {
                row[size_t(d)] = {d, *t, weight};
                break;
            }
        }
    }
    return row;
}

const std::array<ResolutionRow, kScaleCount>& resolutionTable()
{
    // Built on the first call as a function-local static and only read afterwards;
    // scaleResolutions and resolutionFor share it.
    static const std::array<ResolutionRow, kScaleCount> table = [] {
        std::array<ResolutionRow, kScaleCount> t{};
        for (int s = 0; s < kScaleCount; ++s)
            t[size_t(s)] = buildResolutions(ScaleId(s));
        return t;
    }();
    return table;
}

// chordScalesFor(chord, key, scale, next).front() for chords without a slash
// bass, kept per thread by its inputs: every melody take of every candidate
// asks for the same few chords.
ChordScale firstChordScale(int32_t root, uint8_t type, int32_t nextRoot, uint8_t nextType, int32_t keyRoot,
                           ScaleId scale)
{
    // A direct-mapped table of 64 slots per thread: the hashed inputs pick one slot, and a miss
    // overwrites that slot.
    struct Slot {
        bool used = false;
        int32_t root, nextRoot, keyRoot;
        uint8_t type, nextType, scale;
        ChordScale value;
    };
    thread_local std::array<Slot, 64> slots{};
    const auto h = static_cast<uint32_t>(root * 31 + nextRoot * 7 + type * 131 + nextType * 17 + keyRoot * 3
                                         + scale * 59);
    Slot& slot = slots[h % slots.size()];
    // A hit needs all six inputs to match, so inputs that hash to the same slot only evict each
    // other and cost a recomputation.
    if (slot.used && slot.root == root && slot.type == type && slot.nextRoot == nextRoot
        && slot.nextType == nextType && slot.keyRoot == keyRoot && slot.scale == scale)
        return slot.value;
    const ChordSpec chord{root, type, -1};
    const ChordSpec next{nextRoot, nextType, -1};
    // front() always has an element, because chordScalesFor falls back to one unmatched entry.
    slot = {true, root, nextRoot, keyRoot, type, nextType, scale, chordScalesFor(chord, keyRoot, scale, next).front()};
    return slot.value;
}

} // namespace

std::vector<ScaleId> chordTypeScales(ChordType type)
{
    const TypeScales& row = kTypeScales[type];
    // Copies the row's first count ids; kNone types give an empty list.
    return std::vector<ScaleId>(row.ids.begin(), row.ids.begin() + row.count);
}

bool isDominantOfMinor(const ChordSpec& chord, const ChordSpec& next)
{
    // Next's root must lie seven semitones below chord's root, wrapped, and next must be of the
    // Minor category; for example, a chord on 4 before a minor chord on 9.
    return pitchClass(next.root) == pitchClass(chord.root - 7) && kChordTypes[next.type].category == ChordCategory::Minor;
}

std::vector<ScaleId> candidateChordScales(const ChordSpec& chord, int32_t keyRoot, ScaleId keyScale,
                                          const ChordSpec& next)
{
    std::vector<ScaleId> ids;
    const uint16_t keySet = scaleMask(keyRoot, keyScale);
    const int32_t root = pitchClass(chord.root);
    // The key's own mode on the chord root comes first, only for keys of seven or more tones whose
    // set holds every chord tone. It is found as the first scale whose pattern on 0 equals the key
    // set rotated down to the root.
    if (kScales[keyScale].count >= 7 && isSubset(chordMask(root, chord.type), keySet)) {
        const uint16_t mode = rotateDown(keySet, root);
        for (int s = 0; s < kScaleCount; ++s)
            if (scaleMask(0, ScaleId(s)) == mode) {
                addUnique(ids, ScaleId(s));
                break;
            }
    }
    // Next comes Phrygian dominant for a Dominant-category chord falling a fifth to a minor chord,
    // then the type's row, with duplicates dropped.
    if (kChordTypes[chord.type].category == ChordCategory::Dominant && isDominantOfMinor(chord, next))
        addUnique(ids, kScalePhrygianDominant);
    const TypeScales& row = kTypeScales[chord.type];
    for (uint8_t i = 0; i < row.count; ++i)
        addUnique(ids, row.ids[i]);
    return ids;
}

ChordScale makeChordScale(const ChordSpec& chord, int32_t keyRoot, ScaleId keyScale, ScaleId scaleId, bool matched)
{
    const int32_t root = pitchClass(chord.root);
    ChordScale cs;
    cs.scaleMask = matched ? scaleMask(root, scaleId) : kAll;
    cs.chordMask = chordMask(root, chord.type);
    // An avoid tone is a scale tone that is not a chord tone but lies a semitone above one. For
    // chord tones 0, 4, 7 in scale 0,2,4,5,7,9,11, only 5 qualifies.
    for (int32_t pc = 0; pc < 12; ++pc)
        if (has(cs.scaleMask, pc) && !has(cs.chordMask, pc) && has(cs.chordMask, pc - 1))
            cs.avoidMask |= bit(pc);
    // Dominant chords drop from avoid the classes 1, 3 and 8 semitones above the root, so those
    // tensions stay usable.
    if (kChordTypes[chord.type].category == ChordCategory::Dominant)
        cs.avoidMask &= static_cast<uint16_t>(~(bit(root + 1) | bit(root + 3) | bit(root + 8)));
    // setupHarmony reads chordInKey to choose between the key set with the type's own avoid mask
    // and this chord scale's masks.
    cs.chordInKey = isSubset(cs.chordMask, scaleMask(keyRoot, keyScale));
    return cs;
}

std::vector<ChordScale> chordScalesFor(const ChordSpec& chord, int32_t keyRoot, ScaleId keyScale,
                                       const ChordSpec& next)
{
    std::vector<ChordScale> out;
    const int32_t root = pitchClass(chord.root);
    const uint16_t tones = chordMask(root, chord.type);
    // Keeps, in candidate order, each candidate whose scale on the root holds all chord tones. If
    // none is left, one unmatched entry is added, with every class in its scale mask.
    for (ScaleId id : candidateChordScales(chord, keyRoot, keyScale, next))
        if (isSubset(tones, scaleMask(root, id)))
            out.push_back(makeChordScale(chord, keyRoot, keyScale, id, true));
    if (out.empty())
        out.push_back(makeChordScale(chord, keyRoot, keyScale, keyScale, false));
    return out;
}

uint16_t tonicTriadMask(int32_t keyRoot, ScaleId scale)
{
    const ScaleInfo& info = kScales[scale];
    // Five or more tones give the first, third and fifth scale degrees; smaller scales give the
    // root and the fifth above it.
    if (info.count >= 5)
        return bit(keyRoot + info.intervals[0]) | bit(keyRoot + info.intervals[2]) | bit(keyRoot + info.intervals[4]);
    return bit(keyRoot) | bit(keyRoot + 7);
}

uint16_t pentatonicMask(int32_t keyRoot, ScaleId scale)
{
    const uint16_t s = scaleMask(keyRoot, scale);
    // The key counts as minor if it lacks the major third or has the minor third, so a scale with
    // both thirds is treated as minor.
    const bool minor = !has(s, keyRoot + 4) || has(s, keyRoot + 3);
    constexpr uint16_t kMinorPenta = (1u << 0) | (1u << 3) | (1u << 5) | (1u << 7) | (1u << 10);
    constexpr uint16_t kMajorPenta = (1u << 0) | (1u << 2) | (1u << 4) | (1u << 7) | (1u << 9);
    const uint16_t p = s & rotateUp(minor ? kMinorPenta : kMajorPenta, keyRoot);
    // The whole key scale is kept when fewer than four pentatonic classes survive the
    // intersection.
    return std::popcount(p) >= 4 ? p : s;
}

uint16_t passingToneMask(uint16_t chordTones, uint16_t scaleSet, uint16_t excluded)
{
    chordTones &= kAll;
    // The gap searches below stop only at a chord tone, so an empty chord set returns 0 before
    // them.
    if (chordTones == 0)
        return 0;
    uint16_t out = 0;
    for (int32_t pc = 0; pc < 12; ++pc) {
        if (!has(scaleSet, pc) || has(chordTones, pc) || has(excluded, pc))
            continue;
        // A tone passes when chord tones lie at most two semitones below and above it. For chord
        // 0,4,7 in scale 0,2,4,5,7,9,11: 2 (gaps 2 and 2) and 5 (1 and 2) pass, 9 fails (3 above)
        // and 11 fails (4 below).
        int32_t below = 1;
        while (!has(chordTones, pc - below))
            ++below;
        int32_t above = 1;
        while (!has(chordTones, pc + above))
            ++above;
        if (below <= 2 && above <= 2)
            out |= bit(pc);
    }
    return out;
}

std::vector<ScaleResolution> scaleResolutions(ScaleId scale)
{
    std::vector<ScaleResolution> out;
    // Only degrees that have a resolution are listed, in ascending degree order.
    for (const ScaleResolution& r : resolutionTable()[scale])
        if (r.weight > 0.0)
            out.push_back(r);
    return out;
}

namespace detail {

namespace {

// The classes of a type's first k tones above a root of class 0, for every k.
constexpr auto kRelativeChordTones = [] {
    // Row k is the union of the type's first k intervals mod 12; row 0 is empty, and rows past the
    // type's tone count repeat the full set. The table is built at compile time.
    std::array<std::array<uint16_t, 9>, kChordTypeCount> t{};
    for (size_t type = 0; type < kChordTypeCount; ++type)
        for (int32_t k = 1; k <= 8; ++k)
            t[type][size_t(k)] = static_cast<uint16_t>(
                t[type][size_t(k - 1)]
                | (k <= kChordTypes[type].count ? 1u << (kChordTypes[type].intervals[k - 1] % 12) : 0u));
    return t;
}();

} // namespace

uint16_t chordTonesMask(int32_t root, uint8_t chordType, int32_t n)
{
    // Placing the relative set on the root turns the 12-bit set round.
    const int32_t count = std::clamp(std::min(n, kChordTypes[chordType].count), 0, 8);
    const uint32_t relative = kRelativeChordTones[chordType][size_t(count)];
    const int32_t r = pitchClass(root);
    // A 12-bit rotation: bits pushed past 11 return at the low end, and with r = 0 the right shift
    // by 12 clears the set. For example, relative 0, 4, 7 on root 9 gives 9, 1, 4.
    return static_cast<uint16_t>(((relative << r) | (relative >> (12 - r))) & kAll);
}

const ScaleResolution* resolutionFor(ScaleId scale, int32_t degree)
{
    // The degree is wrapped to a class; null means that degree has no resolution in the scale.
    const ScaleResolution& r = resolutionTable()[scale][size_t(pitchClass(degree))];
    return r.weight > 0.0 ? &r : nullptr;
}

void MelCtx::setupHarmony(const SongSettings& settings, const MelodyHarmony& harmony, int32_t low, int32_t high)
{
    // chordBias is 0 when following the scale only, the clamped parameter for Both, and 1 for any
    // other follow mode.
    follow = harmony.follow;
    switch (follow) {
    case HarmonyFollow::Scale: chordBias = 0.0; break;
    case HarmonyFollow::Both: chordBias = clampUnit(harmony.chordBias); break;
    default: chordBias = 1.0; break;
    }
    keyRoot = pitchClass(settings.key);
    // An out-of-range scale falls back to Ionian before any table lookup.
    scale = settings.scale < kScaleCount ? settings.scale : ScaleId(kScaleIonian);
    tonicMask = tonicTriadMask(keyRoot, scale);
    const uint16_t keySet = scaleMask(keyRoot, scale);

    // In Scale mode toneSet is every span's allowed set: the key, its pentatonic subset, or the
    // tonic triad plus its passing tones.
    uint16_t toneSet = keySet;
    if (harmony.toneSet == ToneSet::Pentatonic)
        toneSet = pentatonicMask(keyRoot, scale);
    else if (harmony.toneSet == ToneSet::ChordPassing)
        toneSet = tonicMask | passingToneMask(tonicMask, keySet, 0);

    // With no chords, no span needs sets and the pitch pool is left as it was.
    if (chords.empty())
        return;
    // The sets depend only on the chord and the chord after it, and the
    // timeline repeats its progression: each pair is worked out once.
    struct Known {
        // Up to 16 distinct chord/next-chord pairs are stored; further new pairs are computed each
        // time but not kept.
        int32_t root, nextRoot;
        uint8_t type, nextType;
        uint16_t avoid, allowed;
    };
    std::array<Known, 16> known;
    size_t knownCount = 0;
    uint16_t all = keySet;
    const size_t count = chords.size();
    for (size_t i = 0; i < count; ++i) {
        MelChordSpan& span = chords[i];
        if (follow == HarmonyFollow::Scale) {
            span.avoid = 0;
            span.allowed = toneSet;
            continue;
        }
        // The last chord's next wraps to the first, since the progression repeats.
        const MelChordSpan& nextSpan = chords[(i + 1) % count];
        const auto same = [&](const Known& k) {
            return k.root == span.rootPc && k.type == span.chordType && k.nextRoot == nextSpan.rootPc &&
                   k.nextType == nextSpan.chordType;
        };
        const auto found = std::find_if(known.begin(), known.begin() + knownCount, same);
        if (found != known.begin() + knownCount) {
            span.avoid = found->avoid;
            span.allowed = found->allowed;
            continue;
        }
        const ChordScale cs = firstChordScale(span.rootPc, span.chordType, nextSpan.rootPc, nextSpan.chordType,
                                              keyRoot, scale);
        // A chord in the key gets its type's own avoid mask placed on its root, and the key set; a
        // chord outside the key gets its chord scale's avoid and scale masks. Chord tones are
        // always allowed.
        span.avoid = cs.chordInKey ? rotateUp(kChordTypes[span.chordType].avoidMask, span.rootPc) : cs.avoidMask;
        uint16_t allowed = (cs.chordInKey ? keySet : cs.scaleMask) | cs.chordMask;
        // Pentatonic cuts the allowed set to the key's pentatonic plus chord tones; ChordPassing
        // keeps chord tones plus passing tones within it, leaving out avoid tones.
        if (harmony.toneSet == ToneSet::Pentatonic)
            allowed = (allowed & pentatonicMask(keyRoot, scale)) | cs.chordMask;
        else if (harmony.toneSet == ToneSet::ChordPassing)
            allowed = cs.chordMask | passingToneMask(cs.chordMask, allowed, span.avoid);
        span.allowed = allowed;
        all |= allowed;
        if (knownCount < known.size())
            known[knownCount++] = {span.rootPc, nextSpan.rootPc, span.chordType, nextSpan.chordType, span.avoid,
                                   allowed};
    }
    // If no span allowed a class outside the key, the pool stays unchanged. Otherwise it becomes
    // every MIDI pitch from low to high, clipped to 0..127, whose class is in the key or any
    // span's allowed set.
    if (all == keySet)
        return;
    // Chromatic chord tones and tones of borrowed chord scales join the pool.
    pitches.clear();
    for (int32_t p = std::max(low, 0); p <= std::min(high, 127); ++p)
        if (has(all, p))
            pitches.push_back(p);
}

} // namespace detail

} // namespace qv::gen
