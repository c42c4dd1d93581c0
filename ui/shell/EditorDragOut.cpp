// The file the clip bar's handle drags out of the window: the current layer
// as a Standard MIDI File with a name that tells what it holds.

#include "ui/shell/QuorvandelEditor.h"

#include "persistence/midi/MidiFileNames.h"
#include "persistence/midi/MidiFileWriter.h"
#include "plugin/MergedLoop.h"
#include "plugin/MusicalTime.h"
#include "theory/ChordNames.h"
#include "theory/Scales.h"
#include "ui/layer_panels/IdeaBar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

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

    const std::string layerName = ui::layerDisplayName(layer);
    const int channel = std::clamp(qvProcessor.routing.channel[slot], 1, 16);
    // MPE member channels pass as they do in playback.
    io::ExportTrack track{layerName, rechannelClip(*clip, channel, engine::mpeKeptChannels(qvProcessor.bend)), -1};

    const SongSettings& song = project.settings;
    const double bpm = clampTempo(qvProcessor.effectiveTempo.load());
    io::ExportSpec spec;
    spec.bpm = bpm;
    spec.numerator = song.numerator;
    spec.denominator = song.denominator;
    spec.singleTrack = false;
    spec.name = "Quorvandel";

    const auto scale = static_cast<theory::ScaleId>(std::min<int>(song.scale, theory::kScaleCount - 1));
    const int key = ((song.key % 12) + 12) % 12;
    const std::string keyAndScale = theory::noteName(key, false) + " " + std::string(theory::kScales[scale].name);
    const double bars = std::clamp(std::round((*clip)->length / beatsPerBar()), 1.0,
                                   static_cast<double>(std::numeric_limits<std::int32_t>::max()));

    ui::ClipDragHandle::Payload payload;
    payload.bytes = io::writeMidiFile({track}, spec);
    payload.fileName = io::midiFileName(layerName, keyAndScale, static_cast<std::int32_t>(std::lround(bpm)),
                                        static_cast<std::int32_t>(bars));
    return payload;
}

} // namespace qv
