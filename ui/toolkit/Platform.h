#pragma once

// What the interface asks of the machine and the framework around it, in one
// object: the clocks and delayed calls, the state of the mouse buttons and
// modifier keys outside mouse events, whether the space bar is held, the file
// dialogs, the external file drag, where the settings file and the drag
// files live, and the sink that saved files are written through. The default
// object calls the framework and the system. A test puts its own in place for
// its duration with a ScopedPlatform, so that time, held keys, dialogs, drags
// and file writes are under its control. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace qv::ui {

// What a file dialog shows.
struct FileDialogRequest {
    juce::String title;
    juce::File initialFile; // may be empty
    juce::String filter;    // patterns joined by ';', e.g. "*.mid;*.midi"
};

// Called once when a file dialog closes: the chosen file, or nothing when the
// user cancelled.
using FileDialogDone = std::function<void(std::optional<juce::File>)>;

// A new file opened for writing from its start, unbuffered. The file is
// closed when the object goes.
class FileSink {
public:
    virtual ~FileSink() = default;
    virtual bool openedOk() = 0;
    // Writes up to `bytes` bytes and answers how many went out: fewer than
    // offered when the disk took only part of them, 0 on an error.
    virtual size_t write(const void* data, size_t bytes) = 0;
    // Puts everything written on the disk (fsync); false when that failed.
    virtual bool sync() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The framework's millisecond counter (wraps after 2^32 ms) and its
    // high-resolution counterpart, in milliseconds.
    virtual juce::uint32 millisecondCounter();
    virtual double millisecondCounterHiRes();
    // Calls `call` once on the message thread after about `milliseconds`.
    virtual void callAfterDelay(int milliseconds, std::function<void()> call);

    // True while any mouse button is down, asked of the system now.
    virtual bool anyMouseButtonDown();
    // The keyboard modifiers (Shift, Ctrl or Command, Alt) held now, without
    // mouse buttons: for code that runs outside a mouse event.
    virtual juce::ModifierKeys heldModifierKeys();
    // True while the space bar is held.
    virtual bool spaceBarDown();

    // Native asynchronous file dialogs: to save (files selectable, asks
    // before overwriting) and to open (files selectable). `done` is called
    // once when the dialog closes. The returned chooser is the open dialog:
    // the caller keeps it while the dialog is up, and deleting it closes the
    // dialog without calling `done`. It may be null when no framework chooser
    // stands behind the dialog.
    virtual std::unique_ptr<juce::FileChooser> chooseFileToSave(const FileDialogRequest& request, FileDialogDone done);
    virtual std::unique_ptr<juce::FileChooser> chooseFileToOpen(const FileDialogRequest& request, FileDialogDone done);

    // Starts dragging files (copied, not moved) out of the window of `source`
    // into another application. True when the drag started; `finished` is
    // then called when it ends.
    virtual bool startExternalFileDrag(const juce::StringArray& paths, juce::Component& source,
                                       std::function<void()> finished);

    // The settings file: Vantorisk/Quorvandel/Quorvandel.settings in the
    // user's application-data folder (on Linux ~/.config, on macOS
    // ~/Library/Application Support).
    virtual juce::File settingsFile();
    // The folder that holds the drag-out folder: on Linux $XDG_RUNTIME_DIR
    // when it is set to an absolute path, else ~/.cache; elsewhere the
    // system's temporary-files folder.
    virtual juce::File dragTempRoot();

    // Creates a file that does not exist yet and opens it for writing; the
    // open fails when the name is taken.
    virtual std::unique_ptr<FileSink> openFileSink(const juce::File& file);
};

// The platform in use: the innermost ScopedPlatform's, else the default one.
Platform& platform();

// Puts a platform in place for its own lifetime and then restores the one
// that was in use. Nest them in stack order.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& replacement);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* previous;
};

} // namespace qv::ui
