#pragma once

// The editor's side of a MIDI import: the menu that asks how to import, and
// the file read through the framework's file classes before the pure steps of
// persistence/midi/MidiImport.h. Message thread only.

#include "persistence/midi/MidiImport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qv::ui::import_glue {

using ModeCallback = std::function<void(Mode)>;

// Shows a menu and later calls `done` once with the chosen item id, 0 when the
// menu was dismissed. The editor shows the real popup menu; tests pass their own.
using MenuChooser = std::function<void(juce::PopupMenu menu, std::function<void(int)> done)>;

// The popup menu shown asynchronously at the mouse position.
void showMenuAtMouse(juce::PopupMenu menu, std::function<void(int)> done);

// Asks for the import mode with a two-item menu (drawn with the look-and-feel
// when one is given, held weakly) and returns at once. The callback runs later,
// at most once, with the chosen mode; a dismissed menu calls nothing.
void chooseMode(ModeCallback callback, juce::LookAndFeel* lookAndFeel,
                const MenuChooser& chooser = showMenuAtMouse);

} // namespace qv::ui::import_glue

namespace qv::io {

// Reads the file whole and analyses it for the mode (a ui::import_glue::Mode
// value). True when the result can be applied, `message` untouched; false with
// the reason in `message`: "Cannot read <name>" for a missing file, a folder,
// anything else that is not a regular file (a FIFO, a device) or a short read, "<name> is too large to import" above kMaxMidiImportFileBytes
// (nothing read), "<name> is not a valid MIDI file", or the analysis' first
// warning. <name> is the last component of the path, extension included.
bool loadMidiImport(const juce::File& file, int mode, MidiImportResult& result, juce::String& message);

// The status text shown after a successful import (midiImportSummaryText).
juce::String midiImportSummary(const MidiImportResult& result, int mode);

} // namespace qv::io
