#pragma once
// The composed loop as a Standard MIDI File, as the editor's export writes it.

#include "plugin/ClipModel.h"
#include "plugin/SongSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::tools {

// The tracks of the loop's MIDI file: every layer with notes, in LayerId
// order, named after the layer and moved to its default routing channel.
std::vector<uint8_t> loopMidiFile(const LayerClips& clips, const SongSettings& settings);
// "QV_Loop_<key> <scale>_<bpm>bpm_<bars>bars.mid" for the loop.
std::string loopMidiFileName(const LayerClips& clips, const SongSettings& settings);

} // namespace qv::tools
