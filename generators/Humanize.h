#pragma once
// Humanize and strum: two tweaks of existing notes that live inside the notes
// as tick offsets, so that a new amount replaces the old effect and an amount
// of 0 removes it without touching the composed notes.
//
// Humanize gives each unlocked note a small timing shift, length change and
// velocity change, drawn from streams seeded by the song seed, the layer and
// the note itself (so the result does not depend on processing order). It
// writes a note's shift, endOffset and velocityOffset and keeps its strum
// offset. Strum spreads the notes of each chord over a few milliseconds and
// writes only startOffset.
//
// Both return the very same clip when it is locked, has no notes or comes out
// unchanged. Locked notes are never touched.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LayerTweak.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {
struct SongSettings;
}

namespace qv::editor {

enum class HumanizeStyle : uint8_t { Chords = 0, Melody = 1, Bass = 2, Arp = 3 };

struct HumanizeStyleSpec {
    double velocityDeviation; // velocity steps
    double timingMs;          // timing deviation in milliseconds
    double gateDeviation;     // fraction of the length
};

inline constexpr std::array<HumanizeStyleSpec, 4> kHumanizeStyles{{
    {6.0, 4.0, 0.06}, // Chords
    {7.0, 5.0, 0.06}, // Melody
    {4.5, 2.0, 0.05}, // Bass
    {6.0, 4.0, 0.06}, // Arp
}};

HumanizeStyle humanizeStyleFor(LayerId layer);

struct HumanizeOptions {
    uint64_t seed = 0;    // the layer's base seed (humanizeSeed)
    double amount = 0.0;  // 0..1
    double tempo = 120.0; // beats per minute
    double beatsPerBar = 4.0;
    HumanizeStyle style = HumanizeStyle::Chords;
    bool includeEdited = true;
    double maxTimingMs = 25.0;
    double minLength = 1.0 / 480.0; // also the least room a moved start keeps before the bar end
    int32_t ghostLow = 20;
    int32_t ghostHigh = 45;
};

// hash3(song seed, 'HUMT', layer).
uint64_t humanizeSeed(uint64_t songSeed, LayerId layer);

// New start, length and velocity for every note marked in `mask` that is not
// locked (and not edited unless the options include edited notes); the other
// notes are copied. Pitch, channel, flags and offsets are kept.
std::vector<NoteEvent> humanizeNotes(const std::vector<NoteEvent>& notes, double clipLength,
                                     const HumanizeOptions& options, const std::vector<bool>& mask);

// The clip humanized by `amount` (0..1, non-finite as 0) on top of its nominal
// notes; 0 removes an earlier humanize. Strum offsets are kept.
Clip humanizeLayer(const Clip& clip, double amount, LayerId layer, const SongSettings& settings);

// Spreads each chord (notes starting within one tick of its first) over
// strumMs (0..200, non-finite as 0): lowest note first (Up), highest first
// (Down) or in a seeded order (Random). 0 removes an earlier strum. Humanize
// offsets are kept.
Clip strumLayer(const Clip& clip, double strumMs, TweakStrumDir direction, const SongSettings& settings);

} // namespace qv::editor
