/*
 * Sends the interface's requests for clocks, delayed calls, live mouse and key state, file
 * dialogs, external drags, settings and drag-folder locations, and file writing to the framework
 * and the operating system, behind a Platform whose methods can each be overridden. One pointer,
 * reached through current(), holds the platform that platform() hands out. ScopedPlatform swaps
 * that pointer in its constructor and puts the saved one back in its destructor, so scopes must
 * end in reverse order. The file sink depends on the system: on Windows an unbuffered framework
 * stream, elsewhere a descriptor that is created exclusively.
 */
#include "ui/toolkit/Platform.h"

#include "ui/toolkit/Utf8String.h"

#include <cstdlib>
#include <utility>

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv::ui {

namespace {

// A function-local static, so the pointer is null until a scope installs a platform, whatever
// order static objects are built in; platform() and ScopedPlatform share it through this
// reference.
Platform*& current()
{
    static Platform* installed = nullptr;
    return installed;
}

std::unique_ptr<juce::FileChooser> launchChooser(const FileDialogRequest& request, int flags, FileDialogDone done)
{
    // The fourth argument asks for the system's native dialog. The chooser goes back to the
    // caller, who must keep it alive while the dialog is up.
    auto chooser = std::make_unique<juce::FileChooser>(request.title, request.initialFile, request.filter, true);
    chooser->launchAsync(flags, [done = std::move(done)](const juce::FileChooser& closed) {
        if (!done)
            return;
        // A cancelled dialog yields a default-constructed File, which becomes nullopt; any other
        // result is passed on as the chosen file.
        const juce::File chosen = closed.getResult();
        done(chosen == juce::File() ? std::nullopt : std::optional<juce::File>(chosen));
    });
    return chooser;
}

#if JUCE_WINDOWS

// The framework's file stream without a buffer, so that each write reaches
// the system at once. It tells only whether a write went out whole, so a
// short one counts as nothing written.
class StreamFileSink : public FileSink {
public:
    // fresh is read before the stream opens and creates the file. This depends on fresh being
    // declared before stream, because members are built in declaration order. A buffer size of 0
    // makes the stream unbuffered.
    explicit StreamFileSink(const juce::File& file) : fresh(!file.exists()), stream(file, 0) {}
    // Also false when the file existed before construction, so an existing name counts as a failed
    // open here too.
    bool openedOk() override { return fresh && stream.openedOk(); }
    // The stream reports only success or failure, so a partial write is answered as 0.
    size_t write(const void* data, size_t bytes) override { return stream.write(data, bytes) ? bytes : 0; }
    bool sync() override
    {
        stream.flush(); // flushes the system's buffers to the disk
        return stream.getStatus().wasOk();
    }

private:
    bool fresh;
    juce::FileOutputStream stream;
};

#else

// A file descriptor written with write(2), which tells how many bytes went
// out, and synced with fsync(2).
class PosixFileSink : public FileSink {
public:
    // O_EXCL makes the open fail when the file already exists, O_CLOEXEC keeps the descriptor out
    // of launched processes, and the process umask reduces 0644. On failure fd is -1, which
    // openedOk and the destructor test.
    explicit PosixFileSink(const juce::File& file)
        : fd(::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
    {
    }
    ~PosixFileSink() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    PosixFileSink(const PosixFileSink&) = delete;
    PosixFileSink& operator=(const PosixFileSink&) = delete;

    bool openedOk() override { return fd >= 0; }
    size_t write(const void* data, size_t bytes) override
    {
        // A write interrupted by a signal before any byte went out (EINTR) is retried. A short
        // count is returned as it is, for the caller to resume, and any other error gives 0.
        for (;;) {
            const ssize_t written = ::write(fd, data, bytes);
            if (written >= 0)
                return static_cast<size_t>(written);
            if (errno != EINTR)
                return 0;
        }
    }
    bool sync() override
    {
        for (;;) {
            if (::fsync(fd) == 0)
                return true;
            if (errno != EINTR)
                return false;
        }
    }

private:
    int fd;
};

#endif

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
    // On macOS the user application-data folder is ~/Library, so the settings go one level deeper.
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
        // A value that is not an absolute path falls through to ~/.cache.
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
#if JUCE_WINDOWS
    return std::make_unique<StreamFileSink>(file);
#else
    return std::make_unique<PosixFileSink>(file);
#endif
}

Platform& platform()
{
    // Built on the first call and kept for the program's life; it is used whenever no
    // ScopedPlatform is active.
    static Platform standard;
    Platform* installed = current();
    return installed != nullptr ? *installed : standard;
}

// Saves whatever was installed, possibly null, so the destructor restores the outer scope's
// platform or the default.
ScopedPlatform::ScopedPlatform(Platform& replacement) : previous(current())
{
    current() = &replacement;
}

ScopedPlatform::~ScopedPlatform()
{
    current() = previous;
}

} // namespace qv::ui
