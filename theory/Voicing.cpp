/*
 * Every style goes through buildVoicing. Shell, rootless, piano pop, quartal and supersaw have
 * their own builders. The other styles take interval classes from voicingTones, pick an inversion
 * with chooseInversion, then drop or add notes. Notes start from root + 60 and are moved by whole
 * octaves onto a centre pitch. voiceChord then fits the result to a range and may clear muddy low
 * intervals, while enumerateVoicings keeps every inversion and octave shift that fits without mud.
 */
#include "theory/Voicing.h"

#include "plugin/MusicalTime.h"

#include <algorithm>
#include <cmath>

namespace qv::theory {
namespace {

// Third, fifth and seventh of a type as interval classes (-1 when absent),
// read from the intervals below the octave. The working third stands in for
// a missing third: the type's second interval (the 2 of sus2, the 5 of sus4).
struct Anatomy {
    int third = -1;
    int fifth = -1;
    int seventh = -1;
    int workingThird = -1;
};

Anatomy anatomyOf(ChordType type)
{
    const ChordTypeInfo& info = kChordTypes[type];
    Anatomy a;
    // Starts at index 1 to skip the root and stops at the first interval above 11. The first 3 or
    // 4 becomes the third, the last 10 or 11 becomes the seventh, and a 9 fills the seventh only
    // while none has been seen.
    for (int i = 1; i < info.count; ++i) {
        const int iv = info.intervals[i];
        if (iv > 11)
            break;
        if (iv == 3 || iv == 4) {
            if (a.third < 0)
                a.third = iv;
        } else if (iv >= 6 && iv <= 8) {
            if (a.fifth < 0)
                a.fifth = iv;
        } else if (iv == 10 || iv == 11) {
            a.seventh = iv;
        } else if (iv == 9 && a.seventh < 0) {
            a.seventh = iv; // a sixth stands in for the seventh
        }
    }
    // For a type with intervals 0, 5, 7 the working third is 5.
    a.workingThird = a.third >= 0 ? a.third : (info.count > 1 ? info.intervals[1] % 12 : -1);
    return a;
}

bool isMuddy(int lower, int upper)
{
    const int gap = upper - lower;
    // Lower 46 with upper 48 is muddy (a second below 48), and so is 40 with 44. Neither 40 with
    // 47 (a fifth) nor 40 with 52 (an octave) is muddy.
    return (lower < 48 && gap < 3) || (lower < 43 && gap < 12 && gap != 7);
}

void sortUnique(Voicing& v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

void shiftAll(Voicing& v, int semitones)
{
    for (int& n : v)
        n += semitones;
}

int octaveShiftToward(double from, double to)
{
    // Rounds to the nearest octave count, with halves going up. From 67 to 60: -7/12 + 0.5 floors
    // to -1, so the shift is -12. From 66 to 60 the shift is 0.
    return 12 * static_cast<int>(std::floor((to - from) / 12.0 + 0.5));
}

Voicing buildQuartal(int root, ChordType type, int centre)
{
    const uint16_t members = chordMask(0, type);
    const uint16_t avoid = kChordTypes[type].avoidMask;
    const std::vector<int> classes = intervalClasses(type);
    int best = classes.front();
    // Prefer a stack that touches no avoid tone; fall back to any stack.
    for (const bool skipAvoid : {true, false}) {
        int bestScore = -1;
        for (const int s : classes) {
            int score = 0;
            bool avoided = false;
            for (int k = 0; k < 4; ++k) {
                const int pc = (s + 5 * k) % 12;
                score += (members >> pc) & 1;
                avoided = avoided || ((avoid >> pc) & 1);
            }
            if (skipAvoid && avoided)
                continue;
            if (score > bestScore) {
                bestScore = score;
                best = s;
            }
        }
        if (bestScore >= 0)
            break;
    }
    const int base = root + best + 60;
    return centreOnPitch({base, base + 5, base + 10, base + 15}, centre);
}

Voicing buildSupersaw(int root, ChordType type, int centre)
{
    const ChordTypeInfo& info = kChordTypes[type];
    const Anatomy a = anatomyOf(type);
    const int fifth = a.fifth >= 0 ? a.fifth : (info.count >= 3 ? info.intervals[2] % 12 : -1);
    // root + 12 lands nearest the centre, so b sits about an octave below it. The root is tripled,
    // the fifth doubled low and the working third doubled high, and sortUnique merges any
    // coinciding tones.
    const int b = root + octaveShiftToward(root + 12, centre);
    Voicing v{b, b + 12, b + 24};
    if (fifth >= 0) {
        v.push_back(b + fifth);
        v.push_back(b + fifth + 12);
    }
    v.push_back(b + a.workingThird + 12);
    v.push_back(b + a.workingThird + 24);
    sortUnique(v);
    return v;
}

Voicing buildShell(int root, ChordType type, int centre)
{
    const ChordTypeInfo& info = kChordTypes[type];
    const Anatomy a = anatomyOf(type);
    // Root and working third, plus the first present of seventh, fifth or the type's third
    // interval.
    std::vector<int> tones{0, a.workingThird};
    if (a.seventh >= 0)
        tones.push_back(a.seventh);
    else if (a.fifth >= 0)
        tones.push_back(a.fifth);
    else if (info.count > 2)
        tones.push_back(info.intervals[2] % 12);
    sortUnique(tones);
    shiftAll(tones, root + 60);
    return centreOnPitch(std::move(tones), centre);
}

Voicing buildRootless(int root, ChordType type, VoicingId voicing, int centre)
{
    const ChordTypeInfo& info = kChordTypes[type];
    const Anatomy a = anatomyOf(type);
    std::vector<int> tones = intervalClasses(type);
    // The root is removed. A type with a seventh, no interval from 13 to 15 and no class 2 gets
    // class 2 added.
    tones.erase(std::remove(tones.begin(), tones.end(), 0), tones.end());
    const bool hasNinth = std::any_of(info.intervals, info.intervals + info.count,
                                      [](int iv) { return iv >= 13 && iv <= 15; });
    if (a.seventh >= 0 && !hasNinth && std::find(tones.begin(), tones.end(), 2) == tones.end()) {
        tones.push_back(2);
        std::sort(tones.begin(), tones.end());
    }
    tones = keepByTonePriority(type, tones, 4);
    if (tones.size() < 2)
        return buildVoicing(root, type, kVoicingClose, 0, centre);

    // The anchor tone sits at the bottom; the tones below it move up an octave.
    const int anchor = voicing == kVoicingRootlessA ? a.workingThird : a.seventh;
    const auto it = std::find(tones.begin(), tones.end(), anchor);
    // For classes 0, 4, 7, 11 the tones are 2, 4, 7, 11. Style A anchors on 4 (k 1), giving 4 7 11
    // 14; style B anchors on 11 (k 3), giving 11 14 16 19. A missing anchor falls back to k 0 for
    // A and k 1 for B.
    const size_t k = it != tones.end() ? static_cast<size_t>(it - tones.begin())
                                       : (voicing == kVoicingRootlessA ? 0u : 1u);
    Voicing v;
    v.reserve(tones.size());
    for (size_t i = 0; i < tones.size(); ++i)
        v.push_back(tones[i] + root + 60 + (i < k ? 12 : 0));
    std::sort(v.begin(), v.end());
    return centreOnPitch(std::move(v), centre);
}

Voicing buildPianoPop(int root, ChordType type, int inversion, int centre)
{
    const int i = chooseInversion(type, root, kVoicingPianoPop, inversion, centre);
    const Voicing right = buildInversion(type, root, kVoicingPianoPop, i, centre);
    // Left hand: root about two octaves under the centre, then its fifth or octave.
    const int u = root + octaveShiftToward(root + 24, centre);
    const bool hasFifth = (chordMask(0, type) >> 7) & 1;
    Voicing v{u, hasFifth ? u + 7 : u + 12};
    v.insert(v.end(), right.begin(), right.end());
    return v;
}

} // namespace

std::vector<int> intervalClasses(ChordType type)
{
    const ChordTypeInfo& info = kChordTypes[type];
    std::vector<int> classes;
    classes.reserve(static_cast<size_t>(info.count));
    for (int i = 0; i < info.count; ++i)
        classes.push_back(info.intervals[i] % 12);
    sortUnique(classes);
    return classes;
}

std::vector<int> keepByTonePriority(ChordType type, const std::vector<int>& classes, int k)
{
    if (k >= static_cast<int>(classes.size()))
        return classes;
    const Anatomy a = anatomyOf(type);
    const uint16_t colour = kChordTypes[type].colourMask;
    auto rank = [&](int c) {
        if (c == a.workingThird || c == a.seventh)
            return 0;
        if (c == 0 || (c >= 0 && c < 12 && ((colour >> c) & 1)))
            return 1;
        if (c == a.fifth)
            return 3;
        return 2;
    };
    std::vector<int> kept = classes;
    // Ranks run from 0 (working third or seventh) through 1 (root or colour tone) and 2 (other) to
    // 3 (fifth). stable_sort keeps input order within a rank, so for ascending input the lower
    // classes win among equals. A negative k yields an empty list.
    std::stable_sort(kept.begin(), kept.end(), [&](int x, int y) { return rank(x) < rank(y); });
    kept.resize(static_cast<size_t>(std::max(k, 0)));
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<int> voicingTones(ChordType type, VoicingId voicing)
{
    switch (voicing) {
    case kVoicingClose:
    case kVoicingOpen:
    case kVoicingDrop2:
    case kVoicingDrop3:
    case kVoicingDrop24:
        return intervalClasses(type);
    case kVoicingPianoPop: {
        // The right hand of a triad is the whole triad; richer chords leave the
        // root to the left hand.
        std::vector<int> classes = intervalClasses(type);
        if (kChordTypes[type].count <= 3)
            return classes;
        classes.erase(std::remove(classes.begin(), classes.end(), 0), classes.end());
        return keepByTonePriority(type, classes, 4);
    }
    case kVoicingPluck:
        return keepByTonePriority(type, intervalClasses(type), 5);
    // Shell, rootless, quartal and supersaw get no tones here, so inversionCount reports 1 for
    // them.
    default:
        return {};
    }
}

int inversionCount(ChordType type, VoicingId voicing)
{
    return std::max(1, static_cast<int>(voicingTones(type, voicing).size()));
}

Voicing centreOnPitch(Voicing notes, int centre)
{
    double mean = 0.0;
    if (!notes.empty()) {
        for (int n : notes)
            mean += n;
        mean /= static_cast<double>(notes.size());
    }
    shiftAll(notes, octaveShiftToward(mean, centre));
    return notes;
}

Voicing buildInversion(ChordType type, int root, VoicingId voicing, int inversion, int centre)
{
    Voicing notes = voicingTones(type, voicing);
    shiftAll(notes, root + 60);
    return centreOnPitch(invertNotes(std::move(notes), inversion), centre);
}

int chooseInversion(ChordType type, int root, VoicingId voicing, int requested, int centre)
{
    const int n = inversionCount(type, voicing);
    if (requested != -1)
        return ((requested % n) + n) % n;
    int best = 0;
    double bestDistance = 1e9;
    for (int i = 0; i < n; ++i) {
        const Voicing v = buildInversion(type, root, voicing, i, centre);
        double mean = 0.0;
        for (int note : v)
            mean += note;
        if (!v.empty())
            mean /= static_cast<double>(v.size());
        const double distance = std::abs(mean - centre);
        // Because of the margin, a later inversion must be strictly nearer; equal distances keep
        // the lower index.
        if (distance < bestDistance - 1e-9) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

Voicing buildVoicing(int root, ChordType type, VoicingId voicing, int inversion, int centre)
{
    switch (voicing) {
    case kVoicingShell:
        return buildShell(root, type, centre);
    case kVoicingRootlessA:
    case kVoicingRootlessB:
        return buildRootless(root, type, voicing, centre);
    case kVoicingPianoPop:
        return buildPianoPop(root, type, inversion, centre);
    case kVoicingQuartal:
        return buildQuartal(root, type, centre);
    case kVoicingSupersaw:
        return buildSupersaw(root, type, centre);
    default:
        break;
    }

    const int i = chooseInversion(type, root, voicing, inversion, centre);
    Voicing v = buildInversion(type, root, voicing, i, centre);
    const int n = static_cast<int>(v.size());
    auto drop = [&v](int index) { v[static_cast<size_t>(index)] -= 12; };
    // Open lowers position 0 by an octave, Drop 2 position n-2, Drop 3 position n-3, and Drop 2&4
    // positions n-2 and n-4. With three notes, Drop 3 and Drop 2&4 both act like Drop 2. Pluck
    // with one or two tones adds the first note an octave up.
    switch (voicing) {
    case kVoicingOpen:
        if (n > 0)
            drop(0);
        break;
    case kVoicingDrop3:
    case kVoicingDrop24:
        if (n >= 4) {
            if (voicing == kVoicingDrop3) {
                drop(n - 3);
            } else {
                drop(n - 2);
                drop(n - 4);
            }
        } else if (n == 3) {
            drop(n - 2);
        }
        break;
    case kVoicingDrop2:
        if (n >= 3)
            drop(n - 2);
        break;
    case kVoicingPluck:
        if (n > 0 && n < 3)
            v.push_back(v.front() + 12);
        break;
    default:
        break;
    }
    std::sort(v.begin(), v.end());
    // Recentred because the drops moved the mean.
    return centreOnPitch(std::move(v), centre);
}

int countMuddyIntervals(Voicing notes)
{
    // Sorts its own copy, so only pitch neighbours are compared.
    std::sort(notes.begin(), notes.end());
    int count = 0;
    for (size_t i = 1; i < notes.size(); ++i)
        count += isMuddy(notes[i - 1], notes[i]) ? 1 : 0;
    return count;
}

Voicing liftMuddyNotes(Voicing notes)
{
    sortUnique(notes);
    // Each round raises the lower note of the lowest muddy pair by an octave and re-sorts, merging
    // a note that lands on an existing one. For example, 40, 44 becomes 44, 52, which is clean.
    for (int round = 0; round < 64; ++round) {
        size_t i = 1;
        while (i < notes.size() && !isMuddy(notes[i - 1], notes[i]))
            ++i;
        if (i >= notes.size())
            break;
        notes[i - 1] += 12;
        sortUnique(notes);
    }
    return notes;
}

Voicing fitVoicingToRange(Voicing notes, int low, int high, bool fixMud)
{
    if (notes.empty())
        return notes;
    sortUnique(notes);
    // The floor is met first. The ceiling loop then stops before the lowest note would fall below
    // low, so a chord wider than the range keeps its bottom inside and its top above high.
    if (low > 0)
        for (int i = 0; i < 12 && notes.front() < low; ++i)
            shiftAll(notes, 12);
    for (int i = 0; i < 12; ++i) {
        if (notes.back() <= high || notes.front() - 12 < low)
            break;
        shiftAll(notes, -12);
    }
    if (fixMud && countMuddyIntervals(notes) > 0) {
        // Whole octaves up first, as long as the top stays in range.
        for (int i = 0; i < 2; ++i) {
            if (countMuddyIntervals(notes) == 0)
                break;
            shiftAll(notes, 12);
            if (notes.back() > std::min(high, 127)) {
                shiftAll(notes, -12);
                break;
            }
        }
        if (countMuddyIntervals(notes) > 0)
            notes = liftMuddyNotes(std::move(notes));
    }
    // Lowers while the top exceeds 127, unless the lowest note is already under 12.
    for (int i = 0; i < 12; ++i) {
        if (notes.back() < 128 || notes.front() < 12)
            break;
        shiftAll(notes, -12);
    }
    return notes;
}

Voicing voiceChord(int root, ChordType type, VoicingId voicing, const VoicingSettings& settings)
{
    const int centre = settings.centre == -1 ? kVoicings[voicing].defaultCentre : settings.centre;
    // Only root's pitch class is used; the octave comes from the centre.
    Voicing notes = buildVoicing(pitchClass(root), type, voicing, settings.inversion, centre);
    return fitVoicingToRange(std::move(notes), settings.low, settings.high, settings.fixMud);
}

std::vector<Voicing> enumerateVoicings(int root, ChordType type, VoicingId voicing, int low, int high)
{
    const VoicingInfo& info = kVoicings[voicing];
    const int n = info.allowsInversions ? inversionCount(type, voicing) : 1;
    const int floorNote = std::max(low, 0);
    const int ceilNote = std::min(high, 127);
    std::vector<Voicing> out;
    for (int i = 0; i < n; ++i) {
        const Voicing base = buildVoicing(pitchClass(root), type, voicing, i, info.defaultCentre);
        if (base.empty())
            continue;
        const auto [lo, hi] = std::minmax_element(base.begin(), base.end());
        // Each shift from -8 to 8 octaves is kept only when every note lies within low..high
        // clamped to 0..127 and no pair is muddy.
        for (int s = -8; s <= 8; ++s) {
            if (*lo + 12 * s < floorNote || *hi + 12 * s > ceilNote)
                continue;
            Voicing v = base;
            shiftAll(v, 12 * s);
            if (countMuddyIntervals(v) == 0)
                out.push_back(std::move(v));
        }
    }
    // Different inversions or shifts can give the same notes, so duplicates are removed after a
    // lexicographic sort.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace qv::theory
