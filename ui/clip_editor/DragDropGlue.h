#pragma once

// Dragging a clip out of the window as a MIDI file: the file name cleaned to
// plain characters, the bytes written into a fresh folder of its own inside
// the drag folder, and the operating system's file drag started through the
// platform (ui::platform().startExternalFileDrag). The glue remembers the
// newest 8 folders it made and deletes them when it is destroyed; folders
// left behind by a window that ended without cleaning up are removed once
// they are more than a day old.
//
// The drag folder (tempFolder) is private to the user: it is made with mode
// 0700 and used only while it is a real folder (not a link) owned by the user
// and not writable by group or others. Deleting never follows links and
// touches only the glue's own things: per-drag folders named "d" and hex
// digits, and in them only files named "QV_*.mid" (and the file the glue
// wrote there itself); a folder goes only when that leaves it empty.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qv::io {

class DragDropGlue {
public:
    enum class Result { Started, NothingToDrag, NoContainer, WriteFailed };

    // The text a drag attempt reports for an outcome ("" for Started).
    static juce::String resultText(Result result);

    // Removes stale drag folders (purgeOldFiles).
    DragDropGlue();
    // Deletes every listed folder except that of a drag whose end has not
    // been reported yet, and makes a later report of that drag do nothing.
    ~DragDropGlue();

    // The drag folder: "Vantorisk_Quorvandel_drag" in the platform's drag
    // temp root.
    static juce::File tempFolder();

    // Deletes the per-drag folders of the drag folder whose last write is more
    // than 24 hours ago (their "QV_*.mid" files, then the folder when empty).
    static void purgeOldFiles();

    // The name as written: only A-Z, a-z, 0-9, space, '_', '-' and '.' kept,
    // trimmed, a final ".mid" (any case) and then trailing dots and spaces
    // taken off, at most 120 characters, ".mid" appended. Empty when nothing
    // is left.
    static juce::String cleanFileName(std::string_view fileName);

    // Writes the bytes under the cleaned name into a new per-drag folder
    // (through ui::writeFileReplacing: whole, or not at all, in which case
    // the folder is removed and no drag starts) and starts the external drag
    // of that file from the component's window.
    Result dragMidi(juce::Component& component, const std::vector<std::uint8_t>& bytes, std::string_view fileName);

    // Deletes the oldest listed folders until at most `count` are listed.
    void trimTo(std::size_t count);

    std::vector<juce::File> folders; // the per-drag folders made here, oldest first, at most 8
    bool dragging = false;           // an external drag started here has not reported its end

private:
    std::vector<juce::String> written;      // per listed folder, the name of the file written there
    juce::File inFlight;                    // the folder of the drag that has not reported its end
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // cleared when the glue goes

    JUCE_DECLARE_NON_COPYABLE(DragDropGlue)
};

} // namespace qv::io
