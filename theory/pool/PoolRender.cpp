/*
 * Turns one pool entry into a clip. expandSteps lays the entry's onset masks over the loop as
 * time-ordered step events, each with an index into the entry's degrees. renderEntry then gives
 * each event one pitch in a way set by its layer: Bass counts scale steps from the sounding
 * chord's root and is then pulled onto chord tones, Melody counts scale degrees from the tonic,
 * reshaped by fitMelodyDegrees and moved by whole octaves toward the register window, and Arp
 * indexes the chord's tones with octave wrap. emitStepNotes shapes each note's length, velocity
 * and double hit from the layer's style row. Every choice follows a fixed candidate order, so
 * equal inputs render equal clips.
 */
#include "theory/pool/PoolRender.h"

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/MusicalTime.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qv::pool {
namespace {

constexpr double kRenderBeatsPerBar = 4.0;
// A sixteenth step is a quarter beat in 4/4, so step 12 of bar 2 starts at 2 × 4 + 12 × 0.25 = 11
// beats.
constexpr double kStepBeats = 0.25;
constexpr double kShortestNote = 0.0625;
// A doubled step plays two 0.11-beat hits 0.125 beats apart, so the second ends at 0.235, inside
// the 0.25 room it needs.
constexpr double kDoubleHitLength = 0.11;
constexpr double kDoubleHitGap = 0.125;
constexpr double kDoubleHitRoom = 0.25; // a doubled step needs this long to play twice
constexpr int32_t kAccentBoost = 16;
constexpr int32_t kGhostVelocity = 46;
// Chord-tone search reach of the bass fit, in semitones.
constexpr int32_t kBassFitReach = 6;
constexpr int32_t kMelodyLeap = 5; // scale steps

constexpr uint8_t kBass = layerIndex(LayerId::Bass);
constexpr uint8_t kArp = layerIndex(LayerId::Arp);
constexpr uint8_t kMelody = layerIndex(LayerId::Melody);

// How one layer renders: note shape, register window and channel.
struct LayerStyle {
    bool rendered = false;
    int32_t velocity = 0; // base velocity
    double gate = 0.0;    // share of the time to the next onset an unheld note lasts
    double longest = 0.0; // beats
    int32_t low = 0;
    int32_t high = 0;
    int32_t channel = 1;
};

// Rows are indexed by layer number. The Chords row stays default, so layerStyle returns null for
// it and nothing of that layer renders.
constexpr std::array<LayerStyle, kNumLayers> kLayerStyles{{
    {true, 96, 0.85, 2.0, 36, 55, 3}, // Bass
    {},                               // Chords: never rendered
    {true, 84, 0.70, 1.0, 60, 84, 2}, // Arp
    {true, 94, 0.92, 4.0, 64, 88, 4}, // Melody
}};

const LayerStyle* layerStyle(uint8_t layer)
{
    // Null for out-of-range layers and for the Chords row; renderEntry and emitStepNotes both stop
    // on null.
    return layer < kLayerStyles.size() && kLayerStyles[layer].rendered ? &kLayerStyles[layer] : nullptr;
}

// Key and scale brought into the ranges the theory tables index with.
int32_t keyOf(const RenderContext& context)
{
    return pitchClass(context.key);
}

theory::ScaleId scaleOf(const RenderContext& context)
{
    return context.scale < theory::kScaleCount ? context.scale : theory::ScaleId{theory::kScaleIonian};
}

theory::ChordType chordTypeOf(const ProgressionChord& chord)
{
    return chord.type < theory::kChordTypeCount ? chord.type : theory::ChordType{theory::kChordMajor};
}

// The chord root's pitch class in the key.
int32_t rootClass(const ProgressionChord& chord, int32_t key)
{
    // Both the chord's offset and the sum are folded to a class, so an offset of 14 above key 11
    // gives class 1.
    return pitchClass(key + pitchClass(chord.root));
}

// The last chord (in list order) started at or before `time`, else the first.
const ProgressionChord& chordAt(const std::vector<ProgressionChord>& chords, double time)
{
    const ProgressionChord* found = &chords.front();
    // The whole list is scanned, so the result is the last qualifying chord in list order, not the
    // one with the latest start. kBeatEpsilon lets a time a hair before a change already count the
    // new chord. The list must not be empty.
    for (const ProgressionChord& c : chords)
        if (c.startBar * kRenderBeatsPerBar <= time + kBeatEpsilon)
            found = &c;
    return *found;
}

uint16_t chordToneMask(const std::vector<ProgressionChord>& chords, int32_t key, double time)
{
    // With no chords every pitch class counts as a chord tone, so every chord-tone test passes.
    if (chords.empty())
        return 0xFFFF;
    const ProgressionChord& chord = chordAt(chords, time);
    const theory::ChordTypeInfo& info = theory::kChordTypes[chordTypeOf(chord)];
    const int32_t root = rootClass(chord, key);
    uint16_t mask = 0;
    // At most four intervals count. With intervals 0, 4, 7 and root class 2, bits 2, 6 and 9 are
    // set.
    for (int32_t i = 0; i < std::min(info.count, 4); ++i)
        mask = static_cast<uint16_t>(mask | 1u << pitchClass(root + info.intervals[i]));
    return mask;
}

std::vector<uint16_t> eventMasks(const std::vector<StepEvent>& events, const std::vector<ProgressionChord>& chords,
                                 int32_t key)
{
    std::vector<uint16_t> masks(events.size());
    for (size_t i = 0; i < events.size(); ++i)
        masks[i] = chordToneMask(chords, key, events[i].time);
    return masks;
}

bool inMask(uint16_t mask, int32_t pitch)
{
    return ((mask >> pitchClass(pitch)) & 1u) != 0;
}

// The pitch `degree` scale steps above the tonic at `key`.
int32_t pitchOfDegree(int32_t key, theory::ScaleId scale, int32_t degree)
{
    return theory::moveByScaleSteps(key, key, scale, degree);
}

// The lowest pitch at or above `low` with the chord root's class.
int32_t rootAtOrAbove(const ProgressionChord& chord, int32_t key, int32_t low)
{
    // pitchClass(root − low) is the upward distance from low to the root's class: low 36 and root
    // class 7 give 36 + 7 = 43.
    return low + pitchClass(rootClass(chord, key) - low);
}

// Octave moves into the window, as far as the MIDI range allows.
int32_t foldIntoWindow(int32_t pitch, int32_t low, int32_t high)
{
    // Each loop stops at the MIDI edge, so a pitch can stay outside the window. A window narrower
    // than an octave can also push a lowered pitch back above high: 66 in 60..64 drops to 54, then
    // rises to 66 again.
    while (pitch > high && pitch - 12 >= 0)
        pitch -= 12;
    while (pitch < low && pitch + 12 <= 127)
        pitch += 12;
    return pitch;
}

int32_t floorDivide(int32_t a, int32_t b)
{
    // Rounds toward minus infinity for positive b: −1 / 3 gives −1, not 0, so negative Arp degrees
    // drop an octave.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

double chordToneShareOf(const RenderContext& context)
{
    const double share = context.chordToneShare;
    // NaN would pass through clamp unchanged, so it is mapped to the default first.
    return std::isnan(share) ? kDefaultChordToneShare : std::clamp(share, 0.0, 1.0);
}

} // namespace

std::vector<StepEvent> expandSteps(const PoolEntry& entry, int32_t loopBars, double beatsPerBar)
{
    // Clamping the entry's bars keeps masks[k] and prefix[k] in range.
    const int32_t bars = std::clamp(loopBars, 1, kMaxRenderBars);
    const int32_t entryBars = std::clamp<int32_t>(entry.bars, 1, kMaxPoolBars);
    std::array<int32_t, kMaxPoolBars> prefix{};
    // prefix[b] counts the onsets of the bars before b, so degree indices run on across the entry:
    // with 3 onsets in bar 0, bar 1's first onset uses degree 3.
    for (int32_t b = 1; b < entryBars; ++b)
        prefix[b] = prefix[b - 1] + popcount16(entry.masks[b - 1].onsets);

    std::vector<StepEvent> events;
    for (int32_t i = 0; i < bars; ++i) {
        // Loop bar i replays entry bar i mod entryBars. A 2-bar entry over 4 bars reads 0, 1, 0,
        // 1, and loop bar 2 starts again at degree index 0.
        const int32_t k = i % entryBars;
        const gen::PoolBarMasks& m = entry.masks[k];
        int32_t before = 0;
        for (int32_t s = 0; s < 16; ++s) {
            if (((m.onsets >> s) & 1u) == 0)
                continue;
            StepEvent e;
            e.time = i * beatsPerBar + s * kStepBeats;
            e.bar = i;
            e.step = s;
            e.degreeIndex = prefix[k] + before++;
            e.accent = ((m.accents >> s) & 1u) != 0;
            e.hold = ((m.holds >> s) & 1u) != 0;
            e.ghost = ((m.ghosts >> s) & 1u) != 0;
            e.doubled = ((m.doubles >> s) & 1u) != 0;
            events.push_back(e);
        }
    }
    return events;
}

uint16_t chordToneMaskAt(const std::vector<ProgressionChord>& chords, const RenderContext& context, double time)
{
    return chordToneMask(chords, keyOf(context), time);
}

void fitBassToChords(std::vector<int32_t>& pitches, const std::vector<StepEvent>& events,
                     const std::vector<ProgressionChord>& chords, const RenderContext& context)
{
    // Only the common length is fitted. Each mask is taken at its event's own time, so a chord
    // change mid-bar applies from its first step.
    const size_t n = std::min(pitches.size(), events.size());
    const std::vector<uint16_t> masks = eventMasks(events, chords, keyOf(context));
    for (size_t i = 0; i < n; ++i) {
        const int32_t p = pitches[i];
        if (inMask(masks[i], p))
            continue;
        // A short off-beat step into a chord tone close by passes.
        const StepEvent& e = events[i];
        // An unaccented off-beat step stays as a passing note when the next pitch is within 2
        // semitones and is a chord tone there. The next pitch is read before the loop fits it.
        if (e.step % 4 != 0 && !e.accent && i + 1 < n && std::abs(pitches[i + 1] - p) <= 2 &&
            inMask(masks[i + 1], pitches[i + 1]))
            continue;
        // Below is tried before above at each distance, so ties go down: a D (62) against C, E, G
        // tries 61, 63, then 60 and stops. A pitch with no chord tone within 6 semitones is kept.
        for (int32_t j = 1; j <= kBassFitReach; ++j) {
            if (inMask(masks[i], p - j)) {
                pitches[i] = p - j;
                break;
            }
            if (inMask(masks[i], p + j)) {
                pitches[i] = p + j;
                break;
            }
        }
    }
}

void fitMelodyDegrees(std::vector<int32_t>& degrees, const std::vector<StepEvent>& events,
                      const std::vector<ProgressionChord>& chords, const RenderContext& context,
                      int32_t referencePitch, double loopBeats)
{
    const size_t n = std::min(degrees.size(), events.size());
    const int32_t key = keyOf(context);
    const theory::ScaleId scale = scaleOf(context);
    const std::vector<uint16_t> masks = eventMasks(events, chords, key);
    // The share in tenths, 0..10: the default 0.25 gives lround(2.5) = 3.
    const long forcedShare = std::lround(chordToneShareOf(context) * 10.0);

    // Positions left free: off the half-bar grid, and either a short unheld
    // off-beat note or outside the share forced onto chord tones.
    auto skip = [&](size_t i) {
        const StepEvent& e = events[i];
        // Steps 0 and 8, the bar's two halves, are never free.
        if (e.step % 8 == 0)
            return false;
        const double next = i + 1 < events.size() ? events[i + 1].time : loopBeats;
        // An unheld off-beat note is free when the next onset (or the loop end) is under a beat
        // away. The tolerance keeps an exact one-beat gap from counting as short.
        const bool shortOffBeat = e.step % 4 != 0 && !e.hold && next - e.time < 0.999999999;
        // (7i + 3) mod 10 takes each residue once in every ten positions, so forcedShare of each
        // ten are forced: with 3, positions 1, 4 and 7 of each ten.
        return shortOffBeat || static_cast<long>((7 * i + 3) % 10) >= forcedShare;
    };
    auto chordTone = [&](int32_t degree, size_t i) {
        return inMask(masks[i], theory::moveByScaleSteps(referencePitch, key, scale, degree));
    };

    // Chord tones on the strong positions: the nearest degree that is one.
    for (size_t i = 0; i < n; ++i) {
        const int32_t d = degrees[i];
        if (skip(i) || chordTone(d, i))
            continue;
        // The nearest degree wins, downward before upward at each distance. A degree with no chord
        // tone within 3 steps stays.
        for (int32_t c : {d - 1, d + 1, d - 2, d + 2, d - 3, d + 3}) {
            if (chordTone(c, i)) {
                degrees[i] = c;
                break;
            }
        }
    }

    // No four equal degrees in a row.
    for (size_t i = 3; i < n; ++i) {
        const int32_t d = degrees[i];
        if (degrees[i - 1] != d || degrees[i - 2] != d || degrees[i - 3] != d)
            continue;
        // Only the fourth equal degree changes: a free position takes d + 1, others the first
        // neighbour that is a chord tone. Once it changes, the next position no longer ends a run,
        // so a run of five changes once.
        const bool free = skip(i);
        for (int32_t c : {d + 1, d - 1, d + 2, d - 2}) {
            if (free || chordTone(c, i)) {
                degrees[i] = c;
                break;
            }
        }
    }

    // Leaps recover: a step back against the leap after it, else a shorter leap.
    if (n < 3)
        return;
    // A leap of 5 or more scale steps into j is answered at j + 1 by one step back. With 0, 6, x,
    // position j + 1 becomes 5 when it is free or 5 is a chord tone. Otherwise degrees[j] is
    // pulled back 1 to 3 steps until the leap is under 5 and the new degree is allowed. Later
    // leaps are measured on the degrees already changed.
    for (size_t j = 1; j + 1 < n; ++j) {
        const int32_t leap = degrees[j] - degrees[j - 1];
        if (std::abs(leap) < kMelodyLeap)
            continue;
        const int32_t back = leap > 0 ? -1 : 1;
        const int32_t c = degrees[j] + back;
        // The next note already steps back, so nothing changes.
        if (degrees[j + 1] == c)
            continue;
        if (skip(j + 1) || chordTone(c, j + 1)) {
            degrees[j + 1] = c;
            continue;
        }
        for (int32_t k = 1; k <= 3; ++k) {
            const int32_t l = degrees[j] + back * k;
            if (std::abs(l - degrees[j - 1]) < kMelodyLeap && (skip(j) || chordTone(l, j))) {
                degrees[j] = l;
                break;
            }
        }
    }
}

void emitStepNotes(std::vector<NoteEvent>& notes, std::span<const int32_t> pitches, const StepEvent& event,
                   double nextTime, uint8_t layer, int32_t channel)
{
    const LayerStyle* style = layerStyle(layer);
    if (style == nullptr)
        return;
    const double gap = nextTime - event.time;
    // A gap below the shortest note, or NaN, fails the test and reads as the shortest note.
    const double avail = gap >= kShortestNote ? gap : kShortestNote; // NaN too
    // A held note fills the gap. Others take the gate share, capped by the layer's longest: Bass
    // with a 1-beat gap lasts 0.85, with a 4-beat gap min(2, 3.4) = 2.
    const double length = event.hold ? avail : std::min(style->longest, style->gate * avail);
    const int32_t velocity =
        std::clamp(event.ghost ? kGhostVelocity : style->velocity + (event.accent ? kAccentBoost : 0), 1, 127);

    NoteEvent note;
    note.velocity = velocity;
    note.channel = clampMidiChannel(channel);
    note.ghost = event.ghost;
    note.generated = true;
    for (int32_t p : pitches) {
        note.pitch = std::clamp(p, 0, 127);
        // A doubled step with under a quarter beat to the next onset plays once at normal length.
        if (event.doubled && avail >= kDoubleHitRoom) {
            note.length = kDoubleHitLength;
            note.start = event.time;
            notes.push_back(note);
            note.start = event.time + kDoubleHitGap;
            notes.push_back(note);
        } else {
            note.start = event.time;
            note.length = std::max(kShortestNote, length);
            notes.push_back(note);
        }
    }
}

Clip renderEntry(const PoolEntry& entry, const RenderContext& context)
{
    const int32_t bars = std::clamp(context.bars, 1, kMaxRenderBars);
    // Written so that a NaN bar length renders nothing as well.
    if (!(std::abs(context.beatsPerBar - kRenderBeatsPerBar) <= 1e-9))
        return makeEmptyClip();
    const uint8_t layer = entry.role;
    const LayerStyle* style = layerStyle(layer);
    // Chords entries and roles outside the table have no style. An entry that fails validation
    // renders nothing rather than a partial clip.
    if (style == nullptr || !validateEntry(entry).empty())
        return makeEmptyClip();

    int32_t low = style->low;
    int32_t high = style->high;
    // The context window replaces the style's only when either bound is non-zero. Bounds in either
    // order are sorted and clamped to 0..127.
    if (context.low != 0 || context.high != 0) {
        low = std::clamp(std::min(context.low, context.high), 0, 127);
        high = std::clamp(std::max(context.low, context.high), 0, 127);
    }
    const int32_t channel = context.channel <= 0 ? style->channel : std::min(context.channel, 16);

    const std::vector<StepEvent> events = expandSteps(entry, bars, kRenderBeatsPerBar);
    const std::vector<ProgressionChord>& chords = context.chords;
    // Bass and Arp need a chord at every event. Melody can do without, since its chord-tone tests
    // then always pass.
    if (chords.empty() && layer != kMelody)
        return makeEmptyClip();

    const int32_t key = keyOf(context);
    const theory::ScaleId scale = scaleOf(context);
    const double loopBeats = kRenderBeatsPerBar * bars;
    const size_t degreeCount = entry.degrees.size();
    auto degreeOf = [&](const StepEvent& e) -> int32_t {
        // Indices past the end wrap, so fewer degrees than onsets repeat in a cycle. An entry
        // without degrees plays degree 0 throughout.
        return degreeCount == 0 ? 0 : entry.degrees[static_cast<size_t>(e.degreeIndex) % degreeCount];
    };

    std::vector<int32_t> pitches(events.size());
    int32_t melodyShift = 0;
    if (layer == kMelody && !events.empty()) {
        // Melody degrees count scale steps from the tonic in the octave from pitch 60.
        const int32_t reference = key + 60;
        std::vector<int32_t> degrees(events.size());
        for (size_t i = 0; i < events.size(); ++i)
            degrees[i] = degreeOf(events[i]);
        fitMelodyDegrees(degrees, events, chords, context, reference, loopBeats);
        const int32_t base = theory::scaleDegreeOf(reference, key, scale);
        double sum = 0.0;
        for (size_t i = 0; i < events.size(); ++i) {
            pitches[i] = pitchOfDegree(key, scale, base + degrees[i]);
            sum += pitches[i];
        }
        const double mean = sum / static_cast<double>(events.size());
        // The whole line moves by whole octaves so its mean lands nearest the window's centre:
        // window 64..88 with mean 62 gives round(14 / 12) = 1, so +12. Single notes are not folded
        // and may lie outside the window.
        melodyShift = 12 * static_cast<int32_t>(std::lround(((low + high) * 0.5 - mean) / 12.0));
    } else if (layer == kBass) {
        for (size_t i = 0; i < events.size(); ++i) {
            // Each event takes the root of the chord sounding at its time, at or above the
            // window's low. Degree 0 is that root; other degrees count scale steps from it.
            const int32_t root = rootAtOrAbove(chordAt(chords, events[i].time), key, low);
            const int32_t g = degreeOf(events[i]);
            pitches[i] = g == 0 ? root : pitchOfDegree(key, scale, theory::scaleDegreeOf(root, key, scale) + g);
        }
        // Fitting runs before octave folding. Folding moves by whole octaves and keeps pitch
        // classes, so chord tones stay chord tones.
        fitBassToChords(pitches, events, chords, context);
    }

    ClipData data;
    data.length = loopBeats;
    // Room for two notes per event, as a doubled step emits.
    data.notes.reserve(events.size() * 2);
    for (size_t i = 0; i < events.size(); ++i) {
        const StepEvent& e = events[i];
        // The last event's gap runs to the loop end.
        const double next = i + 1 < events.size() ? events[i + 1].time : loopBeats;
        int32_t p = 0;
        if (layer == kBass) {
            p = foldIntoWindow(pitches[i], low, high);
        } else if (layer == kMelody) {
            p = pitches[i] + melodyShift;
        } else { // Arp: the degree indexes the chord's tones upwards from the root
            const ProgressionChord& c = chordAt(chords, e.time);
            const std::vector<int> tones = theory::chordNotes(rootAtOrAbove(c, key, low), chordTypeOf(c));
            const int32_t m = static_cast<int32_t>(tones.size());
            const int32_t g = degreeOf(e);
            const int32_t k = floorDivide(g, m);
            // Degrees index the chord's tones with octave wrap: with three tones, degree 4 gives
            // tone 1 an octave up, degree −1 tone 2 an octave down.
            p = foldIntoWindow(tones[static_cast<size_t>(g - k * m)] + 12 * k, low, high);
        }
        emitStepNotes(data.notes, std::span<const int32_t>(&p, 1), e, next, layer, channel);
    }
    return makeClip(std::move(data));
}

} // namespace qv::pool
