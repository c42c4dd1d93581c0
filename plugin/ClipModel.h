#pragma once
// The clip model: one layer's notes, pitch-bend points and controller points
// over a length in beats. Clips are immutable once shared: producers build a
// ClipData, pass it through makeClip (which normalises it) and from then on
// everyone holds a Clip, a shared reference to the constant data.

#include "plugin/LayerId.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// A MIDI channel, 1..16: out-of-range values take the nearest.
inline int32_t clampMidiChannel(int32_t channel)
{
    return std::clamp(channel, 1, 16);
}

struct NoteEvent {
    double start = 0.0;
    double length = 1.0;
    int32_t pitch = 60;
    int32_t velocity = 100;
    int32_t channel = 1;
    bool edited = false;
    bool locked = false;
    bool ghost = false;
    bool generated = false;
    bool muted = false;
    int16_t startOffset = 0; // ticks the strum moved the start
    int16_t shift = 0;       // ticks humanize moved the whole note
    int16_t endOffset = 0;   // ticks humanize moved the end
    int8_t velocityOffset = 0;

    bool operator==(const NoteEvent&) const = default;
};

struct BendPoint {
    double time = 0.0;
    int32_t value = 8192;
    int32_t channel = 1;
    bool operator==(const BendPoint&) const = default;
};

struct CcPoint {
    double time = 0.0;
    int32_t controller = 0;
    int32_t value = 0;
    int32_t channel = 1;
    bool operator==(const CcPoint&) const = default;
};

// Saved form of the note flags: bit 0 edited, 1 locked, 2 ghost, 3 generated, 4 muted.
int32_t noteFlagBits(const NoteEvent& n);
void setNoteFlagBits(NoteEvent& n, int32_t bits);

// The most notes, and on their own the most bend points and controller
// points, a clip holds: the clip readers look at no more, so every producer
// stays within it and what is saved reads back whole.
inline constexpr size_t kMaxClipEvents = 200'000;

struct ClipData {
    double length = 4.0;
    bool locked = false;
    std::vector<NoteEvent> notes;
    std::vector<BendPoint> bends;
    std::vector<CcPoint> ccs;
    uint32_t genVariation = 0;

    // Clamps every value into range and sorts the three lists into their stable orders.
    void normalize();

    bool operator==(const ClipData&) const = default;
};

// The note part of normalisation, in place.
void sanitizeNote(NoteEvent& note);
// The clip-note order: stable by start, then pitch, then channel.
void sortClipNotes(std::vector<NoteEvent>& notes);

// Shared reference to constant, normalised clip data. Always refers to data:
// a default-constructed Clip is the empty clip.
class Clip {
public:
    Clip();

    const ClipData& data() const { return *data_; }
    const ClipData* operator->() const { return data_.get(); }
    const ClipData& operator*() const { return *data_; }
    const std::shared_ptr<const ClipData>& shared() const { return data_; }

    size_t noteCount() const { return data_->notes.size(); }
    // True when both refer to the very same data.
    bool sharesDataWith(const Clip& other) const { return data_ == other.data_; }

private:
    friend Clip makeClip(ClipData data);
    explicit Clip(std::shared_ptr<const ClipData> d) : data_(std::move(d)) {}
    std::shared_ptr<const ClipData> data_;
};

using OptionalClip = std::optional<Clip>;
// The four layer clips in LayerId order.
using LayerClips = std::array<Clip, kNumLayers>;
// The four layers passed together without copying.
using LayerClipRefs = std::array<const Clip*, kNumLayers>;

Clip makeClip(ClipData data);
Clip makeEmptyClip();
LayerClips makeEmptyLayerClips();
// A new clip with the source's length, lock, bends, controllers and variation, and these notes.
Clip replaceNotes(const Clip& clip, std::vector<NoteEvent> notes);
// Copies of the notes sounding at a beat (start <= beat < start + length), in clip order.
std::vector<NoteEvent> notesActiveAt(const Clip& clip, double beat);
size_t countNotes(const std::vector<NoteEvent>& notes);
// The note's start before strum and humanize moved it.
double nominalStart(const NoteEvent& note);
double nominalLength(const NoteEvent& note);
int32_t nominalVelocity(const NoteEvent& note);

} // namespace qv
