#include "ui/toolkit/FileWriting.h"

#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv::ui {

namespace {

namespace fs = std::filesystem;

// Bytes handed to the sink in one write.
constexpr size_t kWriteChunk = 16384;
// Links followed before a chain of them counts as a loop.
constexpr int kMostLinks = 40;

// From UTF-8, so that every name reaches the system as it is spelt.
fs::path pathOf(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    const auto* utf8 = reinterpret_cast<const char8_t*>(path.toRawUTF8());
    return fs::path(std::u8string(utf8, utf8 + path.getNumBytesAsUTF8()));
}

juce::File fileOf(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return juce::File(juce::String::fromUTF8(reinterpret_cast<const char*>(utf8.data()),
                                             static_cast<int>(utf8.size())));
}

// The file that writing to `target` should replace: the target itself, or,
// when it is a symbolic link, the end of its chain of links (which need not
// exist yet). Nothing when the links loop or cannot be read.
std::optional<juce::File> replacedFile(const juce::File& target)
{
    fs::path path = pathOf(target);
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        std::error_code error;
        if (fs::symlink_status(path, error).type() != fs::file_type::symlink)
            return hop == 0 ? target : fileOf(path);
        const fs::path next = fs::read_symlink(path, error);
        if (error)
            return std::nullopt;
        // Relative to the link's folder; the folders on the way resolved, so
        // that a ".." climbs out of the folder it really is in.
        path = fs::weakly_canonical(path.parent_path() / next, error);
        if (error)
            return std::nullopt;
    }
    return std::nullopt;
}

// Hands every byte to the sink, continuing where a write stopped short. False
// on an error or a write that took nothing.
bool writeAll(FileSink& sink, std::string_view bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t offered = std::min(kWriteChunk, bytes.size() - at);
        const size_t written = sink.write(bytes.data() + at, offered);
        if (written == 0 || written > offered)
            return false;
        at += written;
    }
    return true;
}

} // namespace

bool writeFileReplacing(const juce::File& target, std::string_view bytes)
{
    if (target == juce::File())
        return false;
    const std::optional<juce::File> replaced = replacedFile(target);
    if (!replaced)
        return false;
    // The temporary file's destructor deletes it when it was not moved.
    const juce::TemporaryFile temporary(*replaced, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        const std::unique_ptr<FileSink> sink = platform().openFileSink(temporary.getFile());
        written = sink != nullptr && sink->openedOk() && writeAll(*sink, bytes) && sink->sync();
    } // closed before it is measured and replaces the target
    // The size on disk, not the sink's word, decides.
    return written && isRegularFile(temporary.getFile())
           && temporary.getFile().getSize() == static_cast<juce::int64>(bytes.size())
           && temporary.overwriteTargetFileWithTemporary();
}

bool isRegularFile(const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    std::error_code error;
    return fs::is_regular_file(pathOf(file), error);
}

SmallFile readSmallFile(const juce::File& file, std::size_t maxBytes)
{
    SmallFile result;
    result.status = SmallFile::Status::Refused;
    if (file.getFullPathName().isEmpty())
        return result;
#if JUCE_WINDOWS
    if (!file.exists()) {
        result.status = SmallFile::Status::Missing;
        return result;
    }
    if (!isRegularFile(file) || file.getSize() > static_cast<juce::int64>(maxBytes))
        return result;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return result;
    result.bytes.resize(maxBytes + 1);
    const int read = in.read(result.bytes.data(), static_cast<int>(result.bytes.size()));
    if (read < 0 || static_cast<std::size_t>(read) > maxBytes) {
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(read));
    result.status = SmallFile::Status::Read;
    return result;
#else
    // Without blocking: a FIFO opens at once, and is then refused as what it is.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            result.status = SmallFile::Status::Missing;
        return result;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0
              && static_cast<std::size_t>(info.st_size) <= maxBytes;
    std::string bytes;
    while (ok) {
        char chunk[16384];
        const ssize_t read = ::read(fd, chunk, sizeof chunk);
        if (read == 0)
            break;
        if (read < 0) {
            ok = errno == EINTR;
            continue;
        }
        // Past the limit: the file grew since it was measured.
        ok = bytes.size() + static_cast<std::size_t>(read) <= maxBytes;
        if (ok)
            bytes.append(chunk, static_cast<std::size_t>(read));
    }
    if (ok) {
        result.bytes = std::move(bytes);
        result.status = SmallFile::Status::Read;
    }
    ::close(fd);
    return result;
#endif
}

} // namespace qv::ui
