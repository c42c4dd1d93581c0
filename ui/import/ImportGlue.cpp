/*
 * Offers the two import modes as a popup menu shown by a function the caller passes in, and reads
 * a MIDI file into memory for loadMidiImportBytes. The UTF-8 reason and summary text that comes
 * back is turned into juce::String.
 */
#include "ui/import/ImportGlue.h"

#include "ui/toolkit/FileWriting.h"
#include "ui/toolkit/Utf8String.h"

#include <vector>

namespace qv::ui::import_glue {

void showMenuAtMouse(juce::PopupMenu menu, std::function<void(int)> done)
{
    // The menu's callback gets the chosen item id, or 0 when the menu is dismissed.
    menu.showMenuAsync(juce::PopupMenu::Options(), std::move(done));
}

void chooseMode(ModeCallback callback, juce::LookAndFeel* lookAndFeel, const MenuChooser& chooser)
{
    juce::PopupMenu menu;
    menu.addItem(1, "Import as starting point (hand notes: Compose may change them)");
    menu.addItem(2, "Import as locked anchors (nothing may move them)");
    if (lookAndFeel != nullptr)
        menu.setLookAndFeel(lookAndFeel);
    // Only ids 1 and 2 call back, so a dismissed menu calls nothing.
    chooser(std::move(menu), [callback = std::move(callback)](int id) {
        if (id == 1)
            callback(Mode::StartingPoint);
        else if (id == 2)
            callback(Mode::LockedAnchors);
    });
}

} // namespace qv::ui::import_glue

namespace qv::io {

bool loadMidiImport(const juce::File& file, int mode, MidiImportResult& result, juce::String& message)
{
    const juce::String name = file.getFileName();
    // Only a regular file: opening a FIFO would wait for a writer.
    if (!ui::isRegularFile(file)) {
        message = "Cannot read " + name;
        return false;
    }
    const juce::int64 size = file.getSize();
    // The size is checked before a buffer of that size is allocated.
    if (size > kMaxMidiImportFileBytes) {
        message = name + " is too large to import";
        return false;
    }
    juce::FileInputStream in(file);
    if (!in.openedOk()) {
        message = "Cannot read " + name;
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file reads nothing and passes an empty buffer on.
    const int read = size > 0 ? in.read(bytes.data(), static_cast<int>(size)) : 0;
    // A short read, such as from a file that shrank after getSize, counts as a read failure.
    if (read < size) {
        message = "Cannot read " + name;
        return false;
    }
    std::string reason;
    // The parse failure's reason is UTF-8 and becomes the message as it stands.
    if (!loadMidiImportBytes(bytes, name.toStdString(), mode, result, reason)) {
        message = ui::stringFromUtf8(reason);
        return false;
    }
    return true;
}

juce::String midiImportSummary(const MidiImportResult& result, int mode)
{
    return ui::stringFromUtf8(midiImportSummaryText(result, mode));
}

} // namespace qv::io
