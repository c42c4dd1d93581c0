/*
 * Humanize and strum both keep their effect as int16 tick offsets inside each note. Each rebuilds
 * the nominal notes first, by clearing the offsets of unlocked notes, and then writes fresh
 * offsets on top of them, so running either again replaces its earlier result. humanizeLayer runs
 * humanizeNotes on the nominal notes, turns the differences into shift, endOffset and
 * velocityOffset, and clamps the strum offset already present. strumLayer groups unlocked notes by
 * onset tick and spreads each group's startOffset, reusing the humanize offsets already stored.
 * Both use strumLimit so a strum delay stays inside the note's bar and the clip.
 */
#include "generators/Humanize.h"

#include "generators/LayerTweaks.h"
#include "plugin/MusicalTime.h"
#include "plugin/Rng.h"
#include "plugin/SongSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace qv::editor {

namespace {

constexpr double kTicks = kTicksPerBeat;

// The note's identity within its onset: pitch x 32 + channel.
uint64_t noteKey(const NoteEvent& n)
{
    // Separates notes that share an onset, so each gets its own velocity and gate draws while the
    // timing draw stays shared; pitch 60 on channel 1 gives 1921.
    return static_cast<uint64_t>(int64_t{n.pitch} * 32 + n.channel);
}

uint64_t tickKey(double beats)
{
    // Notes whose starts give the same tweakTick share this key and therefore the same timing
    // stream.
    return static_cast<uint64_t>(tweakTick(beats));
}

// Ticks as stored in a note's int16 offsets.
int16_t toOffset(double ticks)
{
    // Clamping before the cast makes out-of-range values saturate, because converting an
    // out-of-range double to int16 would be undefined.
    return static_cast<int16_t>(std::clamp(ticks, double(std::numeric_limits<int16_t>::min()),
                                            double(std::numeric_limits<int16_t>::max())));
}

double songBeatsPerBar(const SongSettings& s)
{
    return beatsPerBar(TimeSignature{s.numerator, s.denominator});
}

// The most ticks a strum may delay a note: one less than the smaller of the
// ticks left before the end of its bar (or the clip) after the humanize shift
// and its humanized length; 0 when that is under 2 ticks.
int64_t strumLimit(const NoteEvent& base, double shiftTicks, double lengthTicks, double clipLength,
                   double beatsPerBar)
{
    const double bar = std::max(0.25, beatsPerBar);
    // The 1e-9 keeps a start lying on a bar line, up to rounding error, in the bar that begins
    // there.
    const double barEnd = (std::floor(base.start / bar + 1e-9) + 1.0) * bar;
    // The shifted start is base.start plus shiftTicks in beats; the 1e-6 stops floor from dropping
    // a whole tick when the value lands just under an integer.
    const double room = std::floor((std::min(clipLength, barEnd) - (shiftTicks / kTicks + base.start)) * kTicks + 1e-6);
    const double newLen = std::floor((lengthTicks / kTicks + base.length) * kTicks + 1e-6);
    // A note starting at 3.5 beats, 1 beat long, in 4-beat bars of a long clip has half a beat of
    // room, so the limit is half a beat of ticks minus one.
    const double m = std::min(newLen, room);
    // Offsets are int16, so nothing past its range is of use.
    return m >= 2.0 ? static_cast<int64_t>(std::min(m, 32768.0)) - 1 : 0;
}

// The notes both tweaks start from: unlocked notes at their nominal values
// (marked), locked notes as they are.
void nominalNotes(const std::vector<NoteEvent>& notes, std::vector<NoteEvent>& base, std::vector<bool>& unlocked)
{
    base.resize(notes.size());
    unlocked.assign(notes.size(), false);
    for (size_t i = 0; i < notes.size(); ++i) {
        unlocked[i] = !notes[i].locked;
        base[i] = unlocked[i] ? clearHumanizeOffsets(notes[i]) : notes[i];
    }
}

} // namespace

HumanizeStyle humanizeStyleFor(LayerId layer)
{
    switch (layer) {
    case LayerId::Bass: return HumanizeStyle::Bass;
    case LayerId::Chords: return HumanizeStyle::Chords;
    case LayerId::Arp: return HumanizeStyle::Arp;
    case LayerId::Melody: return HumanizeStyle::Melody;
    }
    // A value outside the four enumerators falls back to the Chords style.
    return HumanizeStyle::Chords;
}

uint64_t humanizeSeed(uint64_t songSeed, LayerId layer)
{
    return hash3(songSeed, kTagHumt, static_cast<uint64_t>(layer));
}

std::vector<NoteEvent> humanizeNotes(const std::vector<NoteEvent>& notes, double clipLength,
                                     const HumanizeOptions& options, const std::vector<bool>& mask)
{
    std::vector<NoteEvent> out = notes;
    // The & 3 keeps the index inside the four-entry table even for an out-of-range style.
    const HumanizeStyleSpec& spec = kHumanizeStyles[static_cast<size_t>(options.style) & 3u];
    const double a = options.amount;
    const double L = clipLength;
    const double E = std::max(0.25, options.beatsPerBar);
    const double bpm = std::max(1.0, options.tempo);
    const uint64_t S = options.seed;

    for (size_t i = 0; i < out.size(); ++i) {
        const NoteEvent& n = notes[i];
        // A mask shorter than the notes leaves the notes past its end unmarked.
        if (i >= mask.size() || !mask[i] || n.locked || (n.edited && !options.includeEdited))
            continue;
        NoteEvent& h = out[i];
        const uint64_t tick = tickKey(n.start);
        const uint64_t key = noteKey(n);

        // Velocity.
        const double velSd = spec.velocityDeviation * a;
        const double j =
            velSd > 0.0 ? Rng(hashCombine(hashCombine(S ^ kTagVel1, tick), key)).gaussian(0.0, velSd) : 0.0;
        int32_t vel = clampVelocity(n.velocity + j);
        if (n.ghost)
            vel = std::clamp(vel, std::min(options.ghostLow, n.velocity), std::max(options.ghostHigh, n.velocity));
        h.velocity = vel;

        // Timing: notes that start together share the timing stream and move together.
        const double timeSd = spec.timingMs * a;
        // Seeded only by the onset tick, so every note starting together moves by the same t; the
        // Chords style then adds a per-note spread with a deviation of `amount` ms.
        double t = timeSd > 0.0 ? Rng(hashCombine(S ^ kTagTim1, tick)).gaussian(0.0, timeSd) : 0.0;
        if (options.style == HumanizeStyle::Chords)
            t += Rng(hashCombine(hashCombine(S ^ kTagChor, tick), key)).gaussian(0.0, a);
        t = std::clamp(t, -options.maxTimingMs, options.maxTimingMs);
        // Milliseconds to beats: 10 ms at 120 BPM is 0.02 beats.
        const double d = t / 1000.0 * bpm / 60.0;

        // Start, kept inside its bar and at least the shortest note before the bar end.
        const double barStart = std::floor((n.start + 1e-9) / E) * E;
        const double barEnd = barStart + E;
        // With no clip length (L <= 0) only the bar end bounds the note.
        const double end = L > 0.0 ? std::min(L, barEnd) : barEnd;
        double start = n.start;
        if (d != 0.0) {
            // A note may move back no further than its bar start or 0, but a note already earlier
            // than that is not pulled forward.
            const double lo = std::min(std::max(0.0, barStart), n.start);
            // A note may move forward only up to minLength before the bar or clip end; at 3.999 in
            // a 4-beat bar it cannot move later at all.
            const double hi = std::max(n.start, end - options.minLength);
            start = std::clamp(n.start + d, lo, hi);
        }

        // Length.
        const double g = spec.gateDeviation * a;
        double length = n.length;
        if (g > 0.0) {
            const double r =
                std::clamp(Rng(hashCombine(hashCombine(S ^ kTagGat1, tick), key)).gaussian(0.0, g * 0.5), -g, g);
            length = n.length * (1.0 + r);
        }
        // A note that ended inside its bar (or the clip) still does.
        if (n.start + n.length <= barEnd + 1e-9 && start + length > barEnd)
            length = barEnd - start;
        if (L > 0.0 && n.start + n.length <= L + 1e-9 && start + length > L)
            length = L - start;
        h.start = start;
        h.length = std::max(length, options.minLength);
    }
    return out;
}

Clip humanizeLayer(const Clip& clip, double amount, LayerId layer, const SongSettings& settings)
{
    const ClipData& src = clip.data();
    if (src.locked || src.notes.empty())
        return clip;
    // NaN or infinite amounts count as 0, which gives the same result as removing humanize.
    const double a = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;

    const size_t count = src.notes.size();
    std::vector<NoteEvent> base;
    std::vector<bool> mask;
    nominalNotes(src.notes, base, mask);
    for (size_t i = 0; i < count; ++i)
        if (mask[i])
            base[i].velocity = std::clamp(base[i].velocity, 1, 127);

    const double bpb = songBeatsPerBar(settings);
    std::vector<NoteEvent> humanized;
    if (a > 0.0) {
        HumanizeOptions opt;
        opt.seed = humanizeSeed(settings.seed, layer);
        opt.amount = a;
        opt.tempo = settings.tempo;
        opt.beatsPerBar = bpb;
        opt.style = humanizeStyleFor(layer);
        opt.includeEdited = true;
        humanized = humanizeNotes(base, src.length, opt, mask);
    } else {
        // With amount 0 the humanized notes equal the nominal ones, so every offset becomes 0 and
        // an earlier humanize is removed.
        humanized = base;
    }

    // Starting from the source copy leaves locked notes exactly as they are.
    std::vector<NoteEvent> out = src.notes;
    for (size_t i = 0; i < count; ++i) {
        if (!mask[i])
            continue;
        const NoteEvent& b = base[i];
        const NoteEvent& h = humanized[i];
        const NoteEvent& o = src.notes[i];
        // The offsets are int16: a change past that range (only on notes
        // hundreds of beats long) is held at its edge, so the stored offset
        // always describes the note exactly.
        const int16_t shift = toOffset(std::round((h.start - b.start) * kTicks));
        int16_t lengthTicks = toOffset(std::round((h.length - b.length) * kTicks));
        const int32_t velocityDelta = h.velocity - b.velocity;
        if (b.length + lengthTicks / kTicks < kMinNoteBeats)
            lengthTicks = toOffset(std::ceil((kMinNoteBeats - b.length) * kTicks));

        const int64_t limit = strumLimit(b, shift, lengthTicks, src.length, bpb);
        // The existing strum offset is kept, but clamped again to 0..limit because the new shift
        // and length may leave less room.
        const auto startOffset = static_cast<int16_t>(std::clamp<int64_t>(o.startOffset, 0, limit));

        NoteEvent& n = out[i];
        n = b;
        n.start = b.start + (startOffset + shift) / kTicks;
        // The strum offset is subtracted from the length so a strummed note still ends where
        // humanize put it: only its start moves.
        n.length = std::max(kMinNoteBeats, b.length + (lengthTicks - startOffset) / kTicks);
        n.velocity = b.velocity + velocityDelta;
        n.startOffset = startOffset;
        n.shift = shift;
        n.endOffset = lengthTicks;
        n.velocityOffset = static_cast<int8_t>(velocityDelta);
    }

    // When nothing changed, the same clip object is returned rather than a rebuilt copy.
    if (notesEqual(out, src.notes))
        return clip;
    return replaceNotes(clip, std::move(out));
}

Clip strumLayer(const Clip& clip, double strumMs, TweakStrumDir direction, const SongSettings& settings)
{
    const ClipData& src = clip.data();
    if (src.locked || src.notes.empty())
        return clip;
    const double ms = std::isfinite(strumMs) ? std::clamp(strumMs, 0.0, 200.0) : 0.0;
    // Offsets are int16; sane tempos stay far below that (200 ms at 300 BPM is 960).
    const double rawTicks = std::round(ms / 1000.0 * std::max(1.0, settings.tempo) / 60.0 * kTicks);
    // Strums that round to under one tick become 0, which removes the strum.
    const int64_t strumTicks = rawTicks < 1.0 ? 0 : static_cast<int64_t>(std::min(rawTicks, 32767.0));

    const size_t count = src.notes.size();
    std::vector<NoteEvent> base;
    std::vector<bool> unlocked;
    nominalNotes(src.notes, base, unlocked);
    std::vector<size_t> order;
    std::vector<int64_t> baseTick(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (unlocked[i]) {
            baseTick[i] = tweakTick(base[i].start);
            order.push_back(i);
        }
    }
    // Sorted by onset tick, then pitch and channel, so each chord lists its notes low to high; the
    // stable sort keeps the input order for exact ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        if (baseTick[x] != baseTick[y])
            return baseTick[x] < baseTick[y];
        if (base[x].pitch != base[y].pitch)
            return base[x].pitch < base[y].pitch;
        return base[x].channel < base[y].channel;
    });

    std::vector<int64_t> offset(count, 0);
    std::vector<size_t> chord;
    for (size_t first = 0; first < order.size();) {
        const int64_t firstTick = baseTick[order[first]];
        size_t last = first + 1;
        // A group takes notes up to one tick after its first note, without chaining: ticks 100,
        // 101 and 102 give {100, 101} and then {102}.
        while (last < order.size() && baseTick[order[last]] <= firstTick + 1)
            ++last;
        const size_t n = last - first;
        // Single notes, and every note when the strum is 0, keep offset 0.
        if (n >= 2 && strumTicks > 0) {
            chord.assign(order.begin() + static_cast<ptrdiff_t>(first), order.begin() + static_cast<ptrdiff_t>(last));
            if (direction == TweakStrumDir::Down) {
                std::reverse(chord.begin(), chord.end());
            } else if (direction == TweakStrumDir::Random) {
                // Seeded by the song seed and the chord's first tick, so the same chord is
                // shuffled the same way each time.
                Rng rng(hashCombine(settings.seed ^ kTagStrm, static_cast<uint64_t>(firstTick)));
                for (size_t j = n; j >= 2; --j) {
                    const uint32_t k = rng.below(static_cast<uint32_t>(j));
                    std::swap(chord[j - 1], chord[k]);
                }
            }
            for (size_t j = 0; j < n; ++j)
                offset[chord[j]] = std::lround(static_cast<double>(j) * static_cast<double>(strumTicks)
                                               / static_cast<double>(n - 1));
        }
        first = last;
    }

    const double bpb = songBeatsPerBar(settings);
    std::vector<NoteEvent> out = src.notes;
    for (size_t i : order) {
        const NoteEvent& o = src.notes[i];
        const NoteEvent& b = base[i];
        // The limit uses the humanize shift and endOffset already stored, so the strum fits around
        // the existing humanize result.
        const int64_t limit = strumLimit(b, o.shift, o.endOffset, src.length, bpb);
        const auto startOffset = static_cast<int16_t>(std::clamp<int64_t>(offset[i], 0, limit));
        NoteEvent& n = out[i];
        // Same formula as humanizeLayer; only startOffset changes here.
        n.start = b.start + (o.shift + startOffset) / kTicks;
        n.length = std::max(kMinNoteBeats, b.length + (o.endOffset - startOffset) / kTicks);
        n.velocity = b.velocity + o.velocityOffset;
        n.startOffset = startOffset;
    }

    if (notesEqual(out, src.notes))
        return clip;
    return replaceNotes(clip, std::move(out));
}

} // namespace qv::editor
