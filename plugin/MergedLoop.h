#pragma once
// Turning the four layers of a loop into the one clip the audio thread plays:
// which layers are heard, moving a layer onto its MIDI channel, transposing a
// Part's layer, and laying the audible layers side by side over the least
// common multiple of their lengths.

#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/LayerRules.h"
#include "plugin/LoopLayers.h"
#include "plugin/MidiSetup.h"
#include "plugin/Project.h"
#include "plugin/RoutingState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

// Bit c - 1 set: events on MIDI channel c keep their channel.
using ChannelMask = uint32_t;

// The clip with every note, pitch-bend point and controller point on one
// channel (clamped to 1..16). Notes and bends on a channel in keptNoteChannels
// stay where they are. When nothing would change the same clip comes back.
Clip rechannelClip(const Clip& clip, int32_t channel, ChannelMask keptNoteChannels = 0);

} // namespace qv

namespace qv::engine {

// The longest merged loop that is still laid out as the least common multiple
// of its layers' lengths: 256 quarter notes.
inline constexpr int64_t kMaxMergedLoopTicks = 245'760;

// The most events of each kind (notes, pitch-bend points, controller points)
// one layer lays into the merged loop: as many as one saved clip holds. A
// layer far shorter than the loop, or one holding events far past its own
// length, would otherwise be laid again and again into millions of events.
inline constexpr size_t kMaxMergedLayerEvents = 200'000;

// The project's four layers with their mix: a missing clip reads as an empty
// 4-beat clip, mute and solo come from the routing, off from the song
// settings (the Chords layer is never off).
LoopLayers gatherLoopLayers(const Project& project, const ui::RoutingState& routing);

// Whether the layer is heard: an off layer (other than Chords) never is; with
// any layer soloed only soloed layers are; otherwise the unmuted ones.
bool isLayerAudible(const LoopLayers& layers, LayerId layer);

// The MPE member channels whose notes and bends keep their own channel in the
// merged loop; empty while MPE output is off.
ChannelMask mpeKeptChannels(const BendSettings& bend);

// The audible layers that hold notes, each repeated on its routing channel
// over the least common multiple of their lengths in ticks (or the longest
// layer once that passes kMaxMergedLoopTicks, shorter layers cut at the loop
// end), each laying at most kMaxMergedLayerEvents of each kind. Without such
// a layer: the empty 4-beat clip.
Clip buildMergedLoop(const LayerChannels& channels, const LoopLayers& layers,
                     ChannelMask keptNoteChannels = 0);

// A new clip with every pitch moved by semitones (clamped to 0..127) and every
// velocity scaled to percent (integer division, clamped to 1..127); bends and
// controllers are kept.
Clip transposeClip(const Clip& clip, int32_t semitones, int32_t velocityPercent);

} // namespace qv::engine
