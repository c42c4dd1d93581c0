/*
 * Builds what the editor's MIDI exports share: a layer's track through rechannelClip on a clamped
 * channel, the export settings taken from the song and tempo, and the key-and-scale text used in
 * file names.
 */
#include "ui/shell/LoopMidiExport.h"

#include "plugin/ClipModel.h"
#include "theory/ChordNames.h"
#include "theory/Scales.h"
#include "ui/layer_panels/IdeaBar.h"

#include <algorithm>

namespace qv::shell {

io::ExportTrack layerExportTrack(LayerId layer, const Clip& clip, int32_t channel, ChannelMask keptChannels)
{
    return io::ExportTrack{ui::layerDisplayName(layer), rechannelClip(clip, clampMidiChannel(channel), keptChannels),
                           -1};
}

io::ExportSpec loopExportSpec(const SongSettings& song, double bpm)
{
    io::ExportSpec spec;
    spec.bpm = bpm;
    spec.numerator = song.numerator;
    spec.denominator = song.denominator;
    spec.singleTrack = false;
    spec.name = "Quorvandel"; // the merged track's name, unused with separate tracks
    return spec;
}

std::string keyAndScaleName(const SongSettings& song)
{
    // A scale index past the table counts as its last entry.
    const auto scale = static_cast<theory::ScaleId>(std::min<int>(song.scale, theory::kScaleCount - 1));
    // Any key wraps into 0..11, negatives included: -1 gives ((-1 % 12) + 12) % 12 = 11.
    const int key = ((song.key % 12) + 12) % 12;
    return theory::noteName(key, false) + " " + std::string(theory::kScales[scale].name);
}

} // namespace qv::shell
