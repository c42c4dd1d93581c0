#pragma once

// A platform under the test's control (ui::Platform), in place for the
// object's lifetime: a clock that moves only when told, delayed calls that run
// when the clock passes them, mouse buttons, modifier keys and the space bar
// as set, file dialogs that wait for the test to answer them, external drags
// that are recorded and accepted or refused, written files' streams as the
// test makes them (fileSinks), and a temporary folder (removed
// at the end) holding the settings file and the drag folder's root.
//
//     test::TestPlatform platform;
//     platform.mouseDown = true;
//     editor.timerCallback();
//     platform.advance(400);

#include "tests/support/FreshFolder.h"
#include "ui/toolkit/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {

// The names of the files and folders in a folder, hidden ones included, sorted.
inline juce::StringArray fileNamesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

class TestPlatform : public ui::Platform {
public:
    // A file dialog that was asked for and not yet answered.
    struct Dialog {
        bool save = false;
        ui::FileDialogRequest request;
        ui::FileDialogDone done;
    };

    // An external drag that was asked for.
    struct Drag {
        juce::StringArray paths;
        juce::Component* source = nullptr;
        std::function<void()> finished;
    };

    TestPlatform() : folder(makeFreshFolder("qv_test_platform")) {}

    ~TestPlatform() override { folder.deleteRecursively(); }

    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // Moves both clocks on and runs, in time order, every delayed call that
    // falls due.
    void advance(juce::uint32 milliseconds)
    {
        const juce::uint32 end = ms + milliseconds;
        for (;;) {
            auto next = std::min_element(delayed.begin(), delayed.end(),
                                         [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
            if (next == delayed.end() || static_cast<juce::int32>(next->due - end) > 0)
                break;
            hiResMs += static_cast<juce::int32>(next->due - ms);
            ms = next->due;
            auto call = std::move(next->call);
            delayed.erase(next);
            if (call)
                call();
        }
        hiResMs += static_cast<juce::int32>(end - ms);
        ms = end;
    }

    // Answers the oldest waiting dialog with a file, or cancels it.
    void answerDialog(std::optional<juce::File> file)
    {
        if (dialogs.empty())
            return;
        Dialog dialog = std::move(dialogs.front());
        dialogs.erase(dialogs.begin());
        if (dialog.done)
            dialog.done(std::move(file));
    }

    juce::uint32 millisecondCounter() override { return ms; }
    double millisecondCounterHiRes() override { return hiResMs; }
    void callAfterDelay(int milliseconds, std::function<void()> call) override
    {
        delayed.push_back({ms + static_cast<juce::uint32>(std::max(milliseconds, 0)), std::move(call)});
    }
    bool anyMouseButtonDown() override { return mouseDown; }
    juce::ModifierKeys heldModifierKeys() override { return modifiers; }
    bool spaceBarDown() override { return spaceDown; }

    std::unique_ptr<juce::FileChooser> chooseFileToSave(const ui::FileDialogRequest& request,
                                                        ui::FileDialogDone done) override
    {
        dialogs.push_back({true, request, std::move(done)});
        return nullptr;
    }
    std::unique_ptr<juce::FileChooser> chooseFileToOpen(const ui::FileDialogRequest& request,
                                                        ui::FileDialogDone done) override
    {
        dialogs.push_back({false, request, std::move(done)});
        return nullptr;
    }

    bool startExternalFileDrag(const juce::StringArray& paths, juce::Component& source,
                               std::function<void()> finished) override
    {
        drags.push_back({paths, &source, std::move(finished)});
        return acceptDrags;
    }

    juce::File settingsFile() override
    {
        return folder.getChildFile("settings").getChildFile("Quorvandel.settings");
    }
    juce::File dragTempRoot() override { return folder.getChildFile("drag-root"); }
    std::unique_ptr<ui::FileSink> openFileSink(const juce::File& file) override
    {
        return fileSinks ? fileSinks(file) : ui::Platform::openFileSink(file);
    }

    juce::uint32 ms = 1000;  // the millisecond counter
    double hiResMs = 1000.0; // the high-resolution counter
    bool mouseDown = false;
    juce::ModifierKeys modifiers;
    bool spaceDown = false;
    bool acceptDrags = true;
    std::vector<Dialog> dialogs;
    std::vector<Drag> drags;
    // When set, opens the streams that files are written through.
    std::function<std::unique_ptr<ui::FileSink>(const juce::File&)> fileSinks;
    const juce::File folder; // removed with everything in it at the end

private:
    struct Delayed {
        juce::uint32 due = 0;
        std::function<void()> call;
    };
    std::vector<Delayed> delayed;
    ui::ScopedPlatform scope{*this}; // last: in place once everything above is built
};

} // namespace qv::test
