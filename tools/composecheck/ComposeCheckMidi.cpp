// The loop's MIDI file, kept in a file of its own: the routing header's
// layer flags and the composition headers' do not meet in one unit.
#include "tools/composecheck/ComposeCheckMidi.h"

#include "persistence/forms/JsonRules.h"
#include "persistence/midi/MidiFileNames.h"
#include "persistence/midi/MidiFileWriter.h"
#include "plugin/MergedLoop.h"
#include "theory/ChordNames.h"
#include "theory/Scales.h"

#include <algorithm>
#include <cmath>

namespace qv::tools {

namespace {

// Converts the meter to quarter-note beats per bar as numerator * 4 / denominator. For example,
// 6/8 gives 3.0 and 7/16 gives 1.75. A zero or negative denominator falls back to 4.0, and any
// result below 1.0 is raised to 1.0, so 1/8 gives 1.0 rather than 0.5.
double songBeatsPerBar(const SongSettings& settings)
{
    if (settings.denominator <= 0)
        return 4.0;
    return std::max(1.0, settings.numerator * 4.0 / settings.denominator);
}

} // namespace

std::vector<uint8_t> loopMidiFile(const LayerClips& clips, const SongSettings& settings)
{
    // A default-constructed routing state supplies each layer's default channel.
    const ui::RoutingState routing;
    std::vector<io::ExportTrack> tracks;
    for (size_t layer = 0; layer < kNumLayers; ++layer) {
        // Layers without notes get no track, so a loop whose clips are all empty yields a file
        // with no tracks.
        if (clips[layer].noteCount() == 0)
            continue;
        const int32_t channel = layerChannel(routing.channel, static_cast<LayerId>(layer));
        tracks.push_back({std::string(io::kLayerKeys[layer]), rechannelClip(clips[layer], channel), -1});
    }
    io::ExportSpec spec;
    spec.bpm = settings.tempo;
    spec.numerator = settings.numerator;
    spec.denominator = settings.denominator;
    spec.name = "Quorvandel";
    return io::writeMidiFile(tracks, spec);
}

// Bars are the longest non-empty clip's length in beats divided by beats per bar, rounded and kept
// at least 1. For example, 16 beats in 4/4 gives 4, 6 beats in 4/4 gives 2 (1.5 rounds up), and no
// notes gives 1.
std::string loopMidiFileName(const LayerClips& clips, const SongSettings& settings)
{
    double longest = 0.0;
    for (const Clip& clip : clips)
        if (clip.noteCount() > 0)
            longest = std::max(longest, clip->length);
    const int32_t bars = std::max(1, static_cast<int32_t>(std::lround(longest / songBeatsPerBar(settings))));
    const std::string part2 =
        theory::noteName(settings.key % 12, false) + " " + std::string(theory::kScales[settings.scale].name);
    // The tempo is rounded to whole bpm, so 127.6 appears as 128.
    return io::midiFileName("Loop", part2, static_cast<int32_t>(std::lround(settings.tempo)), bars);
}

} // namespace qv::tools
