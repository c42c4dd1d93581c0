/*
 * Turns a MIDI file's bytes into an import result, checks that the result can be applied, copies
 * it into a project and builds the status line. loadMidiImportBytes runs the reader and then
 * analyseMidiFile with fixed options. It refuses a result that fills no layer. importFillsLayer
 * and importSetsKey are the shared tests. applyMidiImport and midiImportSummaryText both use them,
 * so the layers and key named in the text are exactly those written into the project.
 */
#include "persistence/midi/MidiImport.h"

#include "persistence/forms/JsonRules.h"
#include "persistence/midi/MidiFileReader.h"
#include "plugin/MusicalTime.h"

namespace qv::io {

namespace {

// The mode arrives as a raw int, so any value other than LockedAnchors, out-of-range ones
// included, gives unlocked hand notes.
bool lockedMode(int32_t mode)
{
    return mode == static_cast<int32_t>(ui::import_glue::Mode::LockedAnchors);
}

} // namespace

bool importFillsLayer(const MidiImportResult& result, LayerId layer)
{
    // Both tests are needed: a track assigned to the layer whose notes all fall outside the
    // imported bars leaves sourceTrack set but an empty clip.
    const auto i = static_cast<size_t>(layerIndex(layer));
    return result.sourceTrack[i] >= 0 && result.clips.clips[i].noteCount() > 0;
}

bool importSetsKey(const MidiImportResult& result)
{
    // keyFound alone is not enough: a key found with confidence 0.1 leaves the song's key and
    // scale as they were.
    return result.keyFound && result.confidence >= kImportKeyConfidence;
}

bool loadMidiImportBytes(std::span<const uint8_t> bytes, std::string_view fileName, int32_t mode,
                         MidiImportResult& result, std::string& message)
{
    const std::optional<MidiFileData> file = readMidiFile(bytes);
    if (!file) {
        message = std::string(fileName) + " is not a valid MIDI file";
        return false;
    }
    // Zero loop bars and zero beats per bar let the analysis choose the loop size from the file's
    // length and the bar length from its time signature. The tolerance is 0.0625 beats, a quarter
    // of the 0.25-beat sixteenth step.
    MidiImportOptions options;
    options.locked = lockedMode(mode);
    options.loopBars = 0;
    options.startBar = 0;
    options.beatsPerBar = 0.0;
    options.snapTolerance = 0.0625;
    result = analyseMidiFile(*file, options);
    if (!result.ok) {
        // The first warning is the reason, for example "The file has no melodic notes".
        message = result.warnings.empty() ? std::string("Nothing to import") : result.warnings.front();
        return false;
    }
    // Tracks whose notes all lie past the imported bars leave every layer as
    // it was: applying that would only change the loop length.
    bool any = false;
    for (int32_t layer = 0; layer < kNumLayers; ++layer)
        any = any || importFillsLayer(result, static_cast<LayerId>(layer));
    if (!any) {
        message = "Nothing to import";
        return false;
    }
    return true;
}

// Layers the import does not fill keep their clips, so a file that yields only a bass track
// replaces only the Bass clip. Loop length and time signature are written in every case.
Project applyMidiImport(Project project, const MidiImportResult& result)
{
    for (int32_t layer = 0; layer < kNumLayers; ++layer)
        if (importFillsLayer(result, static_cast<LayerId>(layer)))
            project.clips[static_cast<size_t>(layer)] = result.clips.clips[static_cast<size_t>(layer)];
    SongSettings& s = project.settings;
    s.loopBars = snapLoopBars(result.loopBars);
    s.numerator = result.numerator;
    s.denominator = result.denominator;
    if (importSetsKey(result)) {
        s.key = result.key;
        s.scale = result.scale;
    }
    return project;
}

std::string midiImportSummaryText(const MidiImportResult& result, int32_t mode)
{
    std::string text = "Imported ";
    bool first = true;
    for (int32_t layer = 0; layer < kNumLayers; ++layer) {
        if (!importFillsLayer(result, static_cast<LayerId>(layer)))
            continue;
        if (!first)
            text += ", ";
        text += kLayerKeys[static_cast<size_t>(layer)];
        first = false;
    }
    // A 1-bar locked import reads "(1 bar, locked)", and a 4-bar unlocked one reads "(4 bars, hand
    // notes)".
    text += " (" + std::to_string(result.loopBars) + (result.loopBars == 1 ? " bar, " : " bars, ")
            + (lockedMode(mode) ? "locked" : "hand notes") + ")";
    if (importSetsKey(result))
        text += ", key set from the file";
    text += ". Press Compose to build the other layers around it";
    // Only the first warning is shown; the analysis puts clip-limit losses at the front.
    if (!result.warnings.empty())
        text += ". " + result.warnings.front();
    return text;
}

} // namespace qv::io
