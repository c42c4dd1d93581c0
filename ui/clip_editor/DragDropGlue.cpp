#include "ui/clip_editor/DragDropGlue.h"

#include "ui/toolkit/FileWriting.h"
#include "ui/toolkit/Platform.h"
#include "ui/toolkit/Utf8String.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#if !JUCE_WINDOWS
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv::io {

namespace {

constexpr const char* kDragFolderName = "Vantorisk_Quorvandel_drag";
constexpr juce::int64 kStaleMs = 86'400'000; // 24 hours
constexpr std::size_t kLongestStem = 120;
constexpr std::size_t kFoldersKept = 8;
constexpr int kFolderNameTries = 64;

// What a path names, links not followed: a link (to anything) is Other.
enum class Kind { Missing, Folder, File, Other };

// Making a folder: made now, or its name was taken, or it failed otherwise.
enum class Made { Created, Taken, Failed };

#if !JUCE_WINDOWS

const char* pathOf(const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

Kind kindOf(const juce::File& file)
{
    struct stat info {};
    if (::lstat(pathOf(file), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
}

// A real folder (not a link) owned by the user, not writable by group or
// others.
bool isPrivateFolder(const juce::File& folder)
{
    struct stat info {};
    return ::lstat(pathOf(folder), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
           && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Makes the folder with mode 0700; an existing name is never reused.
Made makeFolder(const juce::File& folder)
{
    if (::mkdir(pathOf(folder), 0700) == 0)
        return Made::Created;
    return errno == EEXIST ? Made::Taken : Made::Failed;
}

// The names of a folder's entries (without "." and ".."), as raw bytes.
std::vector<std::string> entryNames(const juce::File& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(pathOf(folder));
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Last write in milliseconds since 1970, links not followed; 0 when unknown.
juce::int64 lastWriteMs(const juce::File& file)
{
    struct stat info {};
    if (::lstat(pathOf(file), &info) != 0)
        return 0;
#if JUCE_MAC
    const auto& time = info.st_mtimespec;
#else
    const auto& time = info.st_mtim;
#endif
    return static_cast<juce::int64>(time.tv_sec) * 1000 + static_cast<juce::int64>(time.tv_nsec) / 1'000'000;
}

void removeFile(const juce::File& file)
{
    ::unlink(pathOf(file));
}

void removeEmptyFolder(const juce::File& folder)
{
    ::rmdir(pathOf(folder));
}

#else

Kind kindOf(const juce::File& file)
{
    if (file.isSymbolicLink())
        return Kind::Other;
    if (file.isDirectory())
        return Kind::Folder;
    return file.existsAsFile() ? Kind::File : Kind::Missing;
}

bool isPrivateFolder(const juce::File& folder)
{
    return kindOf(folder) == Kind::Folder;
}

Made makeFolder(const juce::File& folder)
{
    if (folder.exists())
        return Made::Taken;
    return folder.createDirectory().wasOk() ? Made::Created : Made::Failed;
}

std::vector<std::string> entryNames(const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        names.push_back(entry.getFile().getFileName().toStdString());
    return names;
}

juce::int64 lastWriteMs(const juce::File& file)
{
    return file.getLastModificationTime().toMilliseconds();
}

void removeFile(const juce::File& file)
{
    file.deleteFile();
}

void removeEmptyFolder(const juce::File& folder)
{
    folder.deleteFile();
}

#endif

// "d" followed by up to eight lower-case hex digits: a per-drag folder.
bool isDragFolderName(std::string_view name)
{
    return name.size() >= 2 && name.size() <= 9 && name.front() == 'd'
           && std::all_of(name.begin() + 1, name.end(),
                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "QV_*.mid": a file the drag-out writes.
bool isDragFileName(std::string_view name)
{
    return name.size() > 7 && name.starts_with("QV_") && name.ends_with(".mid");
}

// Deletes the drag files of a per-drag folder (and the file named `ownFile`,
// which the glue wrote there), links not followed, then the folder when that
// left it empty. Nothing while the folder is not a real folder inside a
// private drag folder.
void removeDragFolder(const juce::File& folder, const juce::String& ownFile = {})
{
    if (!isPrivateFolder(folder.getParentDirectory()) || kindOf(folder) != Kind::Folder)
        return;
    const std::string own = ownFile.toStdString();
    for (const auto& name : entryNames(folder)) {
        if (!isDragFileName(name) && (own.empty() || name != own))
            continue;
        const juce::File file = folder.getChildFile(ui::stringFromUtf8(name));
        if (kindOf(file) == Kind::File)
            removeFile(file);
    }
    removeEmptyFolder(folder);
}

// The drag folder, made (mode 0700, with missing parents) when missing; false
// when it cannot be made or is not private.
bool makeDragRoot(const juce::File& root)
{
    const juce::File parent = root.getParentDirectory();
    if (!parent.isDirectory() && !parent.createDirectory().wasOk())
        return false;
    return makeFolder(root) != Made::Failed && isPrivateFolder(root);
}

// A new per-drag folder: "d" and the hex digits of a system-random value, a
// taken name drawn again. The empty file when none could be made.
juce::File makePerDragFolder(const juce::File& root)
{
    for (int i = 0; i < kFolderNameTries; ++i) {
        const auto value = static_cast<juce::uint32>(juce::Random::getSystemRandom().nextInt());
        char name[16];
        std::snprintf(name, sizeof name, "d%x", static_cast<unsigned>(value));
        const juce::File folder = root.getChildFile(name);
        switch (makeFolder(folder)) {
        case Made::Created: return folder;
        case Made::Taken: continue;
        case Made::Failed: return {};
        }
    }
    return {};
}

// Writes the bytes as the named file, whole or not at all.
bool writeBytes(const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    return ui::writeFileReplacing(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

juce::String DragDropGlue::resultText(Result result)
{
    switch (result) {
    case Result::Started: return {};
    case Result::NothingToDrag: return "Nothing to drag yet: this clip has no notes.";
    case Result::NoContainer: return "Drag and drop is not available in this window.";
    case Result::WriteFailed: break;
    }
    return "Could not write the temporary MIDI file.";
}

DragDropGlue::DragDropGlue()
{
    purgeOldFiles();
}

DragDropGlue::~DragDropGlue()
{
    *alive = false;
    // A drag still under way may yet need its file: that folder stays, and a
    // later window's purge removes it.
    if (dragging) {
        const auto it = std::find(folders.begin(), folders.end(), inFlight);
        if (it != folders.end()) {
            written.erase(written.begin() + (it - folders.begin()));
            folders.erase(it);
        }
    }
    trimTo(0);
}

juce::File DragDropGlue::tempFolder()
{
    return ui::platform().dragTempRoot().getChildFile(kDragFolderName);
}

void DragDropGlue::purgeOldFiles()
{
    const juce::File root = tempFolder();
    if (!isPrivateFolder(root))
        return;
    const juce::int64 staleBefore = juce::Time::currentTimeMillis() - kStaleMs;
    for (const auto& name : entryNames(root)) {
        if (!isDragFolderName(name))
            continue;
        const juce::File folder = root.getChildFile(name);
        if (kindOf(folder) == Kind::Folder && lastWriteMs(folder) < staleBefore)
            removeDragFolder(folder);
    }
}

juce::String DragDropGlue::cleanFileName(std::string_view fileName)
{
    std::string name;
    for (const char c : fileName) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '
                          || c == '_' || c == '-' || c == '.';
        if (keep)
            name.push_back(c);
    }
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (name.size() >= 4) {
        const juce::String tail(name.substr(name.size() - 4));
        if (tail.equalsIgnoreCase(".mid"))
            name.resize(name.size() - 4);
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.size() > kLongestStem)
        name.resize(kLongestStem);
    if (name.empty())
        return {};
    return ui::stringFromUtf8(name + ".mid");
}

DragDropGlue::Result DragDropGlue::dragMidi(juce::Component& component, const std::vector<std::uint8_t>& bytes,
                                            std::string_view fileName)
{
    if (bytes.empty())
        return Result::NothingToDrag;
    if (juce::DragAndDropContainer::findParentDragContainerFor(&component) == nullptr)
        return Result::NoContainer;
    const juce::String name = cleanFileName(fileName);
    if (name.isEmpty())
        return Result::WriteFailed;

    const juce::File root = tempFolder();
    if (!makeDragRoot(root))
        return Result::WriteFailed;
    const juce::File folder = makePerDragFolder(root);
    if (folder == juce::File())
        return Result::WriteFailed;
    const juce::File file = folder.getChildFile(name);
    if (!writeBytes(file, bytes)) {
        removeDragFolder(folder, name);
        return Result::WriteFailed;
    }

    trimTo(kFoldersKept - 1);
    folders.push_back(folder);
    written.push_back(name);

    dragging = true;
    inFlight = folder;
    const bool started = ui::platform().startExternalFileDrag(
        juce::StringArray(file.getFullPathName()), component, [this, token = alive, folder] {
            if (!*token)
                return;
            dragging = false;
            if (inFlight == folder)
                inFlight = juce::File();
        });
    if (!started) {
        dragging = false;
        inFlight = juce::File();
        return Result::WriteFailed;
    }
    return Result::Started;
}

void DragDropGlue::trimTo(std::size_t count)
{
    while (folders.size() > count) {
        removeDragFolder(folders.front(), written.front());
        folders.erase(folders.begin());
        written.erase(written.begin());
    }
}

} // namespace qv::io
