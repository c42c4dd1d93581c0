#pragma once

// What the editor's MIDI files share, whether the whole loop is exported or
// one layer is dragged out: the track of a layer on its routing channel, the
// file's settings, and the key and scale part of the file name.

#include "persistence/midi/MidiFileWriter.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/MergedLoop.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <string>

namespace qv::shell {

// The layer's clip as a track named after the layer, every event moved to the
// routing channel (clamped to 1..16) except the notes and bends on the kept
// channels (the MPE member channels while MPE output is on), without a
// program change.
io::ExportTrack layerExportTrack(LayerId layer, const Clip& clip, int32_t channel, ChannelMask keptChannels);

// Separate tracks at the tempo, in the song's time signature.
io::ExportSpec loopExportSpec(const SongSettings& song, double bpm);

// The key's sharp note name and the scale's name: "A Aeolian (Natural Minor)".
std::string keyAndScaleName(const SongSettings& song);

} // namespace qv::shell
