#pragma once
// The last steps of a MIDI import: the file's bytes read and analysed into a
// result the project can take, that result applied to a project, and the
// status text that tells the user what was imported. The editor asks for the
// mode and reads the file (ui/import/ImportGlue.h); everything here is pure.

#include "persistence/midi/MidiImportAnalysis.h"
#include "plugin/Project.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::ui::import_glue {

// How imported notes are marked: hand notes that Compose may change, or
// hand notes locked so nothing moves them.
enum class Mode : int32_t { StartingPoint = 0, LockedAnchors = 1 };

} // namespace qv::ui::import_glue

namespace qv::io {

// Files above this size are refused before anything is read.
inline constexpr int64_t kMaxMidiImportFileBytes = int64_t{16} * 1024 * 1024;

// The key confidence from which an import sets the song's key and scale.
inline constexpr double kImportKeyConfidence = 0.2;

// Reads and analyses the bytes of the file `fileName` (its name with the
// extension, for messages) for the mode (a Mode value). True when the result
// can be applied, `message` untouched; false with the reason in `message`.
// The result is replaced once the bytes are a MIDI file.
bool loadMidiImportBytes(std::span<const uint8_t> bytes, std::string_view fileName, int32_t mode,
                         MidiImportResult& result, std::string& message);

// The project with the imported layers' clips, loop bars, time signature and,
// when the key is certain enough, key and scale. Every other setting stays:
// the file's tempo is never applied.
Project applyMidiImport(Project project, const MidiImportResult& result);

// "Imported Melody (4 bars, hand notes), key set from the file. Press Compose ..."
std::string midiImportSummaryText(const MidiImportResult& result, int32_t mode);

// True when the import fills this layer: a track went to it and left notes in the loop.
bool importFillsLayer(const MidiImportResult& result, LayerId layer);
// True when the import sets the song's key and scale.
bool importSetsKey(const MidiImportResult& result);

} // namespace qv::io
