// The editor's files: the whole loop exported as a Standard MIDI File, the
// project saved to and opened from a project file, and MIDI files imported
// (dropped on the window or picked in a dialog). Dialogs are asynchronous and
// go through the platform; what happens with the chosen file is in the named
// bodies below. Every outcome is a held status text.

#include "ui/shell/QuorvandelEditor.h"

#include "persistence/forms/ProjectJson.h"
#include "persistence/midi/MidiFileNames.h"
#include "persistence/midi/MidiFileWriter.h"
#include "plugin/MergedLoop.h"
#include "plugin/MusicalTime.h"
#include "ui/shell/LoopMidiExport.h"
#include "ui/toolkit/FileWriting.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/Utf8String.h"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

namespace {

const char* const kProjectFolderKey = "projectFolder";

const char* const kWriteFailed = "Could not write the file";
const char* const kNotAProject = "This is not a Quorvandel project file.";
const char* const kEmptyFile = "The file is empty.";

// A file called `name` in a folder given as a path; only the name when the
// folder is empty. The dialog decides what to make of a folder that is gone.
juce::File fileInFolder(const juce::String& folder, const juce::String& name)
{
    if (folder.isEmpty())
        return juce::File::createFileWithoutCheckingPath(name);
    return juce::File::createFileWithoutCheckingPath(folder).getChildFile(name);
}

// The whole file as bytes; empty when it cannot be opened.
std::string readFileBytes(const juce::File& file, juce::int64 size)
{
    juce::FileInputStream in(file);
    if (!in.openedOk() || size <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const int read = in.read(bytes.data(), static_cast<int>(size));
    bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
    return bytes;
}

enum class Dialog { Save, Open };

// Shows a file dialog in the editor's one chooser slot (closing a dialog that
// is still open there); a chosen file goes to `body` while the editor exists.
void launchDialog(QuorvandelEditor& editor, Dialog kind, const ui::FileDialogRequest& request,
                  std::function<void(QuorvandelEditor&, const juce::File&)> body)
{
    ui::FileDialogDone done = [self = juce::Component::SafePointer<QuorvandelEditor>(&editor),
                               body = std::move(body)](std::optional<juce::File> chosen) {
        if (self != nullptr && chosen)
            body(*self, *chosen);
    };
    editor.fileChooser.reset();
    editor.fileChooser = kind == Dialog::Save ? ui::platform().chooseFileToSave(request, std::move(done))
                                              : ui::platform().chooseFileToOpen(request, std::move(done));
}

} // namespace

// ---------------------------------------------------------------- export

void QuorvandelEditor::exportLoop()
{
    const Project& project = qvProcessor.project;
    const SongSettings& song = project.settings;

    // Every layer with notes, whether muted, soloed out or switched off; MPE
    // member channels pass as they do in playback.
    const ChannelMask kept = engine::mpeKeptChannels(qvProcessor.bend);
    std::vector<io::ExportTrack> tracks;
    for (std::size_t i = 0; i < kNumLayers; ++i) {
        const OptionalClip& clip = project.clips[i];
        if (clip && clip->noteCount() > 0)
            tracks.push_back(
                shell::layerExportTrack(static_cast<LayerId>(i), *clip, qvProcessor.routing.channel[i], kept));
    }
    if (tracks.empty()) {
        showStatus("Nothing to export: the loop is empty", true);
        return;
    }

    // The tempo the audio thread last wrote, taken once.
    const double bpm = clampTempo(qvProcessor.effectiveTempo.load());
    std::vector<std::uint8_t> bytes = io::writeMidiFile(tracks, shell::loopExportSpec(song, bpm));
    const int bars = exportLoopBars(project.clips, beatsPerBar());
    const std::string name =
        io::midiFileName("Loop", shell::keyAndScaleName(song), static_cast<std::int32_t>(std::lround(bpm)), bars);
    makeExportChooser(ui::stringFromUtf8(name), std::move(bytes));
}

void QuorvandelEditor::makeExportChooser(const juce::String& fileName, std::vector<std::uint8_t> bytes)
{
    const ui::FileDialogRequest request{"Export loop as MIDI", fileInFolder(exportFolder(), fileName), "*.mid"};
    launchDialog(*this, Dialog::Save, request,
                 [bytes = std::move(bytes)](QuorvandelEditor& editor, const juce::File& chosen) {
                     editor.exportToFile(chosen, bytes);
                 });
}

void QuorvandelEditor::exportToFile(const juce::File& chosen, const std::vector<std::uint8_t>& bytes)
{
    const juce::File file = chosen.withFileExtension(".mid");
    // The folder is remembered before the write, whatever its outcome.
    if (const auto settings = openSettingsFile(); settings->isValidFile())
        settings->setValue(kExportFolderKey, file.getParentDirectory().getFullPathName());

    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (ui::writeFileReplacing(file, data))
        showStatus("Exported " + file.getFileName(), true);
    else
        showStatus(kWriteFailed, true);
}

// ---------------------------------------------------------------- save

void QuorvandelEditor::saveProject()
{
    juce::String folder;
    if (const auto settings = openSettingsFile(); settings->isValidFile())
        folder = settings->getValue(kProjectFolderKey);
    const ui::FileDialogRequest request{"Save Quorvandel project",
                                        fileInFolder(folder, "Quorvandel_Project.qvproj"), "*.qvproj"};
    launchDialog(*this, Dialog::Save, request,
                 [](QuorvandelEditor& editor, const juce::File& chosen) { editor.saveProjectTo(chosen); });
}

void QuorvandelEditor::saveProjectTo(const juce::File& chosen)
{
    const juce::File file = chosen.withFileExtension(juce::String(io::kProjectFileExtension.data()));
    // The copy is named after the file; the processor's project keeps its name.
    Project copy = qvProcessor.project;
    copy.name = file.getFileNameWithoutExtension().toStdString();
    if (ui::writeFileReplacing(file, io::projectFileText(copy)))
        showStatus("Saved " + file.getFileName(), true);
    else
        showStatus(kWriteFailed, true);
}

// ---------------------------------------------------------------- open

void QuorvandelEditor::openProject()
{
    const ui::FileDialogRequest request{"Open Quorvandel project", juce::File(), "*.qvproj"};
    launchDialog(*this, Dialog::Open, request,
                 [](QuorvandelEditor& editor, const juce::File& chosen) { editor.openProjectFrom(chosen); });
}

void QuorvandelEditor::openProjectFrom(const juce::File& file)
{
    // Only a regular file of a bounded size is read: a FIFO or a device could
    // block the window or never end. A file that is gone reads as empty.
    std::string text;
    if (file.exists()) {
        const juce::int64 size = file.getSize();
        if (!ui::isRegularFile(file) || size > io::kMaxProjectFileBytes) {
            showStatus(kNotAProject, true);
            return;
        }
        text = readFileBytes(file, size);
    }

    std::string_view rest(text);
    if (rest.size() > 2 && rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())) != 0)
        rest.remove_prefix(1);
    if (rest.empty()) {
        showStatus(kEmptyFile, true);
        return;
    }
    if (rest.front() != '{') {
        showStatus(kNotAProject, true);
        return;
    }

    Project opened;
    const io::ProjectOpenResult result = io::projectFromFileText(rest, opened);
    if (result.status != io::ProjectOpenStatus::Opened) {
        const bool parseError = result.status == io::ProjectOpenStatus::NotJson && !result.error.empty();
        showStatus(parseError ? ui::stringFromUtf8(result.error) : juce::String(kNotAProject), true);
        return;
    }

    undoStack.clear();
    redoStack.clear();
    undoMeterSteps.clear();
    redoMeterSteps.clear();
    resetRhythmStates();
    refreshUndoRedo();
    qvProcessor.setProject(std::move(opened));
    showStatus("Opened " + file.getFileName(), true);
}

// ---------------------------------------------------------------- MIDI import

bool QuorvandelEditor::isMidiFileName(const juce::String& path)
{
    // The extension runs from the last dot of the file name.
    const int separator = std::max(path.lastIndexOfChar('/'), path.lastIndexOfChar('\\'));
    const juce::String name = path.substring(separator + 1);
    const int dot = name.lastIndexOfChar('.');
    if (dot < 0)
        return false;
    const juce::String extension = name.substring(dot).toLowerCase();
    return extension == ".mid" || extension == ".midi";
}

bool QuorvandelEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    for (const juce::String& path : files)
        if (isMidiFileName(path))
            return true;
    return false;
}

void QuorvandelEditor::filesDropped(const juce::StringArray& files, int, int)
{
    for (const juce::String& path : files) {
        if (isMidiFileName(path)) {
            importMidiFile(juce::File::createFileWithoutCheckingPath(path));
            return;
        }
    }
}

void QuorvandelEditor::chooseAndImportMidi()
{
    const ui::FileDialogRequest request{"Import MIDI file", juce::File(), "*.mid;*.midi"};
    launchDialog(*this, Dialog::Open, request,
                 [](QuorvandelEditor& editor, const juce::File& chosen) { editor.importMidiFile(chosen); });
}

void QuorvandelEditor::importMidiFile(const juce::File& file)
{
    // The file is read only once the mode is chosen.
    ui::import_glue::chooseMode(
        [self = juce::Component::SafePointer<QuorvandelEditor>(this),
         path = file.getFullPathName()](ui::import_glue::Mode mode) {
            if (self != nullptr)
                self->applyMidiImport(juce::File::createFileWithoutCheckingPath(path), static_cast<int>(mode));
        },
        &lookAndFeel, importModeMenu);
}

void QuorvandelEditor::applyMidiImport(const juce::File& file, int mode)
{
    io::MidiImportResult result;
    juce::String message;
    if (!io::loadMidiImport(file, mode, result, message)) {
        showStatus(message, true);
        return;
    }

    const Project before = qvProcessor.project;
    const Project imported = io::applyMidiImport(before, result);
    // Undo brings back the time signature and loop bars the import changed.
    pushUndoSnapshot(before, true, true);
    resetRhythmStates();
    commitProject(imported);
    showStatus(io::midiImportSummary(result, mode), true);
}

} // namespace qv
