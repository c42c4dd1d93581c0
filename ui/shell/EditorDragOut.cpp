// The file the clip bar's handle drags out of the window: the current layer
// as a Standard MIDI File with a name that tells what it holds.

#include "ui/shell/QuorvandelEditor.h"

#include "persistence/midi/MidiFileNames.h"
#include "persistence/midi/MidiFileWriter.h"
#include "plugin/MergedLoop.h"
#include "plugin/MusicalTime.h"
#include "ui/shell/LoopMidiExport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace qv {

ui::ClipDragHandle::Payload QuorvandelEditor::dragPayload() const
{
    const int index = std::clamp(currentLayer, 0, kNumLayers - 1);
    const auto slot = static_cast<std::size_t>(index);
    const auto layer = static_cast<LayerId>(index);
    const Project& project = qvProcessor.project;
    const OptionalClip& clip = project.clips[slot];
    if (!clip || (*clip)->notes.empty())
        return {};

    // MPE member channels pass as they do in playback.
    const io::ExportTrack track = shell::layerExportTrack(layer, *clip, qvProcessor.routing.channel[slot],
                                                          engine::mpeKeptChannels(qvProcessor.bend));
    const SongSettings& song = project.settings;
    const double bpm = clampTempo(qvProcessor.effectiveTempo.load());
    const io::ExportSpec spec = shell::loopExportSpec(song, bpm);
    const double bars = std::clamp(std::round((*clip)->length / beatsPerBar()), 1.0,
                                   static_cast<double>(std::numeric_limits<std::int32_t>::max()));

    ui::ClipDragHandle::Payload payload;
    payload.bytes = io::writeMidiFile({track}, spec);
    payload.fileName = io::midiFileName(track.name, shell::keyAndScaleName(song),
                                        static_cast<std::int32_t>(std::lround(bpm)), static_cast<std::int32_t>(bars));
    return payload;
}

} // namespace qv
