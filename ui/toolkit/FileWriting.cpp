#include "ui/toolkit/FileWriting.h"

#include "ui/toolkit/Platform.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace qv::ui {

namespace {

// Bytes handed to the sink in one write.
constexpr size_t kWriteChunk = 16384;

bool writeAll(FileSink& sink, std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size(); at += kWriteChunk) {
        const size_t n = std::min(kWriteChunk, bytes.size() - at);
        if (!sink.write(bytes.data() + at, n))
            return false;
    }
    return sink.flush();
}

} // namespace

bool writeFileReplacing(const juce::File& target, std::string_view bytes)
{
    if (target == juce::File())
        return false;
    // The temporary file's destructor deletes it when it was not moved.
    const juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    {
        const std::unique_ptr<FileSink> sink = platform().openFileSink(temporary.getFile());
        written = sink != nullptr && sink->openedOk() && writeAll(*sink, bytes);
    } // closed before it replaces the target
    return written && temporary.getFile().existsAsFile() && temporary.overwriteTargetFileWithTemporary();
}

bool isRegularFile(const juce::File& file)
{
    const juce::String path = file.getFullPathName();
    if (path.isEmpty())
        return false;
    // From UTF-8, so that every name reaches the system as it is spelt.
    const char* utf8 = path.toRawUTF8();
    const std::u8string name(reinterpret_cast<const char8_t*>(utf8),
                             reinterpret_cast<const char8_t*>(utf8) + path.getNumBytesAsUTF8());
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(name), error);
}

} // namespace qv::ui
