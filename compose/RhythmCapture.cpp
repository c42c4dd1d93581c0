/*
 * Lifts a layer's note onsets into a pool rhythm entry. stepIndexOf maps each note to a sixteenth
 * step after taking the swing out, and rhythmEntryFromClip sets one bit per step in a 16-bit mask
 * per bar. captureRhythmIdea compares that capture with a stored idea, so an unchanged rhythm
 * keeps the stored idea. captureSwingStep picks the swing step callers pass in, and capturedOnset
 * reads a bit back.
 */
#include "compose/RhythmCapture.h"

#include "plugin/MusicalTime.h"

#include <cmath>

namespace qv::engine {

namespace {

constexpr int32_t kStepsPerBar = 16;
constexpr double kStepsPerBeat = 4.0;
constexpr double kOnGridTicks = 1.000001; // a tick off a sixteenth, with room for rounding
constexpr double kCaptureBeatsPerBar = 4.0;
constexpr double kBeatsPerBarTolerance = 1e-9;
constexpr double kWholeNoteBeats = 4.0;   // a rate 1/d lasts 4 / d beats

constexpr double kBassSwingStep = 0.25;
constexpr double kChordsSwingStep = 0.5;
constexpr double kArpDefaultSwingStep = 0.25;

// Step 20 reads bar 1's mask, bit 4; callers keep the step inside 0 .. 16 x bars - 1.
bool onsetAt(const pool::PoolEntry& entry, int32_t step)
{
    return (entry.masks[static_cast<size_t>(step / kStepsPerBar)].onsets >> (step % kStepsPerBar)) & 1u;
}

} // namespace

int32_t stepIndexOf(const NoteEvent& note, int32_t bars, double swingStep, double swingPercent, bool* onGrid)
{
    // Loop length in steps; bars below 1 count as 1, so 2 bars give 32.
    const double steps = kStepsPerBar * static_cast<double>(bars < 1 ? 1 : bars);
    double d = nominalStart(note);
    if (swingStep > 0.0)
        d = removeSwing(d, swingStep, swingPercent);
    if (!std::isfinite(d)) {
        if (onGrid != nullptr)
            *onGrid = false;
        return 0;
    }
    // For example, d = 9.3 beats gives e = round(37.2) = 37, and with 2 bars fmod(37, 32) wraps it
    // to step 5.
    const double e = std::round(d * kStepsPerBeat);
    if (onGrid != nullptr && std::abs(d - e / kStepsPerBeat) * kTicksPerBeat > kOnGridTicks)
        *onGrid = false;
    // A true modulo on the whole number e (exact in double arithmetic).
    double wrapped = std::fmod(e, steps);
    // fmod keeps the dividend's sign: a start of -0.25 beats gives e = -1, which wraps to 31.
    if (wrapped < 0.0)
        wrapped += steps;
    return static_cast<int32_t>(wrapped);
}

CapturedRhythm rhythmEntryFromClip(const Clip& clip, LayerId layer, int32_t bars, double beatsPerBar,
                                   double swingStep, double swingPercent)
{
    CapturedRhythm c;
    // Any failed check returns the default capture with valid false, so callers test valid before
    // reading the masks.
    if (clip.noteCount() == 0 || !pool::isPoolBars(bars)
        || !(std::abs(beatsPerBar - kCaptureBeatsPerBar) <= kBeatsPerBarTolerance))
        return c;
    c.entry.role = static_cast<uint8_t>(layerIndex(layer));
    c.entry.bars = static_cast<uint8_t>(bars);
    c.valid = true;
    c.onGrid = true;
    // onGrid starts true and stepIndexOf only clears it, so one off-grid note marks the whole
    // capture; notes on the same step merge into one bit.
    for (const NoteEvent& n : clip->notes) {
        const int32_t s = stepIndexOf(n, bars, swingStep, swingPercent, &c.onGrid);
        c.entry.masks[static_cast<size_t>(s / kStepsPerBar)].onsets |=
            static_cast<uint16_t>(1u << (s % kStepsPerBar));
    }
    return c;
}

pool::RhythmIdea captureRhythmIdea(LayerId layer, const Clip& clip, const pool::RhythmIdea* storedIdea, int32_t bars,
                                   double beatsPerBar, double swingStep, double swingPercent)
{
    const CapturedRhythm c = rhythmEntryFromClip(clip, layer, bars, beatsPerBar, swingStep, swingPercent);
    if (!c.valid)
        return pool::RhythmIdea{};

    if (storedIdea != nullptr && storedIdea->valid && storedIdea->entry.role == layerIndex(layer) && c.onGrid) {
        const int32_t sb = storedIdea->entry.bars;
        // The stored rhythm must tile the loop: stored 2 bars against 4 captured compares bars 0,
        // 1, 2, 3 with stored 0, 1, 0, 1, while stored 4 against 2 captured fails.
        bool same = pool::isPoolBars(sb) && bars >= sb && bars % sb == 0;
        for (int32_t i = 0; same && i < bars; ++i)
            same = storedIdea->entry.masks[static_cast<size_t>(i % sb)].onsets
                == c.entry.masks[static_cast<size_t>(i)].onsets;
        if (same)
            return *storedIdea;
    }
    pool::RhythmIdea idea;
    idea.valid = true;
    idea.entry = c.entry;
    return idea;
}

double captureSwingStep(LayerId layer, const builder::LayerParams& params, bool poolReady)
{
    switch (layer) {
    case LayerId::Bass: return params.bass.swing.has_value() ? 0.0 : kBassSwingStep;
    case LayerId::Chords: return kChordsSwingStep;
    case LayerId::Arp: {
        if (params.arp.swing.has_value())
            return 0.0;
        if (poolReady || !params.arp.rate.has_value())
            return kArpDefaultSwingStep;
        const gen::ArpRate& rate = *params.arp.rate;
        if (rate.modifier != gen::RateModifier::None)
            return 0.0;
        const int32_t d = rate.denominator;
        // Plain rates 1/8, 1/16 and 1/32 give 0.5, 0.25 and 0.125 beats; any other denominator
        // takes no swing out.
        return d == 8 || d == 16 || d == 32 ? kWholeNoteBeats / d : 0.0;
    }
    case LayerId::Melody: return 0.0;
    }
    return 0.0;
}

bool capturedOnset(const CapturedRhythm& rhythm, int32_t step)
{
    // Steps past the capture's bars read as no onset rather than indexing outside the masks.
    return rhythm.valid && step >= 0 && step < kStepsPerBar * rhythm.entry.bars && onsetAt(rhythm.entry, step);
}

} // namespace qv::engine
