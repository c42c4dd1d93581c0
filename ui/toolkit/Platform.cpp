#include "ui/toolkit/Platform.h"

#include "ui/toolkit/Utf8String.h"

#include <cstdlib>
#include <utility>

namespace qv::ui {

namespace {

Platform*& current()
{
    static Platform* installed = nullptr;
    return installed;
}

std::unique_ptr<juce::FileChooser> launchChooser(const FileDialogRequest& request, int flags, FileDialogDone done)
{
    auto chooser = std::make_unique<juce::FileChooser>(request.title, request.initialFile, request.filter, true);
    chooser->launchAsync(flags, [done = std::move(done)](const juce::FileChooser& closed) {
        if (!done)
            return;
        const juce::File chosen = closed.getResult();
        done(chosen == juce::File() ? std::nullopt : std::optional<juce::File>(chosen));
    });
    return chooser;
}

// A framework file stream; the stream's status tells whether the writes and
// the flush reached the file.
class StreamFileSink : public FileSink {
public:
    explicit StreamFileSink(const juce::File& file) : stream(file, 16384) {}
    bool openedOk() override { return stream.openedOk(); }
    bool write(const void* data, size_t bytes) override
    {
        return stream.write(data, bytes) && stream.getStatus().wasOk();
    }
    bool flush() override
    {
        stream.flush();
        return stream.getStatus().wasOk();
    }

private:
    juce::FileOutputStream stream;
};

} // namespace

juce::uint32 Platform::millisecondCounter()
{
    return juce::Time::getMillisecondCounter();
}

double Platform::millisecondCounterHiRes()
{
    return juce::Time::getMillisecondCounterHiRes();
}

void Platform::callAfterDelay(int milliseconds, std::function<void()> call)
{
    juce::Timer::callAfterDelay(milliseconds, std::move(call));
}

bool Platform::anyMouseButtonDown()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

juce::ModifierKeys Platform::heldModifierKeys()
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().withoutMouseButtons();
}

bool Platform::spaceBarDown()
{
    return juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::spaceKey);
}

std::unique_ptr<juce::FileChooser> Platform::chooseFileToSave(const FileDialogRequest& request, FileDialogDone done)
{
    return launchChooser(request,
                         juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                             | juce::FileBrowserComponent::warnAboutOverwriting,
                         std::move(done));
}

std::unique_ptr<juce::FileChooser> Platform::chooseFileToOpen(const FileDialogRequest& request, FileDialogDone done)
{
    return launchChooser(request, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         std::move(done));
}

bool Platform::startExternalFileDrag(const juce::StringArray& paths, juce::Component& source,
                                     std::function<void()> finished)
{
    return juce::DragAndDropContainer::performExternalDragDropOfFiles(paths, false, &source, std::move(finished));
}

juce::File Platform::settingsFile()
{
    // The framework's own default would join the two folder names with a
    // backslash into one folder name outside Windows.
    juce::File folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    folder = folder.getChildFile("Application Support");
#endif
    return folder.getChildFile("Vantorisk").getChildFile("Quorvandel").getChildFile("Quorvandel.settings");
}

juce::File Platform::dragTempRoot()
{
#if JUCE_LINUX || JUCE_BSD
    // A private per-user folder rather than the shared /tmp.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
        const juce::String path = stringFromUtf8(runtime);
        if (juce::File::isAbsolutePath(path))
            return juce::File(path);
    }
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".cache");
#else
    return juce::File::getSpecialLocation(juce::File::tempDirectory);
#endif
}

std::unique_ptr<FileSink> Platform::openFileSink(const juce::File& file)
{
    return std::make_unique<StreamFileSink>(file);
}

Platform& platform()
{
    static Platform standard;
    Platform* installed = current();
    return installed != nullptr ? *installed : standard;
}

ScopedPlatform::ScopedPlatform(Platform& replacement) : previous(current())
{
    current() = &replacement;
}

ScopedPlatform::~ScopedPlatform()
{
    current() = previous;
}

} // namespace qv::ui
